// The item editor's import and social-security withholding tabs, opened with "Modifica" on an item
// of a copied demo invoice whose category imports: the intermediary's two radio groups, an addition
// entered on the tab, the withholding computed from the tab's edits and from its processes, and
// the processes going with a deleted item.
#include "inbound_invoice/test_Nota_Entrada_Detalhe_Itens.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal5.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo;
using testsupport::Clica;
using testsupport::Digita;

namespace {

// Fixture whose tests each work on a fresh copy of an invoice. SetUp turns the copy's category
// into an importing one and gives its items a complete declaration; NoItem then opens the item
// editor on the first item. Campo and Valor read the dataset open in the editor, while DoItem and
// Scalar read what is in the database.
class ImportacaoRetencaoTest : public itens::ItensTest {
protected:
    void SetUp() override {
        ItensTest::SetUp();
        // A fatal assertion or a skip in the base SetUp only leaves that function, so it has to be
        // asked about here; otherwise the steps below would go on without the forms and data they
        // need.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The pointer is taken once and used for every opening in a test. The cast is unchecked,
        // so the assertion below only catches a null form.
        item =
            static_cast<TF_Nota_Entrada_Detalhe_Item_Novo*>(invoice_items::F_Nota_Entrada_Detalhe_Item_Novo);
        ASSERT_TRUE(item);
        nota = Copia(4);
        // The flag belongs to the category row, which the copy only refers to, so the join through
        // the copy finds the row to change. Every invoice of that category counts as importing
        // afterwards.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.categoria_nota_entrada c SET importacao = 1 FROM xelpa_mat.nota_entrada n "
                "WHERE n.sequencial_nota_entrada = %1 "
                "AND c.sequencial_categoria_entrada = n.sequencial_categoria_entrada")
                .arg(nota));
        // The exporter and the declaration an imported item is stored with.
        Sql("INSERT INTO xelpa_ven.entidade (id_entidade, nome) VALUES (99501, 'Meat Exporters Ltd')");
        // The supplier code 99070 and its entity 99501 differ on purpose: the addition test types
        // the first and expects the second to be stored.
        Sql("INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, situacao, id_entidade) "
            "VALUES (99070, 'Meat Exporters Ltd', 'A', 99501)");
        // There is no item filter, so every item of the copy gets these values, whichever one is
        // picked as the first below.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.item_entrada SET tipo_di = 0, numero_di = '2312345678', "
                "data_registro_di = '2026-11-02', id_entidade_exportador = 99501, "
                "uf_desembaraco = 'SP', local_desembaraco = 'Santos', data_desembaraco = '2026-11-05', "
                "base_calculo_importacao = 1000, despesas_aduaneiras = 0, iof = 0, "
                "import_tipo_intermediador = 1, tpvia_transporte_intermediario = 1 "
                "WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        // On an invoice without items min() is Null, which toInt() turns into 0, and the assertion
        // below stops the test there.
        primeiro = Scalar(QStringLiteral("SELECT min(sequencial_item_entrada) FROM xelpa_mat.item_entrada "
                                         "WHERE sequencial_nota_entrada = %1")
                              .arg(nota))
                       .toInt();
        ASSERT_GT(primeiro, 0);
    }

    // The item editor on the invoice's first item; `driver` works on it and closes it.
    void NoItem(const ui::ScriptedModals::Driver& driver) {
        // The driver is registered before the click because the click is what opens the item
        // editor. The driver has to close that editor itself, with B_Grava or B_Sair; the invoice
        // editor is closed here afterwards.
        Altera(nota, [&](QDialog&) {
            // An assertion that fails inside a lambda leaves only the lambda, not the test that
            // called it.
            ASSERT_TRUE(Itens().Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), primeiro));
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), driver);
            editor->b_modifica_item->click();
            editor->B_Sair->click();
        });
    }

    // Normalized drops trailing zeros, so a field set to 12.50 reads as "12.5" and expectations
    // must be written without them.
    QString Valor(const char* nome) { return Campo(nome).AsBCD().Normalized().ToString(); }
    // The expression goes into the SELECT as it is, so casts and || can join several columns. The
    // text keeps the column's scale: 12.50 here, where Valor gives 12.5.
    QString DoItem(const char* expressao) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = %2")
                .arg(QLatin1String(expressao))
                .arg(primeiro));
    }
    // Types into an edit of the item editor and leaves it.
    void Informa(ui::DBEdit* edit, const char* texto) {
        // The edit is looked up again by its object name, so it needs one that can be found within
        // the item editor.
        Digita(*item, edit->objectName(), QString::fromUtf8(texto));
        xelpa::SaiDoControle(edit);
    }

    // Not owned: it points at the application's global form.
    TF_Nota_Entrada_Detalhe_Item_Novo* item = nullptr;
    int nota = 0;
    int primeiro = 0;
};

