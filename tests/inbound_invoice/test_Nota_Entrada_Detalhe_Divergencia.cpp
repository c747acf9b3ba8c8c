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
#include "support/Decimals.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;

namespace conferencia {
namespace {

// The text for a confirmed user who is not on the allowed list. Of the refusal cases below, it
// belongs to the one that asks for a password.
const QString kSemPermissao =
    QStringLiteral("ATENÇÃO! Usuário sem permissão para Baixar Divergência!\nVerifique "
                   "em Parâmetros de Materiais, aba Compras, sub-aba Usuários!");

// The reception grid's bands shown, by caption, and whether the tolerance column is.
QString bandasVisiveis(ui::DBGrid& grade) {
    // The bands are joined in index order, so a test comparing the result fixes the order of the
    // bands as well as which ones are shown.
    QStringList bandas;
    for (int b = 0; b < int(grade.Bands().size()); ++b) {
        bool colunas = false;
        // One visible column is enough to mark the band as having content; hidden columns do not
        // count.
        for (int c = 0; c < grade.ColumnCount(); ++c)
            colunas = colunas || (grade.Column(c).band == b && !grade.isColumnHidden(c));
        // A band is listed when its own flag is on or when one of its columns still shows. A
        // visible band without visible columns comes out as "Recepção (empty)", and a hidden band
        // with a visible column is listed plainly, so either mismatch between band and columns
        // changes the string.
        if (grade.Bands()[size_t(b)].visible || colunas)
            bandas << grade.Bands()[size_t(b)].caption + (colunas ? QString() : QStringLiteral(" (empty)"));
    }
    // The marker goes after the bands, so a grid without the tolerance column ends in "Diferença,
    // (no tolerance)".
    if (grade.isColumnHidden(grade.ColumnByField(QStringLiteral("TOLERANCIA_DESC"))))
        bandas << QStringLiteral("(no tolerance)");
    return bandas.join(QLatin1String(", "));
}

// Fixture for the divergence tests. ExigeSenha and Forma change stored parameters, so they run
// before the editor action that depends on them. Confirma and Justifica just register what to do
// when their dialog appears, so they must come before the click that opens it: click() returns
// after the modal dialogs have closed.
class DivergenciaTest : public ConferenciaTest {
protected:
    // The write-off asks for a password and allows the users listed.
    void ExigeSenha(const QStringList& permitidos) {
        // There is no WHERE, so the password is demanded in every company. The INSERT below
        // likewise adds one row per company for each user: two users and three companies give six
        // rows.
        Sql(QStringLiteral("UPDATE xelpa_mat.parametro_materiais SET permite_baixar_divergencia_ne = 1"));
        for (const QString& u : permitidos)
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_mat.parametro_materiais_usuario_cp SELECT codigo_empresa, '%1' "
                    "FROM xelpa_fis.empresa")
                    .arg(u));
    }
    // "0" makes the write-off close the invoice directly and "1" makes it ask for approval through
    // the workflow. The value is set on all parameter rows, whatever the company.
    void Forma(const char* forma) {
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada_parametros SET forma_baixar_divergencia = '%1'")
                .arg(QLatin1String(forma)));
    }
    // The password dialog answers as if `usuario` had typed the right password.
    void Confirma(const QString& usuario) {
        // The user name is captured by value because the handler runs later, when the dialog
        // opens. The cast relies on the registered name belonging to this dialog class.
        modals.Drive(QStringLiteral("F_Login_Confirmacao"), [usuario](QDialog& d) {
            auto& login = static_cast<TF_Login_Confirmacao&>(d);
            // No password is typed or checked here: the handler fills in the result members itself
            // and closes with mrOk, so what is tested is what the editor does with the confirmed
            // user, not the login.
            login.conectou = true;
            login.current_user = usuario;
            login.SetModalResult(ui::mrOk);
        });
    }
    // The justification dialog: an empty OK first (refused), then the text.
    void Justifica(const QString& texto) {
        // The text is captured by value since Justifica has returned by the time the dialog opens.
        modals.Drive(QStringLiteral("F_Consulta_Divergencia_Baixar"), [this, texto](QDialog& d) {
            auto& j = static_cast<TF_Consulta_Divergencia_Baixar&>(d);
            // The message opens inside click(), so its answer has to be registered before the
            // empty OK is pressed.
            dialogs.Expect(QStringLiteral("Justificativa inválida !"));
            j.B_OK->click();
            // The refused OK must leave the dialog open; otherwise the second OK would have
            // nothing to confirm.
            EXPECT_TRUE(j.isVisible());
            j.Memo1->setPlainText(texto);
            j.B_OK->click();
        });
    }
    // Counts approval rows of the invoice in any situation, so a result of 0 means that no request
    // was ever stored, not merely that none is pending.
    int Workflows(int nota) {
        return Scalar(QStringLiteral("SELECT count(*) FROM xelpa_mat.aprovacao_divergencia_workflow WHERE "
                                     "sequencial_nota_entrada = %1")
                          .arg(nota))
            .toInt();
    }
};

// The click passes through the password, then the justification, then the closing of the invoice.
// The test checks the result twice: on screen while the editor is open, and in the table after
// leaving it.
TEST_F(DivergenciaTest, DirectWriteOffRecordsTheConfirmedUser) {
    ExigeSenha({QStringLiteral("APROVADOR")});
    Forma("0");
    const int nota = NovaNota(QStringLiteral("V"));
    Divergencia(nota, "A", "P");
    Divergencia(nota, "O", "R"); // resolved: it no longer blocks
    Altera(nota, [&] {
        ASSERT_TRUE(editor->b_baixar->isEnabled());
        // The name is given in lower case while the allowed list holds APROVADOR. The user must
        // still be accepted, and the upper-case form is what ends up on the invoice.
        Confirma(QStringLiteral("aprovador"));
        Justifica(QStringLiteral("Diferença aceita pelo comprador"));
        editor->b_baixar->click();
        // A direct write-off closes the invoice at once: the same button now offers to reopen it,
        // and the list's record shows the new situation before the editor is left.
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Reabrir Nota"));
        EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).AsString(),
                  QStringLiteral("FECHADA"));
        Sai();
    });
    // The parts are joined with ||, which gives NULL if one of them is NULL, so a missing user or
    // justification fails the whole comparison. The date depends on the clock and is tested for
    // presence alone.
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
    // The refusal is tied to the change to situation F, which is the write-off itself, so other
    // saves of the invoice do not meet this condition.
    RecusaNoServidor("recusa_baixa", nota, "NEW.situacao = 'F'", "baixa recusada pelo servidor");
    // Taken after the set-up, so the comparison at the end covers what the editor did and not the
    // rows inserted above.
    const testsupport::RowPicture antes = Foto();
    // This is the list's dataset, the one in which the direct write-off shows FECHADA while the
    // editor is still open, so the refused values must be gone from it too.
    db::DataSet& cabecalho = *lista->Q_Nota_Entrada;
    Altera(nota, [&] {
        // Justifica is not used here: the text is filled in at the first attempt, which leaves the
        // server's refusal as the one message to expect. No password handler is registered either,
        // because this test does not call ExigeSenha.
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
        // Restored values are not enough: a record that still counted as changed would leave the
        // failed write-off half alive in the dataset.
        EXPECT_FALSE(cabecalho.Modified());
        EXPECT_EQ(editor->EnviaWebHooks, QStringLiteral("N"));
        Sai();
    });
    // Compared after the editor has been left, so the exit must not write anything either.
    EXPECT_TRUE(antes.Unchanged());
}

