/*
 * Keeps the list of purchase orders the older generations tie to an import and answers from it
 * what they ask: the orders' items, the materials to pick, where a material goes and how an item's
 * cost is shared out. The list is plain text lines; each change to it is announced through
 * `aoMudarMemo`, and the queries take it as parameters from `escreveLinhas`. `ordemCompraDireta`
 * is shared state: `verificaOrdemCompraDireta` sets it from the list, and the destination and the
 * distribution read it later without recomputing it. The distribution reads the item grid's
 * current row and appends to RxMDistribuicaoCusto.
 */
#include "xml_import/older/OrdensCompraAnterior.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "xml_import/shared/GradeItensBase.h"
#include "xml_import/shared/OrdensListadas.h"

namespace xml_import {
namespace {

// The listed orders' products first (with their order), then every material in use.
const char* const kSqlMateriaisOrdensAnteriores = R"(
select c."Código", c."Ordem Compra", c."Descrição"
  from (select i.codigo_material as "Código",
               substr(i.ano_ordem_compra || '/' || i.numero_ordem_compra, 1, 15) as "Ordem Compra",
               m.nome as "Descrição"
          from xelpa_mat.item_compra i
          join xelpa_mat.v_material m on m.codigo_material = i.codigo_material and m.situacao = 'D'
         where %1
        union all
        select m.codigo_material, null, m.nome from xelpa_mat.v_material m where m.situacao = 'D') c
 order by c."Ordem Compra" nulls last, c."Código")";

// Unlike the material search, this does not filter on `situacao`, so an ordered material that has
// since left situation 'D' still shows. The inner joins drop an item without its order or its
// material.
const char* const kSqlItensCompraAnterior = R"(
select i.ano_ordem_compra || '/' || i.numero_ordem_compra as ordem_compra, i.codigo_material,
       m.nome as descricao_material, i.quantidade, i.codigo_unidade_medida, i.valor_unitario, i.valor_total
  from xelpa_mat.item_compra i
  join xelpa_mat.ordem_compra o on o.ano_ordem_compra = i.ano_ordem_compra
                               and o.numero_ordem_compra = i.numero_ordem_compra
  join xelpa_mat.v_material m on m.codigo_material = i.codigo_material
 where %1
 order by 1, 2)";

// A material of the listed direct orders: the order item's application type and the material's
// warehouse, only when that warehouse is the company's.
const char* const kSqlDestinoDiretaAnterior = R"(
select case i.tipo_aplicacao when 'A' then 1 when 'E' then 0 else coalesce(m.aplicacao_direta, 0) end
         as aplicacao_direta,
       m.codigo_almoxarifado
  from xelpa_mat.material m
  join xelpa_mat.v_almoxarifado a on a.codigo_almoxarifado = m.codigo_almoxarifado and a.codigo_empresa = :empresa
  left join xelpa_mat.item_compra i on i.codigo_material = m.codigo_material and %1
 where m.codigo_material = :material
 order by i.ano_ordem_compra, i.numero_ordem_compra, i.id_item_compra
 limit 1)";

// A material of the listed orders that are not direct: its order item's request (type 2 is direct
// application, its warehouse) over the material's own values.
const char* const kSqlDestinoListadaAnterior = R"(
select coalesce(s.aplicacao_direta, m.aplicacao_direta, 0) as aplicacao_direta,
       coalesce(s.codigo_almoxarifado, m.codigo_almoxarifado) as codigo_almoxarifado
  from xelpa_mat.material m
  left join lateral (
       select case when sc.tipo = 2 then 1 else 0 end as aplicacao_direta, sc.codigo_almoxarifado
         from xelpa_mat.item_compra i
         left join xelpa_mat.solicitacao_compra sc on sc.id_item_compra = i.id_item_compra
        where i.codigo_material = m.codigo_material and %1
        order by i.ano_ordem_compra, i.numero_ordem_compra, i.id_item_compra
        limit 1) s on true
 where m.codigo_material = :material)";