// Searches all levels below the page and gives null for an unknown name. Callers use the result at
// once, so the name must exist under that page.
QWidget* Controle(QWidget* aba, const char* nome) {
    return aba->findChild<QWidget*>(QLatin1String(nome));
}

// Every page of every page control of the editor made current, the first one last so that each
// is shown by a change of page. The asset's series and plates page is left out: choosing it
// stores the item on purpose.
void VisitaTodasAsAbas(QWidget& editor) {
    // The search is recursive, so page controls nested in the pages of others are visited too.
    for (auto* paginas : editor.findChildren<ui::PageControl*>()) {
        const int n = paginas->PageCount();
        for (int k = 1; k <= n; ++k) {
            // With three pages the order is 1, 2, 0. An empty page control never enters the loop,
            // so there is no division by zero.
            const int i = k % n;
            if (paginas->isTabVisible(i) && paginas->Pages(i)->objectName() != QLatin1String("tsSeriePlaca"))
                paginas->SetActivePageIndex(i);
        }
    }
}

TEST_F(ImportacaoRetencaoTest, VisitingEveryTabOfAWithheldImportedItemChangesNothing) {
    // Withheld, with a zero base (the "possui" click would propose one), a Null additional
    // withholding and a process: the totals shown on the page are computed, none is stored.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.item_entrada SET prev_possui_contribuicao = 1, prev_base_calculo = 0, "
            "prev_retencao_principal = 110, prev_retencao_subcontratado = 10, "
            "prev_retencao_adicional = NULL, libera_retencao_principal = 0 "
            "WHERE sequencial_item_entrada = %1")
            .arg(primeiro));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.item_entrada_processo (id_item_entrada_processo, "
                       "sequencial_item_entrada, tipo, valor) VALUES (99001, %1, 'P', 30)")
            .arg(primeiro));
    // The whole row becomes one text, so a change in any column shows, even a Null that turned
    // into 0.
    const QString linha = QStringLiteral("SELECT row_to_json(i)::text FROM xelpa_mat.item_entrada i "
                                         "WHERE sequencial_item_entrada = %1")
                              .arg(primeiro);
    const QString antes = Scalar(linha);
    // The second round opens the same form object again, so state left over from the first would
    // show as well.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        NoItem([&](QDialog&) {
            // The principal total is 110 withheld, less 10 of the subcontractor, less the
            // process's 30: 70. The Null additional withholding counts as zero, so the general
            // total is 70 too.
            EXPECT_EQ(Valor("PREV_TOTAL_PRINCIPAL"), QStringLiteral("70"));
            EXPECT_EQ(Valor("PREV_TOTAL_GERAL"), QStringLiteral("70"));
            EXPECT_TRUE(item->edtPrevBaseCalculo->isEnabled());
            VisitaTodasAsAbas(*item);
            // Closed with no question: the strict dialogs fail the test on "Dados alterados".
            item->B_Sair->click();
            EXPECT_FALSE(item->isVisible());
        });
    }
    EXPECT_EQ(Scalar(linha), antes);
}