// Each case must end with its message and with the rows untouched. The cases share one database,
// so the loop resets the parameters and creates a new invoice every time round.
TEST_F(DivergenciaTest, WriteOffRefusals) {
    struct Caso {
        const char* nome;
        // The value handed to Forma: "0" for the direct write-off, "1" for the workflow.
        const char* forma;
        const char* usuario; // confirmed in the password dialog; null: no password asked
        // The type of a second pending divergence, next to the warning "A" that the loop adds in
        // every case. "O" is the obligatory type, which blocks the write-off until it is resolved.
        const char* divergencia;
        QString mensagem;
    };
    // The first case has two warnings and nothing obligatory, so the permission alone can stop it.
    // The other two leave the password off, so the obligatory divergence is what stops them; their
    // texts differ between the direct way and the workflow.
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
        // ExigeSenha changes stored rows that outlive the iteration. Without this reset the second
        // case would still be asked for a password that no handler answers.
        Comandos(QStringLiteral("UPDATE xelpa_mat.parametro_materiais SET permite_baixar_divergencia_ne = 0; "
                                "DELETE FROM xelpa_mat.parametro_materiais_usuario_cp"));
        if (c.usuario)
            ExigeSenha({QStringLiteral("APROVADOR")});
        Forma(c.forma);
        const int nota = NovaNota(QStringLiteral("V"));
        Divergencia(nota, "A", "P");
        Divergencia(nota, c.divergencia, "P");
        // Taken anew for each invoice, once its divergences are in place.
        const testsupport::RowPicture antes = Foto();
        Altera(nota, [&] {
            // Registered just for the case that asks for a password. OUTRO logs in correctly but
            // is not on the list, which holds APROVADOR.
            if (c.usuario)
                Confirma(QLatin1String(c.usuario));
            dialogs.Expect(c.mensagem);
            // No answer is registered for the justification dialog, so the refusal has to come
            // before that dialog would open.
            editor->b_baixar->click();
            Sai();
        });
        EXPECT_TRUE(antes.Unchanged());
    }
}

// With nothing pending the click stores no request and leaves the invoice free; with a pending
// warning it stores one request and locks the invoice. In both passes the invoice stays in
// situation V.
TEST_F(DivergenciaTest, WorkflowWriteOffAsksForApprovalOnlyWithWarnings) {
    ExigeSenha({QStringLiteral("APROVADOR")});
    Forma("1");
    // Each pass works on its own invoice, so a request stored in one pass cannot be counted in the
    // other.
    for (const bool comAdvertencia : {false, true}) {
        SCOPED_TRACE(comAdvertencia);
        const int nota = NovaNota(QStringLiteral("V"));
        if (comAdvertencia)
            Divergencia(nota, "A", "P");
        Altera(nota, [&] {
            // The password handler is registered in both passes, the justification one just for
            // the pass that has a warning to justify.
            Confirma(QStringLiteral("APROVADOR"));
            if (comAdvertencia)
                Justifica(QStringLiteral("Aguardando o comprador"));
            editor->b_baixar->click();
            // A pending request locks the invoice.
            EXPECT_EQ(editor->FecharNota1->isEnabled(), !comAdvertencia);
            Sai();
        });
        EXPECT_EQ(Workflows(nota), comAdvertencia ? 1 : 0);
        // Unlike the direct write-off, a request does not move the invoice to F; it waits for the
        // approval.
        EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("V"));
        if (comAdvertencia) {
            // The request carries the user confirmed in the password dialog and starts as P, the
            // situation that locks the invoice in the next test.
            EXPECT_EQ(
                Scalar(QStringLiteral(
                           "SELECT usuario || '/' || situacao FROM "
                           "xelpa_mat.aprovacao_divergencia_workflow WHERE sequencial_nota_entrada = %1")
                           .arg(nota)),
                QStringLiteral("APROVADOR/P"));
            // The justification is already on the invoice when the request is made, although the
            // invoice is not closed yet.
            EXPECT_EQ(Coluna(nota, "justificativa_baixa_divergen"), QStringLiteral("Aguardando o comprador"));
        }
    }
}

