// The divergences of an invoice in the editor: the write-off, directly or through the approval
// workflow, with the password confirmation; the lock while an approval is pending; the sending to
// analysis and its undoing; the colours of the conference tab; the payment protocol; and pictures
// of the conference tab and the divergence dialogs.
#include "test_Nota_Entrada_Detalhe_Conferencia.h"

#include "framework/U_Login_Confirmacao.h"
#include "framework/U_Preview.h"
#include "inbound_invoice/U_Consulta_Divergencia_Baixar.h"
#include "inbound_invoice/U_Consulta_Divergencia_Detalhe_Novo.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;

namespace conferencia {
namespace {

const QString kSemPermissao =
    QStringLiteral("ATENÇÃO! Usuário sem permissão para Baixar Divergência!\nVerifique "
                   "em Parâmetros de Materiais, aba Compras, sub-aba Usuários!");

class DivergenciaTest : public ConferenciaTest {
protected:
    // The write-off asks for a password and allows the users listed.
    void ExigeSenha(const QStringList& permitidos) {
        Sql(QStringLiteral("UPDATE xelpa_mat.parametro_materiais SET permite_baixar_divergencia_ne = 1"));
        for (const QString& u : permitidos)
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_mat.parametro_materiais_usuario_cp SELECT codigo_empresa, '%1' "
                    "FROM xelpa_fis.empresa")
                    .arg(u));
    }
    void Forma(const char* forma) {
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada_parametros SET forma_baixar_divergencia = '%1'")
                .arg(QLatin1String(forma)));
    }
    // The password dialog answers as if `usuario` had typed the right password.
    void Confirma(const QString& usuario) {
        modals.Drive(QStringLiteral("F_Login_Confirmacao"), [usuario](QDialog& d) {
            auto& login = static_cast<TF_Login_Confirmacao&>(d);
            login.conectou = true;
            login.current_user = usuario;
            login.SetModalResult(ui::mrOk);
        });
    }
    // The justification dialog: an empty OK first (refused), then the text.
    void Justifica(const QString& texto) {
        modals.Drive(QStringLiteral("F_Consulta_Divergencia_Baixar"), [this, texto](QDialog& d) {
            auto& j = static_cast<TF_Consulta_Divergencia_Baixar&>(d);
            dialogs.Expect(QStringLiteral("Justificativa inválida !"));
            j.B_OK->click();
            EXPECT_TRUE(j.isVisible());
            j.Memo1->setPlainText(texto);
            j.B_OK->click();
        });
    }
    int Workflows(int nota) {
        return Scalar(QStringLiteral("SELECT count(*) FROM xelpa_mat.aprovacao_divergencia_workflow WHERE "
                                     "sequencial_nota_entrada = %1")
                          .arg(nota))
            .toInt();
    }
};

TEST_F(DivergenciaTest, DirectWriteOffRecordsTheConfirmedUser) {
    ExigeSenha({QStringLiteral("APROVADOR")});
    Forma("0");
    const int nota = NovaNota(QStringLiteral("V"));
    Divergencia(nota, "A", "P");
    Divergencia(nota, "O", "R"); // resolved: it no longer blocks
    Altera(nota, [&] {
        ASSERT_TRUE(editor->b_baixar->isEnabled());
        Confirma(QStringLiteral("aprovador"));
        Justifica(QStringLiteral("Diferença aceita pelo comprador"));
        editor->b_baixar->click();
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Reabrir Nota"));
        EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).AsString(),
                  QStringLiteral("FECHADA"));
        Sai();
    });
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT situacao || '/' || usuario_baixa_divergencia "
                         "|| '/' || justificativa_baixa_divergen || '/' || (data_baixa_divergencia IS NOT "
                         "NULL) FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                         .arg(nota)),
              QStringLiteral("F/APROVADOR/Diferença aceita pelo comprador/true"));
}

