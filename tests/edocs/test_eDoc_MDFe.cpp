// The console's MDF-e page against the manager's stand-in: the list and its ticks, the status
// reading, the send, the closing and the cancellation from the page, the refresh that leaves a
// transaction it did not begin alone, the mode change and the merged DAMDFE preview.
#include "edocs/EDocDbTest.h"
#include "edocs/SimuladoNoLoopback.h"
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/standin/ManagerSimulado.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/os/Folders.h"
#include "platform/ui/ModalRunner.h"
#include "support/LoopbackHttp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace edocs;
using testsupport::LoopbackHttpServer;
using testsupport::PeerReply;
using testsupport::PeerRequest;

namespace {

// Seeds manifests 7801 to 7804 with numbers 881 to 884 and points the company's parameters at a
// loopback peer. What the console asks over HTTP therefore reaches the simulated manager, while
// the state of the manifests is checked in the database.
class MDFeConsoleTest : public edocstest::EDocDbTest {
protected:
    MDFeConsoleTest()
        : EDocDbTest(1) {
        peer.Handle([this](const PeerRequest& r) {
            // The flag is read at each request, so a test can set it after construction as long as
            // it does so before opening the form. Other requests go to the simulator unchanged.
            if (statusNormalMaiusculo && r.target.startsWith("/ManagerAPIWeb/mdfe/status"))
                return PeerReply{200,
                                 "AMBIENTE=2 - Homologação|MODOATUAL=NORMAL|NORMAL=SIM|107 - Serviço em "
                                 "Operação|[Estatística]",
                                 {{"Content-Type", "text/plain"}},
                                 {},
                                 false};
            return edocstest::Responde(simulado, r);
        });
    }
    void SetUp() override {
        EDocDbTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the inserts below would still run.
        if (IsSkipped())
            return;
        // The console takes the manager's address from this row. The peer's port is known only at
        // run time, hence the placeholder.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, "
                "edoc_usuario, edoc_senha, edoc_delimitador, edoc_motivos_contingencia) VALUES "
                "(9901, '127.0.0.1', '%1', 'G1', 'u1', 's1', '|', 'Falha na SEFAZ;Sem internet')")
                .arg(peer.Port()));
        // Three closed manifests of the company and one still open (not listed).
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.mdfe (id_mdfe, numero_mdfe, serie, chave_acesso, modelo_codigo_documento, "
            "codigo_empresa, data_emissao, emitente_uf_codigo_ibge, emitente_municipio_codigo, "
            "situacao_mdfe, "
            "situacao_fechamento, forma_emissao, tipo_ambiente, tipo_emitente, modalidade_transporte, "
            "processo_emissao, "
            "processo_emissao_versao, uf_carregamento_inicial, uf_descarregamento_final, "
            "total_valor_mercadoria_transp, "
            "total_quantidade_nfe, total_quantidade_nf, total_unidade_medida_carga, total_peso_bruto_carga) "
            "SELECT 7800 + g, 880 + g, '1', '4126121234567800019958001' || lpad((880 + g)::text, 9, '0') || "
            "'1' || "
            "lpad((880 + g)::text, 8, '0') || g, '58', 9901, '2026-12-19 08:00', 41, 4106902, 'D', "
            "CASE WHEN g = 4 THEN 'A' ELSE 'F' END, 1, 2, 2, 1, 0, 'XELPA 1.0', 'PR', 'PR', 1000 * g, 1, 1, "
            "'01', 100 "
            "FROM generate_series(1, 4) g"));
        // One loading place per manifest, using the same 7800 + g ids as the insert above.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.mdfe_local_carregamento (id_mdfe, municipio_codigo, municipio_nome) "
            "SELECT 7800 + g, 4106902, 'Curitiba' FROM generate_series(1, 4) g"));
        // The selection under key 16 is emptied before the ids go in, so it holds just these four.
        // The open 7804 is included on purpose: a list of three then shows that the closing state
        // filtered it, not its absence from the selection.
        xelpa::LimpaClausulaIn(16);
        for (int id : {7801, 7802, 7803, 7804})
            xelpa::InsereClausulaIn(16, id);
    }

    // SEL is 0 or 1, so its sum is the number of ticked rows. The walk leaves the cursor at the
    // end of the dataset, so a caller must locate a row again before reading its fields.
    int Marcadas(TF_eDoc& form) {
        int n = 0;
        for (form.Q_MDFe->First(); !form.Q_MDFe->Eof(); form.Q_MDFe->Next())
            n += form.Q_MDFe->FieldByName(QStringLiteral("SEL")).AsInteger();
        return n;
    }
    // Unticks everything first, so the selection afterwards is exactly the given ids. A failed
    // assertion returns from this helper and not from the test that called it.
    static void Marca(TF_eDoc& form, std::initializer_list<int> ids) {
        form.b_DesmarcarTodosClick();
        for (int id : ids) {
            ASSERT_TRUE(form.Q_MDFe->Locate(QStringLiteral("ID_MDFE"), id));
            // The dataset takes a field change only in edit state, and Post is what makes the tick
            // part of the row.
            form.Q_MDFe->Edit();
            form.Q_MDFe->FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
            form.Q_MDFe->Post();
        }
    }
    // Reads the table and not the grid, so it shows what was really stored even when the list has
    // not been refreshed.
    QString situacao(int id) {
        return Scalar(QStringLiteral("SELECT situacao_mdfe FROM xelpa_fis.mdfe WHERE id_mdfe = %1").arg(id));
    }
    // Counts the requests whose target starts with the operation's name. One request may carry
    // several manifests, so this is not a count of documents.
    int pedidos(const char* operacao) const {
        int n = 0;
        for (const PeerRequest& r : peer.Requests())
            n += r.target.startsWith(QByteArray("/ManagerAPIWeb/mdfe/") + operacao) ? 1 : 0;
        return n;
    }
    // The form on the MDF-e page; the status button is free for the next status query.
    void Prepara(TF_eDoc& form) {
        ASSERT_TRUE(form.preparaMDFe());
        // Opening the page already reads the status, which holds the button until its timer fires.
        // The test frees it by hand and need not wait.
        form.btnAtualizaStatus->setEnabled(true);
    }
    // Sends the ticked manifests as "Envia" does.
    void Envia(TF_eDoc& form) {
        form.enviarFacade();
        form.btnAtualizaStatus->setEnabled(true);
    }

    // Declared before the peer, so it is destroyed after it: the peer's handler uses the simulator
    // for its replies.
    ManagerSimulado simulado;
    ui::ScriptedModals modals;
    LoopbackHttpServer peer;
    bool statusNormalMaiusculo = false;
};

} // namespace