// Puts the approval row straight into the table in each of four situations and checks both groups
// of controls: those that work on the invoice and those that reopen it.
TEST_F(DivergenciaTest, TheWorkflowRowLocksOrReleasesTheInvoice) {
    struct Caso {
        const char* situacao; // of the approval row
        bool travada;
    };
    // The lock depends on the situation and not on the row being there: with P or V the invoice is
    // locked, while with R or A the row still exists and the invoice can be worked on.
    const Caso casos[] = {{"P", true}, {"V", true}, {"R", false}, {"A", false}};
    Forma("1");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const int nota = NovaNota(QStringLiteral("V"));
        Divergencia(nota, "A", "P");
        // The INSERT names no columns, so the values must follow the table's column order: key,
        // invoice, time, user, situation, justification. The first arg fills %1 with the invoice
        // and the second fills %2 with the situation.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.aprovacao_divergencia_workflow VALUES "
                "(nextval('xelpa_mat.sq_aprovacao_diverg_workflow'), %1, localtimestamp(0), 'FULANO', '%2', "
                "'justificativa')")
                .arg(nota)
                .arg(QLatin1String(c.situacao)));
        Altera(nota, [&] {
            // Called explicitly, so the controls checked below reflect the row just inserted,
            // whatever opening the editor has already set.
            editor->verificaWorkflow();
            // The reopen button is shown in all four cases; it is its enabled state that follows
            // the lock.
            EXPECT_FALSE(editor->b_reabrir->isHidden());
            EXPECT_EQ(editor->FecharNota1->isEnabled(), !c.travada);
            // The reopening controls are the mirror image of the closing ones: with P they are
            // enabled and closing is not, with A it is the other way round.
            EXPECT_EQ(editor->ReabrirDivergncias1->isEnabled(), c.travada);
            EXPECT_EQ(editor->b_reabrir->isEnabled(), c.travada);
            EXPECT_EQ(editor->b_conferir_nota->isEnabled(), !c.travada);
            // Reached by object name, and findChild returns null for an unknown name, so the
            // control must keep the name DBMemo1.
            EXPECT_EQ(editor->findChild<QWidget*>(QStringLiteral("DBMemo1"))->isEnabled(), !c.travada);
            // Leaving stays possible under the lock; otherwise the user would be held in an
            // invoice that cannot be changed.
            EXPECT_TRUE(editor->B_Sair->isEnabled());
            Sai();
        });
    }
}

// Three editor sessions on one invoice: send it, try to undo while its divergence is resolved, and
// undo once the divergence is pending again. The later sessions depend on the state the earlier
// ones stored, so their order matters.
TEST_F(DivergenciaTest, SendingToAnalysisAndUndoingIt) {
    const int nota = NovaNota(QStringLiteral("V"));
    Divergencia(nota, "A", "P");
    Altera(nota, [&] {
        // One button both sends and undoes. Each session sets the caption of the action it tests
        // before clicking, and a different confirmation follows.
        editor->b_EnviarAnalise->setText(QStringLiteral("Enviar para Análise"));
        dialogs.Expect(
            QStringLiteral("Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?"),
            ui::mrYes);
        editor->b_EnviarAnalise->click();
        EXPECT_EQ(editor->b_EnviarAnalise->text(), QStringLiteral("Desfazer Envio"));
        Sai();
    });
    // The new situation O followed by the previous one, V. The previous one is kept because the
    // undo has to bring it back.
    EXPECT_EQ(Coluna(nota, "situacao || situacao_anterior"), QStringLiteral("OV"));
    const QString desfazer = QStringLiteral(
        "Deseja \"desfazer\" o envio das divergências da Nota Fiscal de Entrada para Análise?");
    // Resolved in the console: the sending stays.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada_divergencia SET situacao = 'R' WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    // Taken after the divergence was set to R, so that change made by the test is part of the
    // starting state.
    const testsupport::RowPicture antes = Foto();
    Altera(nota, [&] {
        editor->b_EnviarAnalise->setText(QStringLiteral("Desfazer Envio"));
        // Two dialogs in a row: the user confirms first, and the resolved divergence is reported
        // after that. The undo is therefore refused even though the answer was yes.
        dialogs.Expect(desfazer, ui::mrYes)
            .Expect(QStringLiteral(
                "É necessário desfazer a Resolução no Console de Divergências Compras Suprimentos "
                "antes de Desfazer o Envio!"));
        editor->b_EnviarAnalise->click();
        Sai();
    });
    EXPECT_TRUE(antes.Unchanged());
    // Puts the divergence back to pending, which is the condition for the undo to go through.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada_divergencia SET situacao = 'P' WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Altera(nota, [&] {
        editor->b_EnviarAnalise->setText(QStringLiteral("Desfazer Envio"));
        dialogs.Expect(desfazer, ui::mrYes);
        editor->b_EnviarAnalise->click();
        // Back in situation V the invoice can be closed again, so the button offers closing and
        // not reopening.
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Fechar Nota"));
        Sai();
    });
    // The undo restores V and empties the previous situation. Without coalesce the NULL would
    // swallow the whole concatenation; with it the expected result is "V-".
    EXPECT_EQ(Coluna(nota, "situacao || coalesce(situacao_anterior, '-')"), QStringLiteral("V-"));
}

// A plain TEST, since the function needs neither an editor nor a database.
TEST(DiferencaPeso, AShortageRoundedToWholeKilogramsIsDrawnRed) {
    // The sign is looked at after rounding: -0.4 and -0.5 both count as zero and are not drawn
    // red, while -0.6 becomes -1 and is. A surplus such as 0.6 is not a shortage, however it
    // rounds.
    const std::pair<const char*, bool> casos[] = {{"-0.4", false}, {"-0.5", false}, {"-0.6", true},
                                                  {"-1.5", true},  {"0", false},    {"0.6", false}};
    // The values are built from text so that -0.4 and -0.6 are exact decimals and not nearby
    // binary fractions, which matters this close to the rounding limit.
    for (const auto& [valor, falta] : casos)
        EXPECT_EQ(DiferencaPesoEmFalta(QVariant::fromValue(core::Decimal::FromString(valor))), falta)
            << valor;
    // A row without a difference has a null value, which must count as no shortage.
    EXPECT_FALSE(DiferencaPesoEmFalta(QVariant()));
}

