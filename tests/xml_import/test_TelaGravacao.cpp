// "&Importar" on the screen, over the demo installation with the register open: the new invoice is
// saved, the outcome shown, and the editor opened on it as the register opens an imported invoice;
// the importer closes after. Pictures of the importer before the save and of the editor after it.

#include "FonteTeste.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "inbound_invoice/U_Nota_Entrada_Globais.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

class TelaGravacaoTest : public registro::EditorDemoTest {};

} // namespace

TEST_F(TelaGravacaoTest, ImportarAbreOEditorNaNovaNota) {
    Sessao(1);
    for (
        const char* sql : {
            "INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa) VALUES "
            "(990001, 990001, 'FRIGORIFICO DA AMOSTRA LTDA', '75277525000178', 'SC', 1)",
            "INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade, uf) VALUES "
            "(990011, 'FRIGORIFICO DA AMOSTRA LTDA', '75277525000178', 990001, 'SC')",
            "INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, ativa) "
            "VALUES "
            "(990101, 'Compra importada', 1)",
            "INSERT INTO xelpa_fis.modelo_documento_efd (id_modelo_documento_efd, codigo, descricao) SELECT "
            "990155, "
            "'55', 'NF-e' WHERE NOT EXISTS (SELECT 1 FROM xelpa_fis.modelo_documento_efd WHERE codigo = "
            "'55')",
        })
        Sql(QString::fromUtf8(sql));
    xml_import_teste::FonteTeste fonte;
    xml_import::ParteXml parte;
    parte.codigoFornecedor = 990011;
    parte.idEntidade = 990001;
    parte.nome = QStringLiteral("FRIGORIFICO DA AMOSTRA LTDA");
    parte.uf = QStringLiteral("SC");
    fonte.partes[QStringLiteral("75277525000178")] = parte;

    auto* form = new xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(lista.get(), &fonte);
    QPointer<QWidget> vivo(form);
    xml_import::ImportadorXml& i = form->Importador();
    i.CodigoEmpresa = 1;
    i.nEspecie = QStringLiteral("NFE");
    i.nChaveAcesso = QStringLiteral("42220575277525000178550030000292481295366801");
    form->ExecutaWS(xml_import_teste::Fixture("42220575277525000178550030000292481295366801-procNFe.xml"),
                    QStringLiteral("NFE"));
    testsupport::MostraAtiva(*form);
    // The entry date typed as a clerk types it.
    form->edt_Data->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(form->edt_Data, QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
    QTest::keyClick(form->edt_Data, Qt::Key_Tab);
    form->edt_CategoriaEntrada->setText(QStringLiteral("990101"));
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
        EXPECT_TRUE(xelpa::NotaGeradaPorImportacao);
        EXPECT_TRUE(testsupport::SavePicture(*editor, QStringLiteral("xml_import"),
                                             QStringLiteral("editor_nota_importada_1366x768.png")));
        if (lista->Q_Nota_Entrada->Modified())
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        if (lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SITUACAO")).AsString() == QLatin1String("D"))
            dialogs.Expect(
                QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                ui::mrYes);
        editor->B_Sair->click();
    });
    form->B_Grava->click();
    EXPECT_EQ(chaveAberta, "42220575277525000178550030000292481295366801");
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE chave_acesso_nfe = "
                             "'42220575277525000178550030000292481295366801' AND arquivo_xml IS NOT NULL")),
        1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!vivo || !vivo->isVisible()); // the importer closed
    xelpa::NotaGeradaPorImportacao = false;
    delete vivo.data();
}
