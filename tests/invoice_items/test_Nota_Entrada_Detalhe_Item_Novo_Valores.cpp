// The item values without a window: goods value, unit price, the stock unit cost of one row, the
// unit cost over a chain of complementary invoices (cyclic ones included) and the item discounts
// summed for the header.
#include "TransacaoDb.h"
#include "invoice_items/CustoItemEntrada.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "support/Decimals.h"

#include <gtest/gtest.h>

using namespace invoice_items;
using core::Decimal;
using testsupport::D;

namespace {

// Checks the money arithmetic of an entry invoice's item with tables of decimal texts, parsed by
// D() and compared exactly with the expected decimals. The first groups call the functions on
// values alone, ending with the cost of a row built by linhaBase(). CadeiaTest then puts two
// linked invoices in the database, because the cost over a chain and the sum of discounts also
// depend on stored rows. In a chain call the LinhaCusto passed in stands for the starting invoice,
// and the related ones are found from the invoice's key.
TEST(ValoresItem, Roundings) {
    struct Caso {
        const char* valor;
        const char* t2;
        const char* redondaValores; // halves to the even neighbour
    };
    // In the first row 2.345 is 234.5 hundredths: away from zero gives 235, the even neighbour is
    // 234. In the second, 235.5 has 236 as its even neighbour, so both rules agree. The negative
    // row shows that halves go away from zero, not upward.
    const Caso casos[] = {
        {"2.345", "2.35", "2.34"},
        {"2.355", "2.36", "2.36"},
        {"-2.345", "-2.35", "-2.34"},
        {"7", "7", "7"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(T2(D(c.valor)), D(c.t2));
        EXPECT_EQ(Redonda(D(c.valor), 2), D(c.t2));
        EXPECT_EQ(RedondaValores(D(c.valor), 2), D(c.redondaValores));
    }
}

// The item editor's two roundings take and give exact decimals: Redonda the database's rule
// (halves away from zero), RedondaValores the value times 10^casas to a whole number, halves to
// even, over 100.
TEST(ValoresItem, EditorRoundingsAreExact) {
    using Editor = TF_Nota_Entrada_Detalhe_Item_Novo;
    // The long values lie just beside a half and would fail through binary floating point: a
    // double cannot tell 1.0149999999999999999999 from 1.015. The rows with 0 places show the
    // fixed division by 100: 2.5 goes to the even 2, then to 0.02.
    const struct {
        const char* valor;
        int casas;
        const char *redonda, *redondaValores;
    } casos[] = {
        {"0.005", 2, "0.01", "0.00"},
        {"0.015", 2, "0.02", "0.02"},
        {"0.025", 2, "0.03", "0.02"},
        {"-0.125", 2, "-0.13", "-0.12"},
        {"-0.005", 2, "-0.01", "0"},
        {"2.345", 2, "2.35", "2.34"},
        {"1.0149999999999999999999", 2, "1.01", "1.01"},
        {"1.0150000000000000000001", 2, "1.02", "1.02"},
        {"12345678901234567890.125", 2, "12345678901234567890.13", "12345678901234567890.12"},
        {"0.123456789012345678901234567895", 29, "0.12345678901234567890123456790", nullptr},
        {"1.00005", 4, "1.0001", nullptr},
        {"2.5", 0, "3", "0.02"},
        {"-2.5", 0, "-3", "-0.02"},
        {"7", 2, "7", "7"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.valor << " @ " << c.casas);
        EXPECT_EQ(Editor::Redonda(D(c.valor), c.casas), D(c.redonda));
        if (c.redondaValores) {
            EXPECT_EQ(Editor::RedondaValores(D(c.valor), c.casas), D(c.redondaValores));
        }
    }
}

TEST(ValoresItem, GoodsValueFromQuantityPriceAndDiscount) {
    struct Caso {
        const char *quantidade, *unitario, *percentual, *desconto;
        bool descontoExcessivo;
        const char* mercadoria; // nullptr: left as it is
    };
    // The gross value is 10 x 2.50 = 25.00; a rate of 10 leaves 22.50 and a value of 3 leaves
    // 22.00. A value of 30 exceeds the gross value, so the flag is raised and 25.00 stays. A
    // quantity of 0 gives no goods value at all, which is not the same as a value of zero.
    const Caso casos[] = {
        {"10", "2.50", "10", "0", false, "22.50"},
        {"10", "2.50", "0", "3", false, "22.00"},
        {"10", "2.50", "10", "3", false, "22.50"}, // a rate wins over a value
        {"10", "2.50", "0", "30", true, "25.00"},  // the value above the gross value is dropped
        {"0", "2.50", "10", "0", false, nullptr},
        {"3", "0.335", "0", "0", false, "1.01"}, // the gross value rounds halves away from zero
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message()
                     << c.quantidade << " x " << c.unitario << " - " << c.percentual << "% - " << c.desconto);
        const TotalItem r = CalculaTotalItem(D(c.quantidade), D(c.unitario), D(c.percentual), D(c.desconto));
        EXPECT_EQ(r.descontoMaiorQueBruto, c.descontoExcessivo);
        ASSERT_EQ(r.mercadoria.has_value(), c.mercadoria != nullptr);
        if (c.mercadoria) {
            EXPECT_EQ(*r.mercadoria, D(c.mercadoria));
        }
    }
}

TEST(ValoresItem, EmptyUnitPriceFromGoodsValue) {
    struct Caso {
        const char *mercadoria, *unitario, *percentual, *desconto, *quantidade;
        const char* resultado; // nullptr: the price keeps its value
    };
    // The goods value worked backwards: 22.50 / 0.90 / 10 = 2.50 with a rate, (22.00 + 3) / 10 =
    // 2.50 with a value. A price already filled in, or a goods value of 0, gives no result. A
    // discount of 100% leaves nothing to divide by, so the price is 0, as with a quantity of 0.
    const Caso casos[] = {
        {"22.50", "0", "10", "0", "10", "2.50"},     {"22.00", "0", "0", "3", "10", "2.50"},
        {"22.50", "2.40", "10", "0", "10", nullptr}, {"0", "0", "10", "0", "10", nullptr},
        {"22.50", "0", "10", "0", "0", "0"}, // no division by a quantity of 0
        {"22.50", "0", "100", "0", "10", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.mercadoria << " / " << c.quantidade);
        const auto r = CalculaValorUnitarioItem(D(c.mercadoria), D(c.unitario), D(c.percentual),
                                                D(c.desconto), D(c.quantidade));
        ASSERT_EQ(r.has_value(), c.resultado != nullptr);
        if (c.resultado) {
            EXPECT_EQ(*r, D(c.resultado));
        }
    }
}

// The item is 100.00 of the invoice's 1000.00 in products, so it bears a tenth of the amounts
// given for the whole invoice. Fields not set here keep the defaults of LinhaCusto until a case
// fills them.
LinhaCusto linhaBase() {
    LinhaCusto l;
    l.VALOR_MERCADORIA = D("100.00");
    l.VALOR_IPI = D("10.00");
    l.IPI = D("10");
    l.TOTAL_PRODUTOS_NOTA = D("1000.00");
    l.DESCONTOS_NOTA = D("50.00");
    l.ICMS = D("12");
    l.CREDITA_ICMS = 1;
    l.QUANTIDADE_UND = D("10");
    return l;
}

TEST(ValoresItem, StockCostOfOneRow) {
    struct Caso {
        const char* nome;
        void (*muda)(LinhaCusto&);
        const char* custo;
    };
    // Read each case against the base cost of 93.60. A reduction of 50 halves the credit: 100 + 10
    // - 5.70 - 5 = 99.30. A credited IPI leaves the cost: 93.60 - 10.00. Without an invoice total
    // there is no discount share, so the credit is 12% of the full 100.00: 100 + 10 - 12 = 98.00.
    const Caso casos[] = {
        // discount share 5.00, ICMS base 95.00, credit 11.40: 100 + 10 - 11.40 - 5
        {"base", [](LinhaCusto&) {}, "93.60"},
        // a full reduction takes the credit on the unreduced net value
        {"reducao 100", [](LinhaCusto& l) { l.REDUCAO_ICMS = D("100"); }, "93.60"},
        {"reducao 50", [](LinhaCusto& l) { l.REDUCAO_ICMS = D("50"); }, "99.30"},
        {"ipi creditado", [](LinhaCusto& l) { l.CREDITA_IPI = 1; }, "83.60"},
        {"pis e cofins",
         [](LinhaCusto& l) {
             // Both credits come off the cost: 93.60 - 1.65 - 7.60 = 84.35.
             l.CREDITA_PIS = l.CREDITA_COFINS = 1;
             l.VALOR_PIS_NFE = D("1.65");
             l.VALOR_COFINS_NFE = D("7.60");
         },
         "84.35"},
        {"despesas e frete",
         [](LinhaCusto& l) {
             // The expenses are the whole invoice's, so the item takes a tenth, 3.00; the freight
             // enters whole. 93.60 + 3.00 + 4.00 = 100.60, with the ICMS credit unchanged.
             l.DESPESAS_ACESSORIAS_NOTA = D("30.00");
             l.VALOR_FRETE = D("4.00");
         },
         "100.60"},
        {"st retido sem st",
         [](LinhaCusto& l) {
             // With no ST on the row the retained amount enters the cost: 93.60 + 2.50 = 96.10.
             l.CREDITA_ICMS_ST = 1;
             l.VALOR_ICMS_ST_RETIDO = D("2.50");
         },
         "96.10"},
        {"st",
         [](LinhaCusto& l) {
             // With both amounts present the ST one wins and the retained one is left out: 93.60 +
             // 3.00 = 96.60.
             l.CREDITA_ICMS_ST = 1;
             l.VALOR_ICMS_ST = D("3.00");
             l.VALOR_ICMS_ST_RETIDO = D("2.50");
         },
         "96.60"},
        {"sem total da nota", [](LinhaCusto& l) { l.TOTAL_PRODUTOS_NOTA = Decimal(); }, "98.00"},
        {"diferencial", [](LinhaCusto& l) { l.VALOR_DIFERENCIAL_ALIQUOTA = D("6.00"); }, "99.60"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        LinhaCusto l = linhaBase();
        c.muda(l);
        EXPECT_EQ(CustoItem(l), D(c.custo));
    }
}

// Two invoices of one supplier, the second a price complement of the first; the material's item on
// each. `nota_complemento` links the complement to its origin by number and series.
class CadeiaTest : public invoice_items_test::TransacaoDb {
protected:
    // Item 990101 has 1000 over 100 stock units; the complement's item 990102 has 50 and no units,
    // so it raises the cost without raising the divisor. The link is stored on the complement's
    // row alone, so from the origin it has to be followed backwards.
    CadeiaTest()
        : TransacaoDb(QStringLiteral(
              "INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, "
              "devolucao) "
              "VALUES (9901, 'COMPRA', 0);"
              "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
              "codigo_fornecedor, "
              "nota_entrada, serie, sequencial_categoria_entrada, total_produtos, descontos, "
              "despesas_acessorias, frete) "
              "VALUES (990001, 1, 77, 5001, '1', 9901, 1000, 0, 0, 0), "
              "       (990002, 1, 77, 5002, '1', 9901, 50, 0, 0, 0);"
              "UPDATE xelpa_mat.nota_entrada SET nota_complemento = 5001, serie_complemento = '1' "
              " WHERE sequencial_nota_entrada = 990002;"
              "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
              "codigo_material, "
              "valor_mercadoria, quantidade_und) VALUES (990101, 990001, 8801, 1000, 100), "
              "(990102, 990002, 8801, 50, 0)")) {}

    // Taxes and discounts stay unset, so the row's cost is its goods value and the chain totals
    // can be added by hand.
    static LinhaCusto linha(const char* mercadoria, const char* quantidade, const char* totalNota) {
        LinhaCusto l;
        l.VALOR_MERCADORIA = D(mercadoria);
        l.QUANTIDADE_UND = D(quantidade);
        l.TOTAL_PRODUTOS_NOTA = D(totalNota);
        return l;
    }
    static NotaCadeia nota(int sequencial) { return {sequencial, 1, 77, 0}; }
};

TEST_F(CadeiaTest, ComplementAddsToTheUnitCostFromEitherInvoice) {
    const CustoCadeia daOrigem = CustoMedioUnitario(nota(990001), 8801, linha("1000", "100", "1000"));
    EXPECT_EQ(daOrigem.total, D("1050.00"));
    EXPECT_EQ(daOrigem.unitario, D("10.50"));
    // The row passed in has no units, so the origin's stored item must supply the 1000 and the 100
    // units: 1050 / 100 = 10.50 again.
    const CustoCadeia doComplemento = CustoMedioUnitario(nota(990002), 8801, linha("50", "0", "50"));
    EXPECT_EQ(doComplemento.unitario, D("10.50"));
    // Another supplier's invoice is no complement.
    EXPECT_FALSE(NotaComplementar({990001, 1, 78, 0}).has_value());
}

TEST_F(CadeiaTest, CyclicChainEndsAtAnInvoiceAlreadyVisited) {
    // Now 5001 points to 5002 and 5002 to 5001. The total of 1050.00 shows that each invoice is
    // counted once.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET nota_complemento = 5002, serie_complemento = '1' "
                       "WHERE sequencial_nota_entrada = 990001"));
    const CustoCadeia r = CustoMedioUnitario(nota(990001), 8801, linha("1000", "100", "1000"));
    EXPECT_EQ(r.total, D("1050.00"));
    EXPECT_EQ(r.unitario, D("10.50"));
}

TEST_F(CadeiaTest, ItemWithoutStockQuantityCostsWhole) {
    // No invoice 990003 is inserted, so the chain adds nothing and the units stay at 0. A divisor
    // of 1 avoids dividing by zero.
    const CustoCadeia r = CustoMedioUnitario(nota(990003), 8801, linha("93.60", "0", "93.60"));
    EXPECT_EQ(r.divisor, Decimal(1));
    EXPECT_EQ(r.unitario, D("93.60"));
}

TEST_F(CadeiaTest, ItemDiscountsOfTheInvoice) {
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.item_entrada SET sequencial_nota_entrada = 990001, valor_desconto_item = "
        "CASE sequencial_item_entrada WHEN 990101 THEN 3 ELSE 2 END"));
    // Item number 0 matches neither item, so nothing is left out: 3 + 2 = 5.
    EXPECT_EQ(SomaDescontosItens(990001, 0), D("5"));
    // The item being edited is left out: its new discount comes from the screen.
    EXPECT_EQ(SomaDescontosItens(990001, 990102) + D("4.00"), D("7.00"));
    // An invoice without items sums to zero.
    EXPECT_EQ(SomaDescontosItens(990009, 0), Decimal());
}

} // namespace
