// The observation dialog: the load page's selection check, the text of the first selected note,
// the question before writing several, and the writers of each kind, the MDF-e's included.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocObservacao.h"

#include "edocs/EDocDbTest.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalRunner.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Expect is given the whole question, the carriage return and the spelling included, so a change
// of wording in the dialog has to be made here too.
const QString kVarias = QStringLiteral(
    "Atenção! Existe mais de uma NFe selecionada. Esta observação será aplicada em todas NFe´s "
    "selecionadas.\rCofirma a operação?");

// A test ticks rows with Marca, queues the clerk's actions with Edita and only then clicks the
// button. The dialog is modal, so its script has to be waiting when the click opens it. Results
// are read back from the tables through Corpo, not from the form.
class ObservacaoTest : public edocstest::EDocDbTest {
protected:
    ObservacaoTest()
        : EDocDbTest(0) {}
    void SetUp() override {
        EDocDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone; without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        // Load 601: notes 7101 to 7103 in typing, 7104 authorised, 7105 cancelled (created in id order).
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, situacao, "
            "forma_emissao, nome_dest, valor_total, visualizar, data_criacao) "
            "SELECT 7100 + g, 9901, 300 + g, CASE g WHEN 4 THEN 'A' WHEN 5 THEN 'C' ELSE 'D' END, 1, "
            "'Cliente ' || g, g, 1, TIMESTAMP '2026-12-18 08:00' + g * INTERVAL '1 minute' "
            "FROM generate_series(1, 5) g"));
        // One outgoing row per note, all on load 601, with a text that names its note: g = 2 gives
        // row 8102 for note 7102 with "Texto da nota 2". A test can therefore tell whose text it
        // is looking at.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, "
            "sequencial_romaneio, observacoes_corpo) SELECT 8100 + g, 9901, 7100 + g, 601, 'Texto da nota ' "
            "|| g "
            "FROM generate_series(1, 5) g"));
        // preparaRomaneio takes no argument, so the load is put in list 14 beforehand, cleared
        // first so that 601 is its single entry.
        xelpa::LimpaClausulaIn(14);
        xelpa::InsereClausulaIn(14, 601);
        // A fatal failure in SetUp keeps the test body from running, so no test clicks on a page
        // that did not open.
        ASSERT_TRUE(form.preparaRomaneio());
    }
    // Adds ticks and never removes one: Marca({7104}) followed by Marca({7105}) leaves both notes
    // selected.
    void Marca(std::initializer_list<int> ids) {
        for (int id : ids) {
            ASSERT_TRUE(form.Q_Romaneio->Locate(QStringLiteral("ID_NOTA_FISCAL"), id));
            form.Q_Romaneio->Edit();
            form.Q_Romaneio->FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
            form.Q_Romaneio->Post();
        }
    }
    // A NULL comes back as '<null>', so a check against the empty string proves that an empty text
    // was stored.
    QString Corpo(int id) {
        return Scalar(QStringLiteral("SELECT coalesce(observacoes_corpo, '<null>') FROM xelpa_mat.nota_saida "
                                     "WHERE id_nota_fiscal = %1")
                          .arg(id));
    }
    // The dialog as the clerk finds it; `escreve` replaces the text, then "Grava" (or "Sair").
    void Edita(const QString& escreve, bool grava = true, QString* visto = nullptr,
               bool* editavel = nullptr) {
        // The lambda runs after Edita has returned, hence the capture by value. visto and editavel
        // are copied as pointers, so the variables behind them must outlive the click.
        modais.Drive(QStringLiteral("F_eDocObservacao"), [=](QDialog& d) {
            auto& f = static_cast<TF_eDocObservacao&>(d);
            if (visto)
                *visto = f.DBMemo1->toPlainText();
            if (editavel)
                *editavel = !f.DBMemo1->isReadOnly();
            // Comes after the two reads above, which would otherwise report the replacement
            // instead of what the dialog loaded.
            f.DBMemo1->setPlainText(escreve);
            (grava ? f.B_Grava : f.B_Sair)->click();
        });
    }

    TF_eDoc form;
    ui::ScriptedModals modais;
};

} // namespace

