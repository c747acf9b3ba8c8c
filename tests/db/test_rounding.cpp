// Rounding in the database against the client's decimal: xelpa.arredonda_par rounds halves to the
// even neighbour as core::Decimal's HalfEven does, for a value and for a quotient rounded once,
// while PostgreSQL's own round() keeps halves away from zero; and the apportionment routines give
// the shares the client's rule gives.
#include "db/PgSession.h"
#include "platform/core/Decimal.h"
#include "support/Decimals.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::Decimal;
using core::RoundingMode;
using dbtest::Text;
using testsupport::D;

using Rounding = dbtest::SessionTest;

Decimal FromServer(const Text& text) {
    EXPECT_TRUE(text.has_value());
    return Decimal::FromString(text.value_or("0"));
}

TEST_F(Rounding, HalvesToEvenAsTheClientAndAwayAsTheDatabase) {
    const struct {
        const char* valor;
        int casas;
        const char* par;   // halves to the even neighbour
        const char* longe; // halves away from zero
    } casos[] = {
        {"0.005", 2, "0.00", "0.01"},
        {"0.015", 2, "0.02", "0.02"},
        {"0.025", 2, "0.02", "0.03"},
        {"-0.125", 2, "-0.12", "-0.13"},
        {"-0.005", 2, "0", "-0.01"},
        {"2.5", 0, "2", "3"},
        {"3.5", 0, "4", "4"},
        {"-2.5", 0, "-2", "-3"},
        {"-3.5", 0, "-4", "-4"},
        {"0.135", 2, "0.14", "0.14"},
        {"1.0149999999999999999999", 2, "1.01", "1.01"},
        {"1.0150000000000000000001", 2, "1.02", "1.02"},
        {"0.12345678905", 10, "0.1234567890", "0.1234567891"},
        {"0.12345678901234567890123456789012345", 34, "0.1234567890123456789012345678901234",
         "0.1234567890123456789012345678901235"},
        {"12345678901234567890.125", 2, "12345678901234567890.12", "12345678901234567890.13"},
        {"99999999999999999999999999999999.995", 2, "100000000000000000000000000000000.00",
         "100000000000000000000000000000000.00"},
        {"-98765432109876543210987654321098.765", 2, "-98765432109876543210987654321098.76",
         "-98765432109876543210987654321098.77"},
        {"7", 2, "7", "7"},
        {"0", 2, "0", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " @ " + std::to_string(c.casas));
        const Decimal v = D(c.valor);
        const Decimal par = v.Round(c.casas, RoundingMode::HalfEven);
        EXPECT_EQ(par, D(c.par));
        EXPECT_EQ(v.Round(c.casas, RoundingMode::HalfAwayFromZero), D(c.longe));
        const std::string casas = std::to_string(c.casas);
        EXPECT_EQ(
            FromServer(db->Value("SELECT xelpa.arredonda_par($1::numeric, $2::integer)", {c.valor, casas})),
            par);
        EXPECT_EQ(FromServer(db->Value("SELECT round($1::numeric, $2::integer)", {c.valor, casas})),
                  D(c.longe));
    }
    EXPECT_FALSE(db->Value("SELECT xelpa.arredonda_par(NULL, 2)").has_value());
    // Tens and hundreds, which the client's decimal does not offer.
    EXPECT_EQ(db->Str("SELECT xelpa.arredonda_par(125, -1) || ' ' || xelpa.arredonda_par(135, -1) || ' ' ||"
                      " xelpa.arredonda_par(-250, -2)"),
              "120 140 -200");
}

