// The invoice editor's grid actions: the grids' pop-up menus that click their buttons, the CFOP
// lookup of the taxes tab, the lookups of the other-tax dialog, and what follows a move to another
// item (the supplier's product code, the order-history button).
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/RowPicture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using namespace xelpa;
using testsupport::Clica;

namespace itens {
namespace {

// The tests all start from a copy of demo invoice 4 and nest their steps in lambdas. Altera runs
// its lambda inside the open editor; modals.Drive registers, under a dialog's name, what to do
// once that dialog opens. So a handler has to be registered before the click or key that opens its
// dialog, what it gathers is compared after that click returns, and the lambda ends by clicking
// B_Sair so that the editor closes.
class GradeTest : public ItensTest {
protected:
    // The values of a column of the search dialog's rows, in order.
    static QStringList Coluna(db::Query& q, const QString& coluna) {
        // Walks the dialog's own query, so the cursor ends past the last row. A handler that then
        // picks a row has to Locate it before it clicks B_OK. A query without rows gives an empty
        // list, which is what the foreign-party case expects.
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName(coluna).AsString();
        return out;
    }
};

TEST_F(GradeTest, GridMenusClickTheirButtonsOnlyWhileTheButtonIsEnabled) {
    struct Caso {
        const char* menu;
        const char* item;
        const char* caption;
        QKeySequence atalho;
        // A pointer to member, because the table is built without naming an editor object; the
        // loop resolves it with editor->*c.botao.
        QToolButton* TF_Nota_Entrada_Detalhe_Novo::*botao;
        // Clicking the enabled button on this invoice writes nothing and opens no window.
        bool inofensivo;
    };
    const QKeySequence ins(Qt::Key_Insert), enter(Qt::Key_Return), ctrlDel(Qt::CTRL | Qt::Key_Delete);
    // Every row goes through the disabled half of the check. The three marked true (Exclui3,
    // Modifica5 and Exclui5) also go through the enabled half, where the click really runs the
    // button's code.
    const Caso casos[] = {
        {"PopupMenu4", "Adiciona3", "Adiciona", ins, &TF_Nota_Entrada_Detalhe_Novo::b_add_item, false},
        {"PopupMenu4", "Modifica3", "Modifica", enter, &TF_Nota_Entrada_Detalhe_Novo::b_modifica_item, false},
        {"PopupMenu4", "Exclui3", "Exclui", ctrlDel, &TF_Nota_Entrada_Detalhe_Novo::b_exclui_item, true},
        {"PopupMenu5", "MenuItem1", "Adiciona", ins, &TF_Nota_Entrada_Detalhe_Novo::b_adiciona_tributacao,
         false},
        {"PopupMenu5", "MenuItem3", "Exclui", ctrlDel, &TF_Nota_Entrada_Detalhe_Novo::b_exclui_tributacao,
         false},
        {"PopupMenu7", "Adiciona5", "Adiciona", ins, &TF_Nota_Entrada_Detalhe_Novo::b_add_tributacao, false},
        {"PopupMenu7", "Modifica5", "Modifica", enter, &TF_Nota_Entrada_Detalhe_Novo::b_modifica_tributacao,
         true},
        {"PopupMenu7", "Exclui5", "Exclui", ctrlDel, &TF_Nota_Entrada_Detalhe_Novo::b_del_tributacao, true},
    };
    const int nota = Copia(4);
    // Typed in, not imported: a delete of some of its items is allowed.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET importada = 0 WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Altera(nota, [&](QDialog& f) {
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        // With no other tax on the invoice, Modifica5 and Exclui5 have no row to act on, which is
        // why the table can mark them as harmless. An ASSERT that fails in here leaves the lambda,
        // not the test, so the lines after it, B_Sair included, do not run.
        ASSERT_TRUE(editor->Q_Outra_Tributacao->IsEmpty());
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.item);
            auto* menu = f.findChild<QMenu*>(QLatin1String(c.menu));
            ASSERT_TRUE(menu);
            QAction* a = menu->findChild<QAction*>(QLatin1String(c.item));
            // The action may belong to the form and merely be shown in the menu, so a miss among
            // the menu's children falls back to the whole form. The contains check below then
            // proves that the action found is really in this menu.
            if (!a)
                a = f.findChild<QAction*>(QLatin1String(c.item));
            ASSERT_TRUE(a);
            EXPECT_TRUE(menu->actions().contains(a));
            EXPECT_EQ(a->text(), QLatin1String(c.caption));
            EXPECT_EQ(a->shortcut(), c.atalho);
            QToolButton* botao = editor->*c.botao;
            // A new spy for each row, so its count starts at 0. The disabled trigger must leave it
            // at 0 and the enabled one bring it to exactly 1, which also shows that a menu entry
            // does not click twice.
            QSignalSpy cliques(botao, &QAbstractButton::clicked);
            // Disabled by hand, whatever state the editor gave the button, so that the check does
            // not depend on the invoice.
            botao->setEnabled(false);
            a->trigger();
            EXPECT_EQ(cliques.count(), 0);
            if (!c.inofensivo)
                continue;
            botao->setEnabled(true);
            // The item delete answers with this message when no row is selected. It has to be
            // announced before the trigger, since the message comes up during the click.
            if (c.botao == &TF_Nota_Entrada_Detalhe_Novo::b_exclui_item)
                dialogs.Expect(QStringLiteral("Não há ítens selecionados!"));
            // Taken just before the trigger, so a row added, changed or removed by the click in
            // one of these three tables makes Unchanged fail.
            const testsupport::RowPicture antes({QStringLiteral("xelpa_mat.nota_entrada"),
                                                 QStringLiteral("xelpa_mat.item_entrada"),
                                                 QStringLiteral("xelpa_mat.tributacao_entrada")});
            a->trigger();
            EXPECT_EQ(cliques.count(), 1);
            EXPECT_TRUE(antes.Unchanged());
        }
        // The item grid's last entry does nothing.
        auto* seleciona = f.findChild<QAction*>(QStringLiteral("Seleciona1"));
        ASSERT_TRUE(seleciona);
        EXPECT_EQ(seleciona->text(), QStringLiteral("Seleciona"));
        seleciona->trigger();
        editor->B_Sair->click();
    });
}