// No question is queued in dialogs because a single note is written without asking. The line break
// in the text must survive the save, and the neighbour 7101 must keep its own text.
TEST_F(ObservacaoTest, UmaNotaEmDigitacaoETrocadaSemPerguntaEOTextoVazioGravaVazio) {
    Marca({7102});
    QString visto;
    Edita(QStringLiteral("Entregar pela manhã\nDoca 3"), true, &visto);
    form.btnObservacoesRomaneio->click();
    EXPECT_EQ(visto, u"Texto da nota 2");
    EXPECT_EQ(Corpo(7102), u"Entregar pela manhã\nDoca 3");
    EXPECT_EQ(Corpo(7101), u"Texto da nota 1");

    // 7102 is still ticked from the first round, so the same note is opened again and its text
    // emptied.
    Edita(QString());
    form.btnObservacoesRomaneio->click();
    EXPECT_EQ(Corpo(7102), u"");
    EXPECT_TRUE(modais.Verify().isEmpty()) << modais.Verify().join(u'\n').toStdString();
}

TEST_F(ObservacaoTest, VariasNotasPerguntamENaoNadaGrava) {
    Marca({7101, 7102, 7103});
    // The dialog and the question are scripted separately: Edita presses "Grava" in modais, and
    // the question that follows is answered from dialogs.
    Edita(QStringLiteral("Nova"));
    dialogs.Expect(kVarias, ui::mrNo);
    form.btnObservacoesRomaneio->click();
    for (int id : {7101, 7102, 7103})
        EXPECT_EQ(Corpo(id), QStringLiteral("Texto da nota %1").arg(id - 7100));

    // Marca is not repeated: the ticks outlast the refused save, and the same three notes are
    // asked about again.
    Edita(QStringLiteral("Nova"));
    dialogs.Expect(kVarias, ui::mrYes);
    form.btnObservacoesRomaneio->click();
    for (int id : {7101, 7102, 7103})
        EXPECT_EQ(Corpo(id), u"Nova");
    // 7104 is on the same load but not ticked, so the write follows the selection and not the
    // load.
    EXPECT_EQ(Corpo(7104), u"Texto da nota 4");
}

TEST_F(ObservacaoTest, OSelecaoDaNotaAutorizadaECancelada) {
    // Nothing ticked, or a single authorised note: refused, no dialog.
    dialogs.Expect(QStringLiteral("Selecione uma nota para prosseguir!"));
    form.btnObservacoesRomaneio->click();
    Marca({7104});
    dialogs.Expect(QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!"));
    form.btnObservacoesRomaneio->click();
    EXPECT_TRUE(modais.Opened().isEmpty());

    // An authorised note first and a cancelled one: the dialog opens, editable.
    Marca({7105});
    bool editavel = false;
    // Leaves through "Sair" with the text replaced: no question is expected although two notes are
    // ticked, and nothing is written.
    Edita(QStringLiteral("Refeita"), false, nullptr, &editavel);
    form.btnObservacoesRomaneio->click();
    EXPECT_TRUE(editavel);
    EXPECT_EQ(Corpo(7104), u"Texto da nota 4");

    // A cancelled note first: read-only.
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.nota_fiscal SET data_criacao = '2026-12-01' WHERE id_nota_fiscal = 7105"));
    // The first note is the earliest by data_criacao. 7104 was created at 08:04 and 7105 at 08:05,
    // so the authorised one led until the update moved 7105 to 1 December.
    Edita(QStringLiteral("Refeita"), false, nullptr, &editavel);
    form.btnObservacoesRomaneio->click();
    // editavel was left true by the previous opening, so this passes only if the second dialog
    // reported read-only.
    EXPECT_FALSE(editavel);
    EXPECT_TRUE(modais.Verify().isEmpty()) << modais.Verify().join(u'\n').toStdString();
}

TEST_F(ObservacaoTest, CadaTipoNaSuaTabelaOMDFeInclusive) {
    Sql(QStringLiteral("INSERT INTO xelpa_fis.cte (id_cte, codigo_empresa, observacoes_gerais) VALUES "
                       "(7201, 9901, 'Carga frágil'), (7202, 9901, NULL)"));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.mdfe (id_mdfe, codigo_empresa, informacao_complementar) VALUES "
                       "(7301, 9901, 'Rota BR-277')"));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
                       "id_nota_fiscal, observacoes_adicionais) VALUES (7401, 9901, 7103, 'Entrada')"));
    // 7103 now has an incoming row besides the outgoing one from SetUp, and the incoming one
    // decides. 7102 has only the outgoing row.
    EXPECT_EQ(TipoObservacaoNFe(*db::Connection::Default(), core::Chave(7103)), TipoObservacao::Entrada);
    EXPECT_EQ(TipoObservacaoNFe(*db::Connection::Default(), core::Chave(7102)), TipoObservacao::Saida);

    QString visto;
    Edita(QStringLiteral("Lacre 123"), true, &visto);
    EXPECT_TRUE(EditarObservacoes(&form, TipoObservacao::MDFe, {core::Chave(7301)}, false));
    EXPECT_EQ(visto, u"Rota BR-277");
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT informacao_complementar FROM xelpa_fis.mdfe WHERE id_mdfe = 7301")),
        u"Lacre 123");

    Edita(QStringLiteral("Empilhar até 3"), true, &visto);
    dialogs.Expect(
        QStringLiteral("Atenção! Existe mais de uma CTe selecionada. Esta observação será aplicada em "
                       "todas CTe´s selecionadas.\rCofirma a operação?"),
        ui::mrYes);
    // The dialog shows the text of 7201, the first key; 7202 had NULL there and receives the new
    // text as well.
    EXPECT_TRUE(EditarObservacoes(&form, TipoObservacao::CTe, {core::Chave(7201), core::Chave(7202)}, false));
    EXPECT_EQ(visto, u"Carga frágil");
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_fis.cte WHERE observacoes_gerais = 'Empilhar até 3'")),
              2);

    Edita(QStringLiteral("Recebida na portaria"));
    // The key is the NF-e's id, 7103, and not the incoming row's own 7401; the writer reaches the
    // row through id_nota_fiscal.
    EXPECT_TRUE(EditarObservacoes(&form, TipoObservacao::Entrada, {core::Chave(7103)}, false));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT observacoes_adicionais FROM xelpa_mat.nota_entrada WHERE "
                                    "sequencial_nota_entrada = 7401")),
              u"Recebida na portaria");
    // The outgoing row of the same note stays as it was: the kind passed in selects the one table
    // written.
    EXPECT_EQ(Corpo(7103), u"Texto da nota 3");
    // Without keys there is nothing to edit: the answer is false, and no dialog script is queued
    // for it.
    EXPECT_FALSE(EditarObservacoes(&form, TipoObservacao::MDFe, {}, false));
}