TEST_F(DivergenciaTest, AFailedWriteOffLeavesTheRecordAsTheUserLeftIt) {
    Forma("0");
    const int nota = NovaNota(QStringLiteral("V"));
    Divergencia(nota, "A", "P");
    RecusaNoServidor("recusa_baixa", nota, "NEW.situacao = 'F'", "baixa recusada pelo servidor");
    const testsupport::RowPicture antes = Foto();
    db::DataSet& cabecalho = *lista->Q_Nota_Entrada;
    Altera(nota, [&] {
        modals.Drive(QStringLiteral("F_Consulta_Divergencia_Baixar"), [](QDialog& d) {
            auto& j = static_cast<TF_Consulta_Divergencia_Baixar&>(d);
            j.Memo1->setPlainText(QStringLiteral("Diferença aceita pelo comprador"));
            j.B_OK->click();
        });
        dialogs.ExpectContaining(QStringLiteral("baixa recusada pelo servidor"));
        editor->b_baixar->click();
        // The record is the invoice with warnings, without the write-off, and no webhook is due.
        EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("V"));
        EXPECT_TRUE(cabecalho.FieldByName(QStringLiteral("USUARIO_BAIXA_DIVERGENCIA")).IsNull());
        EXPECT_TRUE(cabecalho.FieldByName(QStringLiteral("JUSTIFICATIVA_BAIXA_DIVERGEN")).IsNull());
        EXPECT_FALSE(cabecalho.Modified());
        EXPECT_EQ(editor->EnviaWebHooks, QStringLiteral("N"));
        Sai();
    });
    EXPECT_TRUE(antes.Unchanged());
}

TEST_F(DivergenciaTest, WriteOffRefusals) {
    struct Caso {
        const char* nome;
        const char* forma;
        const char* usuario; // confirmed in the password dialog; null: no password asked
        const char* divergencia;
        QString mensagem;
    };
    const Caso casos[] = {
        {"sem permissão", "0", "OUTRO", "A", kSemPermissao},
        {"obrigatória pendente", "0", nullptr, "O",
         QStringLiteral("É necessário resolver todas as divergências do tipo \"Obrigatório!\"")},
        {"obrigatória pendente, workflow", "1", nullptr, "O",
         QStringLiteral(
             "Para baixar divergências pelo workflow é necessário resolver todas as divergências do tipo "
             "\"Obrigatório!\"")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Comandos(QStringLiteral("UPDATE xelpa_mat.parametro_materiais SET permite_baixar_divergencia_ne = 0; "
                                "DELETE FROM xelpa_mat.parametro_materiais_usuario_cp"));
        if (c.usuario)
            ExigeSenha({QStringLiteral("APROVADOR")});
        Forma(c.forma);
        const int nota = NovaNota(QStringLiteral("V"));
        Divergencia(nota, "A", "P");
        Divergencia(nota, c.divergencia, "P");
        const testsupport::RowPicture antes = Foto();
        Altera(nota, [&] {
            if (c.usuario)
                Confirma(QLatin1String(c.usuario));
            dialogs.Expect(c.mensagem);
            editor->b_baixar->click();
            Sai();
        });
        EXPECT_TRUE(antes.Unchanged());
    }
}

TEST_F(DivergenciaTest, WorkflowWriteOffAsksForApprovalOnlyWithWarnings) {
    ExigeSenha({QStringLiteral("APROVADOR")});
    Forma("1");
    for (const bool comAdvertencia : {false, true}) {
        SCOPED_TRACE(comAdvertencia);
        const int nota = NovaNota(QStringLiteral("V"));
        if (comAdvertencia)
            Divergencia(nota, "A", "P");
        Altera(nota, [&] {
            Confirma(QStringLiteral("APROVADOR"));
            if (comAdvertencia)
                Justifica(QStringLiteral("Aguardando o comprador"));
            editor->b_baixar->click();
            // A pending request locks the invoice.
            EXPECT_EQ(editor->FecharNota1->isEnabled(), !comAdvertencia);
            Sai();
        });
        EXPECT_EQ(Workflows(nota), comAdvertencia ? 1 : 0);
        EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("V"));
        if (comAdvertencia) {
            EXPECT_EQ(
                Scalar(QStringLiteral(
                           "SELECT usuario || '/' || situacao FROM "
                           "xelpa_mat.aprovacao_divergencia_workflow WHERE sequencial_nota_entrada = %1")
                           .arg(nota)),
                QStringLiteral("APROVADOR/P"));
            EXPECT_EQ(Coluna(nota, "justificativa_baixa_divergen"), QStringLiteral("Aguardando o comprador"));
        }
    }
}

