// The taxes tab: the CFOP's state rules, the manual rows of the tax book and their dialog, and the
// other taxes with their checks before a row is stored.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "inbound_invoice/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "platform/core/Exception.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/PageControl.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

using namespace xelpa;

namespace itens {
namespace {

// Each test copies invoice 4, prepares rows by SQL, and lets Altera open the copy in the editor.
// The callback works the taxes tab and ends by clicking B_Sair. What was stored is then read from
// the tables after Altera returns, so those checks see the database and not the editor's own data
// sets.
class TributacaoTest : public ItensTest {
protected:
    // The condition goes into the statement as raw SQL after an AND. One that holds an OR needs
    // its own parentheses, or rows of other invoices would be counted too.
    int Linhas(int nota, const QString& condicao) {
        return Conta(
            QStringLiteral(
                "SELECT count(*) FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1 "
                "AND %2")
                .arg(nota)
                .arg(condicao));
    }
};

TEST_F(TributacaoTest, TheCfopMustFitTheStatesOfThePartiesAndExist) {
    struct Caso {
        const char* nome;
        const char* preparo; // %1 the invoice
        const char* cfop;
        const char* mensagem; // empty: accepted
    };
    // The first digit of an entry CFOP tells where the goods come from: 1 the same state, 2
    // another state. So 1101 with a supplier in RS is refused and 2101 is accepted. The same-state
    // case copies the company's own uf instead of assuming one. The two "skips" cases repeat the
    // refused pair, RS with 1101, and differ from it only in the setting that lifts the rule.
    const Caso casos[] = {
        {"other state, outside CFOP", "UPDATE xelpa_mat.fornecedor SET uf = 'RS'", "2101", ""},
        {"other state, inside CFOP", "UPDATE xelpa_mat.fornecedor SET uf = 'RS'", "1101",
         "Não pode utilizar esta CFOP, pois não é Fora do Estado!"},
        {"same state, outside CFOP",
         "UPDATE xelpa_mat.fornecedor SET uf = (SELECT e.uf FROM xelpa_fis.empresa e "
         "WHERE e.codigo_empresa = 1)",
         "2101", "Não pode utilizar esta CFOP, pois não é de Dentro do Estado!"},
        {"foreign party, inside CFOP", "UPDATE xelpa_mat.fornecedor SET uf = 'EX'", "1101",
         "Não pode utilizar esta CFOP, pois não é Exportação/Importação !"},
        {"freight invoice skips the states",
         "UPDATE xelpa_mat.fornecedor SET uf = 'RS';"
         "UPDATE xelpa_mat.categoria_nota_entrada SET frete = 1 WHERE sequencial_categoria_entrada = 4",
         "1101", ""},
        {"a country of tax-included prices skips the states",
         "UPDATE xelpa_mat.fornecedor SET uf = 'RS'; UPDATE xelpa.config_xelpa SET codigo_pais_empresa = "
         "5860",
         "1101", ""},
        {"unknown CFOP", "", "1999", "CFOP inexistente !"},
    };
    // The supplier updates have no WHERE clause and the loop does not undo them, so a case that
    // depends on the supplier's state has to set it itself.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int nota = Copia(4);
        // Has to run before Altera, because the editor reads the country when it opens; a 5860
        // written later would not lift the state rule.
        Roteiro(QString::fromUtf8(c.preparo).arg(nota));
        Altera(nota, [&](QDialog& f) {
            f.showNormal();
            editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
            // Cleared first, so that the value compared after the exit can only have been set by
            // this case.
            editor->encontrouDivergencia = false;
            editor->Edit1->setCurrentText(QString::fromUtf8(c.cfop));
            const bool recusa = *c.mensagem != 0;
            if (recusa) {
                // The expected message is queued before the call because the dialog is answered
                // while Edit1Exit is still running. A refusal does three things: it shows the
                // message, throws EAbort and sets encontrouDivergencia.
                dialogs.Expect(QString::fromUtf8(c.mensagem));
                EXPECT_THROW(editor->Edit1Exit(), core::EAbort);
            } else {
                editor->Edit1Exit();
                EXPECT_FALSE(editor->Label32->text().isEmpty());
            }
            EXPECT_EQ(editor->encontrouDivergencia, recusa);
            editor->B_Sair->click();
        });
        // Country and category are shared by all the copies. Left as they were, they would switch
        // the state rule off for the cases that follow.
        Roteiro(QStringLiteral(
            "UPDATE xelpa.config_xelpa SET codigo_pais_empresa = 55;"
            "UPDATE xelpa_mat.categoria_nota_entrada SET frete = 0 WHERE sequencial_categoria_entrada = 4"));
    }
}

TEST_F(TributacaoTest, ProcessingKeepsManualRowsAndTheButtonNeedsACfop) {
    const int nota = Copia(4);
    // A row of origin M, in place before the editor opens, which both runs of the processing must
    // leave alone.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, "
            "sequencial_nota_entrada, "
            "codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, origem) "
            "VALUES (nextval('xelpa_mat.sq_tributacao_entrada'), %1, 1, 2, 2101, 10, 'M')")
            .arg(nota));
    Altera(nota, [&](QDialog&) {
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        // An empty text and a plain 0 both count as no CFOP.
        for (const char* texto : {"", "0"}) {
            editor->Edit1->setCurrentText(QLatin1String(texto));
            EXPECT_FALSE(editor->b_gera_tributacao->isEnabled()) << texto;
        }
        editor->Edit1->setCurrentText(QStringLiteral("2101"));
        ASSERT_TRUE(editor->b_gera_tributacao->isEnabled());
        editor->b_gera_tributacao->click();
        // The second click shows that processing replaces its own rows: four rows of origin A are
        // expected at the end, not eight.
        editor->b_gera_tributacao->click();
        // The generated rows are not deleted by hand while the items tab is shown.
        db::Query& livro = *editor->Q_Grid_Tributacao;
        // Locate moves the current row, and the delete button follows it: disabled on a generated
        // row (A), enabled on a manual one (M).
        ASSERT_TRUE(livro.Locate(QStringLiteral("ORIGEM"), QStringLiteral("A")));
        EXPECT_FALSE(editor->b_exclui_tributacao->isEnabled());
        ASSERT_TRUE(livro.Locate(QStringLiteral("ORIGEM"), QStringLiteral("M")));
        EXPECT_TRUE(editor->b_exclui_tributacao->isEnabled());
        editor->B_Sair->click();
    });
    EXPECT_EQ(Linhas(nota, QStringLiteral("origem = 'M'")), 1);
    // ICMS, IPI, PIS and COFINS of the items' total, once.
    EXPECT_EQ(Linhas(nota, QStringLiteral("origem = 'A'")), 4);
}