TEST_F(ImportacaoRetencaoTest, IntermediaryTypeAndRouteKeepOnlyWhatTheyCarry) {
    struct Caso {
        int tipo;
        int via;
        bool intermediador;
        bool adicional;
    };
    // Own account (0) names no intermediary; only the sea route (0) carries the additional value.
    const Caso casos[] = {{1, 0, true, true}, {2, 3, true, false}, {0, 0, false, true}};
    NoItem([&](QDialog&) {
        for (const Caso& c : casos) {
            // The trace number joins both choices: 10, 23 and 0 for the three cases.
            SCOPED_TRACE(c.tipo * 10 + c.via);
            // Both fields are filled again for each case, so a value cleared by the previous case
            // cannot pass for one cleared by this case, and a kept value can be seen to be kept.
            Campo("IMPORT_ID_ENTIDADE_INTER").SetValue(4242);
            Campo("IMPORT_VALOR_ADICIONAL_RENOV").SetValue(itens::Dec("12.50"));
            item->rgTipoIntermediador->Button(c.tipo)->click();
            item->rgViaTransporteIntermediador->Button(c.via)->click();
            // isHidden tells whether the control itself was hidden. isVisible would also be false
            // whenever the import tab is not the current page.
            EXPECT_EQ(Controle(item->TS_Importacao, "pnlIntermediador")->isHidden(), !c.intermediador);
            EXPECT_EQ(Controle(item->TS_Importacao, "lblIntermediador")->isHidden(), !c.intermediador);
            // The two fields are emptied differently: the intermediary becomes Null, the
            // additional value becomes 0.
            EXPECT_EQ(Campo("IMPORT_ID_ENTIDADE_INTER").IsNull(), !c.intermediador);
            EXPECT_EQ(Controle(item->TS_Importacao, "pnlValorAdicionalRenovacao")->isHidden(), !c.adicional);
            EXPECT_EQ(Valor("IMPORT_VALOR_ADICIONAL_RENOV"), c.adicional ? "12.5" : "0");
        }
        item->B_Grava->click();
    });
    // The last case clicked button 0 in both groups and 1 is stored for each, so the stored values
    // are one above the button index. The 12.50 is the value typed over for that case, kept
    // because the route is by sea.
    EXPECT_EQ(
        DoItem("import_tipo_intermediador || '/' || coalesce(import_id_entidade_inter::text, '-') || '/' || "
               "tpvia_transporte_intermediario || '/' || import_valor_adicional_renov"),
        QStringLiteral("1/-/1/12.50"));
    // Shown again, the stored type hides the intermediary.
    NoItem([&](QDialog&) {
        EXPECT_TRUE(Controle(item->TS_Importacao, "pnlIntermediador")->isHidden());
        EXPECT_FALSE(Controle(item->TS_Importacao, "pnlValorAdicionalRenovacao")->isHidden());
        item->B_Sair->click();
    });
}

TEST_F(ImportacaoRetencaoTest, AnAdditionEnteredOnTheTabIsStoredForTheItem) {
    NoItem([&](QDialog&) {
        modals.Drive(QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo"), [&](QDialog& d) {
            // The number is text: its leading zeros must reach the table.
            Digita(d, QStringLiteral("DBEdit1"), QStringLiteral("007"));
            // This is the supplier's code; the row is stored with that supplier's entity, 99501,
            // as the manufacturer.
            Digita(d, QStringLiteral("DBEdtCodFabricante"), QStringLiteral("99070"));
            Digita(d, QStringLiteral("DBEdit3"), QStringLiteral("3,25"));
            Clica(d, QStringLiteral("B_Grava"));
            EXPECT_FALSE(d.isVisible());
        });
        Clica(*item, QStringLiteral("SpeedButton12"));
        EXPECT_EQ(item->Q_Adicao->RecordCount(), 1);
        // The item editor is left without saving, so the row found below was stored by the
        // addition's own dialog.
        item->B_Sair->click();
    });
    // Should the item have more than one addition, string_agg would list them all and the
    // comparison would fail.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT string_agg(numero_adicao || '/' || codigo_fabricante || '/' || desconto, "
                         "',') FROM xelpa_mat.item_entrada_adicao WHERE sequencial_item_entrada = %1")
                         .arg(primeiro)),
              QStringLiteral("007/99501/3.25"));
}

