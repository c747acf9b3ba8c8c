// The per-item tax engine over a plain item and fixed database facts, one test over a dataset row
// and the database, and the release-box rules.
#include "TransacaoDb.h"
#include "invoice_items/CaixasLiberacao.h"
#include "invoice_items/CalculoImpostoItem.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/Decimals.h"

#include <gtest/gtest.h>

using namespace invoice_items;
using core::Decimal;
using testsupport::D;
using F = CampoItem;

namespace {

// Database facts fixed by the test.
class FonteFixa : public FonteFiscal {
public:
    // The overrides that return a fact hand back one of these members whatever keys they are asked
    // for, so a test changes a database fact by assigning the member before it calls Verifica.
    CodigosItem codigos;
    int liminar = 0;
    DeducoesPisCofins deducoes;
    xelpa::RateioOutrosItens outros;
    // Counts the code reads, so a test can prove that a refused run stops before it asks the
    // source for anything.
    int chamadasCodigos = 0;

    CodigosItem Codigos(const QString&, const QString&, const QString&, const QVariant&,
                        const QVariant&) override {
        ++chamadasCodigos;
        return codigos;
    }
    int LiminarExcluiIcmsBasePis(const QVariant&) override { return liminar; }
    DeducoesPisCofins DeducoesEmpresa(const QVariant&) override { return deducoes; }
    xelpa::RateioOutrosItens RateioOutros(core::Chave, core::Chave) override { return outros; }
    // Leaves the input as its constructor built it, so the tax-included decimals take no part in
    // the cases that use this source.
    void CasasImpostoIncluso(xelpa::IcmsItemEntrada&, core::Chave) override {}
};

// A taxed item of 1000.00 on an invoice of 2000.00 with a discount of 100.00 and expenses of
// 40.00: its shares are 50.00 and 20.00.
struct Cenario {
    ItemMemoria item;
    NotaItem nota;
    CategoriaItem categoria;
    EstadoEditor estado;
    FonteFixa fonte;

    Cenario() {
        // Every field gets a numeric 0 first, so each test states just the values it cares about.
        // The text codes and the Null format must be written after this loop, or it would
        // overwrite them.
        for (int i = 0; i < kCamposItem; ++i)
            item.GravaDec(F(i), 0);
        item.Grava(F::CODIGO_SITUACAO_TRIBUTARIA, QStringLiteral("000"));
        item.Grava(F::SITUACAO_TRIBUTARIA_IPI, QStringLiteral("00"));
        item.Grava(F::SITUACAO_TRIBUTARIA_PIS, QStringLiteral("50"));
        item.Grava(F::CODIGO_TIPO_TRIBUTACAO, 1);
        // Takes back the 0 written by the loop: an unset format is Null, and the substitution test
        // tells the two apart with isValid.
        item.Grava(F::FORMATO_ICMS_ST_RETIDO, QVariant());
        item.GravaDec(F::VALOR_MERCADORIA, 1000);
        item.GravaDec(F::ICMS, 18);
        item.GravaDec(F::IPI, 10);
        item.GravaDec(F::ALIQUOTA_PERCENTUAL_PIS, D("1.65"));
        item.GravaDec(F::ALIQUOTA_PERCENTUAL_COFINS, D("7.6"));
        item.GravaDec(F::ALIQUOTA_ISS, 5);
        // The item is half of the products total, so it takes half of each invoice amount: 1000 /
        // 2000 * 100 = 50 of discount and 1000 / 2000 * 40 = 20 of expenses. The usual base is
        // then 1000 - 50 + 20 = 970.
        nota.totalProdutos = 2000;
        nota.descontos = 100;
        nota.despesasAcessorias = 40;
        // Type 1 is the taxed case for the three code tables. Tests that need another treatment
        // overwrite these after construction.
        fonte.codigos.tipoIcms = 1;
        fonte.codigos.tipoIpi = 1;
        fonte.codigos.tipoPisCofins = 1;
    }
    // The codes are taken from the item again on each call, so a field changed between two calls
    // is seen by the second. The item and the editor state also carry over, which the tests that
    // call this twice on one scenario depend on.
    ResultadoVerificacao Verifica(const Chaves& chaves) {
        return verifica_situacao(item, CodigosDoItem(item), chaves, nota, categoria, estado, fonte);
    }
    Decimal operator[](F c) const { return item.Dec(c); }
};

// Turns on the ten recalculation switches. A default Chaves is the opposite case, with every
// switch off, and tests pass {} to show what the engine does regardless of them.
Chaves Todas() {
    Chaves c;
    c.atualizaBase = c.atualizaValorImposto = c.atualizaBaseIpi = c.atualizaValorIpi = true;
    c.atualizaBasePisCofins = c.atualizaBaseIss = c.atualizaValorPis = c.atualizaValorCofins = true;
    c.atualizaValorIss = c.atualizaValorDesoneracao = true;
    return c;
}

} // namespace

// All the bases are 970 and the values follow from the rates: ICMS 18% = 174.60, IPI 10% = 97, PIS
// 1.65% = 16.005, COFINS 7.6% = 73.72 and ISS 5% = 48.5.
TEST(VerificaSituacao, CalculaTudoComAsParcelasDaNota) {
    Cenario c;
    const ResultadoVerificacao r = c.Verifica(Todas());
    ASSERT_TRUE(r.executou);
    EXPECT_EQ(c[F::DESCONTO_NOTA], 50);
    EXPECT_EQ(c[F::DESPESAS_ACESSORIAS], 20);
    EXPECT_EQ(c[F::BASE_CALCULO_ICMS], 970);
    EXPECT_EQ(c[F::VALOR_ICMS_NFE], D("174.60"));
    EXPECT_EQ(c[F::BASE_CALCULO_IPI], 970);
    EXPECT_EQ(c[F::VALOR_IPI_NFE], 97);
    EXPECT_EQ(c[F::BASE_CALCULO_PIS], 970);
    EXPECT_EQ(c[F::BASE_CALCULO_COFINS], 970);
    // The third decimal is the point of this check: rounding to cents inside the engine would lose
    // the 0.005.
    EXPECT_EQ(c[F::VALOR_PIS_NFE], D("16.005")) << "not rounded";
    EXPECT_EQ(c[F::VALOR_COFINS_NFE], D("73.72"));
    EXPECT_EQ(c[F::BASE_CALCULO_ISS], 970);
    EXPECT_EQ(c[F::VALOR_ISS], D("48.5"));
    EXPECT_TRUE(r.mensagem.isEmpty());
}