// A key left from an earlier import does not redirect "Processar": the invoice on the screen is
// processed, the other one is not touched.
TEST_F(TributacaoTest, ProcessingWorksOnTheShownInvoiceWhateverImportKeyWasLeft) {
    const int nota = Copia(4);
    const int importada = Copia(4);
    editor->SequenceNotaEntradaImportacao = importada;
    Altera(nota, [&](QDialog&) {
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        // Removes the tax rows the shown invoice already has, so the four counted at the end come
        // from the processing that follows.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        editor->Edit1->setCurrentText(QStringLiteral("2101"));
        ASSERT_TRUE(editor->b_gera_tributacao->isEnabled());
        editor->b_gera_tributacao->click();
        editor->B_Sair->click();
    });
    // The editor outlives Altera, so the key is taken back here and not left set on it.
    editor->SequenceNotaEntradaImportacao = QVariant();
    EXPECT_EQ(Linhas(nota, QStringLiteral("origem = 'A'")), 4);
    // Relies on Copia bringing no rows of origin A along; zero then means the processing did not
    // touch this invoice.
    EXPECT_EQ(Linhas(importada, QStringLiteral("origem = 'A'")), 0);
}

TEST_F(TributacaoTest, AManualRowTakesExemptOrOtherAmountsWithTheConfiguredObservation) {
    const int nota = Copia(4);
    // The observation is stored for CFOP 2101, tax 1 and taxation 2, with no company. The dialog
    // below opens with that same tax and taxation.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.observacao_imposto (sequencial_natureza_operacao, codigo_tipo_imposto, "
        "codigo_tipo_tributacao, codigo_empresa, observacao) VALUES (2101, 1, 2, NULL, 'Isenção do "
        "convênio')"));
    Altera(nota, [&](QDialog&) {
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        editor->Edit1->setCurrentText(QString());
        dialogs.Expect(QStringLiteral("Informe a Natureza de Operação!"));
        // A click on a disabled button does nothing in Qt, so the button is enabled by force to
        // reach the message about the missing CFOP.
        editor->b_adiciona_tributacao->setEnabled(true);
        editor->b_adiciona_tributacao->click();

        editor->Edit1->setCurrentText(QStringLiteral("2101"));
        editor->Edit1Exit();
        // Registered before the click because the dialog is modal: this callback runs inside the
        // click on b_adiciona_tributacao.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Tributacao_Novo"), [&](QDialog& d) {
            auto& dlg = static_cast<TF_Nota_Entrada_Detalhe_Tributacao_Novo&>(d);
            db::DataSet& q = *dlg.MainTable;
            EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).AsInteger(), 1);
            EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).AsInteger(), 2);
            EXPECT_FALSE(dlg.cx->Button(0)->isEnabled());
            EXPECT_TRUE(dlg.cx->Button(1)->isEnabled());
            EXPECT_TRUE(dlg.cx->Button(2)->isEnabled());
            EXPECT_FALSE(dlg.DBEdit2->isEnabled());
            // Only the base is filled in; the CFOP and the observation checked at the end must
            // come from the program.
            q.FieldByName(QStringLiteral("BASE_CALCULO")).SetValue(50);
            dlg.B_Grava->click();
        });
        editor->b_adiciona_tributacao->click();
        editor->B_Sair->click();
    });
    // In PostgreSQL a null in a || chain makes the whole result null, so a missing observation
    // fails this check as well.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT codigo_natureza_operacao || '/' || base_calculo || '/' || observacoes FROM "
                         "xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1 AND origem = 'M'")
                         .arg(nota)),
              QStringLiteral("2101/50.00/Isenção do convênio"));
}