// Covers an invoice with something to print and one with nothing. The printed result is checked by
// reading the text back from the PDF file, not by looking at the report's data.
TEST_F(DivergenciaTest, ThePaymentProtocolPrintsEachPayable) {
    const int nota = NovaNota(QStringLiteral("F"));
    // This invoice gets an advance and no other payable, so it must be told that there is no
    // protocol, although it does have a payable.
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
    // The printer must exist before the protocol is printed. It writes the job to the given path
    // and counts it, and the count is checked before the file is read.
    testsupport::PdfPrinter impressora({pdf});
    Altera(nota, [&] {
        // The handler prints from the preview and then leaves it. Without the second call the
        // modal preview would stay open and the click on the protocol button would not return.
        modals.Drive(QStringLiteral("F_Preview"), [](QDialog& d) {
            auto& preview = static_cast<TF_Preview&>(d);
            ASSERT_TRUE(preview.Pages());
            preview.B_ImprimeClick();
            preview.B_SairClick();
        });
        editor->btnProtocolo->click();
        // The report's query must be closed again once the preview has gone.
        EXPECT_FALSE(editor->Q_Protocolo->Active());
        Sai();
    });
    // These two checks stop the test when they fail, because the text is taken from the first page
    // of the one file.
    ASSERT_EQ(impressora.Count(), 1);
    const auto paginas = testsupport::ReadPdf(pdf);
    ASSERT_EQ(paginas.size(), 1u);
    const QString texto = paginas[0].text();
    // Two titles on a single page match the two payables of type M; the advance adds none. The
    // signature lines below are counted the same way.
    EXPECT_EQ(texto.count(QStringLiteral("Protocolo de Pagamento")), 2);
    // Amounts are printed in the Brazilian format, so 1234.56 has to be searched for as 1.234,56.
    EXPECT_TRUE(texto.contains(QStringLiteral("1.234,56"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("99,90")));
    EXPECT_FALSE(texto.contains(QStringLiteral("5.000,00")));
    for (const char* assinatura : {"Recepção", "Conferência", "Autorização"})
        EXPECT_EQ(texto.count(QString::fromUtf8(assinatura)), 2) << assinatura;
}

// The same three divergences are viewed with the console off and then on. Switched off, they all
// stay in the invoice's tab and the other two tabs are hidden; switched on, the two tied to
// occurrences move to their own tabs.
TEST_F(DivergenciaTest, TheConsoleSubTabsAndTheirDivergencesFollowTheCompanysConsole) {
    // Three divergences: a plain one, one sent to a purchase occurrence still pending, one whose
    // occurrence was resolved.
    const int nota = NovaNota(QStringLiteral("A"));
    for (int i = 0; i < 3; ++i)
        Divergencia(nota, "A", "P");
    // Divergences are numbered by key, and those from the second on are tied to an occurrence. For
    // invoice 50 the second goes to 501, which is pending, and the third to 502, which is
    // resolved. The first stays without one.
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
    // Console off: three rows, all pending. Console on: just the plain divergence is left in the
    // invoice's tab, and it is pending too.
    for (const Caso c : {Caso{0, 3, 3}, Caso{1, 1, 1}}) {
        SCOPED_TRACE(c.console);
        // Stored before the editor is opened for the case, so that the tabs are built from the new
        // setting.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada_parametros SET utiliza_console_divergencia = %1")
                .arg(c.console));
        Altera(nota, [&] {
            editor->PageControl1->SetActivePage(editor->TabSheetConferencia);
            EXPECT_TRUE(editor->pgcConferencia->TabVisible(editor->tbsDivergenciaNota));
            for (QWidget* aba : {editor->tbsDivergenciaCompra, editor->tbsDivergenciaResolvida})
                EXPECT_EQ(editor->pgcConferencia->TabVisible(aba), c.console == 1)
                    << aba->objectName().toStdString();
            // Read before switching tabs, because the purchase tab works on this same query with a
            // filter.
            EXPECT_EQ(editor->Q_Compra->RecordCount(), c.naNota);
            if (c.console == 1) {
                editor->pgcConferencia->SetActivePage(editor->tbsDivergenciaCompra);
                EXPECT_EQ(editor->Q_Compra->RecordCount(), c.pendentes);
                EXPECT_EQ(editor->Q_DivergenciaCompra->RecordCount(), 1) << "the pending occurrence's";
                editor->pgcConferencia->SetActivePage(editor->tbsDivergenciaResolvida);
                EXPECT_EQ(editor->Q_ItensOcorencias->RecordCount(), 1) << "the resolved occurrence's";
                // Going back checks that the invoice's tab again shows its own number of rows
                // after the other two have been visited.
                editor->pgcConferencia->SetActivePage(editor->tbsDivergenciaNota);
                EXPECT_EQ(editor->Q_Compra->RecordCount(), c.naNota);
            }
            Sai();
        });
    }
}

// The conference's components of a composite item: what each source moving a component adds to
// its columns, and what each leaves out. Component materials 9101... with products 909101...
// (counting shipped quantities unless a case says otherwise) under the invoice's forequarter.
TEST_F(DivergenciaTest, TheComponentsOfACompositeItemSumEverySourceThatMovesThem) {
    // The key of this invoice also serves as the key of its first reception and as the base for
    // the ids inserted below, which keeps them related without any lookup.
    const int nota = NovaNota(QStringLiteral("A"));
    // Components 9101 to 9110 are tied to the invoice's items; 9111 exists but is left out of the
    // composition on purpose. 9104 is counted in UN, the others in KG. Three receptions carry the
    // invoice's number: one from its own supplier's entity, one from entity -1 and one from
    // another company, so a source that matches too loosely picks up extra amounts.
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao)
SELECT 9100 + g, 'COMPONENTE ' || g, CASE WHEN g = 4 THEN 'UN' ELSE 'KG' END, 'A' FROM generate_series(1, 11) g;
INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao)
VALUES (9199, 'COMPONENTE SUBSTITUTO', 'KG', 'A');
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_material, descricao, codigo_unidade_medida,
                               apuracao_quantidade_expedida, romaneio_composicao)
SELECT 900000 + codigo_material, codigo_material, nome, codigo_unidade_medida, 1, 0
  FROM xelpa_mat.material WHERE codigo_material BETWEEN 9101 AND 9199;
UPDATE xelpa_mat.item_entrada SET codigo_material = 7001 WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_mat.item_entrada_composto (sequencial_item_entrada, codigo_material, codigo_material_componente)
SELECT i.sequencial_item_entrada, 7001, 9100 + g
  FROM xelpa_mat.item_entrada i CROSS JOIN generate_series(1, 11) g
 WHERE i.sequencial_nota_entrada = %1 AND g <> 11;
INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie, id_entidade)
SELECT %1, n.codigo_empresa, n.nota_entrada, n.serie, f.id_entidade
  FROM xelpa_mat.nota_entrada n JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor
 WHERE n.sequencial_nota_entrada = %1;
INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie, id_entidade)
SELECT %1 + 1, codigo_empresa, nota_entrada, serie, -1 FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie)
SELECT %1 + 2, codigo_empresa + 1, nota_entrada, serie FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1)")
                 .arg(nota));
    // One way of moving a component. Each source has a component of its own, so an amount that
    // lands in the wrong place shows up under the wrong material or column.
    struct Fonte {
        const char* fonte;
        // In %2 * 10 + n the reception key is stretched to give distinct item ids; the other ids
        // are offset directly from it.
        const char* linhas; // %1 the invoice, %2 its reception, %3 the component's product
        // The product follows from it: material 9105 has product 909105.
        int material;
        // received, re-invoiced, complement, returned (pieces and kg each), adjustments in and out
        const char* esperado;
    };
    // Some totals by hand. 9102: quantity 2 plus 1 for the row with 0 gives 3, and 10 + 5 gives 15
    // kg; entity -1 is left out. 9104: one piece made of 4 + 2 parts counts 6. 9108: the
    // complement's boxes (4) are the pieces and its quantity (40) the weight. 9110: 2.5 + 1 gives
    // 3.5 in, 0.75 out; invoice 8's 9 kg are ignored. A null expectation means the material must
    // not appear.
    const Fonte fontes[] = {
        {"materials received, the other company's reception left out",
         "INSERT INTO xelpa_ven.item_recepcao_material (id_recepcao_produto, codigo_material, quantidade, "
         "peso) "
         "VALUES (%2, 9101, 3, 30.5), (%2 + 2, 9101, 9, 90)",
         9101, "3 30.5 | 0 0 | 0 0 | 0 0 | 0 0"},
        {"products received by the party's entity, a row without quantity counting 1",
         "INSERT INTO xelpa_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, "
         "sequencial_produto, quantidade, peso) VALUES (%2 * 10 + 1, %2, %3, 2, 10), (%2 * 10 + 2, %2, %3, "
         "0, 5), "
         "(%2 * 10 + 3, %2 + 1, %3, 4, 40)",
         9102, "3 15 | 0 0 | 0 0 | 0 0 | 0 0"},
        {"a product not counting shipped quantities counts 1 a row",
         "UPDATE xelpa_ven.produto SET apuracao_quantidade_expedida = 0 WHERE sequencial_produto = %3; "
         "INSERT INTO xelpa_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, "
         "sequencial_produto, quantidade, peso) VALUES (%2 * 10 + 4, %2, %3, 5, 12)",
         9103, "1 12 | 0 0 | 0 0 | 0 0 | 0 0"},
        {"a product packed by composition counts its composition; not in KG, no weight",
         "UPDATE xelpa_ven.produto SET romaneio_composicao = 1 WHERE sequencial_produto = %3; "
         "INSERT INTO xelpa_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) "
         "VALUES (%3, 909101, 4), (%3, 909102, 2); "
         "INSERT INTO xelpa_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, "
         "sequencial_produto, quantidade, peso) VALUES (%2 * 10 + 5, %2, %3, 1, 8)",
         9104, "6 0 | 0 0 | 0 0 | 0 0 | 0 0"},
        {"a product received in place of this one",
         "INSERT INTO xelpa_ven.grupo_produto (sequencial_produto, produto_substituido) VALUES (909199, %3); "
         "INSERT INTO xelpa_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, "
         "sequencial_produto, quantidade, peso) VALUES (%2 * 10 + 6, %2, 909199, 4, 20)",
         9105, "4 20 | 0 0 | 0 0 | 0 0 | 0 0"},
        {"a returned lot of the invoice's report",
         "INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_nota_entrada, "
         "gera_recepcao_fisica, operacao) VALUES (%2, %1, 1, 'P'); "
         "INSERT INTO xelpa_ven.lote_devolucao (id_lote_devolucao, id_boletim_ocorrencia_dev) VALUES (%2, "
         "%2); "
         "INSERT INTO xelpa_ven.item_lote_devolucao (id_lote_devolucao, sequencial_produto, quantidade, "
         "peso) "
         "VALUES (%2, %3, 2, 18.25)",
         9106, "2 18.25 | 0 0 | 0 0 | 0 0 | 0 0"},
        {"order items re-invoiced by a report without physical reception, not by one with it",
         "INSERT INTO xelpa_ven.item_pedido (sequencial_item_pedido, sequencial_produto, quantidade, "
         "quantidade_peso) VALUES (%2, %3, 7, 70), (%2 + 1, %3, 5, 50); "
         "INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_nota_entrada, "
         "gera_recepcao_fisica, gera_refaturamento, operacao) VALUES (%2 + 1, %1, 0, 1, 'P'), "
         "(%2 + 2, %1, 1, 1, 'P'); "
         "INSERT INTO xelpa_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, sequencial_produto, "
         "sequencial_item_pedido) VALUES (%2 + 1, %3, %2), (%2 + 2, %3, %2 + 1)",
         9107, "0 0 | 7 70 | 0 0 | 0 0 | 0 0"},
        {"a closed complement invoice of the same party, not an open one",
         "CREATE TEMP TABLE copia AS SELECT * FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = "
         "%1; "
         "UPDATE copia SET sequencial_nota_entrada = %1 + 1, nota_entrada = nota_entrada + 1, "
         "nota_complemento = nota_entrada, situacao = 'F'; "
         "INSERT INTO xelpa_mat.nota_entrada SELECT * FROM copia; "
         "UPDATE copia SET sequencial_nota_entrada = %1 + 2, nota_entrada = nota_entrada + 1, situacao = "
         "'A'; "
         "INSERT INTO xelpa_mat.nota_entrada SELECT * FROM copia; DROP TABLE copia; "
         "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
         "codigo_material, "
         "quantidade, quantidade_caixa) VALUES (nextval('xelpa_mat.sq_item_entrada'), %1 + 1, 9108, 40, 4), "
         "(nextval('xelpa_mat.sq_item_entrada'), %1 + 2, 9108, 99, 9)",
         9108, "0 0 | 0 0 | 4 40 | 0 0 | 0 0"},
        {"an issued return invoice, not one still pending",
         "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, situacao) VALUES (%2, 'I'), (%2 + 1, "
         "'G'); "
         "INSERT INTO xelpa_mat.nota_devolucao (sequencial_nota_devolucao, sequencial_nota_saida) "
         "VALUES (%2, %2), (%2 + 1, %2 + 1); "
         "INSERT INTO xelpa_mat.entrada_nota_devolucao (sequencial_nota_entrada, sequencial_nota_devolucao) "
         "VALUES (%1, %2), (%1, %2 + 1); "
         "INSERT INTO xelpa_mat.item_nota_devolucao (sequencial_nota_devolucao, codigo_material, quantidade, "
         "peso) "
         "VALUES (%2, 9109, 3, 27), (%2 + 1, 9109, 8, 80); "
         "INSERT INTO xelpa_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, "
         "codigo_material, quantidade, peso) VALUES (%2, %2, 9109, 3, 26.5), (%2 + 1, %2 + 1, 9109, 8, 80)",
         9109, "0 0 | 0 0 | 0 0 | 3 27 | 0 0"},
        {"manual stock adjustments in and out, another invoice's left out",
         "INSERT INTO xelpa_mat.conta_corrente_estoque_ajuste (codigo_material, sequencial_nota_entrada, "
         "operacao, quantidade, peso) VALUES (9110, %1, 'E', 1, 2.5), (9110, %1, 'E', 0, 1), "
         "(9110, %1, 'S', 1, 0.75), (9110, 8, 'S', 1, 9), (7001, %1, 'E', 2, 0.4)",
         9110, "0 0 | 0 0 | 0 0 | 0 0 | 3.5 0.75"},
        {"a material that is no component is left out",
         "INSERT INTO xelpa_ven.item_recepcao_material (id_recepcao_produto, codigo_material, quantidade, "
         "peso) "
         "VALUES (%2, 9111, 1, 1)",
         9111, nullptr},
    };
    // All sources are stored before the editor is opened once, so they are present together and a
    // source that leaks into another component is caught.
    for (const Fonte& f : fontes) {
        SCOPED_TRACE(f.fonte);
        // The markers are replaced one by one because not every statement uses all three. Both %1
        // and %2 become the invoice's key, as its reception was stored under the same number.
        Comandos(QString::fromUtf8(f.linhas)
                     .replace(QLatin1String("%1"), QString::number(nota))
                     .replace(QLatin1String("%2"), QString::number(nota))
                     .replace(QLatin1String("%3"), QString::number(900000 + f.material)));
    }

    // An empty field counts as 0, and normalizing drops trailing zeros, so 30.500 and 30.5 compare
    // as equal.
    const auto numero = [](db::Field& c) {
        return core::Decimal::FromString(c.AsString().isEmpty() ? QStringLiteral("0") : c.AsString())
            .Normalized()
            .ToString();
    };
    // Filled while the editor is open and compared after it is closed, since the detail query
    // belongs to the editor.
    QMap<int, QString> componentes;
    Altera(nota, [&] {
        editor->PageControl1->SetActivePage(editor->TabSheetConferencia);
        EXPECT_FALSE(editor->view_RecepcaoFisicaDet->isHidden()) << "an invoice with composite items";
        // The detail query shows the components of the current summary row, so the position on
        // 7001 is what everything below depends on.
        ASSERT_TRUE(editor->Q_DivergenciaRecepcaoFisica->Locate(QStringLiteral("CODIGO_MATERIAL"), 7001));
        db::Query& det = *editor->Q_DivergenciaRecepcaoFisicaDet;
        // The grid must show as many rows as the query holds, so the values read from the query
        // are also those on screen.
        EXPECT_EQ(editor->view_RecepcaoFisicaDet->model()->rowCount(), det.RecordCount());
        for (det.First(); !det.Eof(); det.Next()) {
            const auto c = [&](const char* nome) {
                return numero(det.FieldByName(QLatin1String(nome)));
            };
            // The text has the same layout as the expected strings. Ten values are filled in two
            // steps, nine first and then %10, which is read as a two-digit marker and not as %1
            // followed by a zero.
            componentes[det.FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsInteger()] =
                QStringLiteral("%1 %2 | %3 %4 | %5 %6 | %7 %8 | %9 %10")
                    .arg(c("QTDE_RECEPCAO"), c("PESO_RECEPCAO"), c("QTDE_REFATURAMENTO"),
                         c("PESO_REFATURAMENTO"), c("QTDE_COMPLEMENTO"), c("PESO_COMPLEMENTO"),
                         c("QTDE_DEVOLUCAO"), c("PESO_DEVOLUCAO"), c("AJUSTE_ENTRADA"))
                    .arg(c("AJUSTE_SAIDA"));
            EXPECT_EQ(det.FieldByName(QStringLiteral("CODIGO_MATERIAL_PAI")).AsInteger(), 7001);
        }
        // The forequarter's summary row: each source's columns are the sums of its components'
        // rows, plus what moved the forequarter itself (0.4 kg and 2 pieces adjusted in by hand); the
        // outbound columns are the issued return invoice's own lines.
        const auto soma = [&](const char* nome) {
            // Walks through the components from the first row, wherever the cursor was left, and
            // counts null values as zero.
            core::Decimal total;
            for (det.First(); !det.Eof(); det.Next())
                total = total + core::DecimalFromVariant(det.FieldByName(QLatin1String(nome)).Value())
                                    .value_or(core::Decimal());
            return total.Normalized().ToString();
        };
        // The summary is read from its current row, which is still 7001: the sums move the detail
        // query's cursor, not this one.
        db::Query& mestre = *editor->Q_DivergenciaRecepcaoFisica;
        const auto resumo = [&](const char* nome) {
            return numero(mestre.FieldByName(QLatin1String(nome)));
        };
        // Adjustments in: 3.5 kg from the components and 0.4 from the forequarter itself make 3.9;
        // in pieces 1 + 0 + 2 make 3. The outbound weight is 26.5 from the invoice's own lines,
        // not the 27 of the return's items, so the two sources cannot be confused.
        const struct {
            const char* coluna;
            QString esperado;
        } colunas[] = {
            {"QTDE_REFATURAMENTO", soma("QTDE_REFATURAMENTO")},
            {"PESO_REFATURAMENTO", soma("PESO_REFATURAMENTO")},
            {"QTDE_NF_COMPLEMENTO", soma("QTDE_COMPLEMENTO")},
            {"PESO_NF_COMPLEMENTO", soma("PESO_COMPLEMENTO")},
            {"QTDE_NF_DEVOLUCAO", soma("QTDE_DEVOLUCAO")},
            {"PESO_NF_DEVOLUCAO", soma("PESO_DEVOLUCAO")},
            {"AJUSTE_ENTRADA", QStringLiteral("3.9")},
            {"AJUSTE_ENTRADA_PC", QStringLiteral("3")},
            {"AJUSTE_SAIDA", soma("AJUSTE_SAIDA")},
            {"AJUSTE_SAIDA_PC", QStringLiteral("1")},
            {"QUANTIDADE_SAIDA", QStringLiteral("3")},
            {"PESO_SAIDA", QStringLiteral("26.5")},
        };
        // The components alone give 3.5, which shows that the remaining 0.4 of the summary's 3.9
        // comes from the forequarter's own adjustment.
        EXPECT_EQ(soma("AJUSTE_ENTRADA"), QStringLiteral("3.5"));
        // A purchase is conferred against its complements and returns.
        EXPECT_EQ(bandasVisiveis(*editor->view_RecepcaoFisica),
                  QStringLiteral("Produto, Nota Fiscal, Recepção, Refaturamento, Ajus.Entrada(-), "
                                 "Ajus.Saída(+), NF Compl., NF Dev., Diferença"));
        // A sum of zero would match an empty summary column and prove nothing, so each expected
        // value must first differ from zero.
        for (const auto& c : colunas) {
            EXPECT_NE(c.esperado, QStringLiteral("0")) << c.coluna;
            EXPECT_EQ(resumo(c.coluna), c.esperado) << c.coluna;
        }
        Sai();
    });
    for (const Fonte& f : fontes) {
        SCOPED_TRACE(f.fonte);
        // Without an expected string the material must be missing altogether; a row full of zeros
        // would also be an error.
        if (f.esperado)
            EXPECT_EQ(componentes.value(f.material), QString::fromUtf8(f.esperado));
        else
            EXPECT_FALSE(componentes.contains(f.material));
    }
    EXPECT_FALSE(componentes.contains(9199)) << "the replacing product counts for the one it replaced";
}

