// A new item typed in the item editor over a demo invoice, as a clerk adds it: "Adiciona" opens
// the item editor, product, warehouse, quantity and price are typed and "Grava" posts the row
// through the invoice editor's item checks. An accepted item is stored with the invoice's tax
// book and totals; a refused one writes nothing.
#include "support/DemoFixture.h"

#include "framework/C_Global_Form.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;
using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;
using invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo;

namespace {

class GravacaoItemTest : public registro::EditorDemoTest {
protected:
    // An open demo invoice with items.
    int NotaAberta() { return NotaAbertaComItens(); }
    void Digita(TF_Nota_Entrada_Detalhe_Item_Novo& item, QWidget* edit, const QString& texto) {
        testsupport::Digita(item, edit->objectName(), texto);
        ui::Run([&] { xelpa::SaiDoControle(edit); });
    }
    // The IPI code a Brazilian invoice's item needs ("Outras entradas"), typed on its tab.
    void DigitaIpi(TF_Nota_Entrada_Detalhe_Item_Novo& item) {
        item.PageControl4->SetActivePage(item.TabSheet12);
        Digita(item, item.findChild<QWidget*>(QStringLiteral("DBEdit38")), QStringLiteral("49"));
    }
};

TEST_F(GravacaoItemTest, NewItemIsPostedThroughTheInvoiceChecks) {
    struct Caso {
        const char* nome;
        bool outroAlmoxarifado; // the warehouse of another company, written past its exit
        bool gravado;
    };
    const Caso casos[] = {{"aceito", false, true}, {"almoxarifado de outra empresa", true, false}};
    const int nota = NotaAberta();
    ASSERT_GT(nota, 0);
    const QString empresa = Scalar(
        QStringLiteral("SELECT codigo_empresa FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    const QString outro = Scalar(QStringLiteral("SELECT min(codigo_almoxarifado) FROM xelpa_mat.almoxarifado "
                                                "WHERE codigo_empresa <> %1")
                                     .arg(empresa));
    const QString itens =
        QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota);
    const QString livro = QStringLiteral("SELECT count(*) FROM xelpa_mat.tributacao_entrada "
                                         "WHERE sequencial_nota_entrada = %1 AND coalesce(origem, 'A') = 'A'")
                              .arg(nota);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The generated tax book is dropped first: only a stored item brings it back.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1 "
                           "AND coalesce(origem, 'A') = 'A'")
                .arg(nota));
        const int antes = Scalar(itens).toInt();
        Posiciona(*lista, nota);
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& f) {
                auto& item =
                    static_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(*F_Nota_Entrada_Detalhe_Item_Novo);
                db::Query& linha = *editor->Q_Item_Entrada;
                Digita(item, item.DBEdit1, QStringLiteral("2001"));
                EXPECT_EQ(linha.FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).AsString(), empresa);
                Digita(item, item.DBEdit13, QStringLiteral("10"));
                Digita(item, item.DBEdit3, QStringLiteral("2,50"));
                DigitaIpi(item);
                EXPECT_EQ(linha.FieldByName(QStringLiteral("VALOR_MERCADORIA")).AsBCD(), core::Decimal(25));
                f.showNormal();
                f.resize(1200, f.height());
                EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                                     QStringLiteral("item_novo.png")));
                if (!c.gravado) {
                    linha.FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).SetValue(outro.toInt());
                    dialogs.Expect(
                        QStringLiteral("ATENÇÃO: O almoxarifado %1 não pertence a empresa %2, ou não "
                                       "pertence ao material 2001! Por favor, verifique! ")
                            .arg(outro, empresa));
                }
                item.B_Grava->click();
                if (item.isVisible()) {
                    if (!c.gravado)
                        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                       ui::mrNo);
                    item.B_Sair->click();
                }
                EXPECT_FALSE(item.isVisible());
            });
            editor->b_add_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
        EXPECT_EQ(Scalar(itens).toInt(), antes + (c.gravado ? 1 : 0));
        EXPECT_EQ(Scalar(livro).toInt() > 0, c.gravado);
        if (c.gravado) {
            EXPECT_EQ(Scalar(QStringLiteral("SELECT valor_mercadoria || '/' || codigo_almoxarifado "
                                            "FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1 "
                                            "ORDER BY sequencial_item_entrada DESC LIMIT 1")
                                 .arg(nota)),
                      QStringLiteral("25.00/") + empresa);
            // The header carries the items' freight sum (its product total is the one typed by the clerk).
            EXPECT_EQ(
                Scalar(QStringLiteral("SELECT (coalesce(n.frete, 0) = (SELECT coalesce(sum(valor_frete), 0) "
                                      "FROM xelpa_mat.item_entrada i WHERE i.sequencial_nota_entrada = "
                                      "n.sequencial_nota_entrada))::text FROM xelpa_mat.nota_entrada n "
                                      "WHERE n.sequencial_nota_entrada = %1")
                           .arg(nota)),
                QStringLiteral("true"));
        }
    }
}