TEST_F(ImportacaoRetencaoTest, WithholdingFollowsTheEditsTheReleaseAndTheProcesses) {
    // The cases below use two of these rates: 11 % for the principal withholding and 4 % for the
    // 15-year additional one.
    Sql("INSERT INTO xelpa_fis.tipo_imposto (codigo_tipo_imposto, descricao, entrada, "
        "reinf_retencao_previdenciaria, "
        "permitir_todas_categorias, reinf_aliquota_principal, reinf_aliquota_cprb, reinf_aliquota_15_anos, "
        "reinf_aliquota_20_anos, reinf_aliquota_25_anos, permitir_aliquotas_diversas) VALUES "
        "(901, 'INSS retido', 1, 1, 1, 11, 3.5, 4, 3, 2, 0)");
    Sql(QStringLiteral("INSERT INTO xelpa_fis.reinf_processo (id_reinf_processo, numero_processo, "
                       "codigo_tipo_processo, codigo_empresa) SELECT 99010, '12345672023123412345', 2, "
                       "codigo_empresa FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Sql("INSERT INTO xelpa_fis.reinf_processo_suspensao (id_reinf_processo_suspensao, id_reinf_processo, "
        "codigo_suspensao, codigo_indicativo_suspensao, data_decisao) VALUES (99100, 99010, '0000001', '01', "
        "'2023-05-10')");
    struct Caso {
        const char* base;
        const char* base15;
        const char* liberada; // a principal withholding typed after releasing it
        const char* principal;
        const char* adicional;
        const char* total;
    };
    // 1000 at 11 % is 110 and 200 at 4 % is 8, together 118. 250.50 at 11 % is 27.555, rounded to
    // 27.56. In the last case the typed 50 stands although the base would give 110. The cases
    // share one editor and the release is not undone, so the released case has to come last.
    const Caso casos[] = {{"1000", "200", nullptr, "110", "8", "118"},
                          {"250,50", "0", nullptr, "27.56", "0", "27.56"},
                          {"1000", "0", "50", "50", "0", "50"}};
    NoItem([&](QDialog&) {
        item->chkPossuiContribuicao->click();
        EXPECT_EQ(Campo("PREV_POSSUI_CONTRIBUICAO").AsInteger(), 1);
        // The base is proposed from the goods.
        EXPECT_FALSE(Campo("PREV_BASE_CALCULO").AsBCD().IsZero());
        EXPECT_FALSE(item->edtPrevBaseCalculo->isReadOnly());
        Informa(item->edtTipoImposto, "901");
        Informa(item->edtTipoServico, "100000003");
        EXPECT_EQ(Valor("PREV_ALIQUOTA"), QStringLiteral("11"));
        EXPECT_EQ(Campo("DESCRICAO_TIPO_IMPOSTO").AsString(), QStringLiteral("INSS retido"));
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.base);
            // The release and the typed value come before the base, so that leaving the base edit
            // shows that a recalculation no longer touches the released withholding.
            if (c.liberada) {
                item->chkLiberaRetencaoPrincipal->click();
                Informa(item->edtPrincipalRetApurada, c.liberada);
            }
            Informa(item->edtPrevBaseCalculo, c.base);
            Informa(item->findChild<ui::DBEdit*>(QStringLiteral("edt15Anos")), c.base15);
            EXPECT_EQ(Valor("PREV_RETENCAO_PRINCIPAL"), QLatin1String(c.principal));
            EXPECT_EQ(Valor("PREV_RETENCAO_ADICIONAL"), QLatin1String(c.adicional));
            EXPECT_EQ(Valor("PREV_TOTAL_GERAL"), QLatin1String(c.total));
        }
        // A process kept 30.00 from being withheld: the principal total drops by it.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos"), [&](QDialog& d) {
            auto& f = static_cast<invoice_items::TF_Nota_Entrada_Detalhe_Item_Processos&>(d);
            // The search opens from inside the processes dialog, so its driver is registered here,
            // before the button that brings it up.
            modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [](QDialog& p) {
                auto& pesquisa = static_cast<xelpa::TF_PesquisaGlobal5&>(p);
                ASSERT_TRUE(pesquisa.Query->Locate(QStringLiteral("ID"), 99100));
                Clica(p, QStringLiteral("B_OK"));
            });
            Clica(f, QStringLiteral("b_add_obj_custo_empenho"));
            // The search has added the process to the dataset by now, and the amount goes into
            // that current row.
            f.qryItemProcesso->FieldByName(QStringLiteral("VALOR")).SetValue(itens::Dec("30.00"));
            Clica(f, QStringLiteral("B_Sair"));
        });
        // Emitting the signal stands for a click on the label's link.
        emit item->lblPrevProcessoPrincipal->linkActivated(QStringLiteral("#"));
        // The released 50 less the process's 30 leaves 20, with no additional withholding to add.
        EXPECT_EQ(Valor("PREV_VALOR_PROCESSO_PRINCIPAL"), QStringLiteral("30"));
        EXPECT_EQ(Valor("PREV_TOTAL_PRINCIPAL"), QStringLiteral("20"));
        EXPECT_EQ(Valor("PREV_TOTAL_GERAL"), QStringLiteral("20"));
        item->B_Grava->click();
    });
    // The process lowers only the computed totals; the withholding itself is stored as the full
    // 50.00.
    EXPECT_EQ(DoItem("prev_retencao_principal || '/' || prev_possui_contribuicao"),
              QStringLiteral("50.00/1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT tipo || '/' || valor FROM xelpa_mat.item_entrada_processo "
                                    "WHERE sequencial_item_entrada = %1")
                         .arg(primeiro)),
              QStringLiteral("P/30.00"));
}