TEST_F(MDFeConsoleTest, ListaMarcadaDesmarcarTodosEInverter) {
    if (IsSkipped())
        return;
    TF_eDoc form;
    Prepara(form);
    EXPECT_TRUE(form.abaMDFeAtiva());
    // Four ids were selected and three rows are listed, because 7804 is still open.
    EXPECT_EQ(form.Q_MDFe->RecordCount(), 3);
    EXPECT_EQ(Marcadas(form), 3);
    EXPECT_EQ(form.LblDanfeDacte->text(), u"DAMDFE");
    EXPECT_FALSE(form.btnInserirCondutor->isVisibleTo(&form));
    EXPECT_TRUE(form.btnEncerra->isVisibleTo(&form));
    // The MDF-e selector has two entries, Normal at 0 and Contingência at 1; the tests below rely
    // on these positions.
    EXPECT_EQ(form.comboModo->count(), 2);
    EXPECT_EQ(form.comboModo->itemText(1), u"Contingência");
    // The status read at opening.
    EXPECT_EQ(form.lblAmbiente->text(), u"2 - Homologação");
    EXPECT_EQ(form.lblSefaz->text(), u"107 - Serviço em Operação");
    EXPECT_EQ(form.comboModo->currentIndex(), 0);
    form.b_DesmarcarTodosClick();
    EXPECT_EQ(Marcadas(form), 0);
    // Inverting from nothing ticked must tick all three rows.
    form.b_InverterSelecaoClick();
    EXPECT_EQ(Marcadas(form), 3);

    // Nothing ticked: the message, and nothing is sent.
    form.b_DesmarcarTodosClick();
    dialogs.Expect(QStringLiteral("Atenção! Selecione um MDFe para prosseguir! "));
    Envia(form);
    EXPECT_EQ(pedidos("envia"), 0);
}

TEST_F(MDFeConsoleTest, StatusNormalEmMaiusculasEhContingencia) {
    if (IsSkipped())
        return;
    // Set before Prepara, because opening the page is what triggers the status query.
    statusNormalMaiusculo = true;
    TF_eDoc form;
    Prepara(form);
    // The comparison is sensitive to case: MODOATUAL=NORMAL does not select the "Normal" entry but
    // leaves the page in contingency, with the reason box shown. Making the match ignore case
    // would change this behaviour.
    EXPECT_EQ(form.comboModo->currentIndex(), 1);
    EXPECT_TRUE(form.GroupBoxMotivoContingencia->isVisibleTo(&form));
}