// Two independent conditions stop the run: an invoice in situation F, or the editor's own flag
// turned off. Either must stop it before the first read or write, even with the ten switches on.
TEST(VerificaSituacao, NotaFechadaOuDesligadaNaoMexe) {
    for (int caso = 0; caso < 2; ++caso) {
        Cenario c;
        if (caso == 0)
            c.nota.situacao = QStringLiteral("F");
        else
            c.estado.executaVerificaSituacao = false;
        // Makes the new ICMS code differ from the empty old one, so a run that went on to the code
        // comparison would show up as a changed sitTribOld.
        c.estado.sitTribNew = QStringLiteral("040");
        const ResultadoVerificacao r = c.Verifica(Todas());
        EXPECT_FALSE(r.executou);
        EXPECT_TRUE(r.tela.empty());
        EXPECT_EQ(c[F::BASE_CALCULO_ICMS], 0);
        EXPECT_EQ(c[F::VALOR_PIS_NFE], 0);
        EXPECT_EQ(c.estado.sitTribOld, QString()) << "the code pair is not touched";
        EXPECT_EQ(c.fonte.chamadasCodigos, 0) << "nothing is read";
    }
}

TEST(VerificaSituacao, CreditoCiapDeixaIcmsEBasesSemParcelas) {
    Cenario c;
    c.nota.creditoCiap = 1;
    // 555 and 66 match nothing the engine could compute from this item, so finding them afterwards
    // shows the stored ICMS base and value were left alone although their switches are on.
    c.item.GravaDec(F::BASE_CALCULO_ICMS, 555);
    c.item.GravaDec(F::VALOR_ICMS_NFE, 66);
    c.Verifica(Todas());
    EXPECT_EQ(c[F::BASE_CALCULO_ICMS], 555);
    EXPECT_EQ(c[F::VALOR_ICMS_NFE], 66);
    // The share itself is 0, not just left out of the sums, which is why the IPI, PIS and ISS
    // bases equal the bare merchandise value of 1000.
    EXPECT_EQ(c[F::DESCONTO_NOTA], 0);
    EXPECT_EQ(c[F::BASE_CALCULO_IPI], 1000) << "no expense or discount share";
    EXPECT_EQ(c[F::BASE_CALCULO_PIS], 1000);
    EXPECT_EQ(c[F::BASE_CALCULO_ISS], 1000);
}

// With the flag set, the ICMS, IPI and ISS bases still add the expense share but skip the
// discount: 1000 + 20 = 1020. PIS and COFINS ignore the flag and stay at 1000 - 50 + 20 = 970.
TEST(VerificaSituacao, NaoConsiderarDesconto) {
    Cenario c;
    c.estado.naoConsideraDesconto = true;
    c.Verifica(Todas());
    EXPECT_EQ(c[F::BASE_CALCULO_ICMS], 1020) << "the discount share stays in";
    EXPECT_EQ(c[F::BASE_CALCULO_IPI], 1020);
    EXPECT_EQ(c[F::BASE_CALCULO_ISS], 1020);
    EXPECT_EQ(c[F::BASE_CALCULO_PIS], 970) << "PIS/COFINS always subtract it";
    EXPECT_EQ(c[F::BASE_CALCULO_COFINS], 970);
}

TEST(VerificaSituacao, TiposDosCodigos) {
    // IPI not taxed: no rate, and its base holds the IPI amount of the main tab.
    Cenario ipi;
    ipi.fonte.codigos.tipoIpi = 2;
    // The expected base of 1000 is 970 + 30, the usual base plus this IPI amount. It equals the
    // merchandise value by coincidence, so changing the 30 changes the expected base.
    ipi.item.GravaDec(F::VALOR_IPI, 30);
    ipi.Verifica(Todas());
    EXPECT_EQ(ipi[F::IPI], 0);
    EXPECT_EQ(ipi[F::BASE_CALCULO_IPI], 1000);
    EXPECT_EQ(ipi[F::VALOR_IPI_NFE], 0);

    // PIS/COFINS of type 2 or 4: rates and values zeroed even with every switch off.
    for (int tipo : {2, 4}) {
        Cenario pis;
        pis.fonte.codigos.tipoPisCofins = tipo;
        // The stored amounts start different from 0, as do the rates from the constructor, so the
        // zeros checked below must have been written by the engine.
        pis.item.GravaDec(F::VALOR_PIS_NFE, 5);
        pis.item.GravaDec(F::VALOR_COFINS_NFE, 7);
        pis.Verifica({});
        for (F f : {F::ALIQUOTA_PERCENTUAL_PIS, F::VALOR_PIS_NFE, F::ALIQUOTA_PERCENTUAL_COFINS,
                    F::VALOR_COFINS_NFE})
            EXPECT_EQ(pis[f], 0) << tipo << " " << NomeCampo(f).toStdString();
    }

    // ICMS type 1 without reduction type: the reduction locks and goes to 0.
    Cenario reducao;
    reducao.item.GravaDec(F::REDUCAO_ICMS, 20);
    // Runs with no switches: locking the reduction field and clearing it depend on the codes
    // alone. Habilitado answers for a control by name and is compared with false, so a control the
    // run never mentioned would not pass as locked.
    const ResultadoVerificacao r = reducao.Verifica({});
    EXPECT_EQ(r.Habilitado(QStringLiteral("DBEdit16")), false);
    EXPECT_EQ(reducao[F::REDUCAO_ICMS], 0);
    reducao.fonte.codigos.tipoReducao = 3;
    // Written again because the previous run cleared it. With reduction type 3 the same 20
    // survives and its control is open.
    reducao.item.GravaDec(F::REDUCAO_ICMS, 20);
    EXPECT_EQ(reducao.Verifica({}).Habilitado(QStringLiteral("DBEdit16")), true);
    EXPECT_EQ(reducao[F::REDUCAO_ICMS], 20);
}

// The typed rate holds only when the code is 090 and the category is a transfer or has the special
// regime; either category flag is enough. Missing one of the two conditions, the engine sets the
// rate and the value to 0.
TEST(VerificaSituacao, Cst090NaCategoriaEspecialMantemAliquotaDigitada) {
    const struct {
        int transferencia, regime;
        const char* cst;
        const char *aliquota, *valor;
    } casos[] = {
        {0, 1, "090", "12", "60.00"}, // the typed rate, the stored base, no recomputation of the base
        {1, 0, "090", "12", "60.00"},
        {0, 0, "090", "0", "0"}, // ordinary category: rate 0
        {0, 1, "040", "0", "0"},
    };
    for (const auto& k : casos) {
        Cenario c;
        c.categoria.notaTransferenciaIcms = k.transferencia;
        c.categoria.possuiRegimeEspecial = k.regime;
        c.item.Grava(F::CODIGO_SITUACAO_TRIBUTARIA, QString::fromLatin1(k.cst));
        c.item.Grava(F::CODIGO_TIPO_TRIBUTACAO, 2);
        c.fonte.codigos.tipoIcms = 2;
        c.item.GravaDec(F::BASE_CALCULO_ICMS, 500);
        // The typed rate reaches the engine through the editor state, while the item still holds
        // the 18 from the constructor. A result of 12 therefore shows which one was used: 500 *
        // 12% = 60.00.
        c.estado.aliqNew = 12;
        Chaves chaves;
        // Only the value switch is on. Turning on the base switch as well would allow the stored
        // 500 to be recomputed.
        chaves.atualizaValorImposto = true;
        c.Verifica(chaves);
        EXPECT_EQ(c[F::ICMS], D(k.aliquota)) << k.cst << " " << k.regime;
        EXPECT_EQ(c[F::VALOR_ICMS_NFE], D(k.valor)) << k.cst << " " << k.regime;
        EXPECT_EQ(c[F::BASE_CALCULO_ICMS], 500) << "a stored base is kept";
        EXPECT_EQ(c.item.Int(F::CODIGO_TIPO_TRIBUTACAO), 2);
    }
}