TEST_F(ObservacaoTest, UmaFalhaNaoDeixaMetade) {
    // A row the database refuses (a trigger standing in for any write error) keeps the other too.
    Sql(QStringLiteral("CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN IF NEW.id_nota_fiscal = 7102 THEN RAISE EXCEPTION 'linha travada'; END IF; "
                       "RETURN NEW; END $$"));
    // The trigger lets 7101 through and raises on 7102, so one row of the same save is acceptable
    // and the other is not.
    Sql(QStringLiteral("CREATE TRIGGER recusa BEFORE UPDATE ON xelpa_mat.nota_saida FOR EACH ROW "
                       "EXECUTE FUNCTION pg_temp.recusa()"));
    Marca({7101, 7102});
    Edita(QStringLiteral("Nova"));
    // Only the start of the error message is fixed here, so it is matched by containment after the
    // question is answered.
    dialogs.Expect(kVarias, ui::mrYes).ExpectContaining(QStringLiteral("Problemas ao gravar Observações!\r"));
    form.btnObservacoesRomaneio->click();
    // 7101 was acceptable by itself, so its old text shows that the save is all or nothing.
    EXPECT_EQ(Corpo(7101), u"Texto da nota 1");
    EXPECT_EQ(Corpo(7102), u"Texto da nota 2");
}

TEST_F(ObservacaoTest, Imagem) {
    Marca({7101});
    modais.Drive(QStringLiteral("F_eDocObservacao"), [](QDialog& d) {
        auto& f = static_cast<TF_eDocObservacao&>(d);
        f.DBMemo1->setPlainText(QStringLiteral(
            "Pedido 4471 - entregar na doca 3 entre 6h e 9h.\nProduto resfriado, manter entre 0 °C e 4 °C.\n"
            "Lacres 88123 e 88124."));
        EXPECT_TRUE(
            testsupport::SavePicture(f, QStringLiteral("edocs"), QStringLiteral("edoc_observacao.png")));
        // "Sair" closes without saving, so the picture's text never reaches note 7101.
        f.B_Sair->click();
    });
    form.btnObservacoesRomaneio->click();
}
