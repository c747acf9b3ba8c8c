// The purchase-order history of an invoice item: the editor's button opens the window of the linked
// order item that holds the current item's material, with the invoices that delivered that order.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "inbound_invoice/U_Nota_Entrada_Detalhe_OC_Novo.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "support/TestOutput.h"

#include <QLabel>
#include <QToolButton>

using namespace xelpa;

namespace itens {
namespace {

// Builds purchase orders and invoices linked to them, opens the order history from the invoice
// editor and compares its panel, grid rows and footer sums with the seeded values. NotaComOrdem
// makes the invoice to edit together with its order, Entrega adds further deliveries to that
// order, and Historico then drives both windows and hands the inner one to the test's checks. All
// links must be written before Historico runs, since the windows show what they load on opening.
// Textos reads the grid as displayed text, so the expected values carry the screen's number
// format.
class HistoricoOCTest : public ItensTest {
protected:
    // A copy of demo invoice 4 linked to the order `ano`/`numero`, whose item 1 holds the copy's
    // first material with known values, and item 2 another material. Returns the copy's key.
    int NotaComOrdem(int ano, int numero) {
        const int nota = Copia(4);
        // The order takes its supplier and company from the invoice copy. Item keys derive from
        // the order number alone: order 501 gets 98501 for the real material and 99001 for
        // material 999999. Two orders in one test therefore need different numbers, even in
        // different years, and numbers 500 apart would collide too.
        Roteiro(QStringLiteral(R"(
INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, codigo_fornecedor, codigo_empresa)
SELECT %2, %3, '%3/%2', codigo_fornecedor, codigo_empresa FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_mat.ordem_compra_entregue (sequencial_nota_entrada, ano_ordem_compra, numero_ordem_compra)
VALUES (%1, %2, %3);
INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,
       quantidade_recebida, codigo_unidade_medida, valor_unitario, frete, valor_icms_st, valor_ipi, desconto_valor,
       acrescimo_valor, valor_total)
SELECT 98000 + %3, %2, %3, codigo_material, 1234.5, 1000, 'UN', 12.3456789, 7, 10.5, 20.25, 1.1, 2.2, 15240.99
  FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1 ORDER BY sequencial_item_entrada LIMIT 1;
INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material, quantidade,
       valor_total)
VALUES (98500 + %3, %2, %3, 999999, 1, 1))")
                    .arg(nota)
                    .arg(ano)
                    .arg(numero));
        return nota;
    }

    // Links a copy of `modelo` (without items) in the given state to the order; returns its number.
    int Entrega(int modelo, const char* situacao, int ano, int numero, const QString& ajuste = {}) {
        // The copy has no items, so whatever the history shows for it in quantity or value comes
        // from the order item.
        const int chave = NovaNota(modelo, QLatin1String(situacao), false);
        // The text of ajuste goes unquoted into the SET clause, so it must be a valid list of
        // assignments and may change several columns at once. Empty text skips the update, which
        // would otherwise be invalid SQL.
        if (!ajuste.isEmpty())
            Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET %1 WHERE sequencial_nota_entrada = %2")
                    .arg(ajuste)
                    .arg(chave));
        // The link uses the invoice's key, while the number returned below is what the grid shows
        // as DOCUMENTO.
        Sql(QStringLiteral("INSERT INTO xelpa_mat.ordem_compra_entregue (sequencial_nota_entrada, "
                           "ano_ordem_compra, numero_ordem_compra) VALUES (%1, %2, %3)")
                .arg(chave)
                .arg(ano)
                .arg(numero));
        return Scalar(QStringLiteral("SELECT nota_entrada FROM xelpa_mat.nota_entrada WHERE "
                                     "sequencial_nota_entrada = %1")
                          .arg(chave))
            .toInt();
    }

    // Opens the editor on `nota`, moves to its item of `material` (else its first item) and runs
    // `janela` in the history window.
    void Historico(int nota, const std::function<void(TF_Nota_Entrada_Detalhe_OC_Novo&)>& janela,
                   const QVariant& material = {}) {
        Altera(nota, [&](QDialog&) {
            // The current item decides which order item the history shows, so the row is chosen
            // before the button is clicked.
            if (material.isValid())
                ASSERT_TRUE(Itens().Locate(QStringLiteral("CODIGO_MATERIAL"), material));
            else
                Itens().First();
            ASSERT_FALSE(editor->b_Historico_OC->isHidden());
            // The handler must be registered before the click, because the history window has
            // already opened and closed by the time the click returns. The null check after the
            // click relies on this.
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_OC_Novo"), [&](QDialog& d) {
                // The cast is unchecked and relies on Drive matching the window by the name given
                // above.
                auto& f = static_cast<TF_Nota_Entrada_Detalhe_OC_Novo&>(d);
                EXPECT_EQ(F_Nota_Entrada_Detalhe_OC_Novo, &f);
                janela(f);
                f.B_Sair->click();
            });
            editor->b_Historico_OC->click();
            EXPECT_EQ(F_Nota_Entrada_Detalhe_OC_Novo, nullptr);
            editor->B_Sair->click();
        });
    }

    // The column's texts as the grid shows them, row by row.
    static QStringList Textos(ui::DBGrid& grid, const char* campo) {
        QStringList out;
        // The column is looked up by field name, so the result does not depend on the order of the
        // grid's columns. The model's default data role is the display text, for example 2,5000
        // and not 2.5.
        const int coluna = grid.ColumnByField(QLatin1String(campo));
        for (int linha = 0; linha < grid.Model().rowCount(); ++linha)
            out << grid.Model().index(linha, coluna).data().toString();
        return out;
    }
};