// Only whether a row exists matters. The listed order reaches its requests through the purchase
// process (year and number), and the material is checked on the item each request names.
const char* const kSqlSolicitacaoDiretaAnterior = R"(
select 1
  from xelpa_mat.ordem_compra oc
  join xelpa_mat.solicitacao_compra sc on sc.ano_processo = oc.ano_processo and sc.numero_processo = oc.numero_processo
  join xelpa_mat.item_compra i on i.id_item_compra = sc.id_item_compra and i.codigo_material = :material
 where sc.tipo = 2 and oc.codigo_fornecedor = :fornecedor and %1
 limit 1)";

// Puts the listed-orders condition in the statement's `%1`. `alias` must be the table in that
// statement that carries the order's year and number: "i" for the order items, "oc" for the order
// itself. Whoever runs the result also binds the map from `escreveLinhas`.
QString ComListadasAnteriores(const char* sql, const char* alias) {
    return QString::fromUtf8(sql).arg(CondicaoOrdemListada(TextoDaOrdem(alias)));
}

// The item values the older generations' distribution shares out.
constexpr std::initializer_list<ValorDoItem> kValoresDistribuidosAnteriores = {
    {"ProdutoValor"}, {"DescontoItem", true}, {"DespesasAcessorias"}, {"ValorFrete"}};

} // namespace

// The items query only gets its text here; `atualizaItensCompra` binds the list and opens it.
OrdensCompraAnterior::OrdensCompraAnterior(const PortaImportacao& importacao,
                                           LinhasImportacaoAnterior& linhas,
                                           const xelpa::ContextoRegras& contexto)
    : m_importacao(importacao)
    , m_linhas(linhas)
    , m_contexto(contexto)
    , m_itensCompra(xelpa::NovaConsulta(ComListadasAnteriores(kSqlItensCompraAnterior, "i"))) {
    // Runs at each opening, so the display formats also hold after `atualizaItensCompra` closes
    // and reopens the query.
    m_itensCompra->AfterOpen += [this](db::DataSet&) {
        db::Query& q = *m_itensCompra;
        q.FieldByName(QStringLiteral("QUANTIDADE")).DisplayFormat = QStringLiteral(",0.00");
        for (const char* c : {"VALOR_UNITARIO", "VALOR_TOTAL"})
            q.FieldByName(QLatin1String(c)).DisplayFormat = QStringLiteral("###,###,##0.00");
    };
}

OrdensCompraAnterior::~OrdensCompraAnterior() = default;

void OrdensCompraAnterior::mudou() {
    if (aoMudarMemo)
        aoMudarMemo();
}

// Replaces the whole list and announces it, but neither resolves products nor reopens the items
// query, as picking an order does.
void OrdensCompraAnterior::DefineMemo(const QStringList& linhas) {
    m_memo = linhas;
    mudou();
}

// Gives a new map at each call, so callers may add their own parameters to it.
QVariantMap OrdensCompraAnterior::escreveLinhas() const {
    return EscreveOrdensListadas(kChaveOrdensAnteriores, m_memo);
}

PesquisaXml OrdensCompraAnterior::PesquisaOrdens(const QDate& dataEntrada) const {
    PesquisaXml p =
        PesquisaOrdensCompra(m_importacao.CnpjEmitente(), dataEntrada, m_importacao.Empresa().valor());
    // The chosen row answers with its document number, which becomes the list's line.
    p.resultado = 2;
    return p;
}

// Returns false, with the list untouched, when no picker is set or nothing was chosen. Otherwise
// the list changes first, because the product resolution and the items query that follow work from
// the new list. `resolveProdutos` gets false in the first generation and true in the other; only
// the first refreshes the items query here.
bool OrdensCompraAnterior::B_OrdemCompraClick(const QDate& dataEntrada) {
    if (!escolhe)
        return false;
    const QVariant documento = escolhe(PesquisaOrdens(dataEntrada));
    if (db::IsNull(documento))
        return false;
    m_memo << documento.toString();
    mudou();
    if (resolveProdutos)
        resolveProdutos(!primeira());
    if (primeira())
        atualizaItensCompra();
    return true;
}