TEST_F(TributacaoTest, AnOtherTaxWithAFixedRateLocksItAndItsBaseMayNotExceedTheTotal) {
    const int nota = Copia(4);
    // Tax type 20 gets a fixed rate of 1.5, and the invoice total of 100 is the limit for the
    // base.
    Roteiro(
        QStringLiteral(
            "INSERT INTO xelpa_fis.tipo_imposto (codigo_tipo_imposto, descricao, entrada, retencao_fonte, "
            "incluir_dirf, tipo_aliquota_imp_retencao, aliquota_fixa_imp_retencao, base_calculo_cumulativa, "
            "permitir_todas_categorias) VALUES (20, 'IRRF', 1, 1, 0, 'F', 1.5, 0, 1) ON CONFLICT DO NOTHING;"
            "INSERT INTO xelpa_fis.pais_tipo_imposto (id_pais, codigo_tipo_imposto) VALUES (1, 20);"
            "UPDATE xelpa_mat.nota_entrada SET valor_total = 100 WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    struct Caso {
        const char* base;
        bool aceita;
    };
    // The bases lie on either side of half a cent above the total. 100.006 rounds to 100.01 and is
    // refused; 100.004 rounds to 100.00 and passes, although unrounded it is above 100. Both cases
    // use the same invoice, so a row left by the refused one would show in the final count.
    for (const Caso c : {Caso{"100.006", false}, Caso{"100.004", true}}) {
        SCOPED_TRACE(c.base);
        Altera(nota, [&](QDialog&) {
            editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"), [&](QDialog& d) {
                auto& dlg = static_cast<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo&>(d);
                db::DataSet& q = *dlg.MainTable;
                q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).SetValue(20);
                // Setting a field from code does not move the focus, so the exit rule is called by
                // hand; the fixed rate is expected in ALIQUOTA right after it.
                dlg.DBEdit4Exit();
                EXPECT_FALSE(dlg.DBEdit2->isEnabled());
                EXPECT_FALSE(dlg.PanelCodigoRetencao->isVisible());
                EXPECT_EQ(q.FieldByName(QStringLiteral("ALIQUOTA")).AsString(), QStringLiteral("1.5"));
                q.FieldByName(QStringLiteral("BASE_CALCULO")).SetValue(Dec(c.base));
                dlg.DBEdit1Exit();
                // An accepted save needs no more steps. A refused one leaves the dialog open with
                // changes pending, so it has to be left through B_Sair, answering No to the
                // question about saving.
                if (c.aceita) {
                    dlg.B_Grava->click();
                    return;
                }
                dialogs.ExpectContaining(QStringLiteral("ATENÇÃO: a base de cálculo informada ("));
                dlg.B_Grava->click();
                dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                dlg.B_Sair->click();
            });
            editor->b_add_tributacao->setEnabled(true);
            editor->b_add_tributacao->click();
            editor->B_Sair->click();
        });
    }
    // Only the accepted row, withheld at source (not shown on the document), with its fixed rate.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT count(*) || '/' || max(base_calculo) || '/' || max(aliquota) || '/' || "
                         "max(imposto_creditado) || '/' || max(destacado) FROM xelpa_mat.tributacao_entrada "
                         "WHERE sequencial_nota_entrada = %1 AND codigo_tipo_imposto = 20")
                         .arg(nota)),
              QStringLiteral("1/100.00/1.5000/1.50/0"));
}

TEST_F(TributacaoTest, PictureOfTheTaxesTab) {
    const int nota = Copia(4);
    Altera(nota, [&](QDialog& f) {
        f.showNormal();
        // A fixed size, set after showNormal has ended any maximized state, keeps the picture's
        // dimensions the same from run to run.
        f.resize(1500, 950);
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        // Makes sure the picture does not show an empty grid.
        EXPECT_GT(editor->grd_Tributacao->DataSet()->RecordCount(), 0);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_impostos.png")));
        editor->B_Sair->click();
    });
}

} // namespace
} // namespace itens