// When buscaBaseIcms is true, the computed 970 replaces whatever is stored. When it is false, a
// stored base other than 0 is kept, but 0 counts as not filled in and is still computed.
TEST(VerificaSituacao, BaseDigitadaEmImportacaoOuComplemento) {
    const struct {
        bool buscaBase;
        const char *baseAntes, *baseDepois;
    } casos[] = {{true, "555", "970"}, {false, "555", "555"}, {false, "0", "970"}};
    for (const auto& k : casos) {
        Cenario c;
        c.fonte.codigos.buscaBaseIcms = k.buscaBase;
        c.item.GravaDec(F::BASE_CALCULO_ICMS, D(k.baseAntes));
        c.Verifica(Todas());
        EXPECT_EQ(c[F::BASE_CALCULO_ICMS], D(k.baseDepois)) << k.buscaBase << " " << k.baseAntes;
    }
}

// From the usual base of 970, the ICMS deduction gives 970 - 174.60 = 795.40 and the FECP one
// gives 970 - 10 = 960. In the last row 970 - 900 - 100 would be -30, so the base stops at 0.
TEST(VerificaSituacao, LiminarDeduzDasBasesPisCofinsSemFicarNegativa) {
    const struct {
        const char* caso;
        int excecao;
        // The flags are positional: the first two deduct the ICMS and the last two the FECP, with
        // PIS before COFINS in each pair. Reordering the members of DeducoesPisCofins would
        // silently change these rows.
        DeducoesPisCofins flags;
        const char *destacado, *pobreza, *pis, *cofins;
    } casos[] = {
        {"empresa: ICMS das duas", 0, {1, 1, 0, 0}, "174.60", "10", "795.40", "795.40"},
        {"empresa: FECP só do PIS", 0, {0, 0, 1, 0}, "174.60", "10", "960", "970"},
        {"item sobrepõe a empresa", 1, {1, 1, 1, 1}, "174.60", "10", "970", "795.40"},
        {"nunca abaixo de zero", 0, {1, 1, 1, 1}, "900", "100", "0", "0"},
    };
    for (const auto& k : casos) {
        Cenario c;
        c.fonte.liminar = 1;
        c.fonte.deducoes = k.flags;
        // With the exception set, the item's flags replace the company's instead of adding to
        // them. In the third row all four company flags are on, yet PIS keeps 970 because the item
        // deducts the ICMS from COFINS alone.
        c.item.Grava(F::POSSUI_EXCECAO_BASE_PIS_COFINS, k.excecao);
        c.item.Grava(F::DEDUZ_ICMS_BASE_COFINS, 1); // the item's own flags: ICMS from COFINS only
        c.item.GravaDec(F::VALOR_ICMS_DESTACADO_NFE, D(k.destacado));
        c.item.GravaDec(F::DIFAL_VALOR_COMBATE_POBREZA, D(k.pobreza));
        // The item's bases start at 0 and no switch asks for them, so the expected amounts also
        // show that the injunction makes the engine recompute both bases by itself.
        c.Verifica({}); // whatever the switches
        EXPECT_EQ(c[F::BASE_CALCULO_PIS], D(k.pis)) << k.caso;
        EXPECT_EQ(c[F::BASE_CALCULO_COFINS], D(k.cofins)) << k.caso;
    }
    // Without the injunction nothing is deducted.
    Cenario c;
    c.fonte.deducoes = {1, 1, 1, 1};
    c.item.GravaDec(F::VALOR_ICMS_DESTACADO_NFE, 100);
    // With the injunction off and no switch on, the base is not recomputed and stays at the stored
    // 0, unlike the cases above under the same empty switches.
    c.Verifica({});
    EXPECT_EQ(c[F::BASE_CALCULO_PIS], 0);
}

// The full tax is 1000 * 18% = 180. The 10% rate takes 18.00 out of it, which leaves 162.00 as the
// ICMS value. The amount taken out is written both to the item and to the editor state.
TEST(VerificaSituacao, Desoneracao) {
    Cenario c;
    c.categoria.possuiRegimeEspecial = 1;
    c.item.GravaDec(F::BASE_CALCULO_ICMS, 1000);
    c.item.GravaDec(F::ALIQUOTA_DESONERACAO, 10);
    c.nota.descontos = 0;
    c.nota.despesasAcessorias = 0;
    Chaves chaves;
    // This switch alone must rewrite the ICMS value too, because the tax and the amount relieved
    // are two parts of the same 180.
    chaves.atualizaValorDesoneracao = true;
    c.Verifica(chaves);
    EXPECT_EQ(c[F::VALOR_ICMS_NFE], D("162.00"));
    EXPECT_EQ(c[F::VALOR_DESONERACAO], D("18.00"));
    EXPECT_EQ(c.estado.vValorDesonerado, D("18.00"));

    c.item.GravaDec(F::ALIQUOTA_DESONERACAO, 0);
    c.Verifica(chaves);
    EXPECT_EQ(c[F::VALOR_DESONERACAO], 0) << "a rate of 0 clears it";

    // Only on the special regime and while the row is edited.
    Cenario fora;
    fora.item.GravaDec(F::BASE_CALCULO_ICMS, 1000);
    fora.item.GravaDec(F::ALIQUOTA_DESONERACAO, 10);
    fora.Verifica(chaves);
    EXPECT_EQ(fora[F::VALOR_DESONERACAO], 0);
    EXPECT_EQ(fora[F::VALOR_ICMS_NFE], 0);
}