TEST_F(GradeTest, TheCfopLookupOffersTheEntryCfopsThePartiesStatesAllow) {
    struct Caso {
        const char* nome;
        const char* preparo;
        QStringList oferecidas;
        const char* escolhida; // empty: cancelled
    };
    // Both lists hold the same thirteen operations and differ in the first digit: 1 for an entry
    // from the same state, 2 for one from another state, as in 1556 and 2556. The freight case
    // expects the two joined, 26 codes.
    const QStringList dentro{"1101", "1102", "1201", "1352", "1401", "1403", "1407",
                             "1410", "1551", "1556", "1653", "1933", "1949"};
    const QStringList fora{"2101", "2102", "2201", "2352", "2401", "2403", "2407",
                           "2410", "2551", "2556", "2653", "2933", "2949"};
    // The cases share one database and run in this order. Each sets uf on all suppliers, so it
    // overwrites what the case before left; the same-state case reads the company's uf instead of
    // naming one. The freight flag has no such overwrite and is put back at the end of the loop.
    const Caso casos[] = {
        {"other state", "UPDATE xelpa_mat.fornecedor SET uf = 'RS'", fora, "2551"},
        {"same state",
         "UPDATE xelpa_mat.fornecedor SET uf = (SELECT e.uf FROM xelpa_fis.empresa e WHERE e.codigo_empresa "
         "= 1)",
         dentro, "1556"},
        {"foreign party: no import CFOP in the demo", "UPDATE xelpa_mat.fornecedor SET uf = 'EX'", {}, ""},
        {"freight invoice: every entry CFOP",
         "UPDATE xelpa_mat.fornecedor SET uf = 'RS';"
         "UPDATE xelpa_mat.categoria_nota_entrada SET frete = 1 WHERE sequencial_categoria_entrada = 4",
         dentro + fora, "1933"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int nota = Copia(4);
        // Roteiro splits at the semicolon, so the freight case's two updates run as two
        // statements. They run before the editor opens, so it loads the invoice with the party's
        // state and the freight flag already in place.
        Roteiro(QString::fromUtf8(c.preparo));
        Altera(nota, [&](QDialog& f) {
            f.showNormal();
            editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
            const QString antes = editor->Edit1->currentText();
            QStringList oferecidas;
            modals.Drive(QStringLiteral("F_PesquisaGlobal5"), [&](QDialog& d) {
                auto& pesquisa = static_cast<TF_PesquisaGlobal5&>(d);
                oferecidas = Coluna(*pesquisa.Query, QStringLiteral("Código"));
                // An empty escolhida has the terminating zero as its first character, so this test
                // is false and the lookup is cancelled. With no rows to offer there would be
                // nothing to locate.
                if (*c.escolhida) {
                    ASSERT_TRUE(
                        pesquisa.Query->Locate(QStringLiteral("Código"), QString::fromUtf8(c.escolhida)));
                    Clica(d, QStringLiteral("B_OK"));
                } else {
                    Clica(d, QStringLiteral("B_Cancela"));
                }
            });
            // F3 in the CFOP box clicks the lookup button.
            editor->Edit1->setFocus();
            QTest::keyClick(editor->Edit1, Qt::Key_F3);
            // Both lists are sorted, so the test fixes which codes are offered and not their
            // order. Duplicates stay in the lists, so a code offered twice still fails the
            // comparison.
            QStringList esperadas = c.oferecidas;
            std::sort(esperadas.begin(), esperadas.end());
            std::sort(oferecidas.begin(), oferecidas.end());
            EXPECT_EQ(oferecidas, esperadas);
            // A chosen code must reach both the box and the label beside it: picking 1556 leaves
            // 1556 in Edit1 and that row's nome in Label32. After a cancel the box must hold what
            // it held before F3.
            if (*c.escolhida) {
                EXPECT_EQ(editor->Edit1->currentText(), QLatin1String(c.escolhida));
                EXPECT_EQ(editor->Label32->text(),
                          Scalar(QStringLiteral("SELECT nome FROM xelpa_mat.natureza_operacao "
                                                "WHERE codigo_natureza_operacao = %1")
                                     .arg(QLatin1String(c.escolhida))));
            } else {
                EXPECT_EQ(editor->Edit1->currentText(), antes);
            }
            editor->B_Sair->click();
        });
        // Without this, a case placed after the freight one would still be offered all 26 codes
        // instead of its own thirteen.
        Sql(QStringLiteral(
            "UPDATE xelpa_mat.categoria_nota_entrada SET frete = 0 WHERE sequencial_categoria_entrada = 4"));
    }
}

TEST_F(GradeTest, TheOtherTaxLookupsOfferAllowedTypesAndTheirWithholdingCodes) {
    const int nota = Copia(4);
    // 20 and 22 are entry taxes of the country; 21 is not the country's; 23 is not an entry tax;
    // 3 (PIS) belongs to the tax book. 20 declares withholdings (codes 0561 and 1708; 3208 is 22's).
    Roteiro(QStringLiteral(R"(
INSERT INTO xelpa_fis.tipo_imposto (codigo_tipo_imposto, descricao, entrada, incluir_dirf, permitir_todas_categorias)
VALUES (20, 'IRRF', 1, 1, 1), (21, 'Imposto de outro país', 1, 0, 1), (22, 'ISS retido', 1, 0, 1),
       (23, 'Imposto de saída', 0, 0, 1) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.tipo_imposto (codigo_tipo_imposto, descricao, entrada, permitir_todas_categorias)
VALUES (3, 'PIS', 1, 1) ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.pais_tipo_imposto (id_pais, codigo_tipo_imposto) VALUES (1, 20), (1, 22), (1, 23), (1, 3), (999, 21);
INSERT INTO xelpa_fis.tipo_retencao_irrf (id_tipo_retencao_irrf, codigo_retencao, descricao)
VALUES (901, '1708', 'Serviços profissionais'), (902, '0561', 'Trabalho assalariado'), (903, '3208', 'Aluguéis');
INSERT INTO xelpa_fis.tipo_imposto_ret_permitido (codigo_tipo_imposto, id_tipo_retencao_irrf)
VALUES (20, 901), (20, 902), (22, 903))"));
    Altera(nota, [&](QDialog&) {
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        // This handler runs when b_add_tributacao is clicked at the end of the lambda. Inside it,
        // each of the three lookups registers its own F_PesquisaGlobal handler just before its
        // click.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"), [&](QDialog& d) {
            auto& dlg = static_cast<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo&>(d);
            db::DataSet& q = *dlg.MainTable;
            EXPECT_TRUE(dlg.b_imposto->isEnabled());
            QStringList tipos, codigos;
            modals.Drive(QStringLiteral("F_PesquisaGlobal"), [&](QDialog& p) {
                auto& pesquisa = static_cast<TF_PesquisaGlobal&>(p);
                tipos = Coluna(*pesquisa.Query, QStringLiteral("Código"));
                ASSERT_TRUE(pesquisa.Query->Locate(QStringLiteral("Código"), 20));
                Clica(p, QStringLiteral("B_OK"));
            });
            dlg.b_imposto->click();
            // Not sorted here, so the row order counts too.
            EXPECT_EQ(tipos, (QStringList{"20", "22"}));
            EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).AsInteger(), 20);
            EXPECT_EQ(q.FieldByName(QStringLiteral("NOME_IMPOSTO")).AsString(), QStringLiteral("IRRF"));
            // The panel must show because type 20 has withholding codes linked to it. The next
            // lookup depends on this choice: it has to offer the codes of type 20 and leave out
            // 3208, which is linked to type 22.
            EXPECT_TRUE(dlg.PanelCodigoRetencaoVisivel());
            modals.Drive(QStringLiteral("F_PesquisaGlobal"), [&](QDialog& p) {
                auto& pesquisa = static_cast<TF_PesquisaGlobal&>(p);
                codigos = Coluna(*pesquisa.Query, QStringLiteral("Código Retenção"));
                ASSERT_TRUE(
                    pesquisa.Query->Locate(QStringLiteral("Código Retenção"), QStringLiteral("1708")));
                Clica(p, QStringLiteral("B_OK"));
            });
            dlg.b_CodigoRetencao->click();
            // The codes are text, so 0561 keeps its leading zero. The expected order is by code,
            // not by insertion: 1708 was inserted first.
            EXPECT_EQ(codigos, (QStringList{"0561", "1708"}));
            EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_RETENCAO")).AsString(), QStringLiteral("1708"));
            EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO_CODIGO_RETENCAO")).AsString(),
                      QStringLiteral("Serviços profissionais"));
            // A cancelled lookup leaves the tax type as it was.
            modals.Drive(QStringLiteral("F_PesquisaGlobal"),
                         [&](QDialog& p) { Clica(p, QStringLiteral("B_Cancela")); });
            dlg.b_imposto->click();
            EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).AsInteger(), 20);
            // The chosen tax is still unsaved, so leaving the dialog asks. No discards it, and the
            // editor can then be left without a question of its own.
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            dlg.B_Sair->click();
        });
        editor->b_add_tributacao->setEnabled(true);
        editor->b_add_tributacao->click();
        editor->B_Sair->click();
    });
}

