/*
 * Turns the importer's item grid and payables into what the save will write, checking them on the
 * way. Prepara drives it: the grid rows are read into plain rows and folded into items, and the
 * later steps then walk those same items, checking warehouse and unit, adding the auxiliary
 * quantity and deciding tax credits and bases. The payables are ordered and their suppliers
 * checked last. The steps share the item list and the importer's datasets, so the folding has to
 * come first. Database lookups are made once for a whole list and matched back to the items in
 * memory, and a refusal stops the preparation by an exception or through the importer's refusal
 * call.
 */
#include "xml_import/shared/GravacaoItensXml.h"
#include "xml_import/shared/GravacaoItensXml_p.h"

#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Fiscal.h"
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/shared/ImportacaoGravada.h"
#include "xml_import/shared/ListaTextos.h"
#include "xml_import/shared/RegrasGravacao.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace xml_import {
namespace gravacao_itens {

// Rounds to cents with ties going to the even digit: 2.345 becomes 2.34 and 2.355 becomes 2.36.
// Totals compared with these items must round the same way, or they can differ by a cent.
Decimal Dois(const Decimal& v) {
    return v.Round(2, RoundingMode::HalfEven);
}

// value × rate / 100, in cents.
Decimal Percentual(const Decimal& base, const Decimal& aliquota) {
    // Rounding happens once, in the division: 333.33 at 18 gives 5999.94, then 59.9994, then
    // 60.00.
    return Decimal::Div(base * aliquota, Decimal(100), 2, RoundingMode::HalfEven);
}

// A null pointer here means a column that this generation's grid lacks. This helper and the three
// after it turn that into null, empty text or zero, so LeLinhas can treat all generations alike.
bool Nulo(const db::Field* f) {
    return !f || f->IsNull();
}
QString Txt(const db::Field* f) {
    return f ? f->AsString() : QString();
}
QVariant Val(const db::Field* f) {
    return f ? f->Value() : QVariant();
}
// A missing column counts as zero, so the sums made later are unaffected by it.
Decimal DecP(const db::Field* f) {
    return f ? f->AsBCD() : Decimal();
}

// Reads the whole grid, in the order the dataset currently has, into plain rows that the grouping
// can reorder freely. It moves the dataset's cursor and leaves it past the last row, so a caller
// that needs the current row must restore it.
std::vector<Linha> LeLinhas(db::MemDataSet& d) {
    // A field the generation's grid does not have reads as Null.
    auto f = [&d](const char* nome) -> const db::Field* {
        return d.FindField(QLatin1String(nome));
    };
    // The fields are looked up by name once, before the loop, and not again for each row; the
    // pointers are used only while this function runs.
    const db::Field *produtoDe = f("ProdutoDe"), *produtoPara = f("ProdutoPara"),
                    *descricaoPara = f("DescricaoProdutoPara"), *produtoDescricao = f("ProdutoDescricao"),
                    *unidadeMedida = f("UnidadeMedida"), *unidadeMaterial = f("UnidadeMaterial"),
                    *unidadeEstoque = f("UnidadeEstoque"), *cfopDe = f("CfopDe"), *cfopPara = f("CfopPara"),
                    *icmsDe = f("IcmsDe"), *icmsPara = f("IcmsPara"), *ipiDe = f("IpiDe"),
                    *ipiPara = f("IpiPara"), *cofinsDe = f("CofinsDe"), *cofinsPara = f("CofinsPara"),
                    *agrupar = f("AgruparMaterial"), *idItem = f("id_item"),
                    *notaSaida = f("SequencialNotaSaida"), *almoxarifado = f("CodigoAlmoxarifado"),
                    *aplicacao = f("AplicacaoDireta"), *cxPc = f("QtdeCxPc"), *fator = f("FatorConversao"),
                    *idIcms = f("id_parametro_imp_ent_ICMS"), *idIpi = f("id_parametro_imp_ent_IPI"),
                    *idPis = f("id_parametro_imp_ent_PISCOFINS"), *formato = f("FORMATO_ICMS_ST_RETIDO"),
                    *qtde = f("ProdutoQtde"), *convertida = f("QuantidadeConvertida"),
                    *compra = f("QuantidadeCompra"), *valor = f("ProdutoValor"), *aIcms = f("AliquotaIcms"),
                    *aIcmsSt = f("AliquotaIcmsST"), *aIpi = f("AliquotaIPI"), *aPis = f("AliquotaPis"),
                    *aCofins = f("AliquotaCofins"), *reducao = f("ReducaoIcms"),
                    *bIcms = f("BaseCalculoIcms"), *vIcms = f("ValorIcms"), *bIcmsSt = f("BaseCalculoIcmsST"),
                    *vIcmsSt = f("ValorIcmsST"), *bIpi = f("BaseCalculoIPI"), *vIpi = f("ValorIPI"),
                    *bPis = f("BaseCalculoPIS"), *vPis = f("ValorPIS"), *bCofins = f("BaseCalculoCofins"),
                    *vCofins = f("ValorCofins"), *desconto = f("DescontoItem"),
                    *despesas = f("DespesasAcessorias"), *frete = f("ValorFrete"),
                    *bStRet = f("BASE_CALCULO_ICMS_ST_RETIDO"), *aStRet = f("ALIQUOTA_ICMS_ST_RETIDO"),
                    *rStRet = f("ALIQUOTA_RED_ICMS_ST_RETIDO"), *vStRet = f("VALOR_ICMS_ST_RETIDO");
    std::vector<Linha> linhas;
    linhas.reserve(size_t(d.RecordCount()));
    for (d.First(); !d.Eof(); d.Next()) {
        Linha l;
        l.produtoDe = Txt(produtoDe);
        // The codes chosen by the user are trimmed because they are later compared, used as lookup
        // keys and tested for being empty. The document's own codes are kept as they came.
        l.produtoPara = Txt(produtoPara).trimmed();
        l.descricaoPara = Txt(descricaoPara);
        l.produtoDescricao = Txt(produtoDescricao);
        l.unidadeMedida = Txt(unidadeMedida).trimmed();
        l.unidadeMaterial = Txt(unidadeMaterial).trimmed();
        l.unidadeEstoque = Txt(unidadeEstoque).trimmed();
        l.cfopDe = Txt(cfopDe);
        l.cfopPara = Txt(cfopPara).trimmed();
        l.icmsDe = Txt(icmsDe);
        l.icmsPara = Txt(icmsPara).trimmed();
        l.ipiDe = Txt(ipiDe);
        l.ipiPara = Txt(ipiPara).trimmed();
        l.cofinsDe = Txt(cofinsDe);
        l.cofinsPara = Txt(cofinsPara).trimmed();
        l.agrupar = (agrupar && agrupar->AsBoolean());
        l.idItem = idItem ? int(idItem->AsInteger()) : 0;
        // Taken from the trimmed text. This value, not the text, is what decides which rows belong
        // to the same item.
        l.material = CodigoDoTexto(l.produtoPara);
        l.notaSaida = Val(notaSaida);
        // The shipment invoice is kept twice: the variant preserves a null for the item, while
        // this number is what the rows are sorted and grouped by. A missing column gives 0, which
        // puts all rows of a material in one group.
        l.chaveNotaSaida = notaSaida ? notaSaida->AsLargeInt() : 0;
        l.almoxarifado = Val(almoxarifado);
        l.aplicacaoDireta = Val(aplicacao);
        l.qtdeCxPc = Val(cxPc);
        // A null factor stays null in the row; the groupings are what turn it into zero on the
        // item.
        l.fator = Nulo(fator) ? QVariant() : Numero(fator->AsBCD());
        l.idIcms = Val(idIcms);
        l.idIpi = Val(idIpi);
        l.idPisCofins = Val(idPis);
        l.formatoSt = Val(formato);
        l.qtde = DecP(qtde);
        l.convertida = DecP(convertida);
        // Kept apart because the decimal alone cannot tell a missing quantity from a zero one.
        // agrupaPorMaterial refuses a null even on a complement invoice, where it accepts a zero.
        l.convertidaNula = Nulo(convertida);
        l.compra = DecP(compra);
        l.valor = DecP(valor);
        l.aliquotaIcms = DecP(aIcms);
        l.aliquotaIcmsSt = DecP(aIcmsSt);
        l.aliquotaIpi = DecP(aIpi);
        l.aliquotaPis = DecP(aPis);
        l.aliquotaCofins = DecP(aCofins);
        l.reducaoIcms = DecP(reducao);
        l.baseIcms = DecP(bIcms);
        l.valorIcms = DecP(vIcms);
        l.baseIcmsSt = DecP(bIcmsSt);
        l.valorIcmsSt = DecP(vIcmsSt);
        l.baseIpi = DecP(bIpi);
        l.valorIpi = DecP(vIpi);
        l.basePis = DecP(bPis);
        l.valorPis = DecP(vPis);
        l.baseCofins = DecP(bCofins);
        l.valorCofins = DecP(vCofins);
        l.desconto = DecP(desconto);
        l.despesas = DecP(despesas);
        l.frete = DecP(frete);
        l.baseStRetido = DecP(bStRet);
        l.aliquotaStRetido = DecP(aStRet);
        l.reducaoStRetido = DecP(rStRet);
        l.valorStRetido = DecP(vStRet);
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// What every grouping adds of a row to its item: the value, the bases, the taxes and the discount.
void SomaValores(ItemGravacao& g, const Linha& l) {
    // Only amounts are added here. Quantities, rates and codes are left to each grouping because
    // the two treat them differently, and expenses, freight and retained substitution are added by
    // agrupa alone.
    g.valor += l.valor;
    g.baseIcms += l.baseIcms;
    g.valorIcms += l.valorIcms;
    g.baseIcmsSt += l.baseIcmsSt;
    g.valorIcmsSt += l.valorIcmsSt;
    g.baseIpi += l.baseIpi;
    g.valorIpi += l.valorIpi;
    g.basePis += l.basePis;
    g.valorPis += l.valorPis;
    g.baseCofins += l.baseCofins;
    g.valorCofins += l.valorCofins;
    g.desconto += l.desconto;
}

// The item's unit value in the document's unit; none without quantity.
Decimal Unitario(const ItemGravacao& g) {
    // Ten decimals are kept so that multiplying back by the quantity stays close to the value:
    // 100.00 over 3 gives 33.3333333333. The test also avoids dividing by zero on a complement
    // invoice, where the quantity may be zero.
    return g.quantidade > Decimal() ? Decimal::Div(g.valor, g.quantidade, 10, core::RoundingMode::HalfEven)
                                    : Decimal();
}

// A situation code of a credit decision: its taxation kind and its flag (ICMS: substitution; PIS and
// COFINS: taxed at rate zero).
struct Situacao {
    // For decideCreditos the value 1 means that the credit is taken; any other value of a known
    // code denies it.
    int tipo = 0;
    // Read differently by tax: 1 grants the substitution credit for ICMS, but denies the credit
    // for PIS and COFINS.
    int marca = 0;
};
using Situacoes = std::map<QString, Situacao>;

// A code looked up as written, else left-padded to three characters (the tables hold ICMS codes of
// three and IPI codes of two).
std::optional<Situacao> Procura(const Situacoes& s, const QString& codigo) {
    // The code as written wins over the padded one. "41" is tried as "41" and then as "041"; a
    // code of three or more characters is not changed by the padding, so it is simply tried twice.
    for (const QString& c : {codigo, codigo.rightJustified(3, QLatin1Char('0'))})
        if (const auto it = s.find(c); it != s.end())
            return it->second;
    // No match is a result of its own: decideCreditos treats an unknown code as one that gives the
    // credit for IPI and ICMS, and as one that gives none for substitution.
    return std::nullopt;
}

} // namespace gravacao_itens

namespace {
// Both groupings refuse a row without quantity with this text.
QString ItensSemQuantidade() {
    return QStringLiteral("Atenção! Existem itens sem quantidade informada!\r\nPara gravar o item é "
                          "necessário que a quantidade esteja preenchida! Por Favor Verifique os itens!");
}
} // namespace

GravacaoItensXml::GravacaoItensXml(ImportacaoGravada& importacao, const CategoriaGravacao& categoria,
                                   bool nfe, const RegrasGravacao& regras)
    : m_imp(importacao)
    , m_categoria(categoria)
    , m_regras(regras)
    , m_nfe(nfe) {}

GravacaoItensXml::~GravacaoItensXml() = default;

// ------------------------------------------------------------------ before the unit

void GravacaoItensXml::Prepara(const QDate& dataEntrada) {
    m_dataEntrada = dataEntrada;
    // The order matters: agrupa fills the item list that the next three steps walk, and the
    // warehouse and unit are checked before the unit is used to look up a factor. ordenaTitulos
    // works on the payables alone.
    agrupa();
    verificaItens();
    quantidadesUnd();
    decideCreditos();
    ordenaTitulos();
}

bool GravacaoItensXml::impostoAutomatico() const {
    // Both the generation's rule and the importer's own setting must be on. The ICMS calculation
    // in decideCreditos does not go through here: it pairs the same setting with a different rule.
    return m_regras.impostoEntradaAutomatico && m_imp.vImpostoEntradaAutomatico;
}

// The grid's rows folded into one item per material and shipment invoice: quantities added, or, for
// a row ticked "Agrupar Qtde*", its own quantity for the whole group; values, bases and taxes added;
// codes, units and warehouse from the last row that gives them.
void GravacaoItensXml::agrupa() {
    using namespace gravacao_itens;
    // A generation with this rule takes the other grouping whole; nothing below applies to it,
    // neither the "Agrupar" tick nor the separation by shipment invoice.
    if (m_regras.porMaterialPrimeiraLinha) {
        agrupaPorMaterial();
        return;
    }
    db::MemDataSet& grade = m_imp.RxMemoryData;
    // Reorders the grid itself, not just the rows read from it. This order remains as the
    // tie-break in the stable sort below.
    grade.SetIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    m_linhas = LeLinhas(grade);
    m_comIdItem = grade.FindField(QStringLiteral("id_item")) != nullptr;
    // The ordering below holds references and positions into these rows, so the list must not grow
    // or be reordered while the groups are being made.
    const std::vector<Linha>& lidas = m_linhas;
    // Grouped by material and shipment invoice, both as numbers; a group's unticked rows come first.
    // The rows are put in that order through their positions (a row is large to move).
    std::vector<size_t> ordem(lidas.size());
    // The sort key of each row: material, shipment invoice, tick. A row without a material code
    // gets -1, and false sorts before true, which is what puts the unticked rows of a group first.
    std::vector<std::tuple<qint64, qint64, bool>> chaves;
    chaves.reserve(lidas.size());
    for (size_t k = 0; k < lidas.size(); ++k) {
        ordem[k] = k;
        const Linha& l = lidas[k];
        chaves.emplace_back(db::IsNull(l.material) ? -1 : l.material.toLongLong(), l.chaveNotaSaida,
                            l.agrupar);
    }
    // Must be stable: rows with equal keys keep their grid order, and the item takes some values
    // from the group's first row and others from its last. An unstable sort could change those
    // values from one run to the next.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&chaves](size_t a, size_t b) { return chaves[a] < chaves[b]; });
    // Lets the loop below index the rows as if they had been sorted, without moving or copying
    // them.
    struct Ordenadas {
        const std::vector<Linha>& lidas;
        const std::vector<size_t>& ordem;
        const Linha& operator[](size_t k) const { return lidas[ordem[k]]; }
        size_t size() const { return ordem.size(); }
    } linhas{lidas, ordem};
    const bool retornoRemessa = m_imp.vRealizaApontamentoRetornoNotaRemessa == 1;
    const bool automatico = impostoAutomatico();
    // When true, a zero quantity is refused. A complement invoice may always have one, and a
    // return may unless the generation's rule demands a quantity there too.
    const bool semQuantidade =
        (m_categoria.devolucao == 0 || m_regras.quantidadeEmDevolucao) && m_categoria.notaComplemento == 0;
    m_itens.clear();
    m_itens.reserve(linhas.size());
    // Cleared once and not per group, so after the loop it holds the warehouse last taken from any
    // row.
    m_ultimoAlmoxarifado = {};
    // Each pass makes one item and then jumps to the first row of the next group. This relies on
    // the sort above: rows of the same group that were not adjacent would give two items.
    for (size_t i = 0; i < linhas.size();) {
        const Linha& primeira = linhas[i];
        // The test looks at the group's first row in sorted order. Since unticked rows come first,
        // a ticked first row means that the whole group is ticked, and such a group is not refused
        // here.
        if (semQuantidade && primeira.convertida.IsZero() && !primeira.agrupar)
            throw core::Exception(ItensSemQuantidade());
        ItemGravacao g;
        g.material = primeira.material;
        g.descricao = primeira.descricaoPara;
        g.descricaoDe = primeira.produtoDescricao;
        g.fatorConversao = db::IsNull(primeira.fator) ? Decimal() : primeira.fator.value<Decimal>();
        // The purchase quantity is the first row's and is not added up, like the factor, the
        // direct-use mark and the quantity per box around it.
        g.quantidadeCompra = primeira.compra;
        g.aplicacaoDireta = primeira.aplicacaoDireta;
        g.qtdeCxPc = primeira.qtdeCxPc;
        // The ids of the entry tax rules are carried only while those rules apply; otherwise the
        // item keeps them unset.
        if (automatico) {
            g.idIcms = primeira.idIcms;
            g.idIpi = primeira.idIpi;
            g.idPisCofins = primeira.idPisCofins;
        }
        if (retornoRemessa)
            g.notaSaida = primeira.notaSaida;
        // For documents other than an NF-e the rates come from the group's first row. For an NF-e
        // they are taken inside the loop, so there the last row's rates remain.
        if (!m_nfe) {
            g.aliquotaIpi = primeira.aliquotaIpi;
            g.aliquotaPis = primeira.aliquotaPis;
            g.aliquotaCofins = primeira.aliquotaCofins;
            g.aliquotaIcms = primeira.aliquotaIcms;
            g.aliquotaIcmsSt = primeira.aliquotaIcmsSt;
            if (m_regras.reducaoComAliquotas)
                g.reducaoIcms = primeira.reducaoIcms;
        }
        size_t j = i;
        // Compares exactly the two values the sort put first, so the loop stops at the end of the
        // group and j is where the next one starts.
        for (; j < linhas.size() && linhas[j].material == primeira.material &&
               linhas[j].chaveNotaSaida == primeira.chaveNotaSaida;
             ++j) {
            const Linha& l = linhas[j];
            // A ticked row replaces the quantity gathered so far instead of adding to it. Unticked
            // rows of 10 and 5 followed by a ticked row of 12 give 12, not 27; with several ticked
            // rows the last one counts. The amounts of all of them are still added below.
            if (l.agrupar) {
                g.quantidade = l.qtde;
                g.quantidadeConvertida = l.convertida;
                // A ticked row changes the warehouse only when it names a positive one, so it
                // cannot wipe out the one an unticked row gave. The units below follow the same
                // idea with empty texts.
                if (!db::IsNull(l.almoxarifado) && l.almoxarifado.toLongLong() > 0)
                    g.almoxarifado = m_ultimoAlmoxarifado = l.almoxarifado;
                if (!l.unidadeMedida.isEmpty())
                    g.unidadeMedida = l.unidadeMedida;
                if (!l.unidadeMaterial.isEmpty())
                    g.unidadeMaterial = l.unidadeMaterial;
                if (!l.unidadeEstoque.isEmpty())
                    g.unidadeEstoque = l.unidadeEstoque;
            } else {
                g.quantidade += l.qtde;
                g.quantidadeConvertida += l.convertida;
                // An unticked row sets warehouse, units and tax codes without testing them, so the
                // last unticked row decides, even when its value is empty. A group made of ticked
                // rows alone gets no CFOP or situation codes from here.
                g.almoxarifado = m_ultimoAlmoxarifado = l.almoxarifado;
                g.unidadeMedida = l.unidadeMedida;
                g.unidadeMaterial = l.unidadeMaterial;
                g.unidadeEstoque = l.unidadeEstoque;
                g.cfopPara = l.cfopPara;
                g.icmsPara = l.icmsPara;
                g.cofinsPara = l.cofinsPara;
                g.ipiPara = l.ipiPara;
            }
            if (m_nfe) {
                g.aliquotaIpi = l.aliquotaIpi;
                g.aliquotaPis = l.aliquotaPis;
                g.aliquotaCofins = l.aliquotaCofins;
                g.aliquotaIcms = l.aliquotaIcms;
                g.aliquotaIcmsSt = l.aliquotaIcmsSt;
            }
            // The reduction is the last row's, except on a document other than an NF-e whose
            // generation ties it to the rates; there the first row's was already taken above.
            if (m_nfe || !m_regras.reducaoComAliquotas)
                g.reducaoIcms = l.reducaoIcms;
            // Rates and the format cannot be added, so the last row's stand, while the retained
            // base and value below are summed.
            g.aliquotaStRetido = l.aliquotaStRetido;
            g.reducaoStRetido = l.reducaoStRetido;
            g.formatoSt = l.formatoSt;
            SomaValores(g, l);
            g.despesas += l.despesas;
            // Every row's freight is the item's: taking one row's would lose the others'.
            g.frete += l.frete;
            g.baseStRetido += l.baseStRetido;
            g.valorStRetido += l.valorStRetido;
        }
        // Has to wait for the end of the group: both the value and the quantity are complete only
        // now.
        g.unitario = Unitario(g);
        // Fills in a value only when the rows gave none but gave a rate: a base of 1000.00 at 1.65
        // becomes 16.50. A value that came with the rows is left alone at this point.
        if (g.valorPis.IsZero() && g.aliquotaPis > Decimal())
            g.valorPis = Percentual(g.basePis, g.aliquotaPis);
        if (g.valorCofins.IsZero() && g.aliquotaCofins > Decimal())
            g.valorCofins = Percentual(g.baseCofins, g.aliquotaCofins);
        // Without the retained-substitution rule no format is kept. With it, the rows' own format
        // counts only while the entry tax rules apply; otherwise the format is 1 when the item has
        // a substitution value and null when it has none.
        if (!m_regras.icmsStRetido)
            g.formatoSt = QVariant();
        else if (!automatico)
            g.formatoSt = g.valorIcmsSt > Decimal() ? QVariant(1) : QVariant();
        m_itens.push_back(std::move(g));
        i = j;
    }
}

// One item per own material, in material order: codes, units, warehouse and rates of the material's
// first row; quantities, values, bases and taxes added; no expenses or freight.
void GravacaoItensXml::agrupaPorMaterial() {
    using namespace gravacao_itens;
    // The grid keeps the document's order (its remembered codes are read by position); the rows are
    // put in material order through their places.
    m_linhas = LeLinhas(m_imp.RxMemoryData);
    m_comIdItem = m_imp.RxMemoryData.FindField(QStringLiteral("id_item")) != nullptr;
    std::vector<const Linha*> ordem;
    ordem.reserve(m_linhas.size());
    for (const Linha& l : m_linhas)
        ordem.push_back(&l);
    // Stable for the same reason as in agrupa: the first row of each material supplies its codes,
    // units, warehouse and rates, so ties must keep the document's order. Rows without a material
    // code are sorted as -1.
    std::stable_sort(ordem.begin(), ordem.end(), [](const Linha* a, const Linha* b) {
        const qint64 ma = db::IsNull(a->material) ? -1 : a->material.toLongLong();
        const qint64 mb = db::IsNull(b->material) ? -1 : b->material.toLongLong();
        return ma < mb;
    });
    // Gives the pointers the look of a sorted list. They point into m_linhas, which must not
    // change while the items are built.
    struct Ordenadas {
        const std::vector<const Linha*>& ordem;
        const Linha& operator[](size_t k) const { return *ordem[k]; }
        size_t size() const { return ordem.size(); }
    } linhas{ordem};
    // On a complement invoice a quantity of zero is accepted, because it may correct only values
    // or taxes.
    const bool complemento = m_categoria.notaComplemento != 0;
    m_itens.clear();
    m_itens.reserve(linhas.size());
    m_ultimoAlmoxarifado = {};
    for (size_t i = 0; i < linhas.size();) {
        const Linha& p = linhas[i];
        // Tested on the first row of each material. A null quantity is refused on every kind of
        // invoice, a zero only when the invoice is not a complement.
        if (p.convertidaNula || (!complemento && p.convertida.IsZero()))
            throw core::Exception(ItensSemQuantidade());
        ItemGravacao g;
        g.material = p.material;
        g.descricao = p.descricaoPara;
        g.descricaoDe = p.produtoDescricao;
        g.cfopPara = p.cfopPara;
        g.icmsPara = p.icmsPara;
        g.ipiPara = p.ipiPara;
        g.cofinsPara = p.cofinsPara;
        g.unidadeMedida = p.unidadeMedida;
        // Here the stock unit is the material's unit; the row's own stock unit is not used.
        g.unidadeMaterial = g.unidadeEstoque = p.unidadeMaterial;
        g.fatorConversao = db::IsNull(p.fator) ? Decimal() : p.fator.value<Decimal>();
        // The first row's warehouse is taken as it is, null included, and is also remembered as
        // the last one seen.
        g.almoxarifado = m_ultimoAlmoxarifado = p.almoxarifado;
        g.aplicacaoDireta = p.aplicacaoDireta;
        g.aliquotaIpi = p.aliquotaIpi;
        g.aliquotaPis = p.aliquotaPis;
        g.aliquotaCofins = p.aliquotaCofins;
        g.aliquotaIcms = p.aliquotaIcms;
        g.aliquotaIcmsSt = p.aliquotaIcmsSt;
        g.reducaoIcms = p.reducaoIcms;
        size_t j = i;
        // The group is the material alone: rows of different shipment invoices join the same item,
        // and a ticked row adds its quantity like any other. Rows of 10, 5 and a ticked 12 give
        // 27.
        for (; j < linhas.size() && linhas[j].material == p.material; ++j) {
            const Linha& l = linhas[j];
            g.quantidade += l.qtde;
            g.quantidadeConvertida += l.convertida;
            SomaValores(g, l);
        }
        g.unitario = Unitario(g);
        m_itens.push_back(std::move(g));
        i = j;
    }
}

// Rule W (the warehouse allowed for the material) and rule U (the unit exists), item by item, each
// read once for all items.
void GravacaoItensXml::verificaItens() {
    using namespace gravacao_itens;
    if (m_itens.empty())
        return;
    // The two lists must stay parallel: the query pairs them by position, so leaving an element
    // out of one of them would check materials against the wrong warehouses.
    std::vector<QVariant> almoxarifados, materiais;
    // Units are looked up in capitals and tested in capitals below; both sides must change
    // together.
    std::set<QString> unidades;
    for (const ItemGravacao& i : m_itens) {
        almoxarifados.push_back(i.almoxarifado);
        materiais.push_back(i.material);
        unidades.insert(i.unidadeMaterial.toUpper());
    }
    // The pairs that exist in the stock table, as text. The comparison below works only while
    // Chave writes a code the same way the query returns it.
    std::set<std::pair<QString, QString>> permitidos;
    for (auto q = xelpa::AbreConsultaPreparada(
             QStringLiteral(
                 "SELECT k.a, k.m FROM unnest(CAST(:almoxarifados AS numeric[]), CAST(:materiais AS "
                 "numeric[])) AS k(a, m) WHERE EXISTS (SELECT 1 FROM xelpa_mat.estoque e WHERE "
                 "e.codigo_almoxarifado = k.a AND e.codigo_material = k.m)"),
             {{QStringLiteral("almoxarifados"), ListaNumeros(almoxarifados)},
              {QStringLiteral("materiais"), ListaNumeros(materiais)}});
         !q->Eof(); q->Next())
        permitidos.insert({q->Fields(0).AsString(), q->Fields(1).AsString()});
    std::set<QString> existentes;
    for (auto q = xelpa::AbreConsultaPreparada(
             QStringLiteral(
                 "SELECT u FROM unnest(CAST(:unidades AS varchar[])) AS k(u) WHERE EXISTS (SELECT 1 "
                 "FROM xelpa_mat.unidade_medida m WHERE m.codigo_unidade_medida = k.u)"),
             {{QStringLiteral("unidades"), ListaTextos(unidades)}});
         !q->Eof(); q->Next())
        existentes.insert(q->Fields(0).AsString());

    // Items are taken in grouping order, with the warehouse tested before the unit, so when
    // several are wrong the message is about the first one.
    for (const ItemGravacao& i : m_itens) {
        const QString almoxarifado = Chave(i.almoxarifado), material = Chave(i.material);
        if (!permitidos.count({almoxarifado, material})) {
            const QString texto = QStringLiteral("ATENÇÃO: O almoxarifado ") + almoxarifado +
                                  QStringLiteral(" não está permitido para o material/produto ") + material +
                                  QStringLiteral("!\r\nVerifique no Cadastro de Materiais, aba Estoque, os "
                                                 "almoxarifados permitidos.");
            m_imp.recusa(texto, ui::mtInformation);
        }
        if (!existentes.count(i.unidadeMaterial.toUpper()))
            throw core::Exception(
                QStringLiteral("Unidade de Medida informada não existe! Por Favor verifique!"));
    }
}

// The quantity in the auxiliary unit: where the category does not ask for it, the quantity in the
// document's unit times the material's purchase factor for its unit, read for all items at once.
void GravacaoItensXml::quantidadesUnd() {
    using namespace gravacao_itens;
    // Without this rule the auxiliary quantity is not touched here and stays as the grouping left
    // it.
    if (!m_regras.quantidadeUndPorFator || m_itens.empty())
        return;
    // In this case no factor is needed: the converted quantity already on the item is used, and
    // the database is not read.
    if (m_imp.calcula_qtd != 0) {
        for (ItemGravacao& i : m_itens)
            i.quantidadeUnd = i.quantidadeConvertida;
        return;
    }
    // One entry per item, repeats included, and in item order: the answers are matched to the
    // items by position only.
    std::vector<QVariant> materiais;
    std::vector<QString> unidades;
    for (const ItemGravacao& i : m_itens) {
        materiais.push_back(i.material);
        unidades.push_back(i.unidadeMaterial);
    }
    // The ordinality column restores the order of the lists, which SQL does not otherwise promise.
    // A material without a factor comes back as 0 and not as a missing row, so the count still
    // matches.
    auto q = xelpa::AbreConsultaPreparada(
        QStringLiteral("SELECT coalesce(xelpa_mat.f_fator_conversao_compra(k.m, k.u), 0) FROM "
                       "unnest(CAST(:materiais AS numeric[]), CAST(:unidades AS varchar[])) WITH ORDINALITY "
                       "AS k(m, u, n) ORDER BY k.n"),
        {{QStringLiteral("materiais"), ListaNumeros(materiais)},
         {QStringLiteral("unidades"), ListaTextos(unidades)}});
    // Items and answers advance together. A quantity of 3 with a factor of 12 gives 36; with no
    // factor the result is 0.
    for (ItemGravacao& i : m_itens) {
        i.quantidadeUnd = i.quantidade * Dec(q->Fields(0));
        q->Next();
    }
}

// Rules I, M, B and P: per item, whether the company takes the IPI, ICMS, ST, PIS and COFINS credit,
// with the bases a zero base is filled with.
void GravacaoItensXml::decideCreditos() {
    using namespace gravacao_itens;
    if (m_itens.empty())
        return;
    // Sets, so a code that returns after a different one is still asked for once.
    std::set<QString> icms, ipi, pis;
    // Most items repeat the codes of the item before: those are not looked up again.
    const ItemGravacao* anterior = nullptr;
    for (const ItemGravacao& i : m_itens) {
        // Both spellings are requested because Procura tries both; asking only for the first would
        // make a code stored with a leading zero look unknown.
        if (!anterior || i.icmsPara != anterior->icmsPara) {
            icms.insert(i.icmsPara);
            icms.insert(i.icmsPara.rightJustified(3, QLatin1Char('0')));
        }
        if (!anterior || i.ipiPara != anterior->ipiPara) {
            ipi.insert(i.ipiPara);
            ipi.insert(i.ipiPara.rightJustified(3, QLatin1Char('0')));
        }
        // Only the code as written: PIS and COFINS codes are looked up below without padding.
        if (!anterior || i.cofinsPara != anterior->cofinsPara)
            pis.insert(i.cofinsPara);
        anterior = &i;
    }
    // One table per tax, since the same code can exist in more than one of them with different
    // meanings.
    Situacoes sIcms, sIpi, sPis;
    for (auto q = xelpa::AbreConsultaPreparada(
             QStringLiteral(
                 "SELECT 'I' AS k, codigo_situacao_tributaria AS c, coalesce(codigo_tipo_tributacao, 0) AS "
                 "t, "
                 "coalesce(substituicao_tributaria, 0) AS m FROM xelpa_fis.situacao_tributaria "
                 "WHERE codigo_situacao_tributaria = ANY (CAST(:icms AS varchar[])) "
                 "UNION ALL SELECT 'P', codigo_situacao_ipi, coalesce(codigo_tipo_tributacao, 0), 0 "
                 "FROM xelpa_fis.situacao_tributaria_ipi WHERE codigo_situacao_ipi = ANY (CAST(:ipi AS "
                 "varchar[])) "
                 "UNION ALL SELECT 'C', codigo_situacao_pis_cofins, coalesce(codigo_tipo_tributacao, 0), "
                 "coalesce(tributado_aliquota_zero, 0) FROM xelpa_fis.situacao_tributaria_pis_cofins "
                 "WHERE codigo_situacao_pis_cofins = ANY (CAST(:pis AS varchar[]))"),
             {{QStringLiteral("icms"), ListaTextos(icms)},
              {QStringLiteral("ipi"), ListaTextos(ipi)},
              {QStringLiteral("pis"), ListaTextos(pis)}});
         !q->Eof(); q->Next()) {
        const QString k = q->Fields(0).AsString();
        // The letter comes from the query's own first column and tells which of its three parts
        // the row belongs to.
        Situacoes& s = k == QLatin1String("I") ? sIcms : k == QLatin1String("P") ? sIpi : sPis;
        s[q->Fields(1).AsString()] = {int(q->Fields(2).AsInteger()), int(q->Fields(3).AsInteger())};
    }

    // A CT-e's ICMS and IPI bases are the invoice's total.
    const Decimal totalNota = m_imp.Cabecalho().valorTotal;
    const bool doDocumento = m_regras.impostosDoDocumento;
    // The bases filled from the item's own values: every NF-e's, and every document's by the
    // document's taxes rule.
    const bool preenche = m_nfe || doDocumento;
    for (ItemGravacao& i : m_itens) {
        // The filled base: the item's value less its discount, plus expenses and freight, each in cents.
        const Decimal preenchida = Dois(i.valor) - Dois(i.desconto) + Dois(i.despesas) + Dois(i.frete);
        // Works on the item's field itself: a zero base is replaced there as well as returned.
        // With a value of 100.00, a discount of 10.00, expenses of 5.00 and freight of 8.00, the
        // filled base is 103.00.
        auto base = [&](Decimal& b) {
            if (b.IsZero())
                b = preenchida;
            return b;
        };

        // IPI
        const std::optional<Situacao> ipiPara = Procura(sIpi, i.ipiPara);
        // Only a known code with another kind of taxation denies the credit. An item whose code is
        // not in the table falls into the other branch and takes it.
        if (ipiPara && ipiPara->tipo != 1) {
            i.creditaIpi = 0;
            i.aliquotaIpiNfe = Decimal();
            i.baseCalculoIpi = Decimal();
        } else {
            i.creditaIpi = 1;
            i.aliquotaIpiNfe = i.aliquotaIpi;
            i.baseCalculoIpi = preenche ? base(i.baseIpi) : totalNota;
        }
        // The value is recalculated only when there is a rate and the document's taxes do not
        // prevail. In the other cases, a denied credit with its rate of zero included, it is the
        // sum that came from the rows.
        i.valorIpiNfe = i.aliquotaIpiNfe > Decimal() && !doDocumento
                            ? Percentual(i.baseCalculoIpi, i.aliquotaIpiNfe)
                            : i.valorIpi;

        // ICMS and substitution. While the entry tax rules apply (when the generation says so) the
        // item's ICMS is computed from its own values, the IPI in the base, and the item takes it.
        const std::optional<Situacao> icmsPara = Procura(sIcms, i.icmsPara);
        // This must come before the credit decision and the filling of the base, since both read
        // the base and value it writes. Done later, the invoice columns would keep the document's
        // figures.
        if (m_regras.icmsCalculadoComRegras && m_imp.vImpostoEntradaAutomatico) {
            xelpa::IcmsItemEntrada e;
            e.aliquota = i.aliquotaIcms;
            e.reducao = i.reducaoIcms;
            e.valorMercadoria = i.valor - i.desconto;
            e.valorFrete = i.frete + i.despesas;
            e.valorIpi = i.valorIpi;
            // The same test as the credit below: an unknown code counts as taxed.
            e.tipoTributacao = !icmsPara || icmsPara->tipo == 1 ? 1 : 0;
            e.atualizaBase = e.calculaValor = true;
            const xelpa::IcmsItemResultado r = xelpa::CalculaIcmsItem(e);
            i.baseIcms = r.base;
            i.valorIcms = r.valor;
        }
        // A denied credit clears the rate and value meant for the invoice, but the item's own
        // valorIcms remains, and the base is still set further down.
        if (icmsPara && icmsPara->tipo != 1) {
            i.icms = i.aliquotaIcmsNfe = i.valorIcmsNfe = Decimal();
            i.creditaIcms = 0;
        } else {
            i.icms = i.aliquotaIcmsNfe = i.aliquotaIcms;
            i.valorIcmsNfe = i.valorIcms;
            i.creditaIcms = 1;
        }
        // Independent of the ICMS credit just decided: a code can deny that one and still grant
        // this one. An unknown code grants none.
        i.creditaIcmsSt = icmsPara && icmsPara->marca == 1 ? 1 : 0;
        // When the calculation above ran, this fills the base only if its result was zero.
        i.baseCalculoIcms = preenche ? base(i.baseIcms) : totalNota;

        // PIS and COFINS
        const auto pisIt = sPis.find(i.cofinsPara);
        const std::optional<Situacao> pisPara =
            pisIt == sPis.end() ? std::nullopt : std::optional<Situacao>(pisIt->second);
        // The credit is taken for an unknown code, or for a taxed one that is not marked as rate
        // zero. PIS and COFINS share one code, so they are granted or denied together.
        if (!pisPara || (pisPara->tipo == 1 && pisPara->marca != 1)) {
            i.aliquotaPisNfe = i.aliquotaPis;
            i.aliquotaCofinsNfe = i.aliquotaCofins;
            i.valorPisNfe = i.valorPis;
            i.valorCofinsNfe = i.valorCofins;
            i.creditaPis = i.creditaCofins = 1;
        } else {
            i.aliquotaPisNfe = i.aliquotaCofinsNfe = i.valorPisNfe = i.valorCofinsNfe = Decimal();
            i.creditaPis = i.creditaCofins = 0;
        }
        // The document's figures prevail here: bases that are missing are filled, but no PIS or
        // COFINS value is recalculated.
        if (doDocumento) {
            // Every base still zero is the item's value less its discount, unrounded.
            const Decimal liquido = i.valor - i.desconto;
            // The ICMS base, and the IPI base of a credited item, were already filled above with
            // expenses and freight, so this mostly reaches PIS, COFINS, substitution and a denied
            // IPI. With a value of 100.00, a discount of 10.00 and freight of 8.00, a missing ICMS
            // base is 98.00 and a missing PIS base 90.00.
            for (Decimal* b :
                 {&i.basePis, &i.baseCofins, &i.baseCalculoIcms, &i.baseIcmsSt, &i.baseCalculoIpi})
                if (b->IsZero())
                    *b = liquido;
            i.baseCalculoPis = i.basePis;
            i.baseCalculoCofins = i.baseCofins;
            // Skips the recalculation below, which would replace the document's PIS and COFINS
            // values.
            continue;
        }
        // Only an NF-e has a zero base filled; another document keeps the base it came with, even
        // zero.
        i.baseCalculoPis = m_nfe ? base(i.basePis) : i.basePis;
        i.baseCalculoCofins = m_nfe ? base(i.baseCofins) : i.baseCofins;
        // Replaces both the item's value and the invoice's, so the two agree: 103.00 at 1.65 gives
        // 1.6995, stored as 1.70. When the credit was denied the rate is zero, nothing is
        // calculated and the item's own value stays.
        if (i.aliquotaPisNfe > Decimal())
            i.valorPis = i.valorPisNfe = Percentual(i.baseCalculoPis, i.aliquotaPisNfe);
        if (i.aliquotaCofinsNfe > Decimal())
            i.valorCofins = i.valorCofinsNfe = Percentual(i.baseCalculoCofins, i.aliquotaCofinsNfe);
    }
}

// The payables in due-date order, and their suppliers registered and active.
void GravacaoItensXml::ordenaTitulos() {
    using namespace gravacao_itens;
    db::MemDataSet& t = m_imp.RxMTitulos;
    // Emptied before the test below, so payables of an earlier preparation cannot remain. With no
    // payables the rest is skipped too, including the choice of the charging company.
    m_titulos.clear();
    if (t.IsEmpty())
        return;
    // A row still being edited is posted first, so that the walk below reads what was typed in it.
    if (t.State() != db::DataSetState::Browse)
        t.Post();
    struct Titulo {
        int recno;
        QDate vencimento;
    };
    std::vector<Titulo> ordem;
    std::vector<QVariant> fornecedores;
    for (t.First(); !t.Eof(); t.Next()) {
        // The record number is how the payable is found again later, so the dataset must not be
        // reordered or lose rows after this.
        ordem.push_back({t.RecNo(), t.FieldByName(QStringLiteral("DataVencimento")).AsDateTime().date()});
        fornecedores.push_back(t.FieldByName(QStringLiteral("Fornecedor")).Value());
    }
    // A row without a due date goes last.
    std::stable_sort(ordem.begin(), ordem.end(), [](const Titulo& a, const Titulo& b) {
        if (a.vencimento.isValid() != b.vencimento.isValid())
            return a.vencimento.isValid();
        return a.vencimento < b.vencimento;
    });
    for (const Titulo& x : ordem)
        m_titulos.push_back(x.recno);

    // The outer joins keep a row for a supplier that is not registered, with a null code, which is
    // stored as none. A registered supplier without an entity gets 0 and is therefore treated as
    // inactive.
    std::map<QString, std::optional<int>> situacao; // supplier: active flag; none when unknown
    for (auto q = xelpa::AbreConsultaPreparada(
             QStringLiteral(
                 "SELECT k.f, f.codigo_fornecedor, coalesce(e.ativa, 0) FROM unnest(CAST(:fornecedores AS "
                 "numeric[])) AS k(f) LEFT JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = k.f "
                 "LEFT JOIN xelpa_ven.entidade e ON e.id_entidade = f.id_entidade"),
             {{QStringLiteral("fornecedores"), ListaNumeros(fornecedores)}});
         !q->Eof(); q->Next())
        situacao[q->Fields(0).AsString()] =
            q->Fields(1).IsNull() ? std::nullopt : std::optional<int>(int(q->Fields(2).AsInteger()));
    // Walks in due-date order, so the earliest payable with a problem is the one reported. The
    // dataset's cursor is left on the last payable visited.
    for (int recno : m_titulos) {
        t.SetRecNo(recno);
        const QString fornecedor = t.FieldByName(QStringLiteral("Fornecedor")).AsString();
        const auto s = situacao.find(fornecedor);
        if (s == situacao.end() || !s->second)
            throw core::Exception(QStringLiteral(" - Fornecedor ") + fornecedor +
                                  QStringLiteral(" do Título a Pagar não existe!"));
        // Reached only for a registered supplier, so the two refusals stay distinct: one for a
        // supplier that does not exist, one for an inactive one.
        if (*s->second == 0)
            throw core::Exception(
                QStringLiteral(" - Atenção! Esse Fornecedor encontra-se inativado no Sistema. "
                               "Verificar o Cadastro de Entidades! "));
    }

    // The company the payables are charged at: the user's local one, else (when the generation says
    // so) the company's default for payables, else the invoice's.
    QString sql = QStringLiteral(
        "SELECT coalesce(codigo_empresa_local, codigo_empresa) FROM xelpa_fin.parametro_local_cobranca "
        "WHERE usuario = trim(upper(session_user)) AND codigo_empresa = :empresa");
    // The added branch yields a row only when the user has no setting for this company, so it can
    // never compete with the user's own choice. A null default is filtered out and leads to the
    // final fallback instead.
    if (m_regras.localCobrancaDosParametros)
        sql = QStringLiteral("SELECT l FROM (") + sql +
              QStringLiteral(
                  " UNION ALL SELECT p.codigo_empresa_local_tit_pagar FROM xelpa_fin.parametros p "
                  "WHERE p.codigo_empresa = :empresa AND p.codigo_empresa_local_tit_pagar IS NOT NULL "
                  "AND NOT EXISTS (SELECT 1 FROM xelpa_fin.parametro_local_cobranca c WHERE c.usuario = "
                  "trim(upper(session_user)) AND c.codigo_empresa = :empresa)) x(l) LIMIT 1");
    auto q = xelpa::AbreConsultaPreparada(
        sql, {{QStringLiteral("empresa"), ChaveComoNumero(m_imp.CodigoEmpresa)}});
    // No row means that neither the user nor, where it was asked, the company has a setting; the
    // invoice's own company is then used.
    m_empresaLocal = q->Eof() ? m_imp.CodigoEmpresa : q->Fields(0).AsChave();
}

} // namespace xml_import