// A products total of 0 leaves nothing to divide by. The engine sets both shares to 0, returns the
// message and goes on with the full merchandise value: 1000 * 18% = 180.
TEST(VerificaSituacao, TotalZeradoComDescontoAvisaESegue) {
    Cenario c;
    c.nota.totalProdutos = 0;
    const ResultadoVerificacao r = c.Verifica(Todas());
    EXPECT_EQ(r.mensagem, xelpa::kMsgRateioSemTotalProdutos);
    EXPECT_EQ(c[F::DESCONTO_NOTA], 0);
    EXPECT_EQ(c[F::DESPESAS_ACESSORIAS], 0);
    EXPECT_EQ(c[F::BASE_CALCULO_ICMS], 1000);
    EXPECT_EQ(c[F::VALOR_ICMS_NFE], 180);
}

// Each tax code has an old and a new value in the editor state. A difference in any pair produces
// the default credits, and the run then copies new over old, so the next run finds no change and
// returns none.
TEST(VerificaSituacao, CreditosPadraoQuandoUmCodigoMuda) {
    Cenario c;
    c.categoria.creditaIcms = 1;
    c.categoria.creditaIpi = 1;
    c.fonte.codigos.substituicao = 1;
    c.fonte.codigos.incideCustoMedio = 1;
    // The ICMS and PIS/COFINS pairs are made equal, since leaving them empty against a set code
    // could itself count as a change and hide what the IPI pair does.
    c.estado.sitTribOld = c.estado.sitTribNew = QStringLiteral("000");
    c.estado.sitTribPisCofinsOld = c.estado.sitTribPisCofinsNew = QStringLiteral("50");
    c.estado.sitTribIpiOld = QStringLiteral("49");
    c.estado.sitTribIpiNew = QStringLiteral("00"); // only the IPI code changed
    ResultadoVerificacao r = c.Verifica({});
    ASSERT_TRUE(r.creditos.has_value());
    EXPECT_EQ(*r.creditos, (CreditosPadrao{true, true, true, true, true}));
    EXPECT_EQ(c.estado.sitTribIpiOld, QStringLiteral("00"));
    EXPECT_FALSE(c.Verifica({}).creditos.has_value()) << "once per change";

    c.estado.sitTribNew = QStringLiteral("040");
    // With automatic entry taxes the change yields no default credits, but the code pair still
    // moves forward. Otherwise the same change would be reported later, once the flag is turned
    // off.
    c.estado.impostoEntradaAutomatico = true;
    EXPECT_FALSE(c.Verifica({}).creditos.has_value()) << "the rules set the credits";
    EXPECT_EQ(c.estado.sitTribOld, QStringLiteral("040"));

    EXPECT_EQ(AtualizaCreditoImpostos({0, 0, 0, 1}, 1, 0, 1, 1, 0),
              (CreditosPadrao{false, false, true, false, false}));
}

// The two scenarios are mirror images. With substitution the credit group opens and the
// withheld-tax fields are locked and cleared; without it the group closes and the withheld rate
// opens. Deferment follows its own code flag, independently of substitution.
TEST(VerificaSituacao, SubstituicaoTributariaEDiferimento) {
    Cenario com;
    com.fonte.codigos.substituicao = 1;
    com.item.Grava(F::FORMATO_ICMS_ST_RETIDO, 1);
    com.item.GravaDec(F::BASE_CALCULO_ICMS_ST_RETIDO, 50);
    // The codes carry no deferment here, so this 40 must be cleared along with the locking of its
    // control. A value left in a locked field could no longer be corrected by the user.
    com.item.GravaDec(F::ICMS_DIFERIDO, 40);
    ResultadoVerificacao r = com.Verifica({});
    EXPECT_EQ(r.Habilitado(QStringLiteral("GBAproveitamentoCreditoICMSST")), true);
    EXPECT_EQ(r.Habilitado(QStringLiteral("DBLCBFormatoICMSST")), false);
    // The format goes back to Null, not to 0, so it must be tested with isValid: reading it as a
    // number would not show the difference.
    EXPECT_FALSE(com.item.Valor(F::FORMATO_ICMS_ST_RETIDO).isValid());
    EXPECT_EQ(com[F::BASE_CALCULO_ICMS_ST_RETIDO], 0);
    EXPECT_EQ(r.Habilitado(QStringLiteral("edtIcmsDiferido")), false);
    EXPECT_EQ(com[F::ICMS_DIFERIDO], 0);

    Cenario sem;
    sem.item.Grava(F::FORMATO_ICMS_ST_RETIDO, 2);
    sem.item.GravaDec(F::BASE_CALCULO_ICMS_ST, 80);
    sem.item.GravaDec(F::VALOR_ICMS_ST, 9);
    sem.fonte.codigos.diferimento = 1;
    r = sem.Verifica({});
    EXPECT_EQ(r.Habilitado(QStringLiteral("GBAproveitamentoCreditoICMSST")), false);
    EXPECT_EQ(r.Habilitado(QStringLiteral("ALIQUOTA_ICMS_ST_RETIDO")), true);
    EXPECT_EQ(sem[F::BASE_CALCULO_ICMS_ST], 0);
    EXPECT_EQ(sem[F::VALOR_ICMS_ST], 0) << "format 2 without a withheld value";
    EXPECT_EQ(r.Habilitado(QStringLiteral("edtIcmsDiferido")), true);
}

// The operation type FE opens the DIFAL controls and asks the caller for the calculation through
// calculaDifal. A closed editor state withdraws that request, and an empty operation type locks
// the controls again.
TEST(VerificaSituacao, DifalPeloCfop) {
    Cenario c;
    c.item.Grava(F::CODIGO_MATERIAL, 10);
    c.item.Grava(F::ID_CLASSIFICACAO_FISCAL, 77);
    c.item.Grava(F::CODIGO_NATUREZA_OPERACAO, 2551);
    c.fonte.codigos.tipoNatureza = QStringLiteral("FE");
    ResultadoVerificacao r = c.Verifica({});
    EXPECT_EQ(r.Habilitado(QStringLiteral("DBEdit37")), true);
    EXPECT_EQ(r.Habilitado(QStringLiteral("DBEdit45")), false);
    EXPECT_EQ(r.Habilitado(QStringLiteral("CKLIBERABASEDIF")), true);
    EXPECT_TRUE(r.calculaDifal);

    c.nota.situacaoEditor = QStringLiteral("Fechada");
    EXPECT_FALSE(c.Verifica({}).calculaDifal);
    c.fonte.codigos.tipoNatureza.clear();
    // Clears the closed state from the step before, so the locked controls below can only come
    // from the missing operation type.
    c.nota.situacaoEditor.clear();
    r = c.Verifica({});
    EXPECT_EQ(r.Habilitado(QStringLiteral("DBEdit37")), false);
    EXPECT_EQ(r.Habilitado(QStringLiteral("DBEditBASEDIFERENCIAL")), false);
}