// A clerk's conference of the demo's sales return received cut: the forequarter's cuts as the
// reception weighed them (its five boxes are the forequarter's reception), the report's returned
// lot and the adjustments by hand.
TEST_F(DivergenciaTest, TheDemoReturnReceivedCutShowsItsCutsUnderItsForequarter) {
    // Takes the lowest invoice that has a composite item. Without such data min() gives NULL,
    // which turns into 0 and stops the test at the check below.
    const int nota =
        Scalar(QStringLiteral("SELECT min(i.sequencial_nota_entrada) FROM xelpa_mat.item_entrada_composto c "
                              "JOIN xelpa_mat.item_entrada i USING (sequencial_item_entrada)"))
            .toInt();
    ASSERT_GT(nota, 0);
    // The weight of the returned lots is read from the tables independently of the editor, and is
    // used further down to explain the difference between the cuts and their forequarter.
    const core::Decimal lote = core::Decimal::FromString(
        Scalar(QStringLiteral("SELECT sum(il.peso) FROM xelpa_ven.item_lote_devolucao il JOIN "
                              "xelpa_ven.lote_devolucao l USING (id_lote_devolucao) JOIN "
                              "xelpa_ven.boletim_ocorrencia_dev b USING (id_boletim_ocorrencia_dev) WHERE "
                              "b.sequencial_nota_entrada = %1")
                   .arg(nota)));
    EXPECT_GT(lote, core::Decimal());
    // A null weight, or one that cannot be converted, counts as zero.
    const auto decimal = [](const QVariant& v) {
        return core::DecimalFromVariant(v).value_or(core::Decimal());
    };
    Altera(nota, [&] {
        auto& f = *editor;
        // isVisible() is true only for a control whose window is shown as well, so the editor is
        // shown before the checks. The fixed size also settles the layout of the picture.
        f.showNormal();
        f.resize(1366, 768);
        f.PageControl1->SetActivePage(f.TabSheetConferencia);
        EXPECT_TRUE(f.GroupBox4->isVisible()) << "a sales return with its occurrence report";
        ASSERT_TRUE(f.Q_DivergenciaRecepcaoFisica->Locate(QStringLiteral("CODIGO_MATERIAL"), 7001));
        ui::DBGrid& grade = *f.view_RecepcaoFisicaDet;
        EXPECT_TRUE(grade.isVisible());
        // Reads the text as the grid displays it, so the number format is part of what is checked.
        const auto texto = [&](int r, const char* campo) {
            return grade.model()->index(r, grade.ColumnByField(QLatin1String(campo))).data().toString();
        };
        QStringList linhas;
        core::Decimal cortes;
        for (int r = 0; r < grade.model()->rowCount(); ++r) {
            linhas << QStringList{texto(r, "DESCRICAO_PRODUTO"), texto(r, "QTDE_RECEPCAO"),
                                  texto(r, "AJUSTE_ENTRADA"), texto(r, "AJUSTE_SAIDA")}
                          .join(QLatin1Char(' '));
            // The weight is read as a number and not as text, because it is added up. Every cut
            // must have been weighed.
            const core::Decimal peso = decimal(grade.Value(r, QStringLiteral("PESO_RECEPCAO")));
            EXPECT_GT(peso, core::Decimal()) << r;
            cortes = cortes + peso;
        }
        // The order of the cuts is checked too. Quantities show two decimals and adjustments
        // three.
        EXPECT_EQ(linhas, QStringList({QStringLiteral("ACÉM BOVINO CONGELADO 2,00 0,000 0,350"),
                                       QStringLiteral("PALETA BOVINA CONGELADA 2,00 0,500 0,000"),
                                       QStringLiteral("PEITO BOVINO CONGELADO 2,00 0,000 0,000")}));
        // The lot's weight is counted in the cuts' reception but not in the forequarter's
        // reception column, so it has to be added there before the two agree.
        EXPECT_EQ(
            cortes,
            decimal(f.Q_DivergenciaRecepcaoFisica->FieldByName(QStringLiteral("PESO_RECEPCAO")).Value()) +
                lote);
        // A sales return is conferred against the outbound invoice, without tolerance.
        ui::DBGrid& mestre = *f.view_RecepcaoFisica;
        // Compared with the purchase above, the single outbound band stands in place of the
        // complement and return bands.
        EXPECT_EQ(bandasVisiveis(mestre),
                  QStringLiteral("Produto, Nota Fiscal, Recepção, Refaturamento, Ajus.Entrada(-), "
                                 "Ajus.Saída(+), NF Saída, Diferença, (no tolerance)"));
        // The forequarter's row sums its cuts' adjustments by hand.
        const int linha = f.Q_DivergenciaRecepcaoFisica->RecNo() - 1;
        const auto resumo = [&](const char* campo) {
            return mestre.model()->index(linha, mestre.ColumnByField(QLatin1String(campo))).data().toString();
        };
        // The 0,500 comes from the PALETA row and the 0,350 from the ACÉM row; the summary shows
        // them with four decimals where the cuts have three.
        EXPECT_EQ(QStringList({resumo("AJUSTE_ENTRADA"), resumo("AJUSTE_SAIDA")}),
                  QStringList({QStringLiteral("0,5000"), QStringLiteral("0,3500")}));
        // The master grid fits its columns to their content, each band still as wide as its caption.
        for (int b = 0; b < int(mestre.Bands().size()); ++b) {
            // Adds up the visible columns of the band; a hidden column may keep a width but takes
            // no room on screen.
            int largura = 0;
            for (int c = 0; c < mestre.ColumnCount(); ++c)
                if (mestre.Column(c).band == b && !mestre.isColumnHidden(c))
                    largura += mestre.columnWidth(c);
            const QString titulo = mestre.Bands()[size_t(b)].caption;
            // Hidden bands and bands without visible columns have no caption to fit and are
            // skipped.
            if (mestre.Bands()[size_t(b)].visible && largura > 0) {
                // The caption is measured in the header's own font, so the check holds whatever
                // font the machine uses.
                EXPECT_GE(largura, mestre.horizontalHeader()->fontMetrics().horizontalAdvance(titulo))
                    << titulo.toStdString();
            }
        }
        // Goes up through all the ancestors, since the grid may sit inside nested scroll areas,
        // and scrolls each one so that the cuts are in the picture.
        for (QWidget* w = f.GroupBox4->parentWidget(); w; w = w->parentWidget())
            if (auto* rolagem = qobject_cast<QScrollArea*>(w))
                rolagem->ensureWidgetVisible(f.view_RecepcaoFisicaDet);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_conferencia_componentes.png")));
        // The return still has its divergences.
        dialogs.Expect(
            QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
            ui::mrYes);
        Sai();
    });
}