// The steps build on one another: 7801 goes from 'D' to 'A' to 'E', and 7802 from 'D' to 'A' to
// 'C'. Moving a block changes the state that the next one starts from.
TEST_F(MDFeConsoleTest, EnviaEncerraECancelaPeloConsole) {
    if (IsSkipped())
        return;
    TF_eDoc form;
    Prepara(form);
    Marca(form, {7801, 7802});
    Envia(form);
    EXPECT_EQ(situacao(7801), u"A");
    EXPECT_EQ(situacao(7802), u"A");
    EXPECT_TRUE(
        form.RichProgresso->toPlainText().contains(u"MDFe: 881 : Resultado: 100  Autorizado o uso do MDF-e"));
    // The manager's answer is also kept in the log table, one row for manifest 882.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa.log_xelpa WHERE observacao LIKE 'Retorno MDFE - 882 - %'")),
              1);
    // Sent again: only typing manifests are sent.
    form.btnAtualizaStatus->setEnabled(true);
    // 7801 became 'A' in the first send, so it no longer counts as a typing manifest.
    Marca(form, {7801});
    dialogs.ExpectContaining(QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!"));
    Envia(form);
    // Still the single request of the first send, which carried 881 and 882 together; the refused
    // attempt added none.
    EXPECT_EQ(pedidos("envia"), 1);

    // The closing of 881.
    dialogs.Expect(QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"), ui::mrYes);
    // Goes through the button's click and so also covers its connection to the closing.
    form.btnEncerra->click();
    EXPECT_EQ(situacao(7801), u"E");

    // The cancellation of 882: 14 characters refused, 15 accepted.
    form.btnAtualizaStatus->setEnabled(true);
    Marca(form, {7802});
    // The same selection query serves both calls below, which works because the refused one leaves
    // the row and its tick as they were.
    db::Query& selecao = *form.selecionarMDFe();
    dialogs.Expect(QStringLiteral("A justificativa deve conter mais de 15 caracteres!"));
    // The limit is inclusive: 14 characters stop at the message, and the 15 of the next call are
    // accepted.
    form.cancelarMDFeSelecionadas(selecao, QStringLiteral("12345678901234"));
    EXPECT_EQ(situacao(7802), u"A");
    form.cancelarMDFeSelecionadas(selecao, QStringLiteral("123456789012345"));
    EXPECT_EQ(situacao(7802), u"C");
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT justificativa_cancelamento FROM xelpa_fis.mdfe WHERE id_mdfe = 7802")),
        u"123456789012345");
    // The list shows the states and keeps the cancelled one ticked.
    ASSERT_TRUE(form.Q_MDFe->Locate(QStringLiteral("ID_MDFE"), 7802));
    EXPECT_EQ(form.Q_MDFe->FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).AsString(), u"Cancelada");

    // The console's reason dialog asks for the justification: left without confirming, nothing is
    // cancelled.
    dialogs.Expect(QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"), ui::mrYes);
    // Rejecting the dialog gives no justification, so the facade must stop even though the
    // question before it was answered with Yes.
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [](QDialog& d) { d.reject(); });
    Marca(form, {7801});
    form.cancelarMDFeFacade();
    // Shows that the reason dialog was really opened; without this check, an unchanged state could
    // also mean that the facade stopped earlier.
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(u'\n').toStdString();
    EXPECT_EQ(situacao(7801), u"E");
    // The hook replaces the reason dialog: it fills the text by reference and returns true for
    // confirmed. From here on no modal needs scripting.
    form.justificativaCancelamentoMDFe = [](QString& j) {
        j = QStringLiteral("Carga não embarcada no veículo");
        return true;
    };
    // A closed manifest passes the selection check and is refused by its own warning.
    dialogs.Expect(QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"), ui::mrYes)
        .Expect(QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"));
    form.cancelarMDFeFacade();
    EXPECT_EQ(situacao(7801), u"E");
}

TEST_F(MDFeConsoleTest, AtualizacaoNaoDesfazTransacaoAlheia) {
    if (IsSkipped())
        return;
    TF_eDoc form;
    Prepara(form);
    // The test's own transaction, which no unit of work began, holds the manifests and a change.
    Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET veiculo1_placa = 'ABC1D23' WHERE id_mdfe = 7801"));
    db::Query& selecao = *form.selecionarMDFe();
    // A rollback in the refresh would take away the seeded manifests together with the plate,
    // since they share this transaction. The row count and the plate are therefore both checked.
    form.atualizarGridMDFe(selecao);
    EXPECT_EQ(form.Q_MDFe->RecordCount(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT veiculo1_placa FROM xelpa_fis.mdfe WHERE id_mdfe = 7801")),
              u"ABC1D23");
    // The refresh must also bring back the ticks, which belong to the list.
    EXPECT_EQ(Marcadas(form), 3);
    // Inside a unit of work the refresh leaves the unit's change for the unit to end.
    {
        // The unit ends with this block. The plate is read while it is still open, to show that
        // the refresh did not end it early.
        db::UnitOfWork unidade;
        Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET veiculo1_placa = 'XYZ9A87' WHERE id_mdfe = 7801"));
        form.atualizarGridMDFe(selecao);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT veiculo1_placa FROM xelpa_fis.mdfe WHERE id_mdfe = 7801")),
                  u"XYZ9A87");
    }
    // The listed manifests outlive the end of the unit, since the outer transaction holds them.
    EXPECT_EQ(form.Q_MDFe->RecordCount(), 3);
}

TEST_F(MDFeConsoleTest, ModoContingenciaMostraOMotivo) {
    if (IsSkipped())
        return;
    TF_eDoc form;
    Prepara(form);
    form.comboModo->setCurrentIndex(1);
    // The boxes are scripted in the order they appear: the question, then the result. Only the
    // change to contingency adds the request for a reason.
    dialogs.Expect(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), ui::mrYes)
        .Expect(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da "
                               "Contingência."));
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it.
    emit form.comboModo->activated(1);
    EXPECT_TRUE(form.GroupBoxMotivoContingencia->isVisibleTo(&form));
    EXPECT_EQ(simulado.Modo(QStringLiteral("mdfe")), u"Contingência");
    form.comboModo->setCurrentIndex(0);
    dialogs.Expect(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), ui::mrYes)
        .Expect(QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
    emit form.comboModo->activated(0);
    EXPECT_FALSE(form.GroupBoxMotivoContingencia->isVisibleTo(&form));
}