TEST_F(HistoricoOCTest, ShowsTheOrderItemOfTheCurrentMaterialAndTheInvoicesOfThatOrder) {
    // The invoice is linked to the order by NotaComOrdem itself, so it counts as one delivery
    // before Entrega adds another.
    const int nota = NotaComOrdem(2026, 501);
    const QString material =
        Scalar(QStringLiteral("SELECT codigo_material || ' - ' || nome FROM xelpa_mat.material "
                              "WHERE codigo_material = (SELECT codigo_material FROM "
                              "xelpa_mat.item_compra WHERE id_item_compra = 98501)"));
    // Another order of the same material that this invoice did not deliver stays out.
    NotaComOrdem(2026, 502);
    const int anterior = Entrega(nota, "F", 2026, 501);
    Historico(nota, [&](TF_Nota_Entrada_Detalhe_OC_Novo& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Notas de Entrada vinculadas ao Item da Ordem de Compra"));
        EXPECT_TRUE(f.B_Novo->isHidden());
        EXPECT_TRUE(f.B_Grava->isHidden());
        EXPECT_TRUE(f.view_HistoricoOC->ReadOnly());
        EXPECT_EQ(f.DBText3->text(), material);
        // Some texts are derived from the seeded item: 12.3456789 is rounded to 12,35, DBText4
        // adds valor_icms_st and valor_ipi as 10.5 + 20.25 = 30,75, and DBText11 is what remains
        // to be received, 1234.5 - 1000 = 234,5000.
        const std::pair<const char*, const char*> painel[] = {
            {"DBText1", "2026/501"},     {"DBText2", "12,35"},         {"DBText4", "30,75"},
            {"DBText5", "7,00"},         {"DBText6", "2,20"},          {"DBText7", "1,10"},
            {"DBText8", "15.240,99"},    {"DBText9", "1.234,5000 UN"}, {"DBText10", "1.000,0000 UN"},
            {"DBText11", "234,5000 UN"},
        };
        for (const auto& [nome, texto] : painel) {
            auto* campo = f.findChild<ui::DBText*>(QLatin1String(nome));
            ASSERT_TRUE(campo) << nome;
            EXPECT_EQ(campo->text(), QLatin1String(texto)) << nome;
        }
        // The editor's own invoice and the earlier delivery, newest number first.
        EXPECT_EQ(Textos(*f.view_HistoricoOC, "DOCUMENTO"),
                  (QStringList{QString::number(700000 + nota), QString::number(anterior)}));
        f.resize(1100, 420);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("historico_ordem_compra.png")));
    });
    // Order 501 holds two items, but only the one with the current material may be loaded; the
    // item with material 999999 must stay out.
    EXPECT_EQ(editor->Q_ItensOrdemCompra->RecordCount(), 1);
}