// For a 10% rate, f1 is 10% of 1000 = 100, f2 is 100 / 0.9 = 111.11 and f3 is 20% of f2 = 22.22.
// At 100% the divisor 1 - rate becomes 0, so f2 and f3 are returned as 0 together with a message,
// while f1 is still computed.
TEST(FormulasDesoneracao, CemPorCentoDaZeroEAviso) {
    const FormulasDesoneracao f = CalculaFormulasDesoneracao(10, 1000, 1000, 20);
    EXPECT_EQ(f.f1, 100);
    // The quotient repeats without end, so it is compared after rounding; the function itself does
    // not return it rounded to cents.
    EXPECT_EQ(f.f2.Round(2, core::RoundingMode::HalfEven), D("111.11"));
    EXPECT_EQ(f.f3.Round(2, core::RoundingMode::HalfEven), D("22.22"));
    EXPECT_TRUE(f.mensagem.isEmpty());

    const FormulasDesoneracao cem = CalculaFormulasDesoneracao(100, 1000, 1000, 20);
    EXPECT_EQ(cem.f1, 1000);
    EXPECT_EQ(cem.f2, 0);
    EXPECT_EQ(cem.f3, 0);
    EXPECT_EQ(cem.mensagem, kMsgDesoneracaoIntegral);
}

// ---------------------------------------------------------------------------------------------
// Release boxes

TEST(CaixasLiberacao, CliqueDeCadaCaixa) {
    using K = CaixaLiberacao;
    // Each row is one click and what the caller must do after it: which boxes to uncheck, which
    // validation to apply, what to recompute and whether to run the rules again. Expected switches
    // come from Regra, so the rows follow the rule table when it changes.
    const struct {
        const char* caso;
        K caixa;
        bool marcada, pelaUsuario;
        bool semCodigo;
        std::vector<K> desmarcar;
        ValidacaoCaixa validacao;
        std::optional<Chaves> recalcula;
        bool reavalia;
    } casos[] = {
        {"ICMS marcada", K::ValorIcms, true, true, false, {}, ValidacaoCaixa::Icms, std::nullopt, true},
        {"ICMS desmarcada à mão",
         K::ValorIcms,
         false,
         true,
         false,
         {},
         ValidacaoCaixa::Icms,
         Regra(K::ValorIcms).aoDesmarcar,
         true},
        {"ICMS desmarcada por código",
         K::ValorIcms,
         false,
         false,
         false,
         {},
         ValidacaoCaixa::Icms,
         std::nullopt,
         true},
        {"ICMS sem código",
         K::ValorIcms,
         true,
         true,
         true,
         {K::ValorIcms},
         ValidacaoCaixa::Nenhuma,
         std::nullopt,
         false},
        {"IPI sem código",
         K::ValorIpi,
         true,
         true,
         true,
         {K::ValorIpi},
         ValidacaoCaixa::Nenhuma,
         std::nullopt,
         false},
        {"PIS sem código desmarca as duas",
         K::ValorPis,
         true,
         true,
         true,
         {K::ValorPis, K::ValorCofins},
         ValidacaoCaixa::Nenhuma,
         std::nullopt,
         false},
        {"COFINS desmarcada",
         K::ValorCofins,
         false,
         true,
         false,
         {},
         ValidacaoCaixa::PisCofins,
         Regra(K::ValorCofins).aoDesmarcar,
         true},
        {"ISS sem base",
         K::ValorIss,
         true,
         true,
         true,
         {K::ValorIss},
         ValidacaoCaixa::Nenhuma,
         std::nullopt,
         false},
        {"ISS com base", K::ValorIss, true, true, false, {}, ValidacaoCaixa::Dependente, std::nullopt, true},
        {"desoneração desmarcada",
         K::Desoneracao,
         false,
         true,
         false,
         {},
         ValidacaoCaixa::Liberado,
         Regra(K::Desoneracao).aoDesmarcar,
         true},
    };
    for (const auto& k : casos) {
        ItemMemoria item;
        // Without this block the item has no tax codes and no ISS base or rate. A box checked in
        // that state is refused: ClicaCaixa returns it in desmarcar, with no validation, no
        // recalculation and no new run of the rules.
        if (!k.semCodigo) {
            item.Grava(F::CODIGO_SITUACAO_TRIBUTARIA, QStringLiteral("000"));
            item.Grava(F::SITUACAO_TRIBUTARIA_IPI, QStringLiteral("00"));
            item.Grava(F::SITUACAO_TRIBUTARIA_PIS, QStringLiteral("50"));
            item.GravaDec(F::BASE_CALCULO_ISS, 100);
            item.GravaDec(F::ALIQUOTA_ISS, 5);
        }
        const CliqueCaixa c = ClicaCaixa(item, k.caixa, k.marcada, k.pelaUsuario, true);
        EXPECT_FALSE(c.ignorado) << k.caso;
        EXPECT_EQ(c.desmarcar, k.desmarcar) << k.caso;
        EXPECT_EQ(c.validacao, k.validacao) << k.caso;
        EXPECT_EQ(c.recalcula, k.recalcula) << k.caso;
        EXPECT_EQ(c.reavaliaRegras, k.reavalia) << k.caso;
        // The release field ends at 1 only if the box was checked and not refused. For the ICMS
        // box checked without a code, for example, marcada is true but desmarcar is not empty, so
        // the field must read 0.
        EXPECT_EQ(item.Int(Regra(k.caixa).campo), (k.marcada && k.desmarcar.empty()) ? 1 : 0) << k.caso;
    }
}

TEST(CaixasLiberacao, BaseIcmsPisCofinsEForaDeEdicao) {
    using K = CaixaLiberacao;
    ItemMemoria item;
    // Unchecking the base box by hand also unchecks the value box and recomputes base and value.
    CliqueCaixa c = ClicaCaixa(item, K::BaseIcms, false, true, true);
    // The value box depends on the base box, since a released value makes no sense over a base
    // that is computed again. The click only returns the box to uncheck; acting on it is left to
    // the caller.
    EXPECT_EQ(c.desmarcar, std::vector<K>{K::ValorIcms});
    ASSERT_TRUE(c.recalcula.has_value());
    EXPECT_EQ(*c.recalcula, Regra(K::BaseIcms).aoDesmarcar);
    EXPECT_EQ(c.edit, EstadoControle::NaoLiberado);
    // Checking it recomputes the value from the released base only.
    c = ClicaCaixa(item, K::BaseIcms, true, true, false);
    Chaves soValor;
    soValor.atualizaValorImposto = true;
    EXPECT_EQ(c.recalcula, soValor);
    EXPECT_TRUE(c.foca);

    // The PIS box writes both release fields.
    item.Grava(F::SITUACAO_TRIBUTARIA_PIS, QStringLiteral("50"));
    ClicaCaixa(item, K::ValorPis, true, true, false);
    EXPECT_EQ(item.Int(F::LIBERADO_VALOR_PIS_NFE1), 1);
    // Releasing PIS does not release COFINS. The two are refused together when the code is
    // missing, but each keeps its own release flag.
    EXPECT_EQ(item.Int(F::LIBERADO_VALOR_COFINS_NFE1), 0);

    // Not being edited: nothing at all.
    item.SetEmEdicao(false);
    item.Grava(F::LIBERADO_VALOR_ICMS_NFE1, 0);
    EXPECT_TRUE(ClicaCaixa(item, K::ValorIcms, true, true).ignorado);
    EXPECT_EQ(item.Int(F::LIBERADO_VALOR_ICMS_NFE1), 0);
}

