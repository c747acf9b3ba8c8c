// The item editor's tax edits, headless: the CFOP exit over fixed facts and over the registry, the
// credit searches with the CFOP bound, the PIS/COFINS credit rate and code defaults, the
// desonerated ICMS, and the IVA arithmetic of a country that includes the tax in the price.
#include "TransacaoDb.h"
#include "framework/U_XELPA_Fiscal.h"
#include "invoice_items/CalculoImpostoItem.h"
#include "invoice_items/ItemImposto.h"
#include "invoice_items/ItemImpostosEdicao.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/Decimals.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace invoice_items;
using core::Decimal;
using testsupport::D;

namespace {

// --- CFOP exit over fixed facts

class FonteCfopFixa : public FonteCfop {
public:
    // The answer of ValidaCfop. When false, the evaluation has to stop before it asks for a
    // credit.
    bool valida = true;
    // The registry's credit for the CFOP, differing from the item's own base "09" so that a copy
    // matters. Tests null one part to stand for an incomplete setup.
    std::optional<CreditoCfop> credito =
        CreditoCfop{QStringLiteral("01"), QStringLiteral("Aquisição de bens"), QStringLiteral("101"),
                    QStringLiteral("Alíquota básica")};
    // An empty optional stands for a CFOP that is not in the registry. The type inside it is
    // compared with the states of company and partner.
    std::optional<NaturezaCfop> natureza =
        NaturezaCfop{QStringLiteral("FE"), QStringLiteral("Compra p/ ind.")};
    // Counts calls to ValidaCfop and Credito but not to Natureza, so a count of zero says nothing
    // about whether the nature was read.
    int consultas = 0;
    ResultadoValidacao ValidaCfop(const QVariant&) override {
        ++consultas;
        ResultadoValidacao r;
        r.ok = valida;
        return r;
    }
    std::optional<CreditoCfop> Credito(const QVariant&) override {
        ++consultas;
        return credito;
    }
    std::optional<NaturezaCfop> Natureza(const QVariant&) override { return natureza; }
};

// A CFOP typed over `anterior`, with the item's credits filled, partner and company in other states.
EntradaCfop Cfop(const QVariant& cfop, const QVariant& anterior) {
    // The company is in PR and the partner in SP, and the item already holds base "09" and type
    // "101". The two flags, freight and IVA country, start false, and the cases override what they
    // need by field name.
    return EntradaCfop{cfop,  anterior, QStringLiteral("09"), QStringLiteral("101"),
                       false, false,    QStringLiteral("PR"), QStringLiteral("SP")};
}

TEST(AvaliaCfopItem, CreditosEEstadosDoParceiro) {
    // One CFOP exit per row: the first fields shape the input, and those from `ok` on are the
    // expected result. `semBase` empties the item's own base, while `semCredito` empties the base
    // in the registry.
    struct Caso {
        const char* nome;
        int cfop, anterior;
        bool semBase;
        const char *tipoNatureza, *ufParceiro;
        bool frete, semCredito, iva;
        bool ok;
        const QString* mensagem;
        bool copiaBase, copiaTipo, descricao;
    };
    const QString semCredito = MensagemCfopSemCredito(2101);
    // A typed null pointer, so the table can mark the cases that must end without a message; it is
    // compared as an empty string.
    const QString* nada = nullptr;
    // A changed CFOP copies base and type, while a repeated one copies only a base the item lacks.
    // The state check is separate from this: "exterior só EI" fails for its nature FE, yet its two
    // copy flags stay true and only the description is withheld. Freight skips the state check and
    // gets no description.
    const Caso casos[] = {
        {"outro estado, FE", 2101, 1101, false, "FE", "SP", false, false, false, true, nada, true, true,
         true},
        {"o mesmo CFOP mantém base e tipo", 2101, 2101, false, "FE", "SP", false, false, false, true, nada,
         false, false, true},
        {"o mesmo CFOP sem base copia só a base", 2101, 2101, true, "FE", "SP", false, false, false, true,
         nada, true, false, true},
        {"sem crédito parametrizado", 2101, 2101, true, "FE", "SP", false, true, false, false, &semCredito,
         false, false, false},
        {"exterior só EI", 3101, 0, true, "FE", "EX", false, false, false, false, &kMsgCfopExportacao, true,
         true, false},
        {"exterior EI", 3101, 0, true, "EI", "EX", false, false, false, true, nada, true, true, true},
        {"mesmo estado só DE", 1101, 0, true, "FE", "PR", false, false, false, false, &kMsgCfopDentroEstado,
         true, true, false},
        {"outro estado só FE", 1101, 0, true, "DE", "SP", false, false, false, false, &kMsgCfopForaEstado,
         true, true, false},
        {"frete não confere estado nem descrição", 1101, 0, true, "DE", "SP", true, false, false, true, nada,
         true, true, false},
        {"país do IVA não confere nada", 1101, 0, true, "DE", "SP", false, true, true, true, nada, false,
         false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        FonteCfopFixa fonte;
        fonte.natureza->tipo = QLatin1String(c.tipoNatureza);
        // Only the base is removed and the type stays, so one missing half is enough to count as a
        // CFOP without credit setup.
        if (c.semCredito)
            fonte.credito->base = QVariant();
        EntradaCfop e = Cfop(c.cfop, c.anterior);
        if (c.semBase)
            e.baseAtual = QVariant();
        e.paisIva = c.iva;
        e.frete = c.frete;
        e.ufParceiro = QLatin1String(c.ufParceiro);
        const ResultadoCfop r = AvaliaCfopItem(e, fonte);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.mensagem, c.mensagem ? *c.mensagem : QString());
        // The IVA case also has an incomplete credit, and there nothing may be cleared: that
        // country does not use these credits, so their absence is no error.
        EXPECT_EQ(r.limpaCreditos, c.semCredito && !c.iva);
        EXPECT_EQ(r.copiaBase, c.copiaBase);
        EXPECT_EQ(r.copiaTipo, c.copiaTipo);
        EXPECT_EQ(r.descricao.has_value(), c.descricao);
        // In an IVA country neither the check nor the credit may be consulted. The description is
        // still expected, which is why the counter leaves Natureza out.
        if (c.iva) {
            EXPECT_EQ(fonte.consultas, 0);
        }
    }

    FonteCfopFixa fonte;
    // An emptied CFOP asks for the CFOP to be cleared and is not ok, even though the source would
    // have accepted it.
    const ResultadoCfop vazioCfop = AvaliaCfopItem(Cfop(QVariant(), 2101), fonte);
    EXPECT_TRUE(vazioCfop.limpaCfop);
    EXPECT_FALSE(vazioCfop.ok);
    fonte.valida = false;
    EXPECT_FALSE(AvaliaCfopItem(Cfop(2101, 2101), fonte).ok);
    // The counter also covers the empty CFOP above on the same source. A total of 1 therefore
    // means that the empty CFOP consulted nothing and that the failed check was the only call
    // here.
    EXPECT_EQ(fonte.consultas, 1) << "a CFOP that fails its check reads no credit";
    fonte.valida = true;
    // The check and the credit both succeed now, so the message can only come from the missing
    // nature.
    fonte.natureza.reset();
    EXPECT_EQ(AvaliaCfopItem(Cfop(2101, 2101), fonte).mensagem, kMsgCfopInexistente);
}

// Builds a posted row whose four credit fields hold a marker and whose CFOP fields are empty. It
// returns the caller's own dataset, not a new one, so that a call such as Edit can be chained.
db::MemDataSet* ItemCfop(db::MemDataSet& ds) {
    for (const char* c : {"CODIGO_NATUREZA_OPERACAO", "DESCRICAO_NATUREZA_OPERACAO", "CODIGO_BASE_CREDITO",
                          "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
        ds.AddField(QLatin1String(c), db::FieldType::String, 60);
    ds.Open();
    ds.Append();
    // The "x" differs from anything the source returns, so a field that was cleared or copied can
    // be told from one left alone.
    for (const char* c :
         {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
        ds.FieldByName(QLatin1String(c)).SetAsString(QStringLiteral("x"));
    ds.Post();
    return &ds;
}

TEST(AplicaCfopItem, SemCreditoLimpaOsQuatroCamposEAvisa) {
    db::MemDataSet ds;
    ItemCfop(ds)->Edit();
    FonteCfopFixa fonte;
    // This time the type is missing and the base is present, yet all four fields must be emptied,
    // the base included.
    fonte.credito->tipo = QVariant();
    ui::ScriptedDialogs dialogs;
    dialogs.Expect(
        QStringLiteral("É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de "
                       "Natureza de Operação, para o CFOP 2101! Por favor, verifique!"));
    // The evaluation only decides; AplicaCfopItem shows the message, clears the fields and returns
    // false so that the caller knows the CFOP was not accepted.
    EXPECT_FALSE(AplicaCfopItem(ds, AvaliaCfopItem(Cfop(2101, 2101), fonte)));
    for (const char* c :
         {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
        EXPECT_TRUE(ds.FieldByName(QLatin1String(c)).IsNull()) << c;

    // A credit to copy puts a browsing row into edit.
    ds.Post();
    // A fresh source with both credit halves, since the one above had its type removed.
    FonteCfopFixa outra;
    // Going from 1101 to 2101 changes the CFOP, so base and type are copied along with the
    // description. The row was posted just before, so the Edit state seen next was entered by
    // AplicaCfopItem itself.
    EXPECT_TRUE(AplicaCfopItem(ds, AvaliaCfopItem(Cfop(2101, 1101), outra)));
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODIGO_TIPO_CREDITO")).AsString(), QStringLiteral("101"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("DESCRICAO_NATUREZA_OPERACAO")).AsString(),
              QStringLiteral("Compra p/ ind."));
}

TEST(AbaDifalVisivel, PrimeiroDigitoDoCfopOuCteComDifal) {
    // The leading digit decides: 2556 and 3101 show the tab, given as number or as text, and 1556
    // does not. The second argument shows it for 1556 all the same, and a null CFOP has no digit
    // and hides it.
    EXPECT_TRUE(AbaDifalVisivel(2556, false));
    EXPECT_TRUE(AbaDifalVisivel(QStringLiteral("3101"), false));
    EXPECT_FALSE(AbaDifalVisivel(1556, false));
    EXPECT_TRUE(AbaDifalVisivel(1556, true));
    EXPECT_FALSE(AbaDifalVisivel(QVariant(), false));
}

// --- The registry

class Fiscal : public invoice_items_test::TransacaoDb {
protected:
    // CFOP 2551 has two bases and two types, inserted with the larger code first so that picking
    // the smallest and sorting are both visible. CFOP 2556 has a base but no type. Classification
    // 7911 carries a presumed credit of 60 and 7912 none. Tax 4 has a general rate of 7.6 and one
    // of 3 for company 79.
    Fiscal()
        : TransacaoDb(QStringLiteral(
              "INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, "
              "operacao)"
              " VALUES (2551, 'Compra de ativo imobilizado', 'FE', 'E'), (2556, 'Compra de uso e consumo', "
              "'FE', 'E');"
              "INSERT INTO xelpa_fis.base_credito_pis_cofins (codigo_credito, descricao)"
              " VALUES ('09', 'Depreciação'), ('10', 'Edificações'), ('13', 'Outras');"
              "INSERT INTO xelpa_fis.tipo_credito_pis_cofins (codigo_credito, descricao)"
              " VALUES ('101', 'Alíquota básica'), ('102', 'Alíquotas diferenciadas');"
              "INSERT INTO xelpa_fis.base_credito_cfop (codigo_base_credito, codigo_natureza_operacao)"
              " VALUES ('10', 2551), ('09', 2551), ('13', 2556);"
              "INSERT INTO xelpa_fis.tipo_credito_cfop (codigo_tipo_credito, codigo_natureza_operacao)"
              " VALUES ('102', 2551), ('101', 2551);"
              "INSERT INTO xelpa_fis.classificacao_fiscal (id_classificacao_fiscal, "
              "credito_presumido_pis_cofins)"
              " VALUES (7911, 60), (7912, NULL);"
              "INSERT INTO xelpa_mat.material (codigo_material, nome, id_classificacao_fiscal)"
              " VALUES (7921, 'Carcaça', 7911), (7922, 'Embalagem', 7912);"
              "INSERT INTO xelpa_mat.observacao_imposto (sequencial_natureza_operacao, codigo_tipo_imposto,"
              " codigo_empresa, aliquota) VALUES (2551, 3, NULL, 1.65), (2551, 4, NULL, 7.6), (2551, 4, 79, "
              "3)")) {}

    // Runs a search as its caller would, binding every value by name before Open, and returns the
    // first column in result order. The parameter type is qualified because inside this class the
    // plain name means this method.
    QStringList Pesquisa(const invoice_items::Pesquisa& p) {
        db::Query q(nullptr);
        q.SQL().Add(p.sql);
        for (auto it = p.valores.cbegin(); it != p.valores.cend(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        QStringList codigos;
        for (; !q.Eof(); q.Next())
            codigos << q.Fields(0).AsString();
        return codigos;
    }
};

TEST_F(Fiscal, CreditoDoCfopEPesquisasComCfopVinculado) {
    FonteCfopBanco banco;
    const auto credito = banco.Credito(2551);
    ASSERT_TRUE(credito);
    EXPECT_EQ(credito->base.toString(), QStringLiteral("09")) << "the smallest";
    EXPECT_EQ(credito->descricaoTipo.toString(), QStringLiteral("Alíquota básica"));
    // A CFOP with only half of its credit still returns a value, with the missing half null. Only
    // a CFOP with neither half, such as 1101 below, gives an empty optional, so callers must test
    // both levels.
    const auto soBase = banco.Credito(2556);
    ASSERT_TRUE(soBase);
    EXPECT_TRUE(soBase->tipo.isNull());
    EXPECT_FALSE(banco.Credito(1101)) << "neither base nor type";
    EXPECT_EQ(banco.Natureza(2556)->tipo, QStringLiteral("FE"));

    // The rows went in as 10, 09, so the expected order comes from the search. The bound CFOP
    // leaves out base 13, which belongs to 2556.
    EXPECT_EQ(Pesquisa(PesquisaBaseCredito(2551)), QStringList({QStringLiteral("09"), QStringLiteral("10")}));
    EXPECT_EQ(Pesquisa(PesquisaTipoCredito(QStringLiteral("2551"))),
              QStringList({QStringLiteral("101"), QStringLiteral("102")}));
    // A typed CFOP is a value, never statement text.
    for (const QString& hostil : {QStringLiteral("2551) OR (1=1"), QStringLiteral("0 OR 1=1")}) {
        // As a bound value the whole text is compared with the CFOP codes and equals none of them.
        // The result must be an empty list, with no error over the text not being a number.
        EXPECT_TRUE(Pesquisa(PesquisaBaseCredito(hostil)).isEmpty()) << hostil.toStdString();
        EXPECT_FALSE(banco.Credito(hostil));
    }
    EXPECT_EQ(Pesquisa(PesquisaCfop(false, QStringLiteral("PR"), QStringLiteral("SP"))),
              QStringList({QStringLiteral("Compra de ativo imobilizado"),
                           QStringLiteral("Compra de uso e consumo")}));
    // Both registered natures are FE, which fits partners in different states only, so PR with PR
    // finds none. The freight flag of the next check drops the state condition and brings both
    // back.
    EXPECT_TRUE(Pesquisa(PesquisaCfop(false, QStringLiteral("PR"), QStringLiteral("PR"))).isEmpty());
    EXPECT_EQ(Pesquisa(PesquisaCfop(true, QStringLiteral("PR"), QStringLiteral("PR"))).size(), 2)
        << "freight";
}

TEST_F(Fiscal, AliquotaPisCofinsComCreditoPresumido) {
    db::MemDataSet item;
    for (const char* c : {"CODIGO_MATERIAL", "CODIGO_EMPRESA", "CODIGO_NATUREZA_OPERACAO"})
        item.AddField(QLatin1String(c), db::FieldType::BCD);
    item.Open();
    item.Append();
    // Writes the three keys into the shared row and then looks the rate up, since
    // BuscaAliquotaPisCofins reads them from the item. Company 78 has no rate row of its own and
    // falls back to the general ones.
    const auto aliquota = [&](int material, int cfop, int imposto, int empresa = 78) {
        item.FieldByName(QStringLiteral("CODIGO_MATERIAL")).SetAsInteger(material);
        item.FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).SetAsInteger(cfop);
        item.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(empresa);
        return BuscaAliquotaPisCofins(item, imposto);
    };
    // The rate comes back as a fraction, not a percentage: 1.65 / 100 = 0.0165, and 60 % of that
    // is 0.0099. Material 7922 has a null presumed credit and keeps the full 0.0165, so null must
    // not be taken as 0 %.
    EXPECT_EQ(aliquota(7921, 2551, kImpostoPis), D("0.0099")) << "60 % of 1.65 %";
    EXPECT_EQ(aliquota(7922, 2551, kImpostoPis), D("0.0165")) << "no presumed credit";
    EXPECT_EQ(aliquota(7922, 2556, kImpostoPis), 0) << "no rate row for the CFOP";
    EXPECT_EQ(aliquota(7922, 2551, kImpostoCofins), D("0.076"));
    // Tax 4 has both a general 7.6 and a row for company 79 with 3. The company's row wins, giving
    // 3 / 100 = 0.03.
    EXPECT_EQ(aliquota(7922, 2551, kImpostoCofins, 79), D("0.03")) << "the company's own row first";
}

TEST_F(Fiscal, PadraoDoCodigoPisCofinsPeloRegimeDaEmpresa) {
    // Code 50 carries a different rate for each regime, so the rate found shows which regime was
    // applied. Company 7931 has a null regime and 7932 has regime 2.
    Varias(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, operacao,"
        " codigo_tipo_tributacao, incide_custo_medio, aliq_pis_nao_cumulativo, aliq_pis_cumulativo,"
        " aliq_cofins_nao_cumulativo, aliq_cofins_cumulativo, deduz_icms_base_pis)"
        " VALUES ('50', 'E', 1, 1, 1.65, 0.65, 7.6, 3, 1);"
        "INSERT INTO xelpa_fis.empresa (codigo_empresa, incidencia_trib_pis_cofins) VALUES (7931, NULL), "
        "(7932, 2)"));
    // A null regime counts as non-cumulative, so PIS is 1.65 and not 0.65. These rates stay
    // percentages, unlike the fractions that BuscaAliquotaPisCofins returns.
    const auto naoCumulativo = BuscaPadraoPisCofins(QStringLiteral("50"), 7931);
    ASSERT_TRUE(naoCumulativo);
    EXPECT_EQ(naoCumulativo->aliquotaPis, D("1.65"));
    EXPECT_TRUE(naoCumulativo->Credita());
    EXPECT_EQ(BuscaPadraoPisCofins(QStringLiteral("50"), 7932)->aliquotaCofins, 3) << "cumulative regime";
    EXPECT_FALSE(BuscaPadraoPisCofins(QStringLiteral("99"), 7931));
    EXPECT_FALSE(BuscaPadraoPisCofins(QStringLiteral("5' OR '1'='1"), 7931));

    db::MemDataSet item;
    for (const char* c : {"POSSUI_EXCECAO_BASE_PIS_COFINS", "DEDUZ_ICMS_BASE_PIS", "DEDUZ_ICMS_BASE_COFINS",
                          "DEDUZ_FECP_BASE_PIS", "DEDUZ_FECP_BASE_COFINS", "ALIQUOTA_PERCENTUAL_PIS",
                          "ALIQUOTA_PERCENTUAL_COFINS"})
        item.AddField(QLatin1String(c), db::FieldType::BCD);
    item.Open();
    item.Append();
    item.FieldByName(QStringLiteral("ALIQUOTA_PERCENTUAL_PIS")).SetAsBCD(D("2"));
    // The last argument tells whether the code changed. With false the rate of 2 already in the
    // item survives, but the deduction flags are still written; with true, further down, the
    // default 1.65 replaces it.
    AplicaPadraoPisCofins(item, *naoCumulativo, false);
    EXPECT_EQ(item.FieldByName(QStringLiteral("ALIQUOTA_PERCENTUAL_PIS")).AsBCD(), 2)
        << "the same code keeps the rate";
    EXPECT_EQ(item.FieldByName(QStringLiteral("DEDUZ_ICMS_BASE_PIS")).AsBCD(), 1);
    AplicaPadraoPisCofins(item, *naoCumulativo, true);
    EXPECT_EQ(item.FieldByName(QStringLiteral("ALIQUOTA_PERCENTUAL_PIS")).AsBCD(), D("1.65"));
}

// --- Desonerated ICMS

TEST(CalculaDesoneracaoIcms, MetodoSuframaOrgaoPublicoEBeneficio) {
    using E = ResultadoDesoneracao::Efeito;
    // All cases share base 500, merchandise value 1000 and reduction 20, so the expected figures
    // follow from the formula chosen: F1 is 500 × 10 % = 50; F2 is 1000 × 0.10 / 0.90 = 111.11…;
    // F3 applies the same division to 20 % of 1000, 200 × 0.10 / 0.90 = 22.22….
    struct Caso {
        const char* nome;
        const char* metodo;
        const char* suframa;
        int diasValidade; // validity relative to the entry date
        int orgao, tipo, diferimento, tipoReducao, resolucao;
        bool exige, possui;
        const char* aliquota;
        const char* atual;
        // Limpa empties a stored value that no longer applies, while Nenhum leaves the item alone.
        // With no benefit the stored amount decides: 5 is cleared under METODO_M, and 0 under
        // METODO_E needs no action.
        E efeito;
        const char* valor;
        // The expected reason tells which rule matched: 7 for a valid SUFRAMA registration, 8 for
        // a public body, 9 for a tax benefit.
        int motivo; // 0: none
        bool ajuste;
    } casos[] = {
        {"M com SUFRAMA válida: F1, motivo 7", "METODO_M", "200400", 0, 0, 2, 0, 0, 0, false, false, "10",
         "0", E::Define, "50", 7, false},
        {"H órgão público sem SUFRAMA: motivo 8", "METODO_H", "", 0, 1, 1, 0, 0, 0, false, false, "10", "0",
         E::Define, "50", 8, false},
        {"M SUFRAMA vencida e sem benefício limpa", "METODO_M", "200400", -1, 0, 2, 0, 0, 0, false, false,
         "10", "5", E::Limpa, "0", 0, false},
        {"sem benefício e nada guardado", "METODO_E", "", 0, 0, 2, 0, 0, 1, false, false, "10", "0",
         E::Nenhum, "0", 0, false},
        {"O com SUFRAMA não muda", "METODO_O", "200400", -10, 0, 2, 0, 0, 1, true, true, "10", "5", E::Nenhum,
         "0", 0, false},
        {"E tributado com redução: F3", "METODO_E", "", 0, 0, 1, 0, 2, 1, true, true, "10", "0", E::Define,
         "22.2222222222", 9, true},
        {"E resolução 0 não muda", "METODO_E", "", 0, 0, 1, 0, 2, 0, true, true, "10", "5", E::Nenhum, "0", 0,
         false},
        {"M tipo 2 resolução 0: F1 sem ajuste", "METODO_M", "", 0, 0, 2, 0, 0, 0, true, true, "10", "0",
         E::Define, "50", 9, false},
        {"M tipo 2 resolução 1: F2 com ajuste", "METODO_M", "", 0, 0, 2, 0, 0, 1, true, true, "10", "0",
         E::Define, "111.1111111111", 9, true},
        {"alíquota 100 recusa", "METODO_M", "", 0, 0, 2, 0, 0, 1, true, true, "100", "7", E::Recusado, "0", 0,
         false},
        {"outro método", "METODO_X", "200400", 0, 1, 2, 0, 0, 1, true, true, "10", "5", E::Nenhum, "0", 0,
         false},
    };
    const QDate entrada(2025, 6, 10);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EntradaDesoneracao e;
        e.metodo = QLatin1String(c.metodo);
        e.suframa = QLatin1String(c.suframa);
        e.dataEntrada = entrada;
        // An offset of 0 puts the end of validity on the entry date itself, which still counts as
        // valid; -1 is the first expired day.
        e.validadeSuframa = entrada.addDays(c.diasValidade);
        e.orgaoPublico = c.orgao;
        e.tipoTributacao = c.tipo;
        e.diferimento = c.diferimento;
        e.tipoReducao = c.tipoReducao;
        e.resolucao = c.resolucao;
        e.exigeBeneficio = c.exige;
        e.possuiBeneficio = c.possui;
        // A rate of 100 would make the divisor 1 - 1 = 0 in the division by one minus the rate, so
        // that case must come back as Recusado, with a message and no value.
        e.aliquota = D(c.aliquota);
        e.base = 500;
        e.valorMercadoria = 1000;
        e.reducao = 20;
        e.ajuste = QStringLiteral("PR040001");
        e.valorAtual = D(c.atual);
        const ResultadoDesoneracao r = CalculaDesoneracaoIcms(e);
        EXPECT_EQ(r.efeito, c.efeito);
        // The quotients 100 / 0.9 and 20 / 0.9 never end, so the expected texts fix the result at
        // ten decimals.
        EXPECT_EQ(r.valor, D(c.valor));
        EXPECT_EQ(r.motivo.value_or(0), c.motivo);
        // The input always carries the adjustment code PR040001, so its absence from a result is a
        // decision of the calculation. Of the two type 2 cases of METODO_M with a benefit,
        // resolution 0 drops it and resolution 1 keeps it.
        EXPECT_EQ(r.ajuste.has_value(), c.ajuste);
        EXPECT_EQ(r.mensagem.isEmpty(), c.efeito != E::Recusado);
    }
}

TEST(AplicaDesoneracaoIcms, RecusaMantemOsValoresEValorZeroMantemOMotivo) {
    db::MemDataSet item;
    item.AddField(QStringLiteral("VALOR_DESONERACAO"), db::FieldType::BCD);
    item.AddField(QStringLiteral("MOTIVO_DESONERACAO_ICMS"), db::FieldType::BCD);
    item.AddField(QStringLiteral("COD_AJUSTE_ICMS_DESONERADO"), db::FieldType::String, 10);
    item.Open();
    item.Append();
    // The row starts with a value and a reason, so that both outcomes below have something to
    // preserve or overwrite.
    item.FieldByName(QStringLiteral("VALOR_DESONERACAO")).SetAsBCD(7);
    item.FieldByName(QStringLiteral("MOTIVO_DESONERACAO_ICMS")).SetAsInteger(9);

    // Built by hand to test the applying step apart from the calculation. A refusal shows its
    // message and must leave the stored 7 as it is.
    ResultadoDesoneracao recusa;
    recusa.efeito = ResultadoDesoneracao::Efeito::Recusado;
    recusa.mensagem = kMsgDesoneracaoIntegral;
    ui::ScriptedDialogs dialogs;
    dialogs.Expect(kMsgDesoneracaoIntegral);
    AplicaDesoneracaoIcms(item, recusa);
    EXPECT_EQ(item.FieldByName(QStringLiteral("VALOR_DESONERACAO")).AsBCD(), 7);

    // Define with the default value sets the amount to 0, but the result carries no reason, so the
    // stored 9 must stay and not be nulled.
    ResultadoDesoneracao zero;
    zero.efeito = ResultadoDesoneracao::Efeito::Define;
    AplicaDesoneracaoIcms(item, zero);
    EXPECT_EQ(item.FieldByName(QStringLiteral("VALOR_DESONERACAO")).AsBCD(), 0);
    EXPECT_EQ(item.FieldByName(QStringLiteral("MOTIVO_DESONERACAO_ICMS")).AsInteger(), 9);
}

TEST(AvaliaCamposDesoneracao, BoletimMotivoBeneficioERegimeEspecial) {
    // In the first three rows a bulletin opens the rate when there is a reason or a required
    // benefit, and closes it with neither. In the other three, without a bulletin, the special
    // regime opens it. `zera` comes up only in the last row, which has neither bulletin, reason
    // nor regime.
    struct Caso {
        bool boletim, motivo;
        int exige, regime;
        bool aliquota, zera;
    } casos[] = {
        {true, true, 0, 0, true, false},   {true, false, 1, 0, true, false},
        {true, false, 0, 0, false, false}, {false, true, 1, 0, false, false},
        {false, false, 0, 1, true, false}, {false, false, 1, 0, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(::testing::Message() << c.boletim << c.motivo << c.exige << c.regime);
        // Each row runs with the box unticked and ticked: the tick decides only whether the value
        // can be edited, and must not alter the other three answers.
        for (bool marcada : {false, true}) {
            const CamposDesoneracao r =
                AvaliaCamposDesoneracao(c.boletim, c.motivo, c.exige, c.regime, marcada);
            EXPECT_EQ(r.aliquota, c.aliquota);
            EXPECT_EQ(r.caixa, c.aliquota);
            EXPECT_EQ(r.valor, marcada);
            EXPECT_EQ(r.zera, c.zera);
        }
    }
}

TEST_F(Fiscal, BeneficioEAjusteDaDesoneracao) {
    Varias(QStringLiteral("INSERT INTO xelpa_fis.empresa (codigo_empresa, exige_beneficio_fiscal_icms) "
                          "VALUES (7941, 1), (7942, NULL);"
                          "INSERT INTO xelpa_fis.empresa_beneficio_icms (codigo_empresa, "
                          "codigo_situacao_tributaria) VALUES (7941, '020');"
                          "INSERT INTO xelpa_mat.categoria_ajustes_efd (codigo_ajuste, uf, finalidade, "
                          "sequencial_categoria_entrada)"
                          " VALUES ('PR040001', 'PR', 'ID', 7951), ('PR999999', 'PR', 'OU', 7951)"));
    EXPECT_EQ(ExigeBeneficioFiscalIcms(7941), 1);
    // A null setting and, on the next line, a company with no row both count as 0, so a caller
    // gets a plain number in either case.
    EXPECT_EQ(ExigeBeneficioFiscalIcms(7942), 0);
    EXPECT_EQ(ExigeBeneficioFiscalIcms(7949), 0);
    // The benefit is registered for a pair of company and tax code: 7941 has it for "020" and not
    // for "000".
    EXPECT_TRUE(PossuiBeneficioIcms(QStringLiteral("020"), 7941));
    EXPECT_FALSE(PossuiBeneficioIcms(QStringLiteral("000"), 7941));
    // Both codes belong to PR and to category 7951, so only the purpose 'ID' singles out PR040001.
    // With no row for SC the answer is an empty string.
    EXPECT_EQ(BuscaAjusteIcmsDesonerado(QStringLiteral("PR"), 7951), QStringLiteral("PR040001"));
    EXPECT_TRUE(BuscaAjusteIcmsDesonerado(QStringLiteral("SC"), 7951).isEmpty());
}

// --- Print observation

TEST(AvaliaObservacaoLivros, TrocaDeTipoDoCodigo) {
    using A = AcaoObservacao;
    // Several rows differ in a single input to isolate it. "código igual" repeats the first row
    // with `mudou` false and loses its action, and "nota fechada" repeats it with situation F and
    // loses the enabling as well. Moving to type 1 from another type ticks the box, or unticks and
    // disables it when `bloqueio` is set. With no previous code the outcome is a click, whatever
    // the new type.
    struct Caso {
        const char* nome;
        const char* situacao;
        bool bloqueio, mudou;
        const char* anterior;
        int tipoAnterior, tipoNovo;
        bool habilitada;
        A acao;
    } casos[] = {
        {"sem código anterior: clique", "A", false, true, "", 0, 1, true, A::Clique},
        {"para tributado: marca", "A", false, true, "040", 4, 1, true, A::Marca},
        {"para tributado com 090 especial: desmarca", "A", true, true, "040", 4, 1, false, A::Desmarca},
        {"de tributado: clique", "A", false, true, "000", 1, 4, true, A::Clique},
        {"mesmo tipo: nada", "A", false, true, "000", 1, 1, true, A::Nenhuma},
        {"código igual: nada", "A", false, false, "", 0, 1, true, A::Nenhuma},
        {"nota fechada: desabilitada", "F", false, true, "", 0, 1, false, A::Nenhuma},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const ObservacaoLivros o =
            AvaliaObservacaoLivros(QLatin1String(c.situacao), c.bloqueio, c.mudou, QLatin1String(c.anterior),
                                   c.tipoAnterior, c.tipoNovo);
        EXPECT_EQ(o.habilitada, c.habilitada);
        EXPECT_EQ(o.acao, c.acao);
    }
}

TEST(HabilitaObservacaoLivros, FechaEZeraSoOItemEmEdicao) {
    QWidget form;
    // The controls are found by object name under the form, so the names set here must match those
    // the function looks for. The parent also owns them and deletes them with the form.
    auto* aliquota = new QWidget(&form);
    aliquota->setObjectName(QStringLiteral("DBEditObsAliq"));
    auto* botao = new QWidget(&form);
    botao->setObjectName(QStringLiteral("b_cst_obsicms"));
    db::MemDataSet item;
    for (const char* c :
         {"IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS",
          "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPRIME_OBS_LIVROS", "IMPRIME_OBS_CST_ICMS_NOTA"})
        item.AddField(QLatin1String(c), db::FieldType::BCD);
    item.Open();
    item.Append();
    // Starts from non-zero values, so a reset is visible. Post then takes the row out of edit for
    // the first call.
    item.FieldByName(QStringLiteral("IMPRIME_OBS_LIVROS")).SetAsBCD(1);
    item.FieldByName(QStringLiteral("IMPRIME_OBS_CST_ICMS_NOTA")).SetAsBCD(20);
    item.Post();

    // The controls are disabled whatever the state of the item, but the fields are reset only
    // while it is being edited, so merely browsing a closed item does not alter it.
    HabilitaObservacaoLivros(&form, item, false);
    EXPECT_FALSE(aliquota->isEnabled());
    EXPECT_FALSE(botao->isEnabled());
    EXPECT_EQ(item.FieldByName(QStringLiteral("IMPRIME_OBS_LIVROS")).AsBCD(), 1)
        << "a browsing item keeps them";

    // The same call on an item in edit now resets the fields, and not all alike: the books flag
    // becomes 0, while the printed CST becomes null.
    item.Edit();
    HabilitaObservacaoLivros(&form, item, false);
    EXPECT_EQ(item.FieldByName(QStringLiteral("IMPRIME_OBS_LIVROS")).AsBCD(), 0);
    EXPECT_TRUE(item.FieldByName(QStringLiteral("IMPRIME_OBS_CST_ICMS_NOTA")).IsNull());
    HabilitaObservacaoLivros(&form, item, true);
    EXPECT_TRUE(aliquota->isEnabled());
}

// --- IVA: the tax is included in the amount

TEST(Iva, BaseMaisImpostoIgualAoValorNasCasasDaMoeda) {
    // The amount already contains the tax, so at 10 % the base is the amount divided by 1.1:
    // 110000 gives 100000 plus 10000, and 1100.55 gives 1000.50 plus 100.05. `casas` is the number
    // of decimals of the currency.
    struct Caso {
        int casas;
        const char *valor, *base, *imposto;
    } casos[] = {{0, "110000", "100000", "10000"}, {2, "1100.55", "1000.50", "100.05"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        xelpa::IcmsItemEntrada e;
        e.aliquota = 10;
        e.valorMercadoria = D(c.valor);
        // The item is the whole note, so its share of the note's total is one.
        e.totalProdutosNota = D(c.valor);
        e.tipoTributacao = 1;
        // Both flags are needed: the split takes place when the base is recomputed from the
        // amount, and the tax is then worked out from that base.
        e.atualizaBase = e.calculaValor = true;
        e.impostoIncluso = true;
        e.casasImpostoIncluso = c.casas;
        const xelpa::IcmsItemResultado r = xelpa::CalculaIcmsItem(e);
        EXPECT_EQ(r.base, D(c.base));
        EXPECT_EQ(r.valor, D(c.imposto));
    }
}

// The IVA exits over the tax engine: a fixed company in country 5860 with the national currency.
class FonteIva : public FonteFiscal {
public:
    // Ignores its arguments and reports type 1, taxed, whatever code the item holds. The next
    // three answers are neutral, so no deduction or apportionment disturbs the figures.
    CodigosItem Codigos(const QString&, const QString&, const QString&, const QVariant&,
                        const QVariant&) override {
        CodigosItem c;
        c.tipoIcms = 1;
        return c;
    }
    int LiminarExcluiIcmsBasePis(const QVariant&) override { return 0; }
    DeducoesPisCofins DeducoesEmpresa(const QVariant&) override { return {}; }
    xelpa::RateioOutrosItens RateioOutros(core::Chave, core::Chave) override { return {}; }
    // Marks the tax as included and the currency as having no decimals, which is what makes the
    // engine divide 110000 by 1.1 where it would otherwise add the tax on top.
    void CasasImpostoIncluso(xelpa::IcmsItemEntrada& e, core::Chave) override {
        e.impostoIncluso = true;
        e.casasImpostoIncluso = 0;
    }
};

// A taxed item of an amount of 110000 at 10 %, and its IVA exits as the editor runs them.
struct CenaIva {
    // Every field is set to 0 first, so the engine finds numbers everywhere, and the fields that
    // matter are written afterwards. FORMATO_ICMS_ST_RETIDO has to be null, so it must come after
    // that loop.
    CenaIva() {
        for (int i = 0; i < kCamposItem; ++i)
            item.GravaDec(CampoItem(i), 0);
        item.Grava(CampoItem::CODIGO_SITUACAO_TRIBUTARIA, QStringLiteral("000"));
        item.Grava(CampoItem::FORMATO_ICMS_ST_RETIDO, QVariant());
        item.GravaDec(CampoItem::CODIGO_TIPO_TRIBUTACAO, 1);
        item.GravaDec(CampoItem::VALOR_MERCADORIA, 110000);
        item.GravaDec(CampoItem::ICMS, 10);
        nota.totalProdutos = 110000;
    }
    // AvaliaSaidaIva decides from the edited field and whether it changed, and the keys it returns
    // tell the engine what to recompute. The codes are read from the item at each exit, and the
    // manual flag is set after the recalculation.
    void Sai(EdicaoIva e, bool mudou) {
        const SaidaIva s = AvaliaSaidaIva(e, mudou);
        if (s.verifica)
            verifica_situacao(item, CodigosDoItem(item), s.chaves, nota, categoria, estado, fonte);
        if (s.manual)
            item.Grava(CampoItem::TRIBUTACAO_ALTERADA_MANUAL, 1);
    }
    // The item keeps its values from one exit to the next, so a later call starts from what the
    // earlier ones left, as in an open editor.
    ItemMemoria item;
    NotaItem nota;
    CategoriaItem categoria;
    EstadoEditor estado;
    FonteIva fonte;
};

TEST(Iva, SaidasDoRubroAliquotaBaseEImposto) {
    CenaIva cena;
    ItemMemoria& item = cena.item;
    cena.Sai(EdicaoIva::Rubro, true);
    EXPECT_EQ(item.Dec(CampoItem::BASE_CALCULO_ICMS), 100000);
    EXPECT_EQ(item.Dec(CampoItem::VALOR_ICMS_NFE), 10000);

    // 9800 differs from the 10000 that 10 % would give, so a recalculation that overwrote the
    // typed tax would show up.
    item.GravaDec(CampoItem::VALOR_ICMS_NFE, 9800);
    cena.Sai(EdicaoIva::Imposto, true);
    EXPECT_EQ(item.Int(CampoItem::TRIBUTACAO_ALTERADA_MANUAL), 1);
    EXPECT_EQ(item.Dec(CampoItem::BASE_CALCULO_ICMS), 100000) << "a typed tax leaves base and rate";
    EXPECT_EQ(item.Dec(CampoItem::VALOR_ICMS_NFE), 9800);

    EXPECT_TRUE(AvaliaSaidaIva(EdicaoIva::Aliquota, false).chaves == Chaves{})
        << "the same rate switches nothing";
    // Leaving the base asks only for a new tax amount. The base itself is not marked for
    // recomputing, since that would discard what was typed.
    EXPECT_TRUE(AvaliaSaidaIva(EdicaoIva::Base, true).chaves == Chaves{.atualizaValorImposto = true});
}

// Recomputing the IVA keeps base + tax equal to the amount: only a base recomputed from the amount
// is split; a kept base (a repeated exit, a typed base) already excludes the tax.
TEST(Iva, RecalculoMantemBaseEImposto) {
    CenaIva cena;
    ItemMemoria& item = cena.item;
    // The steps run in this order on one item, and each starts from the base and tax left by the
    // one before. Typing 50000 gives a tax of 5000 at 10 %, and the later rate change returns to
    // the amount, 110000 / 1.1 = 100000.
    struct Passo {
        const char* oQue;
        EdicaoIva edicao;
        const char* baseDigitada; // typed into the base before the exit, or null
        int base, imposto;
    } passos[] = {
        {"rubro", EdicaoIva::Rubro, nullptr, 100000, 10000},
        {"rubro again", EdicaoIva::Rubro, nullptr, 100000, 10000},
        {"rate changed", EdicaoIva::Aliquota, nullptr, 100000, 10000},
        {"base left with a change", EdicaoIva::Base, nullptr, 100000, 10000},
        {"base typed", EdicaoIva::Base, "50000", 50000, 5000},
        {"base left again", EdicaoIva::Base, nullptr, 50000, 5000},
        {"rate changed after a typed base", EdicaoIva::Aliquota, nullptr, 100000, 10000},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.oQue);
        if (p.baseDigitada)
            item.GravaDec(CampoItem::BASE_CALCULO_ICMS, D(p.baseDigitada));
        // The change flag is true at every step, even the repeated ones, to provoke a
        // recalculation each time.
        cena.Sai(p.edicao, true);
        // If a kept base were split again, 100000 would turn into 100000 / 1.1, about 90909, and
        // shrink further with each exit.
        EXPECT_EQ(item.Dec(CampoItem::BASE_CALCULO_ICMS), p.base);
        EXPECT_EQ(item.Dec(CampoItem::VALOR_ICMS_NFE), p.imposto);
    }
}

} // namespace