TEST_F(MDFeConsoleTest, PreviewUneAsImprimiveisEAvisaDasOutras) {
    if (IsSkipped())
        return;
    TF_eDoc form;
    Prepara(form);
    // 7802 is left out of this send so that it stays in typing for the preview below.
    Marca(form, {7801, 7803});
    Envia(form);
    ASSERT_EQ(situacao(7801), u"A");
    // 7802 in typing and normal emission is skipped; 7803, in typing but emitted in contingency,
    // prints.
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.mdfe SET situacao_mdfe = 'D', forma_emissao = 2 WHERE id_mdfe = 7803"));
    // The manifest's PDF is stored in the temporary folder under its access key.
    const QString chave3 =
        Scalar(QStringLiteral("SELECT chave_acesso FROM xelpa_fis.mdfe WHERE id_mdfe = 7803"));
    // Removes a PDF left by an earlier run; otherwise the existence check below could pass without
    // anything having been printed.
    QFile::remove(os::TempFolder() + u"/"_qs + chave3 + u".pdf"_qs);
    QStringList abertos;
    // Collects the paths in place of opening a viewer, so the test can count the files and inspect
    // them.
    form.abreArquivoMDFe = [&abertos](const QString& f) {
        abertos << f;
    };
    // The state was changed by SQL behind the dataset's back. Reopening runs the query again, so
    // the preview judges 7803 by its new values.
    form.Q_MDFe->Close();
    form.Q_MDFe->Open();
    Marca(form, {7801, 7802, 7803});
    dialogs.Expect(
        QStringLiteral("Os Documentos 882 não serão impressos pois não se encontram Autorizados, "
                       "Cancelados ou Denegados!\rOS outros Documentos Selecionados foram impressos!"));
    form.previewMDFe();
    // Three ticked, two printable, one file opened: the two DAMDFEs are merged. Fatal because
    // abertos[0] is read below.
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_TRUE(QFile::exists(os::TempFolder() + u"/"_qs + chave3 + u".pdf"_qs));
    // One print request for each printable manifest, 881 and 883; none is made for the skipped
    // 882.
    EXPECT_EQ(pedidos("imprime"), 2);
    QFile unido(abertos[0]);
    ASSERT_TRUE(unido.open(QIODevice::ReadOnly));
    EXPECT_TRUE(unido.readAll().startsWith("%PDF-"));
    EXPECT_TRUE(abertos[0].contains(u"MDFe"));
    // Closed before the removal, because Windows does not delete a file that is still open.
    unido.close();
    QFile::remove(abertos[0]);

    // Only an unprintable one: the warning alone.
    Marca(form, {7802});
    // The text ends after the first sentence here, since no other document was printed.
    dialogs.Expect(QStringLiteral("Os Documentos 882 não serão impressos pois não se encontram Autorizados, "
                                  "Cancelados ou Denegados!"));
    form.previewMDFe();
    EXPECT_EQ(abertos.size(), 1);
}