TEST_F(ImportacaoRetencaoTest, UncheckingAndCheckingPossuiAgainReenablesTheInputsAndTheProcesses) {
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.item_entrada SET prev_possui_contribuicao = 1, prev_base_calculo = 500 "
            "WHERE sequencial_item_entrada = %1")
            .arg(primeiro));
    NoItem([&](QDialog&) {
        // The item starts with the box checked, so the first click unchecks it; marcado is the
        // state expected after each click.
        for (bool marcado : {false, true}) {
            SCOPED_TRACE(marcado);
            item->chkPossuiContribuicao->click();
            EXPECT_EQ(Campo("PREV_POSSUI_CONTRIBUICAO").AsInteger(), marcado ? 1 : 0);
            // The list's type is spelled out because the controls are of different classes and no
            // common type could be deduced.
            for (QWidget* w : std::initializer_list<QWidget*>{
                     item->lblPrevProcessoPrincipal, item->lblPrevProcessoAdicional, item->btnTipoImposto,
                     item->chkLiberaRetencaoPrincipal})
                EXPECT_EQ(w->isEnabled(), marcado) << w->objectName().toStdString();
            // A base already typed stays.
            EXPECT_EQ(Valor("PREV_BASE_CALCULO"), QStringLiteral("500"));
        }
        // Back where it started: nothing to store, no question.
        item->B_Sair->click();
    });
}

