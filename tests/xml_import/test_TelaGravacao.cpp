// "&Importar" on the screen, over the demo installation with the register open: the new invoice is
// saved, the outcome shown, and the editor opened on it as the register opens an imported invoice;
// the importer closes after. Pictures of the importer before the save and of the editor after it.

#include "FonteTeste.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

constexpr const char* kChave = "42220575277525000178550030000292481295366801";
constexpr const char* kAmostra = "42220575277525000178550030000292481295366801-procNFe.xml";

class TelaGravacaoTest : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        Sessao(1);
        // The sample's supplier (active, so that the imported invoice saves again), a category and
        // the NF-e model.
        for (const char* sql : {
                 "INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa) "
                 "VALUES (990001, 990001, 'FRIGORIFICO DA AMOSTRA LTDA', '75277525000178', 'SC', 1)",
                 "INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade, uf, "
                 "situacao) VALUES (990011, 'FRIGORIFICO DA AMOSTRA LTDA', '75277525000178', 990001, 'SC', "
                 "'A')",
                 "INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, "
                 "ativa) "
                 "VALUES (990101, 'Compra importada', 1)",
                 "INSERT INTO xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) "
                 "SELECT 990155, '55', 'NF-e' "
                 "WHERE NOT EXISTS (SELECT 1 FROM xelpa_fis.modelo_documento_efd WHERE codigo = '55')",
             })
            Sql(QString::fromUtf8(sql));
        xml_import::ParteXml parte;
        parte.codigoFornecedor = core::Chave(990011);
        parte.idEntidade = core::Chave(990001);
        parte.nome = QStringLiteral("FRIGORIFICO DA AMOSTRA LTDA");
        parte.uf = QStringLiteral("SC");
        fonte.partes[QStringLiteral("75277525000178")] = parte;
    }

    // The importer over the register, on the sample NF-e, ready for "&Importar".
    xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* Importador() {
        auto* form = new xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(lista.get(), &fonte);
        xml_import::ImportadorXml& i = form->Importador();
        i.CodigoEmpresa = core::Chave(1);
        i.nEspecie = QStringLiteral("NFE");
        i.nChaveAcesso = QLatin1String(kChave);
        form->ExecutaWS(xml_import_teste::Fixture(kAmostra), QStringLiteral("NFE"));
        testsupport::MostraAtiva(*form);
        // The entry date typed as a clerk types it.
        form->edt_Data->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(form->edt_Data, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClick(form->edt_Data, Qt::Key_Tab);
        form->edt_CategoriaEntrada->setText(QStringLiteral("990101"));
        return form;
    }

    // Leaves the editor opened on the imported invoice without saving it.
    void SaiDaNotaImportada() {
        if (lista->Q_Nota_Entrada->Modified())
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        if (lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SITUACAO")).AsString() == QLatin1String("D"))
            dialogs.Expect(
                QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                ui::mrYes);
        editor->B_Sair->click();
    }

    // The invoice's generated tax-book rows.
    int LinhasGeradas(int nota) {
        return Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.tributacao_entrada "
                                    "WHERE sequencial_nota_entrada = %1 AND origem = 'A'")
                         .arg(nota));
    }

    xml_import_teste::FonteTeste fonte;
};

} // namespace

TEST_F(TelaGravacaoTest, ImportarAbreOEditorNaNovaNota) {
    auto* form = Importador();
    QPointer<QWidget> vivo(form);
    EXPECT_TRUE(form->B_Grava->isEnabled());
    EXPECT_TRUE(testsupport::SavePicture(*form, QStringLiteral("xml_import"),
                                         QStringLiteral("importador_antes_de_importar_1366x768.png")));

    dialogs.Expect(QStringLiteral("Documento 29248 - Dados Importados com sucesso."));
    QString chaveAberta;
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
        chaveAberta = lista->Q_Nota_Entrada->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).AsString();
        EXPECT_EQ(lista->Q_Nota_Entrada->RecordCount(), 1);
        EXPECT_EQ(editor->SequenceNotaEntradaImportacao.toDouble(),
                  lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsFloat());
        EXPECT_TRUE(lista->notaGeradaPorImportacao);
        EXPECT_TRUE(testsupport::SavePicture(*editor, QStringLiteral("xml_import"),
                                             QStringLiteral("editor_nota_importada_1366x768.png")));
        SaiDaNotaImportada();
    });
    form->B_Grava->click();
    EXPECT_EQ(chaveAberta, QLatin1String(kChave));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE chave_acesso_nfe = "
                                   "'%1' AND arquivo_xml IS NOT NULL")
                        .arg(QLatin1String(kChave))),
              1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!vivo || !vivo->isVisible()); // the importer closed
    lista->notaGeradaPorImportacao = false;
    delete vivo.data();
}

// The import's state ends with it. "Novo" after an import, on the register once the imported
// invoice is left or in the editor still on it, starts a typed invoice: "Processar" writes that
// invoice's tax book, not the imported one's, and its save asks for its party.
TEST_F(TelaGravacaoTest, ANovaNotaDepoisDeUmaImportacaoNadaHerdaDela) {
    for (const bool peloEditor : {false, true}) {
        SCOPED_TRACE(peloEditor ? "the editor's Novo" : "the register's Novo");
        int importada = 0;
        int nova = 0;
        // On the new invoice: nothing of the import, its own tax book, its own header rules.
        const auto naNovaNota = [&] {
            nova = lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsInteger();
            EXPECT_FALSE(lista->notaGeradaPorImportacao);
            EXPECT_TRUE(editor->SequenceNotaEntradaImportacao.isNull());
            editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
            editor->Edit1->setCurrentText(QStringLiteral("2101"));
            ASSERT_TRUE(editor->b_gera_tributacao->isEnabled());
            editor->b_gera_tributacao->click();
            EXPECT_EQ(LinhasGeradas(importada), 0);
            dialogs.Expect(
                QStringLiteral("Informe o Fornecedor para prosseguir com o cadastro da Nota de Entrada"));
            editor->B_Grava->click();
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            editor->B_Sair->click();
        };
        auto* form = Importador();
        QPointer<QWidget> vivo(form);
        dialogs.Expect(QStringLiteral("Documento 29248 - Dados Importados com sucesso."));
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            importada =
                lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsInteger();
            // The imported invoice gets the items of a demo invoice, whose "Processar" writes four
            // rows, so that a "Processar" aimed at it shows.
            Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET sequencial_nota_entrada = %1 "
                               "WHERE sequencial_nota_entrada = %2")
                    .arg(importada)
                    .arg(NovaNota(4, QStringLiteral("A"))));
            ASSERT_EQ(LinhasGeradas(importada), 0);
            if (!peloEditor) {
                SaiDaNotaImportada();
                return;
            }
            editor->B_Novo->click();
            naNovaNota();
        });
        form->B_Grava->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete vivo.data();
        ASSERT_GT(importada, 0);
        EXPECT_FALSE(lista->notaGeradaPorImportacao);
        if (!peloEditor) {
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) { naNovaNota(); });
            lista->B_Novo->click();
        }
        EXPECT_NE(nova, 0);
        EXPECT_NE(nova, importada);
        EXPECT_EQ(LinhasGeradas(importada), 0);
        // The next road imports the same document again.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET nota_entrada = nota_entrada + 900000, "
                           "chave_acesso_nfe = NULL WHERE sequencial_nota_entrada = %1")
                .arg(importada));
    }
}