// An apportionment divides once: the exact quotient is rounded, as Decimal::Div does. PostgreSQL's
// `/` keeps about 16 significant digits, so rounding its quotient can meet a half that is not
// there (the last case: 12345678901234567890.134999666... is 12345678901234567890.135000 after `/`).
TEST_F(Rounding, QuotientsAreRoundedOnceAsTheClientDivides) {
    const struct {
        const char *dividendo, *divisor;
        int casas;
    } casos[] = {
        {"1", "3", 2},
        {"2", "-3", 2},
        {"0.05", "2", 2},
        {"0.15", "2", 2},
        {"-0.25", "2", 1},
        {"5", "2", 0},
        {"7", "2", 0},
        {"123456.78", "0.03", 2},
        {"1", "7", 30},
        {"99999999999999999999999999999999.99", "3", 2},
        {"37037036703703703670.404999", "3", 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.dividendo) + " / " + c.divisor + " @ " + std::to_string(c.casas));
        const Decimal cliente = Decimal::Div(D(c.dividendo), D(c.divisor), c.casas, RoundingMode::HalfEven);
        EXPECT_EQ(FromServer(db->Value("SELECT xelpa.arredonda_par($1::numeric, $3::integer, $2::numeric)",
                                       {c.dividendo, c.divisor, std::to_string(c.casas)})),
                  cliente);
    }
    EXPECT_EQ(db->Str("SELECT xelpa.arredonda_par(37037036703703703670.404999, 2, 3)"),
              "12345678901234567890.13");
    EXPECT_EQ(db->Str("SELECT xelpa.arredonda_par(37037036703703703670.404999 / 3, 2)"),
              "12345678901234567890.14");
    EXPECT_EQ(db->ErrorOf("SELECT xelpa.arredonda_par(1, 2, 0)"), "division by zero");
}

// Shares that fall on a half go to the even cent; the last share takes the rest either way.
TEST_F(Rounding, ApportionmentRoutinesRoundHalvesToEven) {
    db->Exec("BEGIN");
    db->Exec(
        "INSERT INTO xelpa_ger.tabela_rateio_item (id_tabela_rateio_item, id_tabela_rateio, codigo_empenho,"
        " percentual) VALUES (9100001, 91001, 1, 12.5), (9100002, 91001, 2, 12.5), (9100003, 91001, 3, 75)");
    EXPECT_EQ(
        db->Str("SELECT string_agg(p.valor::text, ' ' ORDER BY p.n) FROM"
                " xelpa_ger_pkg_tabela_rateio_item.partes(91001, 1.00) WITH ORDINALITY p(e, o, valor, n)"),
        "0.12 0.12 0.76");

    db->Exec(
        "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) VALUES (9100001, 1)");
    db->Exec("INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
             "codigo_material,"
             " codigo_almoxarifado, valor_total) VALUES (9100001, 9100001, 1, 1, 1.00), (9100002, 9100001, "
             "2, 1, 2.50)");
    // The item's value 1.00 over rows of 1 and 7: 0.125 and the rest.
    db->Exec("INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, "
             "sequencial_nota_entrada,"
             " codigo_material, codigo_almoxarifado, valor) VALUES (9100001, 9100001, 1, 1, 1), (9100002, "
             "9100001, 1, 1, 7)");
    db->Exec("SELECT xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ(9100001::numeric)");
    EXPECT_EQ(db->Str("SELECT string_agg(valor::text, ' ' ORDER BY id_objeto_custo_item_entrada)"
                      " FROM xelpa_mat.objeto_custo_item_entrada WHERE sequencial_nota_entrada = 9100001"),
              "0.12 0.88");

    // The invoice discount 0.01 over materials of 1.00 and 2.50 (products 1.00): 0.01 and 0.025.
    EXPECT_EQ(db->Str("SELECT string_agg(codigo_material || '=' || valor, ' ' ORDER BY codigo_material)"
                      " FROM xelpa_mat.calcula_valores_unitarios(9100001, 0.01, 1.00)"),
              "1=0.99 2=2.48");

    // CIAP instalments of 0.125 for a credit of 0.25.
    db->Exec(
        "SELECT xelpa_mat_pkg_item_entrada_bem_ciap.gerar_parcela_item_entrada(9100001, 2, 0.25, 0.125)");
    EXPECT_EQ(
        db->Str(
            "SELECT string_agg(valor::text, ' ' ORDER BY numero_parcela) FROM xelpa_mat.item_entrada_bem_ciap"
            " WHERE sequencial_item_entrada = 9100001"),
        "0.12 0.13");
    db->Exec("ROLLBACK");
}

} // namespace