TEST_F(DivergenciaTest, TheWorkflowRowLocksOrReleasesTheInvoice) {
    struct Caso {
        const char* situacao; // of the approval row
        bool travada;
    };
    const Caso casos[] = {{"P", true}, {"V", true}, {"R", false}, {"A", false}};
    Forma("1");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const int nota = NovaNota(QStringLiteral("V"));
        Divergencia(nota, "A", "P");
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.aprovacao_divergencia_workflow VALUES "
                "(nextval('xelpa_mat.sq_aprovacao_diverg_workflow'), %1, localtimestamp(0), 'FULANO', '%2', "
                "'justificativa')")
                .arg(nota)
                .arg(QLatin1String(c.situacao)));
        Altera(nota, [&] {
            editor->verificaWorkflow();
            EXPECT_FALSE(editor->b_reabrir->isHidden());
            EXPECT_EQ(editor->FecharNota1->isEnabled(), !c.travada);
            EXPECT_EQ(editor->ReabrirDivergncias1->isEnabled(), c.travada);
            EXPECT_EQ(editor->b_reabrir->isEnabled(), c.travada);
            EXPECT_EQ(editor->b_conferir_nota->isEnabled(), !c.travada);
            EXPECT_EQ(editor->findChild<QWidget*>(QStringLiteral("DBMemo1"))->isEnabled(), !c.travada);
            EXPECT_TRUE(editor->B_Sair->isEnabled());
            Sai();
        });
    }
}

TEST_F(DivergenciaTest, SendingToAnalysisAndUndoingIt) {
    const int nota = NovaNota(QStringLiteral("V"));
    Divergencia(nota, "A", "P");
    Altera(nota, [&] {
        editor->b_EnviarAnalise->setText(QStringLiteral("Enviar para Análise"));
        dialogs.Expect(
            QStringLiteral("Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?"),
            ui::mrYes);
        editor->b_EnviarAnalise->click();
        EXPECT_EQ(editor->b_EnviarAnalise->text(), QStringLiteral("Desfazer Envio"));
        Sai();
    });
    EXPECT_EQ(Coluna(nota, "situacao || situacao_anterior"), QStringLiteral("OV"));
    const QString desfazer = QStringLiteral(
        "Deseja \"desfazer\" o envio das divergências da Nota Fiscal de Entrada para Análise?");
    // Resolved in the console: the sending stays.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada_divergencia SET situacao = 'R' WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    const testsupport::RowPicture antes = Foto();
    Altera(nota, [&] {
        editor->b_EnviarAnalise->setText(QStringLiteral("Desfazer Envio"));
        dialogs.Expect(desfazer, ui::mrYes)
            .Expect(QStringLiteral(
                "É necessário desfazer a Resolução no Console de Divergências Compras Suprimentos "
                "antes de Desfazer o Envio!"));
        editor->b_EnviarAnalise->click();
        Sai();
    });
    EXPECT_TRUE(antes.Unchanged());
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada_divergencia SET situacao = 'P' WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Altera(nota, [&] {
        editor->b_EnviarAnalise->setText(QStringLiteral("Desfazer Envio"));
        dialogs.Expect(desfazer, ui::mrYes);
        editor->b_EnviarAnalise->click();
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Fechar Nota"));
        Sai();
    });
    EXPECT_EQ(Coluna(nota, "situacao || coalesce(situacao_anterior, '-')"), QStringLiteral("V-"));
}

