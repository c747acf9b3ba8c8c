/*
 * Recomputes the taxes of an invoice item and says how the editor's controls must follow.
 * verifica_situacao is the centre: it reads the facts of the tax codes from a FonteFiscal, then
 * writes ICMS, IPI, PIS/COFINS and ISS onto the item in that order, later steps reading fields
 * that earlier ones wrote. EstadoEditor carries the codes and switches from one call to the next.
 * Screen changes are only collected in ResultadoVerificacao, and AplicaTela puts them on the form.
 * FonteFiscalBanco answers from the database and remembers what it read until Esquece.
 */
#include "invoice_items/CalculoImpostoItem.h"

#include "framework/Rotinas.h"
#include "invoice_items/ValidaTributacaoItem.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DataAware.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditLook.h"

#include <QPalette>
#include <QWidget>

namespace invoice_items {

using core::Decimal;
using F = CampoItem;
using xelpa::PorCento;

const QString kMsgDesoneracaoIntegral = QStringLiteral(
    "Alíquota de desoneração de 100%: não há valor da operação sobre o qual calcular a desoneração. "
    "O valor desonerado fica zerado. Por favor verifique!");

namespace {

const QColor kCorInativa(244, 247, 252); // the inactive-border colour of a locked edit
const Decimal kCem = 100;

// Requests are appended, never merged: when a control is named twice the later request wins, both
// in Habilitado and in AplicaTela. With `cor` false the control's colour is left alone.
void Tela(ResultadoVerificacao& r, std::initializer_list<const char*> controles, bool habilitado,
          bool cor = true) {
    for (const char* c : controles)
        r.tela.push_back({QString::fromLatin1(c), habilitado, cor});
}

// Steps on the differential-rate edits: with automatic entry taxes off the CFOP opens or locks
// the group; the base edit and its box follow the CFOP in any case.
void EditsDifal(ResultadoVerificacao& r, bool automatico, bool permiteDifal) {
    // With automatic entry taxes on, this block is skipped and only the two requests at the end
    // apply.
    if (!automatico) {
        if (!permiteDifal) {
            Tela(r, {"DBEdit45", "DBEdit37", "Edt_AliquotaEstadoOrigem"}, false);
        } else {
            Tela(r, {"DBEdit45"}, false, false);
            Tela(r, {"DBEdit37", "DBEditBASEDIFERENCIAL", "Edt_AliquotaEstadoOrigem"}, true);
            Tela(r, {"CKLIBERABASEDIF"}, true, false);
        }
    }
    Tela(r, {"DBEditBASEDIFERENCIAL"}, permiteDifal);
    Tela(r, {"CKLIBERABASEDIF"}, permiteDifal, false);
}

void SubstituicaoTributaria(ResultadoVerificacao& r, ItemImposto& item, bool automatico, int substituicao) {
    // The two ST groups exclude each other: code 1 opens the group with credit and clears the
    // retained one, any other value does the reverse. The rate edits follow only while automatic
    // entry taxes are off, but the fields of the closed group are cleared in both modes.
    if (substituicao == 1) {
        Tela(r, {"GBAproveitamentoCreditoICMSST", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST"}, true);
        if (!automatico)
            Tela(r, {"ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"}, true);
        Tela(r,
             {"GBSemAproveitamentoCreditoICMSST", "DBLCBFormatoICMSST", "BASE_CALCULO_ICMS_ST_RETIDO",
              "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"},
             false);
        // The format goes to Null rather than 0, so the item holds no choice of retained format
        // while the code has substitution.
        item.Grava(F::FORMATO_ICMS_ST_RETIDO, QVariant());
        for (F c :
             {F::BASE_CALCULO_ICMS_ST_RETIDO, F::ALIQUOTA_ICMS_ST_RETIDO, F::ALIQUOTA_RED_ICMS_ST_RETIDO})
            item.GravaDec(c, 0);
        return;
    }
    Tela(r, {"GBAproveitamentoCreditoICMSST", "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST"}, false);
    if (!automatico)
        Tela(r, {"ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"}, false);
    for (F c : {F::BASE_CALCULO_ICMS_ST, F::ALIQUOTA_ICMS_ST, F::ALIQUOTA_REDUCAO_ICMS_ST})
        item.GravaDec(c, 0);
    Tela(r, {"GBSemAproveitamentoCreditoICMSST", "DBLCBFormatoICMSST", "VALOR_ICMS_ST_RETIDO"}, true);
    // Only formats 1 and 2 open the retained base and rates. For any other format the last request
    // below also locks VALOR_ICMS_ST_RETIDO, overriding the one just made that enabled it.
    const int formato = item.Int(F::FORMATO_ICMS_ST_RETIDO);
    if (formato == 1 || formato == 2) {
        Tela(r, {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"},
             true);
        if (item.Dec(F::VALOR_ICMS_ST_RETIDO).IsZero())
            item.GravaDec(F::VALOR_ICMS_ST, 0);
    } else {
        Tela(r,
             {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO",
              "VALOR_ICMS_ST_RETIDO"},
             false);
    }
}

// The list amount: list unit value x purchase quantity, to cents with halves away from zero.
Decimal ValorPauta(const ItemImposto& item) {
    const Decimal pauta = item.Dec(F::VALOR_UNITARIO_PAUTA);
    // A list price that is zero or negative gives an amount of 0. A price of 1.15 for a quantity
    // of 0.1 is 0.115, which becomes 0.12.
    if (!(pauta > 0))
        return 0;
    return (pauta * item.Dec(F::QUANTIDADE_CONVERSAO)).Round(2, core::RoundingMode::HalfAwayFromZero);
}

// What the item's ICMS takes from the invoice: its discount, total and expenses, the apportionment on.
xelpa::IcmsItemEntrada EntradaDaNota(const NotaItem& nota) {
    // Used for the full ICMS computation and, before it, to learn whether the other items'
    // apportionment will be needed. The discount counts only while it is enabled on the invoice,
    // and the total to apportion over is products plus services.
    xelpa::IcmsItemEntrada e;
    e.descontoNota = (nota.descontoHabilitado && !nota.descontos.IsZero()) ? nota.descontos : Decimal();
    e.totalProdutosNota = nota.totalProdutos + nota.valorServico;
    e.despesasAcessoriasNota = nota.despesasAcessorias;
    e.ajustaRateio = true;
    return e;
}

// The ICMS base and value with the item's shares of the invoice discount and expenses.
void CalculaIcms(ResultadoVerificacao& r, ItemImposto& item, const Chaves& chaves, const NotaItem& nota,
                 bool cst090Especial, const EstadoEditor& estado, const CodigosItem& cod,
                 FonteFiscal& fonte) {
    // The calculation works on a copy of the item's current values; nothing is written to the item
    // until the result is back.
    xelpa::IcmsItemEntrada e = EntradaDaNota(nota);
    e.aliquota = item.Dec(F::ICMS);
    e.reducao = item.Dec(F::REDUCAO_ICMS);
    e.base = item.Dec(F::BASE_CALCULO_ICMS);
    e.valor = item.Dec(F::VALOR_ICMS_NFE);
    e.valorMercadoria = item.Dec(F::VALOR_MERCADORIA);
    e.valorFrete = item.Dec(F::VALOR_FRETE);
    // The IPI value enters the ICMS calculation only when the item is flagged to have it in the
    // ICMS base.
    e.valorIpi = item.Int(F::DESTACA_IPI_BASE_CALCULO_ICMS) == 1 ? item.Dec(F::VALOR_IPI) : Decimal();
    e.tipoTributacao = item.Int(F::CODIGO_TIPO_TRIBUTACAO); // the type before this call
    e.atualizaBase = chaves.atualizaBase;
    e.calculaValor = true;
    e.naoConsideraDesconto = estado.naoConsideraDesconto;
    e.cst090Especial = cst090Especial;
    e.icmsDiferido = item.Dec(F::ICMS_DIFERIDO);
    e.valorDescontoItem = item.Dec(F::VALOR_DESCONTO_ITEM);
    e.modalidadeIcms = item.Int(F::MODALIDADE_ICMS);
    e.valorPauta = ValorPauta(item);
    const core::Chave sequencialNota(item.Valor(F::SEQUENCIAL_NOTA_ENTRADA).toLongLong());
    // The other items' share and, below, the tax-included decimals are fetched only when the
    // calculation says it needs them, since either may cost a database read.
    if (xelpa::PrecisaRateioOutrosItens(e))
        e.outros = fonte.RateioOutros(sequencialNota,
                                      core::Chave(item.Valor(F::SEQUENCIAL_ITEM_ENTRADA).toLongLong()));
    if (xelpa::PrecisaCasasImpostoIncluso(e))
        fonte.CasasImpostoIncluso(e, sequencialNota);

    const xelpa::IcmsItemResultado icms = xelpa::CalculaIcmsItem(e);
    r.mensagem = icms.mensagem;
    item.GravaDec(F::ICMS, icms.aliquota);
    item.GravaDec(F::REDUCAO_ICMS, icms.reducao);
    // `e.base` is the base before this call. An import or complement invoice, for which
    // buscaBaseIcms is false, keeps a base it already has and receives the computed one only while
    // its base is zero.
    if (cod.buscaBaseIcms || e.base.IsZero())
        item.GravaDec(F::BASE_CALCULO_ICMS, icms.base);
    // With the switch off the value on the item stays, which is how a released ICMS value survives
    // a recomputation.
    if (chaves.atualizaValorImposto)
        item.GravaDec(F::VALOR_ICMS_NFE, icms.valor);
    // The shares are written whatever the switches say; verifica_situacao reads them back for the
    // IPI, PIS/COFINS and ISS bases.
    item.GravaDec(F::DESPESAS_ACESSORIAS, icms.despesasRateadas);
    item.GravaDec(F::DESCONTO_NOTA, icms.descontoRateado);
}

bool ComecaCom(const QString& texto, std::initializer_list<QChar> letras) {
    return !texto.isEmpty() && std::find(letras.begin(), letras.end(), texto.at(0)) != letras.end();
}

// The differential rate is asked for only while the item is being edited, the editor's situation
// does not begin with C, F, O or R, and material, fiscal classification, CFOP and ICMS code are
// all filled in. A field holding only spaces counts as empty.
bool VerificaCalculoDifal(const ItemImposto& item, const NotaItem& nota) {
    if (ComecaCom(nota.situacaoEditor, {u'C', u'F', u'O', u'R'}) || !item.EmEdicao())
        return false;
    for (F c : {F::CODIGO_MATERIAL, F::ID_CLASSIFICACAO_FISCAL, F::CODIGO_NATUREZA_OPERACAO,
                F::CODIGO_SITUACAO_TRIBUTARIA})
        if (item.Texto(c).trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

std::optional<bool> ResultadoVerificacao::Habilitado(const QString& controle) const {
    // Runs through the whole list so that the last request for the control decides; the result
    // stays empty when none names it.
    std::optional<bool> h;
    for (const PedidoTela& p : tela)
        if (p.controle == controle)
            h = p.habilitado;
    return h;
}

CodigosSituacao CodigosDoItem(const ItemImposto& item) {
    return {item.Texto(F::CODIGO_SITUACAO_TRIBUTARIA), item.Texto(F::SITUACAO_TRIBUTARIA_IPI),
            item.Texto(F::SITUACAO_TRIBUTARIA_PIS)};
}

// Credit of ICMS and IPI needs both the category's permission and a code of type 1: a category
// that credits ICMS gives none for a code of type 3. ICMS ST looks only at the code, and PIS and
// COFINS get the same answer.
CreditosPadrao AtualizaCreditoImpostos(const CategoriaItem& categoria, int tipoIcms, int substituicao,
                                       int tipoIpi, int tipoPisCofins, int incideCustoMedio) {
    CreditosPadrao c;
    c.icms = categoria.creditaIcms == 1 && tipoIcms == 1;
    c.icmsSt = substituicao == 1;
    c.ipi = categoria.creditaIpi == 1 && tipoIpi == 1;
    c.pis = c.cofins = tipoPisCofins == 1 && incideCustoMedio == 1;
    return c;
}

void DeduzIcmsBasePisCofins(ItemImposto& item, const NotaItem& nota, FonteFiscal& fonte,
                            const Decimal& valorMercadoria, const Decimal& despesas, const Decimal& desconto,
                            const Decimal& frete) {
    // Nothing changes unless the supplier's flag is exactly 1, so the bases set by the caller
    // stand for other suppliers.
    if (fonte.LiminarExcluiIcmsBasePis(nota.codigoFornecedor) != 1)
        return;
    DeducoesPisCofins d;
    // An item exception replaces the company's four deductions as a whole; a switch that is 0 on
    // the item is not filled in from the company.
    if (item.Int(F::POSSUI_EXCECAO_BASE_PIS_COFINS) == 1)
        d = {item.Int(F::DEDUZ_ICMS_BASE_PIS), item.Int(F::DEDUZ_ICMS_BASE_COFINS),
             item.Int(F::DEDUZ_FECP_BASE_PIS), item.Int(F::DEDUZ_FECP_BASE_COFINS)};
    else
        d = fonte.DeducoesEmpresa(nota.codigoEmpresa);
    // Goods 1000, expenses 50, discount 30 and freight 80 give 1100. With ICMS of 180 deducted the
    // base is 920, and with a FECP of 20 deducted as well it is 900.
    const Decimal s = valorMercadoria + despesas - desconto + frete;
    const Decimal icms = item.Dec(F::VALOR_ICMS_DESTACADO_NFE);
    const Decimal fecp = item.Dec(F::DIFAL_VALOR_COMBATE_POBREZA);
    const auto base = [&](int deduzIcms, int deduzFecp) {
        Decimal b = s;
        if (deduzIcms == 1)
            b -= icms;
        if (deduzFecp == 1)
            b -= fecp;
        // Deductions larger than the sum give a base of zero, not a negative one.
        return b > 0 ? b : Decimal();
    };
    // PIS and COFINS have separate switches, so the two bases may differ from here on.
    item.GravaDec(F::BASE_CALCULO_PIS, base(d.icmsPis, d.fecpPis));
    item.GravaDec(F::BASE_CALCULO_COFINS, base(d.icmsCofins, d.fecpCofins));
}

// The order of the steps matters: fields closed by a code are zeroed first, because the ICMS
// calculation reads them; the apportioned shares come next, and the other taxes build their bases
// on those. When the editor has verification switched off or the invoice's situation is F, the
// item is left untouched and `executou` tells the caller so.
ResultadoVerificacao verifica_situacao(ItemImposto& item, const CodigosSituacao& codigos,
                                       const Chaves& chaves, const NotaItem& nota,
                                       const CategoriaItem& categoria, EstadoEditor& estado,
                                       FonteFiscal& fonte) {
    ResultadoVerificacao r;
    if (!estado.executaVerificaSituacao || nota.situacao == QStringLiteral("F"))
        return r;
    r.executou = true;
    const bool automatico = estado.impostoEntradaAutomatico;
    const bool categoriaEspecial =
        categoria.notaTransferenciaIcms == 1 || categoria.possuiRegimeEspecial == 1;
    const bool cst090Especial =
        categoriaEspecial && item.Texto(F::CODIGO_SITUACAO_TRIBUTARIA) == QStringLiteral("090");
    // For code 090 in a special category, the rate in `aliqNew` is written back where a code of
    // another type would zero it.
    const Decimal aliquotaMantida = cst090Especial ? estado.aliqNew : Decimal();

    // The invoice's apportionment that the ICMS below asks for is announced, to go with the codes' read.
    if (nota.creditoCiap == 0 && xelpa::PrecisaRateioOutrosItens(EntradaDaNota(nota)))
        fonte.AnunciaRateio(core::Chave(item.Valor(F::SEQUENCIAL_NOTA_ENTRADA).toLongLong()));
    const CodigosItem cod =
        fonte.Codigos(codigos.icms, codigos.ipi, codigos.pisCofins, item.Valor(F::CODIGO_NATUREZA_OPERACAO),
                      item.Valor(F::SEQUENCIAL_NOTA_ENTRADA));
    // Left in the editor's state so that facts of the last codes read remain available after this
    // call.
    estado.vDiferimento = cod.diferimento;
    estado.vCodigoTipoReducao = cod.tipoReducao;
    estado.vCodigoSituacaoTributaria = codigos.icms;

    EditsDifal(r, automatico, cod.tipoNatureza == QStringLiteral("FE") || estado.cteDifal);

    // With automatic entry taxes on, neither the rate nor the reduction is touched here. Otherwise
    // a type other than 1 loses both, and type 1 keeps its reduction only when the code has a
    // reduction type.
    if (!automatico) {
        if (cod.tipoIcms != 1) {
            Tela(r, {"DBEdit16"}, false);
            item.GravaDec(F::ICMS, aliquotaMantida);
            item.GravaDec(F::REDUCAO_ICMS, 0);
        } else if (cod.tipoReducao != 0) {
            Tela(r, {"DBEdit16"}, true);
        } else {
            Tela(r, {"DBEdit16"}, false);
            if (item.EmEdicao())
                item.GravaDec(F::REDUCAO_ICMS, 0);
        }
    }

    SubstituicaoTributaria(r, item, automatico, cod.substituicao);

    // Deferral edit: white and enabled when the code allows deferral, else locked and zeroed.
    r.tela.push_back({QStringLiteral("edtIcmsDiferido"), cod.diferimento == 1, true});
    // Has to precede the ICMS calculation, which reads this percentage; one left over from a
    // former code would still enter the result.
    if (cod.diferimento != 1)
        item.GravaDec(F::ICMS_DIFERIDO, 0);

    Decimal despesas, desconto;
    // With a CIAP credit the ICMS fields are not recalculated, and expenses and discount stay zero
    // in the bases computed below.
    if (nota.creditoCiap == 0) {
        CalculaIcms(r, item, chaves, nota, cst090Especial, estado, cod, fonte);
        // Written only after CalculaIcms, which needs the type the item had before this call.
        item.Grava(F::CODIGO_TIPO_TRIBUTACAO, cod.tipoIcms);
        despesas = item.Dec(F::DESPESAS_ACESSORIAS);
        desconto = item.Dec(F::DESCONTO_NOTA);
        r.calculaDifal = VerificaCalculoDifal(item, nota);
    }

    const Decimal mercadoria = item.Dec(F::VALOR_MERCADORIA);
    const Decimal frete = item.Dec(F::VALOR_FRETE);
    // `naoConsideraDesconto` takes the discount out of the IPI and ISS bases only; the PIS and
    // COFINS base below deducts it in either case.
    const Decimal descontoSeConsidera = estado.naoConsideraDesconto ? Decimal() : desconto;

    // Taxed IPI: goods 1000, expenses 50, freight 80 and discount 30 give a base of 1100, and a
    // rate of 10 gives 110. The value is taken from the base on the item, so with the base switch
    // off it follows the base already there.
    if (cod.tipoIpi == 1) {
        if (chaves.atualizaBaseIpi)
            item.GravaDec(F::BASE_CALCULO_IPI, mercadoria + despesas + frete - descontoSeConsidera);
        if (chaves.atualizaValorIpi)
            item.GravaDec(F::VALOR_IPI_NFE, PorCento(item.Dec(F::BASE_CALCULO_IPI), item.Dec(F::IPI)));
    } else {
        // The other types lose their rate even with both switches off, and their base includes the
        // item's VALOR_IPI.
        item.GravaDec(F::IPI, 0);
        if (chaves.atualizaBaseIpi)
            item.GravaDec(F::BASE_CALCULO_IPI,
                          mercadoria + despesas + item.Dec(F::VALOR_IPI) + frete - descontoSeConsidera);
        if (chaves.atualizaValorIpi)
            item.GravaDec(F::VALOR_IPI_NFE, 0);
    }

    // An invoice of a complement category keeps the bases the item already has.
    if (chaves.atualizaBasePisCofins && nota.categoriaNotaComplemento == 0) {
        const Decimal base = mercadoria + despesas - desconto + frete;
        item.GravaDec(F::BASE_CALCULO_PIS, base);
        item.GravaDec(F::BASE_CALCULO_COFINS, base);
    }
    // Comes after the plain bases because it may overwrite them with the reduced ones. It does not
    // look at `atualizaBasePisCofins`, so bases can change here with that switch off.
    if (item.Dec(F::VALOR_ICMS_DESTACADO_NFE) > 0)
        DeduzIcmsBasePisCofins(item, nota, fonte, mercadoria, despesas, desconto, frete);

    if (cod.tipoPisCofins == 1 || cod.tipoPisCofins == 3) {
        if (chaves.atualizaValorPis)
            item.GravaDec(F::VALOR_PIS_NFE,
                          PorCento(item.Dec(F::BASE_CALCULO_PIS), item.Dec(F::ALIQUOTA_PERCENTUAL_PIS)));
        if (chaves.atualizaValorCofins) {
            // Without highlighted ICMS there are no separate deductions, so COFINS takes over the
            // PIS base, replacing a different COFINS base on the item. With highlighted ICMS,
            // COFINS keeps its own.
            if (item.Dec(F::VALOR_ICMS_DESTACADO_NFE).IsZero())
                item.Grava(F::BASE_CALCULO_COFINS, item.Valor(F::BASE_CALCULO_PIS));
            item.GravaDec(F::VALOR_COFINS_NFE, PorCento(item.Dec(F::BASE_CALCULO_COFINS),
                                                        item.Dec(F::ALIQUOTA_PERCENTUAL_COFINS)));
        }
    } else {
        // Types other than 1 and 3 zero rates and values whatever the switches say; the bases
        // remain.
        for (F c : {F::ALIQUOTA_PERCENTUAL_PIS, F::VALOR_PIS_NFE, F::ALIQUOTA_PERCENTUAL_COFINS,
                    F::VALOR_COFINS_NFE})
            item.GravaDec(c, 0);
    }

    // Unlike the other bases, this one has no freight: goods 1000, expenses 50 and discount 30
    // give 1020, and a rate of 5 gives an ISS of 51.
    if (chaves.atualizaBaseIss)
        item.GravaDec(F::BASE_CALCULO_ISS, mercadoria + despesas - descontoSeConsidera);
    if (chaves.atualizaValorIss)
        item.GravaDec(F::VALOR_ISS, PorCento(item.Dec(F::BASE_CALCULO_ISS), item.Dec(F::ALIQUOTA_ISS)));

    // Credits are proposed only when one of the three codes changed since the last run, so other
    // recomputations propose none and leave the current choice to the caller.
    if (estado.sitTribOld != estado.sitTribNew || estado.sitTribPisCofinsOld != estado.sitTribPisCofinsNew ||
        estado.sitTribIpiOld != estado.sitTribIpiNew) {
        if (!automatico)
            r.creditos = AtualizaCreditoImpostos(categoria, cod.tipoIcms, cod.substituicao, cod.tipoIpi,
                                                 cod.tipoPisCofins, cod.incideCustoMedio);
    }
    // Done after the comparison and also in automatic mode, so a change of code counts once.
    // Setting the new codes before the call is up to the caller.
    estado.sitTribOld = estado.sitTribNew;
    estado.sitTribPisCofinsOld = estado.sitTribPisCofinsNew;
    estado.sitTribIpiOld = estado.sitTribIpiNew;

    // Runs last because it replaces the VALOR_ICMS_NFE computed above with the part still due. It
    // applies only to categories with a special regime, on an item being edited.
    if (chaves.atualizaValorDesoneracao && categoria.possuiRegimeEspecial == 1 && item.EmEdicao()) {
        estado.vValorIcms = estado.vValorDesonerado = 0;
        const Decimal aliquota = item.Dec(F::ALIQUOTA_DESONERACAO);
        if (aliquota > 0) {
            const IcmsDiferido d =
                CalculaIcmsDiferido(item.Dec(F::BASE_CALCULO_ICMS), item.Dec(F::ICMS), aliquota);
            item.GravaDec(F::VALOR_ICMS_NFE, d.devido);
            item.GravaDec(F::VALOR_DESONERACAO, d.desonerado);
            estado.vValorIcms = d.devido;
            estado.vValorDesonerado = d.desonerado;
        }
        // A rate of zero clears an exempted value left from before and keeps the ICMS value as
        // computed above.
        if (aliquota.IsZero() && item.Dec(F::VALOR_DESONERACAO) > 0)
            item.GravaDec(F::VALOR_DESONERACAO, 0);
    }
    return r;
}

ResultadoVerificacao RecalculaPisCofinsIcmsDestacado(ItemImposto& item, const NotaItem& nota,
                                                     const CategoriaItem& categoria, EstadoEditor& estado,
                                                     FonteFiscal& fonte) {
    // The default result has `executou` off, as when verifica_situacao declines to run.
    if (!item.EmEdicao())
        return {};
    // Must be copied before verifica_situacao, which takes the highlighted ICMS from the item when
    // it reduces the PIS and COFINS bases.
    if (estado.vCodigoTipoTributacao == 1)
        item.Grava(F::VALOR_ICMS_DESTACADO_NFE, item.Valor(F::VALOR_ICMS_NFE));
    Chaves chaves;
    // The bases are rebuilt only for a supplier whose flag excludes ICMS from them. The values are
    // recomputed unless their boxes are released.
    chaves.atualizaBasePisCofins = fonte.LiminarExcluiIcmsBasePis(nota.codigoFornecedor) == 1;
    chaves.atualizaValorPis = !estado.liberadoPis;
    chaves.atualizaValorCofins = !estado.liberadoCofins;
    return verifica_situacao(item, CodigosDoItem(item), chaves, nota, categoria, estado, fonte);
}

// Gives three candidate amounts for the same exemption. With base and goods of 1000, a rate of 20
// and a reduction of 50, f1 is 200, f2 is 20000 / 80 = 250 and f3 is 125.
FormulasDesoneracao CalculaFormulasDesoneracao(const Decimal& aliquota, const Decimal& base,
                                               const Decimal& valorMercadoria, const Decimal& reducao) {
    FormulasDesoneracao f;
    f.f1 = PorCento(base, aliquota);
    const Decimal resto = kCem - aliquota; // (1 - A/100) x 100
    // At a rate of 100 the divisor of f2 and f3 is zero, so both are left at their defaults and
    // the message explains it; f1 needs no division and is already set.
    if (resto.IsZero()) {
        f.mensagem = kMsgDesoneracaoIntegral;
        return f;
    }
    constexpr int kCasas = 10;
    // V / (1 - A/100) x A/100 = V x A / (100 - A)
    f.f2 = Decimal::Div(valorMercadoria * aliquota, resto, kCasas, core::RoundingMode::HalfEven);
    // (1 - A/100 x (1 - Rd/100)) x V / (1 - A/100) - V = (100 - A x (1 - Rd/100)) x V / (100 - A) - V
    const Decimal fator = kCem - aliquota + PorCento(aliquota, reducao);
    // For the example above the factor is 100 - 20 + 10 = 90, and 90 x 1000 / 80 - 1000 = 125.
    // Multiplying first and dividing once keeps the rounding to a single step at ten places.
    f.f3 =
        Decimal::Div(fator * valorMercadoria, resto, kCasas, core::RoundingMode::HalfEven) - valorMercadoria;
    return f;
}

namespace {

// 1 when the invoice's category takes the ICMS base from the item (neither import nor complement),
// 0 otherwise; Null when there is no such invoice.
const QString kBuscaBaseIcms =
    QStringLiteral("(SELECT CASE WHEN (c.importacao = 1) OR (c.nota_complemento = 1) THEN 0 ELSE 1 END"
                   "   FROM xelpa_mat.nota_entrada ne, xelpa_mat.categoria_nota_entrada c"
                   "  WHERE ne.sequencial_categoria_entrada = c.sequencial_categoria_entrada"
                   "    AND ne.sequencial_nota_entrada = :seq_nota_entrada)");

} // namespace

// Asks the same subquery that the codes' read embeds, so both give the same answer for an invoice.
// An unknown invoice yields Null, which counts as false.
bool BuscaBaseICMS(const QVariant& sequencialNota) {
    auto q =
        ConsultaPreparada(QStringLiteral("SELECT ") + kBuscaBaseIcms + QStringLiteral(" AS busca_base_icms"));
    q->ParamByName(QStringLiteral("seq_nota_entrada")).SetValue(sequencialNota);
    q->Open();
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("busca_base_icms")).AsInteger() == 1;
}

// ---------------------------------------------------------------------------------------------
// Database facts

namespace {

// A value as part of a key of what a source has read: Null apart from every text.
QString Chave(const QVariant& v) {
    return db::IsNull(v) ? QStringLiteral("\x01") : v.toString();
}

// Starts from a one-row select and attaches the rest by left joins and scalar subqueries, so an
// unknown code yields Null columns instead of no row. The configuration and the invoice's index
// come along so that the tax-included decimals need no read of their own.
const QString kCodigos =
    QStringLiteral(
        "SELECT coalesce(s.codigo_tipo_tributacao, 0) AS tipo_icms,"
        "       coalesce(s.substituicao_tributaria, 0) AS substituicao,"
        "       coalesce(s.codigo_tipo_reducao, 0) AS tipo_reducao,"
        "       coalesce(s.diferimento, 0) AS diferimento,"
        "       (SELECT coalesce(i.codigo_tipo_tributacao, 0) FROM xelpa_fis.situacao_tributaria_ipi i"
        "         WHERE i.codigo_situacao_ipi = :ipi) AS tipo_ipi,"
        "       p.tipo_pis_cofins, p.incide_custo_medio,"
        "       (SELECT n.tipo_natureza FROM xelpa_mat.natureza_operacao n"
        "         WHERE n.codigo_natureza_operacao = :cfop) AS tipo_natureza,"
        "       %1 AS busca_base_icms,"
        "       cfg.codigo_pais_empresa AS pais_empresa, cfg.moeda_nacional,"
        "       (SELECT n.codigo_indice FROM xelpa_mat.nota_entrada n"
        "         WHERE n.sequencial_nota_entrada = :seq_nota_entrada) AS indice_nota"
        "  FROM (SELECT 1) um"
        "  LEFT JOIN (SELECT codigo_pais_empresa, moeda_nacional FROM xelpa.config_xelpa) cfg"
        "    ON true"
        "  LEFT JOIN xelpa_fis.situacao_tributaria s ON s.codigo_situacao_tributaria = :icms"
        "  LEFT JOIN (SELECT coalesce(codigo_tipo_tributacao, 0) AS tipo_pis_cofins,"
        "                    coalesce(incide_custo_medio, 0) AS incide_custo_medio"
        "               FROM xelpa_fis.situacao_tributaria_pis_cofins"
        "              WHERE codigo_situacao_pis_cofins = :pis) p ON true")
        .arg(kBuscaBaseIcms);

} // namespace

CodigosItem FonteFiscalBanco::Codigos(const QString& icms, const QString& ipi, const QString& pisCofins,
                                      const QVariant& cfop, const QVariant& sequencialNota) {
    // All five parameters form the key, since each can change the answer. The separator keeps
    // neighbours apart: "1" and "23" do not give the same key as "12" and "3".
    const QString chave =
        QStringList{Chave(icms), Chave(ipi), Chave(pisCofins), Chave(cfop), Chave(sequencialNota)}.join(
            QChar(0x1f));
    const auto lido = m_codigos.constFind(chave);
    if (lido != m_codigos.constEnd()) {
        // Nothing read: the announced apportionment is left to RateioOutros, not to a later codes' read.
        m_rateioAnunciado.reset();
        return *lido;
    }
    auto q = ConsultaPreparada(kCodigos);
    q->ParamByName(QStringLiteral("icms")).SetAsString(icms);
    q->ParamByName(QStringLiteral("ipi")).SetAsString(ipi);
    q->ParamByName(QStringLiteral("pis")).SetAsString(pisCofins);
    q->ParamByName(QStringLiteral("cfop")).SetValue(cfop);
    q->ParamByName(QStringLiteral("seq_nota_entrada")).SetValue(sequencialNota);
    // Opens this query, together with the invoice's apportionment when one was announced.
    AbreComORateioAnunciado(*q);
    const auto inteiro = [&](const char* nome) {
        const db::Field& f = q->FieldByName(QString::fromLatin1(nome));
        // An unknown code is read as 0, which verifica_situacao treats as a type that is not
        // taxed.
        return f.IsNull() ? 0 : f.AsInteger();
    };
    CodigosItem c;
    c.tipoIcms = inteiro("tipo_icms");
    c.substituicao = inteiro("substituicao");
    c.tipoReducao = inteiro("tipo_reducao");
    c.diferimento = inteiro("diferimento");
    c.tipoIpi = inteiro("tipo_ipi");
    c.tipoPisCofins = inteiro("tipo_pis_cofins");
    c.incideCustoMedio = inteiro("incide_custo_medio");
    c.tipoNatureza = q->FieldByName(QStringLiteral("tipo_natureza")).AsString();
    c.buscaBaseIcms = inteiro("busca_base_icms") == 1;
    // Stored only once the fields have been read, so a read that throws leaves nothing in the
    // cache.
    m_codigos.insert(chave, c);
    // The invoice's tax-included decimals came with the codes: not read again for it.
    if (!db::IsNull(sequencialNota) &&
        (!m_casas || m_casas->first != core::Chave(sequencialNota.toLongLong())))
        m_casas.emplace(
            core::Chave(sequencialNota.toLongLong()),
            xelpa::CasasImpostoIncluso::De(q->FieldByName(QStringLiteral("pais_empresa")).Value(),
                                           q->FieldByName(QStringLiteral("moeda_nacional")).Value(),
                                           q->FieldByName(QStringLiteral("indice_nota")).Value()));
    return c;
}

// An unknown supplier counts as 0, and that answer is remembered too.
int FonteFiscalBanco::LiminarExcluiIcmsBasePis(const QVariant& fornecedor) {
    const QString chave = Chave(fornecedor);
    const auto lido = m_liminar.constFind(chave);
    if (lido != m_liminar.constEnd())
        return *lido;
    auto q = ConsultaPreparada(
        QStringLiteral("SELECT coalesce(liminar_excluir_icms_base_pis, 0) AS liminar"
                       "  FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = :fornecedor"));
    q->ParamByName(QStringLiteral("fornecedor")).SetValue(fornecedor);
    q->Open();
    const int liminar = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("liminar")).AsInteger();
    m_liminar.insert(chave, liminar);
    return liminar;
}

// For an unknown company the default deductions are returned and remembered.
DeducoesPisCofins FonteFiscalBanco::DeducoesEmpresa(const QVariant& empresa) {
    const QString chave = Chave(empresa);
    const auto lido = m_deducoes.constFind(chave);
    if (lido != m_deducoes.constEnd())
        return *lido;
    auto q = ConsultaPreparada(QStringLiteral(
        "SELECT coalesce(deduz_icms_pis, 0) AS a, coalesce(deduz_icms_cofins, 0) AS b,"
        "       coalesce(deduz_fecp_base_pis, 0) AS c, coalesce(deduz_fecp_base_cofins, 0) AS d"
        "  FROM xelpa_fis.empresa WHERE codigo_empresa = :empresa"));
    q->ParamByName(QStringLiteral("empresa")).SetValue(empresa);
    q->Open();
    DeducoesPisCofins d;
    if (!q->IsEmpty())
        d = {q->FieldByName(QStringLiteral("a")).AsInteger(), q->FieldByName(QStringLiteral("b")).AsInteger(),
             q->FieldByName(QStringLiteral("c")).AsInteger(),
             q->FieldByName(QStringLiteral("d")).AsInteger()};
    m_deducoes.insert(chave, d);
    return d;
}

// Reads nothing: it only notes the invoice, and only when its apportionment is not already held.
// The next call of Codigos uses or drops the note.
void FonteFiscalBanco::AnunciaRateio(core::Chave sequencialNota) {
    if (!m_rateio || m_rateio->first != sequencialNota)
        m_rateioAnunciado = sequencialNota;
}

void FonteFiscalBanco::AbreComORateioAnunciado(db::Query& q) {
    // Taken and cleared in one step before anything is opened, so an announcement serves one read
    // even when that read throws.
    const std::optional<core::Chave> nota = std::exchange(m_rateioAnunciado, std::nullopt);
    if (nota && (!m_rateio || m_rateio->first != *nota)) {
        const auto rateio = xelpa::RateioItensNota::Consulta(*nota);
        try {
            // Both queries are opened in one call. If that or the reading of the result throws,
            // the held apportionment is unchanged and control falls through to the plain open
            // below; RateioOutros then fetches the apportionment itself when asked.
            db::Query::OpenTogether({&q, rateio.get()}, {});
            m_rateio.emplace(*nota, xelpa::RateioItensNota::De(*rateio));
            return;
        } catch (const std::exception&) {
            // Read apart, each failing on its own as before.
        }
    }
    q.Open();
}

// Holds the apportionment of one invoice at a time and derives the share of the items other than
// the given one from it, so moving between items of an invoice costs no new read.
xelpa::RateioOutrosItens FonteFiscalBanco::RateioOutros(core::Chave sequencialNota,
                                                        core::Chave sequencialItem) {
    if (!m_rateio || m_rateio->first != sequencialNota)
        m_rateio.emplace(sequencialNota, xelpa::RateioItensNota::Busca(sequencialNota));
    return m_rateio->second.Outros(sequencialItem);
}

void FonteFiscalBanco::CasasImpostoIncluso(xelpa::IcmsItemEntrada& e, core::Chave sequencialNota) {
    // Normally the codes' read has already filled this; the separate query serves an invoice whose
    // decimals are not the ones held, for example after another invoice replaced them.
    if (!m_casas || m_casas->first != sequencialNota)
        m_casas.emplace(sequencialNota, xelpa::BuscaCasasImpostoIncluso(sequencialNota));
    m_casas->second.Aplica(e);
}

// Until this is called, database changes to codes, suppliers, companies or the invoice's other
// items can go unnoticed, because held answers are returned without a check.
void FonteFiscalBanco::Esquece() {
    m_codigos.clear();
    m_liminar.clear();
    m_deducoes.clear();
    m_rateio.reset();
    m_rateioAnunciado.reset();
    m_casas.reset();
}

// ---------------------------------------------------------------------------------------------
// Screens

void AplicaTela(const ResultadoVerificacao& r, QWidget* form) {
    // Applied in the order they were collected, so a later request for the same control overrides
    // an earlier one.
    for (const PedidoTela& p : r.tela) {
        QWidget* w = form->findChild<QWidget*>(p.controle);
        if (!w) {
            // A request may name a data field instead of a widget, such as BASE_CALCULO_ICMS_ST.
            // When no widget has that object name, the first DBEdit bound to the field is taken,
            // ignoring case.
            for (ui::DBEdit* e : form->findChildren<ui::DBEdit*>())
                if (e->DataField().compare(p.controle, Qt::CaseInsensitive) == 0) {
                    w = e;
                    break;
                }
        }
        // A form need not have all the controls; requests for those it lacks are skipped.
        if (!w)
            continue;
        w->setEnabled(p.habilitado);
        if (p.cor) {
            QPalette paleta = w->palette();
            // Only the Base colour of the widget's own palette changes, so its other colours stay
            // as they are.
            paleta.setColor(QPalette::Base, p.habilitado ? ui::EditableColor() : kCorInativa);
            w->setPalette(paleta);
        }
    }
    // The calculation's message comes after the controls are set, so the form already shows the
    // new state behind the dialog.
    if (!r.mensagem.isEmpty())
        ui::MessageDlg(r.mensagem, ui::mtWarning, ui::mbOK);
}

} // namespace invoice_items