// Editing one of these inputs makes a manual release out of date, so the boxes fed by that input
// are listed for closing. The vectors are compared in order. A change to the ICMS base also
// reaches PIS and COFINS, while the manual-taxation flag reaches none.
TEST(CaixasLiberacao, EntradasQueEncerramALiberacao) {
    using K = CaixaLiberacao;
    const struct {
        F campo;
        std::vector<K> caixas;
    } casos[] = {
        {F::ICMS, {K::ValorIcms, K::Desoneracao}},
        {F::REDUCAO_ICMS, {K::BaseIcms, K::ValorIcms}},
        {F::ALIQUOTA_ISS, {K::ValorIss}},
        {F::IPI, {K::ValorIpi}},
        {F::BASE_CALCULO_ICMS, {K::ValorIcms, K::Desoneracao, K::ValorPis, K::ValorCofins}},
        {F::VALOR_MERCADORIA,
         {K::BaseIcms, K::ValorIcms, K::ValorIpi, K::ValorPis, K::ValorCofins, K::ValorIss}},
        {F::TRIBUTACAO_ALTERADA_MANUAL, {}},
    };
    for (const auto& k : casos)
        EXPECT_EQ(CaixasAfetadas(k.campo), k.caixas) << NomeCampo(k.campo).toStdString();
    // Compares addresses, not contents: Regra must return the very entry of the table. This also
    // fails if a box is listed twice, because one of the two entries could not be the one
    // returned.
    for (const RegraCaixa& r : RegrasCaixas())
        EXPECT_EQ(&Regra(r.caixa), &r) << r.nome;
}

// ---------------------------------------------------------------------------------------------
// Over a dataset row and the database.

namespace {

class VerificaDb : public invoice_items_test::TransacaoDb {
protected:
    // Seeds one row for each fact the engine reads: code 020 with reduction and deferment, IPI 53
    // not taxed, PIS 50 with a Null average-cost flag, an FE operation, an import invoice, a
    // supplier with the injunction and a company that deducts ICMS from PIS. The tests below rely
    // on these keys.
    VerificaDb()
        : TransacaoDb(QStringLiteral(
              "INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, codigo_tipo_tributacao,"
              " substituicao_tributaria, codigo_tipo_reducao, diferimento) VALUES ('020', 1, 0, 2, 1);"
              "INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, codigo_tipo_tributacao)"
              " VALUES ('53', 2);"
              "INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins,"
              " codigo_tipo_tributacao, incide_custo_medio) VALUES ('50', 1, NULL);"
              "INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, tipo_natureza)"
              " VALUES (2551, 'FE');"
              "INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, importacao)"
              " VALUES (9001, 1);"
              "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, "
              "sequencial_categoria_entrada) VALUES (7001, 1, 9001);"
              "INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, liminar_excluir_icms_base_pis) VALUES "
              "(801, 1);"
              "INSERT INTO xelpa_fis.empresa (codigo_empresa, deduz_icms_pis) VALUES (91, 1);")) {}
};

} // namespace

TEST_F(VerificaDb, LinhaDoDataSetComOsCadastros) {
    FonteFiscalBanco banco;
    const CodigosItem cod =
        banco.Codigos(QStringLiteral("020"), QStringLiteral("53"), QStringLiteral("50"), 2551, 7001);
    EXPECT_EQ(cod.tipoIcms, 1);
    EXPECT_EQ(cod.tipoReducao, 2);
    EXPECT_EQ(cod.diferimento, 1);
    EXPECT_EQ(cod.tipoIpi, 2);
    EXPECT_EQ(cod.tipoPisCofins, 1);
    EXPECT_EQ(cod.incideCustoMedio, 0) << "null reads 0";
    EXPECT_EQ(cod.tipoNatureza, QStringLiteral("FE"));
    EXPECT_FALSE(cod.buscaBaseIcms) << "an import category";
    EXPECT_FALSE(BuscaBaseICMS(7001));
    // Unknown or empty codes and a Null operation give zero types and an empty operation type, not
    // an error, so a half-filled item can still be evaluated.
    const CodigosItem nenhum = banco.Codigos(QStringLiteral("999"), QString(), QString(), QVariant(), 1);
    EXPECT_EQ(nenhum.tipoIcms, 0);
    EXPECT_EQ(nenhum.tipoIpi, 0);
    EXPECT_TRUE(nenhum.tipoNatureza.isEmpty());
    EXPECT_EQ(banco.LiminarExcluiIcmsBasePis(801), 1);
    EXPECT_EQ(banco.LiminarExcluiIcmsBasePis(802), 0);
    EXPECT_EQ(banco.DeducoesEmpresa(91).icmsPis, 1);

    // The engine over a dataset row: numeric fields, null values, writes into the edit buffer.
    db::MemDataSet ds;
    for (int i = 0; i < kCamposItem; ++i) {
        const QString nome = NomeCampo(F(i));
        // The IPI and PIS code fields start with SITUACAO, but the ICMS one starts with CODIGO and
        // has to be named. These are text because a numeric field would lose the leading zeros of
        // a code such as 020.
        const bool texto = nome.startsWith(QStringLiteral("SITUACAO")) ||
                           nome == QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA");
        // Leaving this field out checks that the engine can run on a dataset without it. It may be
        // read as Null, but a write to it would throw.
        if (i != int(F::DEDUZ_FECP_BASE_COFINS)) // an optional field the dataset lacks
            ds.AddField(nome, texto ? db::FieldType::String : db::FieldType::BCD, texto ? 3 : 0);
    }
    ds.Open();
    // Append puts the dataset into editing, which the writes through ItemDataSet need. After Post
    // the same adapter reports that it is no longer being edited.
    ds.Append();
    ItemDataSet item(ds);
    item.Grava(F::CODIGO_SITUACAO_TRIBUTARIA, QStringLiteral("020"));
    item.Grava(F::SITUACAO_TRIBUTARIA_IPI, QStringLiteral("53"));
    item.Grava(F::SITUACAO_TRIBUTARIA_PIS, QStringLiteral("50"));
    item.Grava(F::SEQUENCIAL_NOTA_ENTRADA, 7001);
    item.Grava(F::CODIGO_NATUREZA_OPERACAO, 2551);
    item.Grava(F::CODIGO_TIPO_TRIBUTACAO, 1);
    item.GravaDec(F::VALOR_MERCADORIA, 1000);
    item.GravaDec(F::ICMS, 12);
    item.GravaDec(F::ALIQUOTA_PERCENTUAL_PIS, D("1.65"));
    item.GravaDec(F::VALOR_ICMS_DESTACADO_NFE, 120);
    NotaItem nota;
    nota.totalProdutos = 1000;
    nota.codigoFornecedor = 801;
    nota.codigoEmpresa = 91;
    CategoriaItem categoria;
    EstadoEditor estado;
    Chaves chaves = Todas();
    // The import category asks to keep a stored ICMS base, but this row has a Null one, so it is
    // computed: 1000, and 12% of it is 120. PIS deducts the 120 stored as highlighted ICMS, which
    // gives 880, and 880 * 1.65% = 14.52.
    const ResultadoVerificacao r =
        verifica_situacao(item, CodigosDoItem(item), chaves, nota, categoria, estado, banco);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BASE_CALCULO_ICMS")).AsBCD(), 1000);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VALOR_ICMS_NFE")).AsBCD(), 120);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BASE_CALCULO_IPI")).AsBCD(), 1000);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BASE_CALCULO_PIS")).AsBCD(), 880)
        << "net of the ICMS (injunction)";
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VALOR_PIS_NFE")).AsBCD(), D("14.52"));
    EXPECT_EQ(r.Habilitado(QStringLiteral("DBEdit16")), true);
    EXPECT_EQ(r.Habilitado(QStringLiteral("DBEdit37")), true) << "an FE operation";
    // The reduction type read with the codes is also left in the editor state, where code outside
    // this run can find it.
    EXPECT_EQ(estado.vCodigoTipoReducao, 2);

    ds.Post();
    EXPECT_FALSE(item.EmEdicao());
}