void OrdensCompraAnterior::B_LimpaOCClick() {
    m_memo.clear();
    mudou();
    if (primeira())
        atualizaItensCompra();
}

// Call it after the list changes and before `Destino` or `geraDistribuicaoCustoOrdens`; the
// methods here that change the list do not call it themselves.
void OrdensCompraAnterior::verificaOrdemCompraDireta() {
    // Without lines no order is direct: nothing to ask the database.
    ordemCompraDireta = TemOrdensListadas(m_memo) ? OrdemCompraDiretaListada(escreveLinhas()) : 0;
}

// Without listed orders the material's destination comes from the grid's own query; with them,
// from one of two statements chosen by `ordemCompraDireta`. When no row comes back, the result
// keeps its defaults.
DestinoMaterial OrdensCompraAnterior::Destino(const QVariant& material, GradeItensBase& grade) {
    DestinoMaterial r;
    const QVariantMap valores{{QStringLiteral("material"), material},
                              {QStringLiteral("empresa"), m_importacao.Empresa().valor()}};
    std::shared_ptr<db::DataSet> q;
    if (TemOrdensListadas(m_memo)) {
        // For direct orders a material whose warehouse belongs to another company gives no row,
        // and type 'E' gives 0 even if the material itself says 1. For the others the material's
        // row stays without an order item, using its own values; an order item without a request
        // gives 0 for direct application but still falls back to the material's warehouse.
        const bool direta = ordemCompraDireta == 1;
        QVariantMap comLinhas = escreveLinhas();
        comLinhas.insert(QStringLiteral("material"), material);
        // Only the direct statement has an `:empresa` parameter.
        if (direta)
            comLinhas.insert(QStringLiteral("empresa"), m_importacao.Empresa().valor());
        q = xelpa::AbreConsulta(
            ComListadasAnteriores(direta ? kSqlDestinoDiretaAnterior : kSqlDestinoListadaAnterior, "i"),
            comLinhas);
    } else {
        q = grade.le(SqlDestinoSemOrdens(), valores);
    }
    if (!q->Eof()) {
        r.aplicacaoDireta = int(q->FieldByName(QStringLiteral("APLICACAO_DIRETA")).AsInteger());
        r.almoxarifado = q->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).Value();
    }
    return r;
}

bool OrdensCompraAnterior::SolicitacaoDiretaListada(const QVariant& material) {
    if (!TemOrdensListadas(m_memo))
        return false;
    QVariantMap valores = escreveLinhas();
    valores.insert(QStringLiteral("material"), material);
    valores.insert(QStringLiteral("fornecedor"), m_importacao.Parte().codigoFornecedor.valor());
    return !xelpa::AbreConsulta(ComListadasAnteriores(kSqlSolicitacaoDiretaAnterior, "oc"), valores)->Eof();
}

PesquisaXml OrdensCompraAnterior::PesquisaMateriais() {
    if (!TemOrdensListadas(m_memo))
        return {QStringLiteral("select m.codigo_material as \"Código\", m.nome as \"Descrição\" "
                               "from xelpa_mat.v_material m where m.situacao = 'D' order by 1"),
                {}};
    // A listed material comes twice: material 10 on order 2020/5 appears first with that order,
    // then again without one among all materials, since `union all` keeps both and rows without an
    // order sort last.
    return {ComListadasAnteriores(kSqlMateriaisOrdensAnteriores, "i"), escreveLinhas(), 3};
}

void OrdensCompraAnterior::atualizaItensCompra() {
    const QVariantMap chave = escreveLinhas();
    db::Query& q = *m_itensCompra;
    // Closed first so that the reopening runs with the new list's parameters.
    q.Close();
    xelpa::DefineParametros(q, chave);
    q.Open();
}

QString OrdensCompraAnterior::retornaNumeroOrdem(const QString& ordem) const {
    return NumeroDaOrdem(ordem);
}