TEST_F(HistoricoOCTest, GridNamesEachInvoiceStateAndSumsTheOrderItemPerInvoice) {
    const int nota = NotaComOrdem(2026, 601);
    // Simple values replace the ones from NotaComOrdem so that the footer sums over all deliveries
    // are easy to check.
    Sql(QStringLiteral("UPDATE xelpa_mat.item_compra SET quantidade = 2.5, valor_total = 100.1 "
                       "WHERE id_item_compra = 98601"));
    struct Caso {
        const char* situacao;
        const char* ajuste;
        const char* texto;
        const char* modelo;
    };
    const Caso casos[] = {
        {"A", "", "ABERTA", "01"},
        {"C", "", "CANCELADA", "01"},
        {"R", "", "DENEGADA", "01"},
        {"D", "", "DIVERGÊNCIAS", "01"},
        {"V", "", "ADVERTÊNCIAS", "01"},
        {"F", "", "FECHADA", "01"},
        {"O", "", "FECHADA", "01"},
        {"L", "", "FECHADA", "01"},
        // Divergences written off: closed whatever the state says.
        {"D", "data_baixa_divergencia = current_date", "FECHADA", "01"},
        {"V", "data_baixa_divergencia = current_date", "FECHADA", "01"},
        // No model of its own: the category's.
        {"A", "id_modelo_documento_efd = NULL, sequencial_categoria_entrada = 5", "ABERTA", "55"},
    };
    // Expected state and model by document number, so rows can be checked in whatever order the
    // grid lists them. The edited invoice is a delivery as well and needs its own entry.
    QMap<QString, std::pair<QString, QString>> esperado;
    esperado.insert(QString::number(700000 + nota), {QStringLiteral("ABERTA"), QStringLiteral("01")});
    for (const Caso& c : casos) {
        const int numero = Entrega(nota, c.situacao, 2026, 601, QLatin1String(c.ajuste));
        // The state texts hold accented letters, so they are decoded as UTF-8; the model codes are
        // plain ASCII.
        esperado.insert(QString::number(numero), {QString::fromUtf8(c.texto), QLatin1String(c.modelo)});
    }
    Historico(nota, [&](TF_Nota_Entrada_Detalhe_OC_Novo& f) {
        ui::DBGrid& grade = *f.view_HistoricoOC;
        const QStringList documentos = Textos(grade, "DOCUMENTO");
        const QStringList situacoes = Textos(grade, "DESCRICAO_SITUACAO");
        const QStringList modelos = Textos(grade, "CODIGO_MODELO_DOCUMENTO");
        // Equal sizes, the strictly falling numbers checked below and the lookup of each row
        // together show that every expected invoice appears exactly once. A number missing from
        // the map would yield empty texts and fail the comparison.
        ASSERT_EQ(documentos.size(), esperado.size());
        for (int i = 0; i < documentos.size(); ++i) {
            SCOPED_TRACE(documentos[i].toStdString());
            if (i > 0) {
                // Compared as integers, since text order would put 9 above 10.
                EXPECT_GT(documentos[i - 1].toInt(), documentos[i].toInt());
            }
            EXPECT_EQ(situacoes[i], esperado.value(documentos[i]).first);
            EXPECT_EQ(modelos[i], esperado.value(documentos[i]).second);
        }
        // Each row repeats the order item's own amounts, so the first row stands for them all. The
        // footers add them over the eleven cases and the edited invoice: 12 x 2.5 = 30 and 12 x
        // 100.1 = 1201.2.
        EXPECT_EQ(Textos(grade, "QUANTIDADE").first(), QStringLiteral("2,5000"));
        EXPECT_EQ(Textos(grade, "VALOR_TOTAL").first(), QStringLiteral("100,10"));
        // Twelve deliveries of the order item.
        EXPECT_EQ(grade.FooterText(grade.ColumnByField(QStringLiteral("QUANTIDADE"))),
                  QStringLiteral("30,0000"));
        EXPECT_EQ(grade.FooterText(grade.ColumnByField(QStringLiteral("VALOR_TOTAL"))),
                  QStringLiteral("1.201,20"));
    });
}

TEST_F(HistoricoOCTest, DemoOrderShowsItsDeliveriesFromAnInvoiceOfItsMaterial) {
    // A copy of the latest invoice that delivered the demo's order, delivering it too.
    const int entregue =
        Conta(QStringLiteral("SELECT max(sequencial_nota_entrada) FROM xelpa_mat.ordem_compra_entregue"));
    ASSERT_GT(entregue, 0);
    const int nota = Copia(entregue);
    // Copies every order link of the source invoice, whatever the order's year and number.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.ordem_compra_entregue (sequencial_nota_entrada, ano_ordem_compra, "
            "numero_ordem_compra) SELECT %1, ano_ordem_compra, numero_ordem_compra "
            "FROM xelpa_mat.ordem_compra_entregue WHERE sequencial_nota_entrada = %2")
            .arg(nota)
            .arg(entregue));
    const QString material = Scalar(
        QStringLiteral("SELECT codigo_material FROM xelpa_mat.item_compra WHERE numero_ordem_compra = 1001"));
    // Every delivery of the demo holds the order's material, newest number first.
    const QStringList documentos = Scalar(QStringLiteral(R"(
SELECT string_agg(n.nota_entrada::text, ' ' ORDER BY n.nota_entrada DESC)
  FROM xelpa_mat.ordem_compra_entregue e
  JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = e.sequencial_nota_entrada
 WHERE e.numero_ordem_compra = 1001
   AND EXISTS (SELECT 1 FROM xelpa_mat.item_entrada i
                WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada AND i.codigo_material = %1))")
                                              .arg(material))
                                       .split(QLatin1Char(' '));
    ASSERT_GE(documentos.size(), 3);
    // The list above keeps only deliveries that hold the material. An equal count shows that this
    // filter dropped none, so the list covers all deliveries of the order.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_mat.ordem_compra_entregue WHERE numero_ordem_compra = 1001")),
              documentos.size());
    // The material is passed on because the copy's first item need not be the one the order holds.
    Historico(
        nota,
        [&](TF_Nota_Entrada_Detalhe_OC_Novo& f) {
            // The separator is part of the prefix, so code 12 would not match a text starting with
            // 123.
            EXPECT_TRUE(f.DBText3->text().startsWith(material + QStringLiteral(" - ")));
            EXPECT_EQ(Textos(*f.view_HistoricoOC, "DOCUMENTO"), documentos);
            f.resize(1100, 420);
            EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                                 QStringLiteral("historico_ordem_compra_demo.png")));
        },
        material);
}

} // namespace
} // namespace itens