TEST_F(ImportacaoRetencaoTest, ADeletedItemTakesItsWithholdingProcesses) {
    // Items of an invoice imported from a file go only all together.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET importada = 0 WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    // Each item of the copy gets one process, numbered from 99001 on.
    Sql(QStringLiteral("INSERT INTO xelpa_mat.item_entrada_processo (id_item_entrada_processo, "
                       "sequencial_item_entrada, tipo, id_reinf_processo_suspensao, valor) "
                       "SELECT 99000 + row_number() OVER (), sequencial_item_entrada, 'P', 99100, 10 "
                       "FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    // The inner join counts only processes whose item still exists.
    const QString processos = QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada_processo p JOIN "
                                             "xelpa_mat.item_entrada i USING (sequencial_item_entrada) "
                                             "WHERE i.sequencial_nota_entrada = %1")
                                  .arg(nota);
    const int antes = Conta(processos);
    // At least two items are needed, so that a process of another item is there to survive the
    // deletion.
    ASSERT_GT(antes, 1);
    Altera(nota, [&](QDialog&) {
        Itens().First();
        // The marks are reset first, so that the deletion takes just the item marked below.
        editor->MarcaDesmarcaItens(0);
        ASSERT_TRUE(Itens().Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), primeiro));
        Itens().Edit();
        Campo("SELECIONADO").SetValue(1);
        Itens().Post();
        // The question comes up during the click, so its answer has to be waiting beforehand.
        dialogs.Expect(QStringLiteral("Deseja excluir todos os registros selecionados?"), ui::mrYes);
        editor->b_exclui_item->click();
        editor->B_Sair->click();
    });
    EXPECT_EQ(Conta(processos), antes - 1);
    // Counted without the join: a process left behind by its deleted item would be missing from
    // the count above but found here.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada_processo "
                                   "WHERE sequencial_item_entrada = %1")
                        .arg(primeiro)),
              0);
}

// --- pictures for review

TEST_F(ImportacaoRetencaoTest, Pictures) {
    NoItem([&](QDialog& f) {
        f.showNormal();
        f.resize(1200, f.height());
        // Pages are chosen from the outside in, since a control is painted only when every page
        // around it is current.
        item->PageControl1->SetActivePage(item->TS_Importacao);
        item->PageControl4->SetActivePage(item->tbPrevidencia);
        auto* paginas = item->TS_Importacao->findChild<ui::PageControl*>(QStringLiteral("pcImportacao"));
        ASSERT_TRUE(paginas);
        for (const char* pagina : {"TS_DeclaracaoImportacao", "TS_Intermediador"}) {
            paginas->SetActivePage(paginas->findChild<QWidget*>(QLatin1String(pagina)));
            EXPECT_TRUE(testsupport::SavePicture(
                f, QStringLiteral("inbound_invoice"),
                QStringLiteral("editor_item_importacao_%1.png").arg(QLatin1String(pagina))));
        }
        item->B_Grava->click();
    });
}

TEST_F(ImportacaoRetencaoTest, PictureOfTheWithholdingPage) {
    // With 110 withheld and 10 of the subcontractor, the page should show a general total of 100.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.item_entrada SET prev_possui_contribuicao = 1, prev_base_calculo = 1000, "
            "prev_aliquota = 11, prev_retencao_principal = 110, prev_retencao_subcontratado = 10 "
            "WHERE sequencial_item_entrada = %1")
            .arg(primeiro));
    // NoItem is not used because the invoice editor's Cancela has to run between closing the item
    // editor and leaving the invoice.
    Altera(nota, [&](QDialog&) {
        ASSERT_TRUE(Itens().Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), primeiro));
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& f) {
            f.showNormal();
            f.resize(1200, f.height());
            item->PageControl4->SetActivePage(item->tbPrevidencia);
            // isVisible holds only while the withholding page is current, so this also confirms
            // that the picture shows it.
            EXPECT_TRUE(item->edtPrevBaseCalculo->isVisible());
            EXPECT_EQ(Valor("PREV_TOTAL_GERAL"), QStringLiteral("100"));
            EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                                 QStringLiteral("editor_item_previdencia.png")));
            item->B_Sair->click();
        });
        editor->b_modifica_item->click();
        editor->Cancela();
        editor->B_Sair->click();
    });
}

} // namespace