// "Sair" with No on a new item drops it, unless a lower tab was chosen: choosing one stores the
// item first, and No then drops only what was typed afterwards.
TEST_F(GravacaoItemTest, NewItemLeftWithNoIsKeptOnlyWhenALowerTabStoredIt) {
    struct Caso {
        const char* nome;
        bool abaInferior;
    };
    const Caso casos[] = {{"sem aba inferior", false}, {"aba inferior escolhida", true}};
    const int nota = NotaAberta();
    ASSERT_GT(nota, 0);
    const QString itens =
        QStringLiteral(
            "SELECT count(*) || '/' || coalesce(sum(valor_mercadoria), 0) FROM xelpa_mat.item_entrada "
            "WHERE sequencial_nota_entrada = %1")
            .arg(nota);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString antes = Scalar(itens);
        const int quantidade = Scalar(QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada "
                                                     "WHERE sequencial_nota_entrada = %1")
                                          .arg(nota))
                                   .toInt();
        // A material with lots shows the lots tab below.
        if (c.abaInferior)
            Sql(QStringLiteral(
                "UPDATE xelpa_mat.material SET utiliza_lote_validade = 'S' WHERE codigo_material = 2001"));
        Posiciona(*lista, nota);
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog&) {
                auto& item =
                    static_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(*F_Nota_Entrada_Detalhe_Item_Novo);
                Digita(item, item.DBEdit1, QStringLiteral("2001"));
                Digita(item, item.DBEdit13, QStringLiteral("10"));
                Digita(item, item.DBEdit3, QStringLiteral("2,50"));
                DigitaIpi(item);
                if (c.abaInferior) {
                    ui::PageControl& abas = *item.PageControl1;
                    ASSERT_TRUE(abas.TabVisible(item.TabLoteValidade));
                    const int lotes = abas.indexOf(item.TabLoteValidade);
                    // The form's own choice of a tab stores nothing; the clerk's click does.
                    if (abas.currentIndex() == lotes)
                        abas.setCurrentIndex(lotes == 0 ? 1 : 0);
                    ui::Run([&] {
                        emit abas.tabBarClicked(lotes);
                        abas.setCurrentIndex(lotes);
                    });
                    // The stored item's lots add up, so that only the question stands before closing.
                    Sql(QStringLiteral("INSERT INTO xelpa_mat.lote_validade (id_lote_validade, "
                                       "sequencial_item_entrada, quantidade) VALUES "
                                       "(nextval('xelpa_mat.sq_lote_validade'), %1, %2)")
                            .arg(
                                editor->Q_Item_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))
                                    .AsString(),
                                editor->Q_Item_Entrada->FieldByName(QStringLiteral("QUANTIDADE_UND"))
                                    .AsString()));
                    // What is typed after the item was stored is what No drops.
                    Digita(item, item.DBEdit3, QStringLiteral("3,00"));
                }
                dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
                item.B_Sair->click();
                EXPECT_FALSE(item.isVisible());
            });
            editor->b_add_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
        if (c.abaInferior)
            EXPECT_EQ(
                Scalar(QStringLiteral("SELECT count(*) || '/' || max(valor_mercadoria) FROM "
                                      "xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1 AND "
                                      "sequencial_item_entrada > (SELECT max(sequencial_item_entrada) "
                                      "FROM (SELECT sequencial_item_entrada FROM xelpa_mat.item_entrada "
                                      "WHERE sequencial_nota_entrada = %1 ORDER BY 1 LIMIT %2) v)")
                           .arg(nota)
                           .arg(quantidade)),
                QStringLiteral("1/25.00"));
        else
            EXPECT_EQ(Scalar(itens), antes);
    }
}

} // namespace