TEST(DiferencaPeso, AShortageRoundedToWholeKilogramsIsDrawnRed) {
    const std::pair<const char*, bool> casos[] = {{"-0.4", false}, {"-0.5", false}, {"-0.6", true},
                                                  {"-1.5", true},  {"0", false},    {"0.6", false}};
    for (const auto& [valor, falta] : casos)
        EXPECT_EQ(DiferencaPesoEmFalta(QVariant::fromValue(core::Decimal::FromString(valor))), falta)
            << valor;
    EXPECT_FALSE(DiferencaPesoEmFalta(QVariant()));
}

TEST_F(DivergenciaTest, ThePaymentProtocolPrintsEachPayable) {
    const int nota = NovaNota(QStringLiteral("F"));
    const int semTitulos = NovaNota(QStringLiteral("F"));
    Titulo(nota, QStringLiteral("M"), QStringLiteral("1234.56"));
    Titulo(nota, QStringLiteral("M"), QStringLiteral("99.90"));
    Titulo(nota, QStringLiteral("A"), QStringLiteral("5000.00")); // an advance is not paid by protocol
    Titulo(semTitulos, QStringLiteral("A"));
    Altera(semTitulos, [&] {
        dialogs.Expect(QStringLiteral("Não existe Protocolo a ser impresso!"));
        editor->btnProtocolo->click();
        Sai();
    });
    const QString pdf =
        testsupport::TestOutputPath(QStringLiteral("inbound_invoice"), QStringLiteral("protocolo.pdf"));
    testsupport::PdfPrinter impressora({pdf});
    Altera(nota, [&] {
        modals.Drive(QStringLiteral("F_Preview"), [](QDialog& d) {
            auto& preview = static_cast<TF_Preview&>(d);
            ASSERT_TRUE(preview.Pages());
            preview.B_ImprimeClick();
            preview.B_SairClick();
        });
        editor->btnProtocolo->click();
        EXPECT_FALSE(editor->Q_Protocolo->Active());
        Sai();
    });
    ASSERT_EQ(impressora.Count(), 1);
    const auto paginas = testsupport::ReadPdf(pdf);
    ASSERT_EQ(paginas.size(), 1u);
    const QString texto = paginas[0].text();
    EXPECT_EQ(texto.count(QStringLiteral("Protocolo de Pagamento")), 2);
    EXPECT_TRUE(texto.contains(QStringLiteral("1.234,56"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("99,90")));
    EXPECT_FALSE(texto.contains(QStringLiteral("5.000,00")));
    for (const char* assinatura : {"Recepção", "Conferência", "Autorização"})
        EXPECT_EQ(texto.count(QString::fromUtf8(assinatura)), 2) << assinatura;
}

TEST_F(DivergenciaTest, TheConsoleSubTabsAndTheirDivergencesFollowTheCompanysConsole) {
    // Three divergences: a plain one, one sent to a purchase occurrence still pending, one whose
    // occurrence was resolved.
    const int nota = NovaNota(QStringLiteral("A"));
    for (int i = 0; i < 3; ++i)
        Divergencia(nota, "A", "P");
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_mat.nota_entrada_ocorrencia VALUES (%1 * 10 + 1, 'P'), (%1 * 10 + 2, 'R');
INSERT INTO xelpa_mat.nota_entrada_ocorr_item (id_nota_entrada_divergencia, id_nota_entrada_ocorrencia, situacao)
SELECT d.id_nota_entrada_divergencia, %1 * 10 + d.n - 1, 'P'
  FROM (SELECT id_nota_entrada_divergencia, row_number() OVER (ORDER BY id_nota_entrada_divergencia) n
          FROM xelpa_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = %1) d
 WHERE d.n > 1)")
                 .arg(nota));
    struct Caso {
        int console;
        int naNota;    // rows of "Divergências Nota"
        int pendentes; // of them, pending ("Divergências Compra" filters to them)
    };
    for (const Caso c : {Caso{0, 3, 3}, Caso{1, 1, 1}}) {
        SCOPED_TRACE(c.console);
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada_parametros SET utiliza_console_divergencia = %1")
                .arg(c.console));
        Altera(nota, [&] {
            editor->PageControl1->SetActivePage(editor->TabSheetConferencia);
            EXPECT_TRUE(editor->pgcConferencia->TabVisible(editor->tbsDivergenciaNota));
            for (QWidget* aba : {editor->tbsDivergenciaCompra, editor->tbsDivergenciaResolvida})
                EXPECT_EQ(editor->pgcConferencia->TabVisible(aba), c.console == 1)
                    << aba->objectName().toStdString();
            EXPECT_EQ(editor->Q_Compra->RecordCount(), c.naNota);
            if (c.console == 1) {
                editor->pgcConferencia->SetActivePage(editor->tbsDivergenciaCompra);
                EXPECT_EQ(editor->Q_Compra->RecordCount(), c.pendentes);
                EXPECT_EQ(editor->Q_DivergenciaCompra->RecordCount(), 1) << "the pending occurrence's";
                editor->pgcConferencia->SetActivePage(editor->tbsDivergenciaResolvida);
                EXPECT_EQ(editor->Q_ItensOcorencias->RecordCount(), 1) << "the resolved occurrence's";
                editor->pgcConferencia->SetActivePage(editor->tbsDivergenciaNota);
                EXPECT_EQ(editor->Q_Compra->RecordCount(), c.naNota);
            }
            Sai();
        });
    }
}