// Every physical reception of the demo is shown on its invoice's conference tab, where the clerk
// compares it with the invoice.
TEST_F(DivergenciaTest, EveryDemoReceptionShowsOnItsInvoicesConference) {
    db::Query recebidas(nullptr);
    // DISTINCT, because several receptions may carry the number, series and company of one
    // invoice, and each invoice is to be opened once.
    recebidas.SQL().Add(QStringLiteral(
        "SELECT DISTINCT n.sequencial_nota_entrada FROM xelpa_ven.recepcao_produto r "
        "JOIN xelpa_mat.nota_entrada n ON n.nota_entrada = r.numero_nota_entrada AND n.serie = r.serie "
        "AND n.codigo_empresa = r.codigo_empresa ORDER BY 1"));
    recebidas.Open();
    // The keys are copied to a list first, so the loop opens editors without walking an open
    // query.
    const QList<int> notas = Chaves(recebidas);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GE(notas.size(), 4) << "the three earlier receptions and the return's";
    for (const int nota : notas) {
        SCOPED_TRACE(nota);
        Altera(nota, [&] {
            auto& f = *editor;
            f.showNormal();
            f.resize(1366, 768);
            f.PageControl1->SetActivePage(f.TabSheetConferencia);
            EXPECT_TRUE(f.GroupBox4->isVisible()) << "Detalhes da Recepção Física";
            EXPECT_GT(f.Q_DivergenciaRecepcaoFisica->RecordCount(), 0);
            // The key is part of the file name, so the pictures of different invoices do not
            // overwrite one another.
            EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                                 QStringLiteral("demo_recepcao_%1.png").arg(nota)));
            // The question on leaving is expected just for invoices that have divergences. The
            // count is made right before leaving, so it reflects what is stored at that moment.
            if (Scalar(QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada_divergencia "
                                      "WHERE sequencial_nota_entrada = %1")
                           .arg(nota))
                    .toInt() > 0)
                dialogs.Expect(
                    QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                    ui::mrYes);
            Sai();
        });
    }
}

