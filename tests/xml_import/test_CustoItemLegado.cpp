// The older item editor's unit-cost routines: the two-decimal cut of the share, the cost of one
// row (table), and the unit cost over a chain of complementary invoices on the test database
// (a cyclic chain included), with the depreciation base it updates.

#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "support/DbFixture.h"
#include "support/Decimals.h"
#include "xml_import/older/CustoItemLegado.h"

#include <gtest/gtest.h>

using core::Decimal;
using testsupport::D;
using xml_import::CustoItemLegado;
using xml_import::TruncaDuasCasas;

namespace {

const char* const kDecimais[] = {"VALOR_MERCADORIA",
                                 "VALOR_DESCONTO_ITEM",
                                 "TOTAL_PRODUTOS_NOTA",
                                 "DESCONTOS_NOTA",
                                 "DESPESAS_ACESSORIAS_NOTA",
                                 "FRETE_NOTA",
                                 "VALOR_FRETE",
                                 "VALOR_IPI",
                                 "IPI",
                                 "ICMS",
                                 "REDUCAO_ICMS",
                                 "VALOR_PIS_NFE",
                                 "VALOR_COFINS_NFE",
                                 "VALOR_ICMS_ST",
                                 "VALOR_ICMS_ST_RETIDO",
                                 "VALOR_DIFERENCIAL_ALIQUOTA",
                                 "BASE_DIFERENCIAL_ALIQUOTA",
                                 "BASE_CALCULO_ICMS",
                                 "DIFERENCIAL_ALIQUOTA",
                                 "ALIQUOTA_ESTADO_ORIGEM",
                                 "ALIQUOTA_ICMS_INTERNO",
                                 "QUANTIDADE_UND",
                                 "VALOR_UNITARIO",
                                 "VALOR_BASE_CIAP_BEM",
                                 "VALOR_BASE_DEPRECIACAO_BEM",
                                 "CODIGO_MATERIAL",
                                 "CODIGO_EMPRESA",
                                 "ID_CLASSIFICACAO_FISCAL",
                                 "CODIGO_NATUREZA_OPERACAO"};
const char* const kInteiros[] = {"CREDITA_IPI", "CREDITA_ICMS", "CREDITA_PIS", "CREDITA_COFINS",
                                 "CREDITA_ICMS_ST"};

// An item row as the older editor's item query holds it, in edit state.
void CriaItem(db::MemDataSet& t) {
    for (const char* c : kDecimais)
        t.AddField(QLatin1String(c), db::FieldType::BCD);
    for (const char* c : kInteiros)
        t.AddField(QLatin1String(c), db::FieldType::Integer);
    for (const char* c : {"CODIGO_SITUACAO_TRIBUTARIA", "FORMA_CALCULO_DIFAL"})
        t.AddField(QLatin1String(c), db::FieldType::String, 10);
    t.Open();
    t.Append();
}

void Define(db::DataSet& ds, const QList<std::pair<const char*, const char*>>& valores) {
    for (const auto& [campo, valor] : valores)
        ds.FieldByName(QLatin1String(campo)).SetAsBCD(D(valor));
}

// The invoice (H) and the DIFAL facts of the list (H'), in one row.
void CriaNota(db::MemDataSet& h, double sequencial, double total) {
    for (const char* c : {"sequencial_nota_entrada", "codigo_empresa", "SEQUENCIAL_CATEGORIA_ENTRADA",
                          "codigo_cliente", "codigo_fornecedor", "TOTAL_PRODUTOS", "DESCONTOS",
                          "DESPESAS_ACESSORIAS", "FRETE", "NATUREZA_ESTABELECIMENTO", "ENQUADRAMENTO"})
        h.AddField(QLatin1String(c), db::FieldType::BCD);
    for (const char* c : {"UF_EMPRESA", "UF_CLIENTE_FORNECEDOR"})
        h.AddField(QLatin1String(c), db::FieldType::String, 2);
    h.AddField(QStringLiteral("DATA_ENTRADA"), db::FieldType::DateTime);
    h.Open();
    h.Append();
    h.FieldByName(QStringLiteral("sequencial_nota_entrada")).SetAsFloat(sequencial);
    h.FieldByName(QStringLiteral("codigo_empresa")).SetAsFloat(1);
    h.FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).SetAsFloat(990401);
    h.FieldByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(77);
    h.FieldByName(QStringLiteral("TOTAL_PRODUTOS")).SetAsFloat(total);
    h.FieldByName(QStringLiteral("UF_EMPRESA")).SetAsString(QStringLiteral("PR"));
    h.FieldByName(QStringLiteral("UF_CLIENTE_FORNECEDOR")).SetAsString(QStringLiteral("PR"));
    h.Post();
}

} // namespace