TEST_F(DivergenciaTest, Pictures) {
    const int nota = NovaNota(QStringLiteral("A"));
    Divergencia(nota, "O", "P");
    Divergencia(nota, "A", "P");
    Divergencia(nota, "A", "R");
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie)
SELECT %1, codigo_empresa, nota_entrada, serie FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_ven.item_recepcao_material (id_recepcao_produto, codigo_material, quantidade, peso)
SELECT %1, codigo_material, 1, 0.6 FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1)")
                 .arg(nota));
    const auto foto = [](QWidget& w, const char* nome) {
        EXPECT_TRUE(testsupport::SavePicture(w, QStringLiteral("inbound_invoice"), QLatin1String(nome)));
    };
    Altera(nota, [&] {
        auto& f = *editor;
        f.showNormal();
        f.resize(1500, 950);
        modals.Drive(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [&](QDialog& d) {
            auto& dialogo = static_cast<TF_Consulta_Divergencia_Detalhe_Novo&>(d);
            EXPECT_GE(dialogo.Q_Compra->RecordCount(), 3); // the two pending and the reception's warnings
            foto(dialogo, "divergencias_pendentes.png");
            dialogo.B_Sair->click();
        });
        editor->b_conferir_nota->click();
        editor->PageControl1->SetActivePage(editor->TabSheetConferencia);
        EXPECT_GE(editor->Q_Compra->RecordCount(), 4);
        EXPECT_GT(editor->Q_DivergenciaRecepcaoFisica->RecordCount(), 0);
        foto(f, "editor_conferencia.png");
        dialogs.Expect(
            QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
            ui::mrYes);
        Sai();
    });
    TF_Consulta_Divergencia_Baixar justificativa;
    justificativa.Memo1->setPlainText(QStringLiteral("Diferença de peso aceita na recepção."));
    justificativa.show();
    foto(justificativa, "justificativa_baixa.png");
    EXPECT_EQ(justificativa.windowTitle(), QStringLiteral("Informe uma Justificativa..."));
    justificativa.Memo1->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(justificativa.Memo1->toPlainText().size(), 250);
}

} // namespace
} // namespace conferencia