TEST_F(DivergenciaTest, Pictures) {
    const int nota = NovaNota(QStringLiteral("A"));
    // Two pending divergences and one resolved: the dialog of pending ones and the conference tab
    // must therefore show different numbers.
    Divergencia(nota, "O", "P");
    Divergencia(nota, "A", "P");
    Divergencia(nota, "A", "R");
    // Each item is received as one piece of 0.6 kg, which differs from the invoice and so adds
    // warnings of its own when the invoice is checked.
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
        // Registered before the click on the check button that opens the dialog. The picture is
        // taken while the dialog is open, and its exit button then lets the click return.
        modals.Drive(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [&](QDialog& d) {
            auto& dialogo = static_cast<TF_Consulta_Divergencia_Detalhe_Novo&>(d);
            EXPECT_GE(dialogo.Q_Compra->RecordCount(), 3); // the two pending and the reception's warnings
            foto(dialogo, "divergencias_pendentes.png");
            dialogo.B_Sair->click();
        });
        editor->b_conferir_nota->click();
        editor->PageControl1->SetActivePage(editor->TabSheetConferencia);
        // The three divergences inserted above, the resolved one included, plus at least one from
        // the reception; the dialog before it listed the pending ones alone.
        EXPECT_GE(editor->Q_Compra->RecordCount(), 4);
        EXPECT_GT(editor->Q_DivergenciaRecepcaoFisica->RecordCount(), 0);
        foto(f, "editor_conferencia.png");
        dialogs.Expect(
            QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
            ui::mrYes);
        Sai();
    });
    // Created directly and shown without being modal, so it needs neither an editor nor a
    // registered handler.
    TF_Consulta_Divergencia_Baixar justificativa;
    justificativa.Memo1->setPlainText(QStringLiteral("Diferença de peso aceita na recepção."));
    justificativa.show();
    foto(justificativa, "justificativa_baixa.png");
    EXPECT_EQ(justificativa.windowTitle(), QStringLiteral("Informe uma Justificativa..."));
    // The text box cuts off what goes beyond 250 characters, even when the text is set by code: of
    // 300 characters 250 remain.
    justificativa.Memo1->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(justificativa.Memo1->toPlainText().size(), 250);
}

} // namespace
} // namespace conferencia