TEST(CustoItemLegado, TruncaDuasCasas) {
    const std::pair<const char*, const char*> casos[] = {
        {"12.349", "12.34"}, {"12.3499995", "12.35"}, {"33.3333333", "33.33"}, {"50", "50.00"},
        {"0.009", "0.00"},   {"99.99", "99.99"},      {"-12.349", "-12.34"},   {"0", "0.00"},
    };
    for (const auto& [x, esperado] : casos)
        EXPECT_EQ(TruncaDuasCasas(D(x)), D(esperado)) << x;
}

// One row's cost. The edited item T has no goods here, so its DIFAL is not computed again and the
// row's stored differential counts.
TEST(CustoItemLegado, CustoDeUmaLinha) {
    db::MemDataSet h, t, r;
    CriaNota(h, 0, 0);
    CriaItem(t);
    CriaItem(r);
    struct Caso {
        const char* nome;
        QList<std::pair<const char*, const char*>> muda;
        const char* custo;
    };
    const Caso casos[] = {
        {"share 50: discount and expenses halved, every credit", {}, "890.55"},
        {"share 33.3333 cut to 33.33", {{"TOTAL_PRODUTOS_NOTA", "3030.00"}}, "891.42"},
        {"a 100% reduction credits on the unreduced base", {{"REDUCAO_ICMS", "100"}}, "890.55"},
        {"a 50% reduction", {{"REDUCAO_ICMS", "50"}}, "949.95"},
        {"retained ST only without ST of its own", {{"VALOR_ICMS_ST", "0"}}, "872.55"},
        {"no products total: no share", {{"TOTAL_PRODUTOS_NOTA", "0"}}, "893.15"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Define(r, {{"VALOR_MERCADORIA", "1000.00"},
                   {"VALOR_DESCONTO_ITEM", "10.00"},
                   {"TOTAL_PRODUTOS_NOTA", "2020.00"},
                   {"DESCONTOS_NOTA", "40.00"},
                   {"DESPESAS_ACESSORIAS_NOTA", "30.00"},
                   {"VALOR_FRETE", "12.345"},
                   {"VALOR_IPI", "50.00"},
                   {"IPI", "5"},
                   {"ICMS", "12"},
                   {"REDUCAO_ICMS", "0"},
                   {"VALOR_PIS_NFE", "6.60"},
                   {"VALOR_COFINS_NFE", "30.40"},
                   {"VALOR_ICMS_ST", "25.00"},
                   {"VALOR_ICMS_ST_RETIDO", "7.00"},
                   {"VALOR_DIFERENCIAL_ALIQUOTA", "4.00"},
                   {"QUANTIDADE_UND", "40"}});
        for (const char* credito : kInteiros)
            r.FieldByName(QLatin1String(credito)).SetAsInteger(1);
        Define(r, c.muda);
        CustoItemLegado custo(h, h, t);
        custo.solicita_boletim_ocorrencia = 1;
        EXPECT_EQ(custo.CalculaCustoItem(r), D(c.custo));
        EXPECT_EQ(custo.Q, D("40"));
    }
    // Without credits: goods, IPI, apportioned expenses, freight and differential; ST is not taken.
    for (const char* credito : kInteiros)
        r.FieldByName(QLatin1String(credito)).SetAsInteger(0);
    Define(r, {{"TOTAL_PRODUTOS_NOTA", "2020.00"}});
    CustoItemLegado custo(h, h, t);
    custo.solicita_boletim_ocorrencia = 1;
    EXPECT_EQ(custo.CalculaCustoItem(r), D("1071.35"));
}

namespace {

// Three invoices of one supplier: B complements A and C complements B; C has no item of the
// material. The edited item is A's (or B's), costed from the screen's row.
class CadeiaLegadaTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction(); // rolled back after each test
        Sql(QStringLiteral(
            "insert into xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, "
            "devolucao) values (990401, 'COMPRA', 0)"));
        Sql(QStringLiteral(
            "insert into xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
            "nota_entrada, serie, sequencial_categoria_entrada, total_produtos, descontos, "
            "despesas_acessorias, "
            "frete, nota_complemento, serie_complemento) values "
            "(990501, 1, 77, 6001, '1', 990401, 1000, 0, 0, 0, null, null), "
            "(990502, 1, 77, 6002, '1', 990401, 100, 0, 0, 0, 6001, '1'), "
            "(990503, 1, 77, 6003, '1', 990401, 50, 0, 0, 0, 6002, '1')"));
        Sql(QStringLiteral(
            "insert into xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
            "codigo_material, valor_mercadoria, quantidade_und) values "
            "(990601, 990501, 8801, 1000, 100), (990602, 990502, 8801, 100, 0), "
            "(990603, 990503, 8802, 50, 5)"));
    }

    // T as the edited item of the invoice `sequencial`, its unit cost recomputed.
    Decimal Custo(double sequencial, double total, const char* mercadoria, const char* quantidade) {
        db::MemDataSet h, t;
        CriaNota(h, sequencial, total);
        CriaItem(t);
        Define(t, {{"CODIGO_MATERIAL", "8801"},
                   {"VALOR_MERCADORIA", mercadoria},
                   {"QUANTIDADE_UND", quantidade},
                   {"VALOR_UNITARIO", "7.5"}});
        t.FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).SetAsString(QStringLiteral("U"));
        CustoItemLegado custo(h, h, t);
        custo.solicita_boletim_ocorrencia = 1;
        custo.Valor_Unitario();
        EXPECT_EQ(custo.Custo_medio_unit_old, D("7.5"));
        EXPECT_EQ(custo.Custo_medio_unit_new, t.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsBCD());
        // The invoice's totals were copied onto the item.
        EXPECT_EQ(t.FieldByName(QStringLiteral("TOTAL_PRODUTOS_NOTA")).AsFloat(), total);
        return t.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsBCD();
    }
};

} // namespace

