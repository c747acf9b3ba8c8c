/*
 * Holds the rules of the release boxes as two tables: the inputs from which a released value is
 * computed, and a row per box with its field, its value, its edit and what unchecking recomputes.
 * CaixasAfetadas searches the inputs to find the releases that an edit ends. ClicaCaixa writes the
 * release fields onto the item and returns the rest as a CliqueCaixa: boxes to uncheck, the check
 * to run, the recomputation. It neither touches a widget nor recomputes, so the caller must carry
 * that answer out.
 */
#include "invoice_items/CaixasLiberacao.h"

#include <algorithm>

namespace invoice_items {

using F = CampoItem;
using K = CaixaLiberacao;

namespace {

// Builds a set of switches from member pointers: the named ones are turned on, the others keep
// what a default Chaves holds.
Chaves Com(std::initializer_list<bool Chaves::*> membros) {
    Chaves c;
    for (auto m : membros)
        c.*m = true;
    return c;
}

// Inputs of the ICMS base; every value computed from the base shares them.
const std::vector<F> kEntradasBase = {F::VALOR_MERCADORIA,
                                      F::VALOR_DESCONTO_ITEM,
                                      F::VALOR_FRETE,
                                      F::VALOR_IPI,
                                      F::REDUCAO_ICMS,
                                      F::DESPESAS_ACESSORIAS,
                                      F::DESCONTO_NOTA,
                                      F::VALOR_UNITARIO_PAUTA,
                                      F::QUANTIDADE_CONVERSAO,
                                      F::MODALIDADE_ICMS,
                                      F::CODIGO_SITUACAO_TRIBUTARIA};
const std::vector<F> kEntradasMercadoria = {F::VALOR_MERCADORIA, F::VALOR_DESCONTO_ITEM,
                                            F::VALOR_FRETE,      F::DESPESAS_ACESSORIAS,
                                            F::DESCONTO_NOTA,    F::QUANTIDADE_CONVERSAO};

// `base` is taken by value, so extending it leaves the shared input lists as they were.
std::vector<F> Mais(std::vector<F> base, std::initializer_list<F> mais) {
    base.insert(base.end(), mais);
    return base;
}

// A typed BASE_CALCULO_ICMS, for example, ends the releases of ValorIcms, Desoneracao, ValorPis
// and ValorCofins, but not that of BaseIcms, whose list holds only what the base is computed from.
// COFINS depends on SITUACAO_TRIBUTARIA_PIS because one code governs both contributions.
bool Depende(K caixa, F campo) {
    static const std::vector<std::pair<K, std::vector<F>>> entradas = {
        {K::BaseIcms, kEntradasBase},
        {K::ValorIcms, Mais(kEntradasBase, {F::ICMS, F::BASE_CALCULO_ICMS, F::ICMS_DIFERIDO})},
        {K::Desoneracao,
         {F::ALIQUOTA_DESONERACAO, F::BASE_CALCULO_ICMS, F::ICMS, F::CODIGO_SITUACAO_TRIBUTARIA}},
        {K::ValorIpi,
         Mais(kEntradasMercadoria, {F::IPI, F::BASE_CALCULO_IPI, F::VALOR_IPI, F::SITUACAO_TRIBUTARIA_IPI})},
        {K::ValorPis,
         Mais(kEntradasMercadoria, {F::ALIQUOTA_PERCENTUAL_PIS, F::BASE_CALCULO_PIS, F::BASE_CALCULO_ICMS,
                                    F::VALOR_ICMS_NFE, F::SITUACAO_TRIBUTARIA_PIS})},
        {K::ValorCofins,
         Mais(kEntradasMercadoria, {F::ALIQUOTA_PERCENTUAL_COFINS, F::BASE_CALCULO_COFINS,
                                    F::BASE_CALCULO_ICMS, F::VALOR_ICMS_NFE, F::SITUACAO_TRIBUTARIA_PIS})},
        {K::ValorIss, Mais(kEntradasMercadoria, {F::ALIQUOTA_ISS, F::BASE_CALCULO_ISS})},
    };
    for (const auto& [c, campos] : entradas)
        if (c == caixa)
            return std::find(campos.begin(), campos.end(), campo) != campos.end();
    return false;
}

} // namespace

const std::vector<RegraCaixa>& RegrasCaixas() {
    // The rows must stay in the order of the CaixaLiberacao enumerators: Regra finds a row by
    // position, not by its `caixa`.
    static const std::vector<RegraCaixa> regras = {
        {K::BaseIcms, "chkLiberadaBaseICMS", F::TRIBUTACAO_ALTERADA_MANUAL, F::BASE_CALCULO_ICMS, "DBEdit43",
         Com({&Chaves::atualizaBase, &Chaves::atualizaValorImposto, &Chaves::atualizaBasePisCofins,
              &Chaves::atualizaValorPis, &Chaves::atualizaValorCofins})},
        {K::ValorIcms, "chkLiberadoICMS", F::LIBERADO_VALOR_ICMS_NFE1, F::VALOR_ICMS_NFE, "DBEdit44",
         Com({&Chaves::atualizaValorImposto})},
        {K::Desoneracao, "chkLiberadaValorDesoneracao", F::LIBERA_VALOR_DESONERACAO1, F::VALOR_DESONERACAO,
         "Edt_ValorDesoneracao", Com({&Chaves::atualizaValorDesoneracao})},
        {K::ValorIpi, "chkLiberadoIPI", F::LIBERADO_VALOR_IPI_NFE1, F::VALOR_IPI_NFE, "DBEdit48",
         Com({&Chaves::atualizaValorIpi})},
        {K::ValorPis, "chkLiberadoPIS", F::LIBERADO_VALOR_PIS_NFE1, F::VALOR_PIS_NFE, "DBEdit56",
         Com({&Chaves::atualizaValorPis})},
        {K::ValorCofins, "chkLiberadoCOFINS", F::LIBERADO_VALOR_COFINS_NFE1, F::VALOR_COFINS_NFE, "DBEdit57",
         Com({&Chaves::atualizaValorCofins})},
        {K::ValorIss, "chkLiberadoISS", F::LIBERADO_VALOR_ISS1, F::VALOR_ISS, "DBEdit60",
         Com({&Chaves::atualizaValorIss})},
    };
    return regras;
}

const RegraCaixa& Regra(CaixaLiberacao c) {
    // An enumerator without a row makes at() throw instead of reading past the table.
    return RegrasCaixas().at(size_t(c));
}

std::vector<CaixaLiberacao> CaixasAfetadas(CampoItem alterado) {
    std::vector<CaixaLiberacao> caixas;
    for (const RegraCaixa& r : RegrasCaixas())
        if (Depende(r.caixa, alterado))
            caixas.push_back(r.caixa);
    return caixas;
}

CliqueCaixa ClicaCaixa(ItemImposto& item, CaixaLiberacao caixa, bool marcada, bool pelaUsuario,
                       bool marcadaOutra) {
    CliqueCaixa c;
    if (!item.EmEdicao())
        return c;
    c.ignorado = false;
    const RegraCaixa& regra = Regra(caixa);
    // Written before the code check below; when that check refuses the release, semCodigo sets the
    // field back to 0.
    item.Grava(regra.campo, marcada ? 1 : 0);

    // The code (or, for ISS, the base and rate) a release needs; without it the box unchecks
    // itself and the edit stays read-only.
    const auto semCodigo = [&](bool falta, std::initializer_list<K> caixas) {
        if (!falta)
            return false;
        for (K k : caixas) {
            c.desmarcar.push_back(k);
            item.Grava(Regra(k).campo, 0);
        }
        c.edit = EstadoControle::NaoLiberado;
        return true;
    };
    const bool pisCofins = caixa == K::ValorPis || caixa == K::ValorCofins;
    // The other box's field is written from `marcadaOutra`, so a caller that leaves out this
    // argument for PIS or COFINS clears the other release.
    if (pisCofins) // both release fields follow their boxes
        item.Grava(Regra(caixa == K::ValorPis ? K::ValorCofins : K::ValorPis).campo, marcadaOutra ? 1 : 0);

    switch (caixa) {
    case K::BaseIcms:
        c.edit = marcada ? EstadoControle::Liberado : EstadoControle::NaoLiberado;
        c.foca = marcada;
        // Checking the base keeps the typed base, so only the ICMS value is recomputed from it;
        // unchecking recomputes the base, the ICMS value and the PIS and COFINS bases and values.
        // A change not made by the user asks for no recomputation.
        if (pelaUsuario) {
            if (marcadaOutra)
                c.desmarcar.push_back(K::ValorIcms);
            Chaves k;
            k.atualizaBase = !marcada;
            k.atualizaValorImposto = true;
            k.atualizaBasePisCofins = k.atualizaValorPis = k.atualizaValorCofins = !marcada;
            c.recalcula = k;
        }
        c.reavaliaRegras = true;
        return c;
    case K::ValorIcms:
    case K::Desoneracao:
        // This early return also happens on an uncheck, and then neither a recomputation nor a
        // re-evaluation of the entry taxes is requested.
        if (semCodigo(item.Texto(F::CODIGO_SITUACAO_TRIBUTARIA).isEmpty(), {caixa}))
            return c;
        c.validacao = caixa == K::ValorIcms ? ValidacaoCaixa::Icms : ValidacaoCaixa::Liberado;
        if (caixa == K::Desoneracao)
            c.edit = marcada ? EstadoControle::Liberado : EstadoControle::NaoLiberado;
        break;
    case K::ValorIpi:
        if (semCodigo(item.Texto(F::SITUACAO_TRIBUTARIA_IPI).isEmpty(), {caixa}))
            return c;
        c.validacao = ValidacaoCaixa::Ipi;
        break;
    case K::ValorIss:
        // ISS has no situation code to test: its base and its rate must both be above zero.
        if (semCodigo(!MaiorQueZero(item.Valor(F::BASE_CALCULO_ISS)) ||
                          !MaiorQueZero(item.Valor(F::ALIQUOTA_ISS)),
                      {caixa}))
            return c;
        c.validacao = ValidacaoCaixa::Dependente;
        break;
    case K::ValorPis:
    case K::ValorCofins:
        // PIS and COFINS share the code, so without it both boxes are unchecked and both fields
        // cleared.
        if (semCodigo(item.Texto(F::SITUACAO_TRIBUTARIA_PIS).isEmpty(), {K::ValorPis, K::ValorCofins}))
            return c;
        c.validacao = ValidacaoCaixa::PisCofins;
        break;
    }
    c.foca = marcada;
    // Checking one of these boxes recomputes nothing, since the value at hand is the one to keep;
    // unchecking by hand brings the computed value back.
    if (!marcada && pelaUsuario)
        c.recalcula = regra.aoDesmarcar;
    c.reavaliaRegras = true;
    return c;
}

} // namespace invoice_items