// Adds the orders named in the document's order rows to those already listed. With no such rows
// nothing is announced or resolved. The walk leaves the order dataset at its end.
void OrdensCompraAnterior::carregaOrdensCompraItens() {
    db::MemDataSet& pedidos = m_linhas.RxMemoryOrdemCompra;
    if (pedidos.IsEmpty())
        return;
    QStringList ordens;
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next())
        ordens << pedidos.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).AsString();
    m_memo = UneOrdensListadas(m_memo, ordens);
    mudou();
    if (resolveProdutos)
        resolveProdutos(true);
}

// Appends one cost row per group the orders give for the material; no groups, no rows. The item's
// id, warehouse and values come from the current row of RxMemoryData, so the caller must be on the
// right item. It does not look for earlier rows: both callers check for them first.
void OrdensCompraAnterior::distribui(const QVariant& material, bool diretas) {
    db::MemDataSet& itens = m_linhas.RxMemoryData;
    db::MemDataSet& d = m_linhas.RxMDistribuicaoCusto;
    for (const GrupoDasOrdens& g : GruposDasOrdens(material, diretas, escreveLinhas())) {
        d.Append();
        d.FieldByName(QStringLiteral("id_item"))
            .SetAsVariant(itens.FieldByName(QStringLiteral("id_item")).Value());
        d.FieldByName(QStringLiteral("ProdutoPara")).SetAsString(material.toString());
        d.FieldByName(QStringLiteral("CodigoAlmoxarifado"))
            .SetAsVariant(itens.FieldByName(QStringLiteral("CodigoAlmoxarifado")).Value());
        d.FieldByName(QStringLiteral("CodigoContaContabil")).SetAsVariant(g.conta);
        d.FieldByName(QStringLiteral("ContaContabil")).SetAsString(g.descricaoConta.toString());
        // A cost object code that is empty or zero is left unset rather than written; its
        // description is written either way.
        if (ChaveDoCampo(g.objeto).valor() > 0)
            d.FieldByName(QStringLiteral("CodigoObjetoCusto")).SetAsString(g.objeto.toString());
        d.FieldByName(QStringLiteral("ObjetoCusto")).SetAsString(g.descricaoObjeto.toString());
        d.FieldByName(QStringLiteral("Valor"))
            .SetAsBCD(ValorDoGrupo(itens, g, kValoresDistribuidosAnteriores));
        d.Post();
    }
}

// The filter must come before the emptiness test, so that the test sees only this material's rows.
// Existing rows are kept and nothing is added to them.
void OrdensCompraAnterior::geraDistribuicaoCustoItem(core::Chave codigoMaterial) {
    db::MemDataSet& d = m_linhas.RxMDistribuicaoCusto;
    if (filtraDistribuicao)
        filtraDistribuicao(codigoMaterial.texto());
    if (!d.IsEmpty())
        return;
    distribui(codigoMaterial.valor(), false);
}

void OrdensCompraAnterior::geraDistribuicaoCustoOrdens() {
    db::MemDataSet& d = m_linhas.RxMDistribuicaoCusto;
    // Lifts the per-material filter first; otherwise a filter hiding existing rows would make the
    // dataset look empty and the rows would be generated twice.
    if (mostraTodaDistribuicao)
        mostraTodaDistribuicao();
    if (!d.IsEmpty() || !TemOrdensListadas(m_memo))
        return;
    db::MemDataSet& itens = m_linhas.RxMemoryData;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (itens.FieldByName(QStringLiteral("AplicacaoDireta")).AsInteger() != 1)
            continue;
        // The product is held as text: " 15 " gives 15, while an empty or non-numeric value fails
        // the conversion and the item gets no distribution.
        const QString material = itens.FieldByName(QStringLiteral("ProdutoPara")).AsString().trimmed();
        bool ok = false;
        const qint64 codigo = material.toLongLong(&ok);
        if (ok)
            distribui(codigo, ordemCompraDireta == 1);
    }
}

} // namespace xml_import