TEST_F(CadeiaLegadaTest, CustoSobreACadeiaDeComplementos) {
    // 1000 (A, 100 units) + 100 (B) over A's quantity, from either end of the chain.
    EXPECT_EQ(Custo(990501, 1000, "1000", "100"), D("11"));
    EXPECT_EQ(Custo(990502, 100, "100", "0"), D("11"));
    // Outside any chain, with no quantity: the whole cost.
    EXPECT_EQ(Custo(990509, 93.60, "93.60", "0"), D("93.60"));
}

TEST_F(CadeiaLegadaTest, CadeiaCiclicaParaNaNotaJaVisitada) {
    Sql(QStringLiteral("update xelpa_mat.nota_entrada set nota_complemento = 6003, serie_complemento = '1' "
                       "where sequencial_nota_entrada = 990501"));
    // Each invoice is costed once and the walk ends.
    EXPECT_EQ(Custo(990501, 1000, "1000", "100"), D("11"));
}

TEST_F(CadeiaLegadaTest, BaseDeDepreciacaoDoBem) {
    db::MemDataSet h, t;
    CriaNota(h, 990501, 1000);
    CriaItem(t);
    Define(t, {{"CODIGO_MATERIAL", "8801"},
               {"VALOR_MERCADORIA", "1000"},
               {"QUANTIDADE_UND", "100"},
               {"VALOR_BASE_CIAP_BEM", "1.50"},
               {"VALOR_BASE_DEPRECIACAO_BEM", "3"}});
    CustoItemLegado custo(h, h, t);
    custo.solicita_boletim_ocorrencia = 1;
    custo.controle_patrimonial = 1;
    // An asset item: the base follows the new unit cost less the CIAP base.
    custo.Valor_Unitario();
    EXPECT_EQ(t.FieldByName(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM")).AsBCD(), D("9.50"));
    // Nothing changed since: a stored base stays.
    Define(t, {{"VALOR_BASE_DEPRECIACAO_BEM", "3"}});
    custo.Custo_medio_unit_old = custo.Custo_medio_unit_new;
    custo.Base_Depreciacao_Bem();
    EXPECT_EQ(t.FieldByName(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM")).AsBCD(), D("3"));
    // Without asset control nothing is written.
    custo.controle_patrimonial = 0;
    Define(t, {{"VALOR_BASE_DEPRECIACAO_BEM", "0"}});
    custo.Base_Depreciacao_Bem();
    EXPECT_EQ(t.FieldByName(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM")).AsBCD(), D("0"));
    // A row that is not being edited is left alone.
    Define(t, {{"VALOR_UNITARIO", "1"}});
    t.Post();
    custo.Valor_Unitario();
    EXPECT_EQ(t.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsBCD(), D("1"));
}