TEST_F(GradeTest, MovingToAnotherItemShowsItsSupplierCodeAndTheOrderHistoryButtonWhenAnOrderHoldsIt) {
    // In the script below the supplier's code is the material's code with F- in front, so material
    // 123 would show F-123. Order 777/2026 gets one item, the material of the invoice item with
    // the lowest key.
    const int nota = Copia(4);
    // The supplier's code of each of the three items' materials; a linked order holds the first one.
    Roteiro(QStringLiteral(R"(
INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
       codigo_material_fornecedor)
SELECT 90000 + row_number() OVER (ORDER BY i.sequencial_item_entrada), n.codigo_fornecedor, i.codigo_material,
       'F-' || i.codigo_material
  FROM xelpa_mat.item_entrada i JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
 WHERE i.sequencial_nota_entrada = %1;
INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, codigo_fornecedor, codigo_empresa)
SELECT 2026, 777, '777/2026', codigo_fornecedor, codigo_empresa FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_mat.ordem_compra_entregue (sequencial_nota_entrada, ano_ordem_compra, numero_ordem_compra)
VALUES (%1, 2026, 777);
INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material)
SELECT 99001, 2026, 777, codigo_material FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1
 ORDER BY sequencial_item_entrada LIMIT 1)")
                .arg(nota));
    // Collects the materials in item key order as one value and splits it, so that materiais[0] is
    // the material the linked order holds.
    const QStringList materiais =
        Scalar(
            QStringLiteral("SELECT string_agg(codigo_material::text, ' ' ORDER BY sequencial_item_entrada) "
                           "FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
                .arg(nota))
            .split(QLatin1Char(' '));
    ASSERT_EQ(materiais.size(), 3);
    // If the first two items shared a material, moving between them would change neither the code
    // nor the button. The third may repeat the first, since the loop compares materials and not
    // positions.
    ASSERT_NE(materiais[0], materiais[1]);
    Altera(nota, [&](QDialog&) {
        // The supplier's code is shown on the separate item form, reached through its global
        // pointer, so the move in the editor has to update a field outside the editor.
        QLineEdit* codigoFornecedor = invoice_items::F_Nota_Entrada_Detalhe_Item_Novo->Edit1;
        QToolButton* historico = editor->b_Historico_OC;
        // The load shows the button for the first item.
        EXPECT_FALSE(historico->isHidden());
        // From the last item back to the first (the first is current when the editor opens).
        for (int linha = 2; linha >= 0; --linha) {
            SCOPED_TRACE(linha);
            // Record numbers start at 1 and the list at 0, so linha 2 is record 3. isHidden is
            // used below because it tells the button's own state; isVisible would also depend on
            // its parents being shown.
            Itens().SetRecNo(linha + 1);
            EXPECT_EQ(codigoFornecedor->text(), QStringLiteral("F-") + materiais[linha]);
            EXPECT_EQ(!historico->isHidden(), materiais[linha] == materiais[0]);
        }
        // A move made while only the selection changes leaves both alone.
        editor->vSelecao = true;
        // The loop ended on the first item, so the text is still that of materiais[0]. With
        // vSelecao set, the jump to the last item must not replace it.
        Itens().Last();
        EXPECT_EQ(codigoFornecedor->text(), QStringLiteral("F-") + materiais[0]);
        editor->vSelecao = false;
        editor->B_Sair->click();
    });
}

} // namespace
} // namespace itens