// The invoice-level facts of the apportionment: read once per invoice in a run of the rules, the
// item's own stored shares taken out of the sums, the largest stored item (ties: the lowest key; a Null
// total last); an item's save is seen by the next run, or by this one after Esquece.
TEST_F(VerificaDb, RateioDosOutrosItensUmaLeituraPorNotaEmCadaExecucao) {
    // The amounts are chosen for the edge cases: items 11 and 13 tie on the largest total, item 12
    // has Null expenses, item 21 a Null total and item 22 a Null discount. A Null amount counts as
    // 0 in the sums.
    Varias(QStringLiteral(
        "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) VALUES (7002, 1), "
        "(7003, 1);"
        "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, valor_total,"
        " desconto_nota, despesas_acessorias) VALUES"
        " (11, 7002, 333.34, 3.33, 1), (12, 7002, 333.33, 3.33, NULL), (13, 7002, 333.34, 3.34, 2),"
        " (21, 7003, NULL, 5, 0), (22, 7003, 10, NULL, 0)"));
    struct Caso {
        qint64 nota, item;
        qint64 itens;
        const char *desconto, *despesas;
        bool maior;
    };
    // The count and the sums cover the other items only. For item 11 they are 2 items, 3.33 + 3.34
    // = 6.67 of discount and Null + 2 = 2 of expenses.
    const auto confere = [](FonteFiscalBanco& fonte, const Caso& c, const char* quando) {
        const xelpa::RateioOutrosItens r = fonte.RateioOutros(core::Chave(c.nota), core::Chave(c.item));
        const std::string caso = std::string(quando) + ", item " + std::to_string(int(c.item));
        EXPECT_EQ(r.itens, c.itens) << caso;
        EXPECT_EQ(r.descontoOutros, D(c.desconto)) << caso;
        EXPECT_EQ(r.despesasOutros, D(c.despesas)) << caso;
        EXPECT_EQ(r.maiorItem, c.maior) << caso;
    };
    const Caso antes[] = {
        {7002, 11, 2, "6.67", "2", true}, // 333.34 twice: the lower key is the largest
        {7002, 12, 2, "6.67", "3", false},
        {7002, 13, 2, "6.66", "1", false},
        {7002, 99, 3, "10", "3", false}, // not stored: every stored item is another
    };
    FonteFiscalBanco fonte;
    for (const Caso& c : antes)
        confere(fonte, c, "read");

    // Item 12's save: the largest now, with a larger share.
    Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET valor_total = 400, desconto_nota = 4.5"
                       " WHERE sequencial_item_entrada = 12"));
    // The source still answers from its first read, so all the items evaluated in one run are
    // apportioned against the same figures even if one of them is saved meanwhile.
    for (const Caso& c : antes)
        confere(fonte, c, "same run: read once");
    // With item 12 now at 4.5, item 11 sees 4.5 + 3.34 = 7.84 and item 13 sees 3.33 + 4.5 = 7.83.
    // Item 12 itself still sees 6.67, because its own share is left out, and at 400 it becomes the
    // largest.
    const Caso depois[] = {
        {7002, 11, 2, "7.84", "2", false},
        {7002, 12, 2, "6.67", "3", true},
        {7002, 13, 2, "7.83", "1", false},
    };
    FonteFiscalBanco seguinte;
    for (const Caso& c : depois)
        confere(seguinte, c, "next run");
    // Drops what was read, so the existing source now gives the same answers as the newly built
    // one.
    fonte.Esquece();
    for (const Caso& c : depois)
        confere(fonte, c, "after Esquece");

    // Another invoice is read for itself, and the first one again after it.
    confere(fonte, {7003, 21, 1, "0", "0", false}, "another invoice");
    confere(fonte, {7003, 22, 1, "5", "0", true}, "another invoice");
    // The new discount of item 11 is seen when the source returns to invoice 7002: 1 + 4.5 = 5.5.
    // Reading 7003 replaced the earlier figures, so going back to an invoice costs a new read.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.item_entrada SET desconto_nota = 1 WHERE sequencial_item_entrada = 11"));
    confere(fonte, {7002, 13, 2, "5.5", "1", false}, "back to the first invoice");
}

// An apportionment announced is read with the next codes read, once, as it is read alone: an item saved
// after that read is not seen by the source; an invoice already read is not read again.
TEST_F(VerificaDb, RateioAnunciadoVemComOsCodigos) {
    Varias(QStringLiteral(
        "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, valor_total,"
        " desconto_nota, despesas_acessorias) VALUES (11, 7001, 300, 3, 1), (12, 7001, 200, 2, 0)"));
    // Joins the four results into one string so a single comparison covers them all and a failure
    // prints both sides.
    const auto texto = [](const xelpa::RateioOutrosItens& r) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(r.itens)
            .arg(r.descontoOutros.ToString(), r.despesasOutros.ToString())
            .arg(r.maiorItem)
            .toStdString();
    };
    // Taken before the update below, this is the reference for item 12: one other item, with 3 of
    // discount and 1 of expenses.
    const std::string sozinho = texto(xelpa::BuscaRateioOutrosItens(core::Chave(7001), core::Chave(12)));
    FonteFiscalBanco fonte;
    fonte.AnunciaRateio(core::Chave(7001));
    // This call does the announced read. The update comes after it and before RateioOutros, so
    // getting the old figures shows that RateioOutros did not go to the database itself.
    fonte.Codigos(QStringLiteral("020"), QString(), QString(), QVariant(), 7001);
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.item_entrada SET desconto_nota = 9 WHERE sequencial_item_entrada = 11"));
    EXPECT_EQ(texto(fonte.RateioOutros(core::Chave(7001), core::Chave(12))), sozinho);
    // Announcing the same invoice again must not replace what is held, although another code is
    // read and the stored discount is now 9.
    fonte.AnunciaRateio(core::Chave(7001));
    fonte.Codigos(QStringLiteral("090"), QString(), QString(), QVariant(), 7001);
    EXPECT_EQ(texto(fonte.RateioOutros(core::Chave(7001), core::Chave(12))), sozinho) << "read once";
    FonteFiscalBanco seguinte;
    // Guards the checks above: a new source does see the 9, so the unchanged answers came from the
    // values held and not from an update that had no effect.
    EXPECT_NE(texto(seguinte.RateioOutros(core::Chave(7001), core::Chave(12))), sozinho);
}

// The tax-included decimals of an invoice come with the codes' statement, as the configuration and the
// invoice read alone give them (country, national currency, the invoice's currency); the source then
// answers them for that invoice without reading them again, and another invoice's alone.
TEST_F(VerificaDb, CasasDoImpostoInclusoVemComOsCodigos) {
    // The three invoices cover the national currency, another one and none; moeda_nacional is set
    // to 1 in each case below.
    Varias(QStringLiteral(
        "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_indice) VALUES"
        " (7011, 1, 1), (7012, 1, 2), (7013, 1, NULL)"));
    const struct {
        const char* pais;
        qint64 nota;
        bool incluso;
        int casas;
    } casos[] = {
        {"5860", 7011, true, 0}, // the national currency: whole units
        {"5860", 7012, true, 2}, // another currency: cents
        {"5860", 7013, true, 2}, // no currency: cents
        {"5860", 7099, true, 2}, // no such invoice
        {"55", 7011, false, 2},  // the tax is not included
        {"NULL", 7011, false, 2},
    };
    const auto casas = [](FonteFiscalBanco& fonte, qint64 nota) {
        xelpa::IcmsItemEntrada e;
        fonte.CasasImpostoIncluso(e, core::Chave(nota));
        return std::pair(e.impostoIncluso, e.casasImpostoIncluso);
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.pais) + " " + std::to_string(int(c.nota)));
        // The country is pasted into the statement as text, so the last case writes a real SQL
        // NULL rather than a string.
        Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET codigo_pais_empresa = %1, moeda_nacional = 1")
                .arg(QLatin1String(c.pais)));
        const xelpa::CasasImpostoIncluso lidas = xelpa::BuscaCasasImpostoIncluso(core::Chave(c.nota));
        EXPECT_EQ(std::pair(lidas.incluso, lidas.casas), std::pair(c.incluso, c.casas));
        FonteFiscalBanco fonte;
        fonte.Codigos(QStringLiteral("020"), QString(), QString(), QVariant(), c.nota);
        // Changed after the codes were read: the source keeps what it read with them.
        Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET codigo_pais_empresa = 0, moeda_nacional = 2"));
        EXPECT_EQ(casas(fonte, c.nota), std::pair(c.incluso, c.casas));
    }
    // Another invoice's are read for it.
    Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET codigo_pais_empresa = 5860, moeda_nacional = 1"));
    FonteFiscalBanco fonte;
    fonte.Codigos(QStringLiteral("020"), QString(), QString(), QVariant(), 7012);
    // Had the source reused what it read with the codes of 7012, the answer would be 2 decimals;
    // 7011 is in the national currency and gives 0.
    EXPECT_EQ(casas(fonte, 7011), std::pair(true, 0));
}

TEST(AplicaTela, PeloNomeOuPeloCampoEMostraOAviso) {
    QWidget form;
    auto* reducao = new ui::DBEdit(&form);
    reducao->setObjectName(QStringLiteral("DBEdit16"));
    auto* baseSt = new ui::DBEdit(&form);
    baseSt->SetDataField(QStringLiteral("BASE_CALCULO_ICMS_ST"));
    ResultadoVerificacao r;
    // The first entry is matched by object name and the second by data field. The third matches no
    // control on the form and must be skipped without an error, since the rules may name controls
    // a given form does not have.
    r.tela = {{QStringLiteral("DBEdit16"), false, true},
              {QStringLiteral("BASE_CALCULO_ICMS_ST"), true, true},
              {QStringLiteral("SemControle"), false, true}};
    r.mensagem = xelpa::kMsgRateioSemTotalProdutos;
    ui::ScriptedDialogs dialogs;
    // The message has to be scripted before AplicaTela runs, because that call shows it. Verify
    // then comes back empty only if the dialog was really shown.
    dialogs.Expect(xelpa::kMsgRateioSemTotalProdutos);
    // Starts disabled so that finding it enabled afterwards proves the entry was applied.
    baseSt->setEnabled(false);
    AplicaTela(r, &form);
    EXPECT_FALSE(reducao->isEnabled());
    EXPECT_NE(reducao->palette().color(QPalette::Base), ui::EditableColor());
    EXPECT_TRUE(baseSt->isEnabled()) << "found by its field";
    EXPECT_EQ(baseSt->palette().color(QPalette::Base), ui::EditableColor());
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("; ").toStdString();
}

// A missing field is tolerated only when it is optional and only for reading. Reading a missing
// required field throws, and so does writing to any missing field, so a value is not lost
// silently.
TEST(ItemDataSet, CampoObrigatorioAusenteFalha) {
    db::MemDataSet ds;
    ds.AddField(QStringLiteral("VALOR_MERCADORIA"), db::FieldType::BCD);
    ds.Open();
    ds.Append();
    ItemDataSet item(ds);
    item.GravaDec(F::VALOR_MERCADORIA, 5);
    EXPECT_EQ(item.Dec(F::VALOR_MERCADORIA), 5);
    EXPECT_FALSE(item.Valor(F::DEDUZ_ICMS_BASE_PIS).isValid()) << "optional: reads Null";
    EXPECT_THROW(item.Valor(F::BASE_CALCULO_ICMS), db::DataSetError);
    EXPECT_THROW(item.Grava(F::DEDUZ_ICMS_BASE_PIS, 1), db::DataSetError)
        << "an absent field is never written";
}
