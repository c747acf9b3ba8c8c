/*
 * Keeps the order rows of an import and the "year/number" lines in step, and fits the item rows to
 * the listed orders. A post or delete in the order rows rebuilds the lines through event handlers;
 * the queries by order then read those lines through the IN-list. Adding an order or refreshing
 * after the mapping ends in a walk over the item rows, which sets name, units, conversion factors,
 * warehouse and direct application. The walk writes the IN-list first and then settles
 * ordemCompraDireta, because Destino depends on both.
 */
#include "xml_import/newest/OrdensCompraXml.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/shared/OrdensListadas.h"

#include <QScopedValueRollback>

namespace xml_import {
namespace {

// Given by aplicaMaterial when LeMaterial reports the row's material as not existing; the row then
// loses its material.
const QString kMaterialBloqueado = QStringLiteral("Material não existe ou está bloqueado!");

// An order of the list: its commitment and payment terms (the payment condition of the supplier's
// quotation in the order's purchase process, else the order's own payment plan), at most 40
// characters.
const char* const kSqlOrdem = R"(
select oc.ano_ordem_compra, oc.numero_ordem_compra, oc.codigo_empenho,
       substr(coalesce(
         (select cp.descricao from xelpa_mat.cotacao_compra cc
            join xelpa_mat.cotacao_compra_fornecedor cf
              on cf.id_cotacao_compra = cc.id_cotacao_compra and cf.codigo_fornecedor = oc.codigo_fornecedor
            join xelpa_mat.condicao_pagamento_compra cp
              on cp.id_condicao_pagamento_compra = cf.id_condicao_pagamento_compra
           where cc.ano_processo = oc.ano_processo and cc.numero_processo = oc.numero_processo
           order by cc.id_cotacao_compra limit 1),
         xelpa_mat_pkg_ordem_compra.concatena_forma_pagamento(oc.numero_ordem_compra, oc.ano_ordem_compra)),
         1, 40) as prazo_pagamento
  from xelpa_mat.ordem_compra oc
 where %1 = :ordem
 order by oc.ano_ordem_compra, oc.numero_ordem_compra
 limit 1)";

} // namespace

OrdensCompraXml::OrdensCompraXml(const PortaImportacao& importacao, LinhasImportacaoXml& linhas,
                                 GradeItensXml& itens, const xelpa::ContextoRegras& contexto)
    : m_importacao(importacao)
    , m_linhas(linhas)
    , m_itens(itens)
    , m_contexto(contexto) {
    ligaEventos();
}

// The handlers capture this, so their handles are kept in m_ligacoes and end with the object. Code
// that posts or deletes an order row needs no call of its own to refresh the lines.
void OrdensCompraXml::ligaEventos() {
    db::MemDataSet& o = m_linhas.RxMemoryOrdemCompra;
    m_ligacoes.emplace_back(o.AfterPost += [this](db::DataSet&) { atualizaMemoOrdemCompra(); });
    m_ligacoes.emplace_back(o.AfterDelete += [this](db::DataSet&) { atualizaMemoOrdemCompra(); });
}

bool OrdensCompraXml::TemOrdens() const {
    return TemOrdensListadas(m_memo);
}

// The one place where m_memo is replaced. An equal list returns early, so aoMudarMemo is called
// only for a real change, and by then Memo_OrdemCompra already gives the new lines.
void OrdensCompraXml::defineMemo(QStringList linhas) {
    if (linhas == m_memo)
        return;
    m_memo = std::move(linhas);
    if (aoMudarMemo)
        aoMudarMemo();
}

void OrdensCompraXml::atualizaMemoOrdemCompra() {
    db::MemDataSet& o = m_linhas.RxMemoryOrdemCompra;
    QStringList linhas;
    // This runs inside AfterPost and AfterDelete, so the walk must put the cursor back on the row
    // the user stands on. The 0 for an empty table is never used as a position, since the IsEmpty
    // test below comes before GotoBookmark.
    const db::Bookmark atual = o.IsEmpty() ? 0 : o.GetBookmark();
    // Year 2024 and number 15 give the line "2024/15", the same text form that AdicionaOrdem takes
    // and the order conditions compare with.
    for (o.First(); !o.Eof(); o.Next())
        linhas << o.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).AsString() + QLatin1Char('/') +
                      o.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).AsString();
    if (!o.IsEmpty() && o.BookmarkValid(atual))
        o.GotoBookmark(atual);
    defineMemo(linhas);
}

void OrdensCompraXml::Limpa() {
    m_linhas.RxMemoryOrdemCompra.EmptyTable();
    // Reset before the lines are emptied, so that a listener called by the defineMemo below
    // already finds no direct order.
    ordemCompraDireta = 0;
    defineMemo({});
}

QString OrdensCompraXml::CondicaoListada(const QString& expressaoOrdem) {
    return CondicaoOrdemListada(expressaoOrdem);
}

QVariantMap OrdensCompraXml::ValorChave() {
    // Outside a walk each call writes the current lines into the IN-list before giving the key.
    // During a walk m_chaveEscrita is true and only the key is returned, which holds as long as
    // m_memo does not change until the walk ends.
    if (!m_chaveEscrita)
        return EscreveOrdensListadas(kChaveOrdensListadas, m_memo);
    return {{QStringLiteral("chave_ordens"), kChaveOrdensListadas}};
}

PesquisaXml OrdensCompraXml::PesquisaOrdens(const QDate& dataEntrada) const {
    // The chosen row answers with its "year/number": the key the order is read by.
    return PesquisaOrdensCompra(m_importacao.CnpjEmitente(), dataEntrada, m_importacao.Empresa().valor());
}

bool OrdensCompraXml::b_add_ordemClick(const QDate& dataEntrada) {
    // Without a search to open there is nothing to choose from, which counts the same as a
    // cancelled search.
    if (!m_itens.escolhe)
        return false;
    const QVariant escolhida = m_itens.escolhe(PesquisaOrdens(dataEntrada));
    const QString ordem = escolhida.isNull() ? QString() : escolhida.toString().trimmed();
    // A null, empty or blank answer leaves rows, lines and materials untouched.
    if (ordem.isEmpty())
        return false;
    // True means that an order was chosen, not that a row was added: for a text without an order
    // AdicionaOrdem adds nothing, yet the materials are still applied again. When it does add a
    // row, its post has renewed the lines before the walk reads them.
    AdicionaOrdem(ordem);
    aplicaMaterialItens();
    return true;
}

bool OrdensCompraXml::AdicionaOrdem(const QString& ordem) {
    // Only the column expression goes into the statement through %1; the order's text itself is
    // bound as :ordem.
    auto q = xelpa::AbreConsulta(QString::fromUtf8(kSqlOrdem).arg(TextoDaOrdem("oc")),
                                 {{QStringLiteral("ordem"), ordem}});
    if (q->Eof())
        return false;
    db::MemDataSet& o = m_linhas.RxMemoryOrdemCompra;
    o.Append();
    o.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))
        .SetValue(q->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Value());
    o.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))
        .SetAsString(q->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).AsString());
    o.FieldByName(QStringLiteral("CODIGO_EMPENHO"))
        .SetValue(q->FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value());
    o.FieldByName(QStringLiteral("PRAZO_PAGAMENTO"))
        .SetAsString(q->FieldByName(QStringLiteral("PRAZO_PAGAMENTO")).AsString());
    // The post fires AfterPost, which rebuilds the lines; the fields must all be set before it,
    // because the line is made of year and number.
    o.Post();
    return true;
}

bool OrdensCompraXml::b_exclui_ordemClick() {
    db::MemDataSet& o = m_linhas.RxMemoryOrdemCompra;
    // With no rows the question is not asked at all.
    if (o.IsEmpty() || !m_contexto.Pergunta(QStringLiteral("Confirma exclusão do registro selecionado?")))
        return false;
    // AfterDelete rebuilds the lines. The item rows and ordemCompraDireta keep their values until
    // the next walk or check.
    o.Delete();
    return true;
}

QString OrdensCompraXml::retornaNumeroOrdem(const QString& ordem) const {
    return NumeroDaOrdem(ordem);
}

void OrdensCompraXml::atualizaOrdensCompra() {
    db::MemDataSet& o = m_linhas.RxMemoryOrdemCompra;
    if (o.IsEmpty())
        return;
    QStringList ordens;
    for (o.First(); !o.Eof(); o.Next())
        ordens << o.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).AsString() + QLatin1Char('/') +
                      o.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).AsString();
    // Leaves the cursor on the first order, unlike atualizaMemoOrdemCompra, which returns to the
    // row it came from.
    o.First();
    // No row was posted or deleted here, so no event renews the lines and they are set directly,
    // from the present lines together with the rows' texts.
    defineMemo(UneOrdensListadas(m_memo, ordens));
    aplicaMaterialItens();
}

void OrdensCompraXml::verificaOrdemCompraDireta() {
    // Zero first, so that an import without orders never keeps the answer of an earlier list.
    ordemCompraDireta = 0;
    if (TemOrdens())
        ordemCompraDireta = OrdemCompraDiretaListada(ValorChave());
}

// Takes one of three roads: direct orders, other orders, or no orders. On the two order roads a
// material found on several listed orders follows its first item by year, number and item id.
DestinoMaterial OrdensCompraXml::Destino(const QVariant& material) {
    DestinoMaterial r;
    const QVariantMap semOrdens = {{QStringLiteral("material"), material},
                                   {QStringLiteral("empresa"), m_importacao.Empresa().valor()}};
    if (TemOrdens()) {
        QVariantMap valores = ValorChave();
        // The query needs all three values: the IN-list key from ValorChave, and the material and
        // company shared with the road without orders.
        valores.insert(semOrdens);
        if (ordemCompraDireta == 1) {
            // The order item's application type ('A' direct, 'E' stock, else the material's) and the
            // material's warehouse, taken only when it belongs to the company.
            auto q = xelpa::AbreConsulta(
                QStringLiteral(
                    "select case ic.tipo_aplicacao when 'A' then 1 when 'E' then 0 else "
                    "coalesce(m.aplicacao_direta, 0) end as aplicacao_direta, m.codigo_almoxarifado, "
                    "a.codigo_empresa from xelpa_mat.item_compra ic join xelpa_mat.ordem_compra oc on "
                    "oc.ano_ordem_compra = ic.ano_ordem_compra and oc.numero_ordem_compra = "
                    "ic.numero_ordem_compra and oc.codigo_empresa = :empresa left join xelpa_mat.material m "
                    "on m.codigo_material = ic.codigo_material left join xelpa_mat.v_almoxarifado a on "
                    "a.codigo_almoxarifado = m.codigo_almoxarifado where ic.codigo_material = :material "
                    "and %1 order by ic.ano_ordem_compra, ic.numero_ordem_compra, ic.id_item_compra limit 1")
                    .arg(CondicaoListada(TextoDaOrdem("ic"))),
                valores);
            // Starts from keeping the row's warehouse; only a warehouse of the importing company,
            // found below, turns this off. A material on none of the direct orders therefore keeps
            // its warehouse and gets direct application 0.
            r.mantemAlmoxarifado = true;
            if (!q->Eof()) {
                // An item of type 'E' gives 0 even when the material is marked 1; an item without
                // a type takes the material's 1.
                r.aplicacaoDireta = q->FieldByName(QStringLiteral("APLICACAO_DIRETA")).AsInteger();
                const db::Field& empresa = q->FieldByName(QStringLiteral("CODIGO_EMPRESA"));
                // The company is null when the left joins find no warehouse for the material, so
                // null is tested before the keys are compared.
                if (!empresa.IsNull() && empresa.AsChave() == m_importacao.Empresa()) {
                    r.almoxarifado = q->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).Value();
                    r.mantemAlmoxarifado = false;
                }
            }
            return r;
        }
        // The requisition of the order item: type 2 is direct application, and its warehouse, else
        // the material's.
        auto q = xelpa::AbreConsulta(
            QStringLiteral(
                "select case when s.tipo = 2 then 1 else 0 end as aplicacao_direta, "
                "coalesce(s.codigo_almoxarifado, m.codigo_almoxarifado) as codigo_almoxarifado "
                "from xelpa_mat.item_compra ic join xelpa_mat.ordem_compra oc on oc.ano_ordem_compra = "
                "ic.ano_ordem_compra and oc.numero_ordem_compra = ic.numero_ordem_compra and "
                "oc.codigo_empresa = :empresa left join xelpa_mat.solicitacao_compra s on "
                "s.id_item_compra = ic.id_item_compra left join xelpa_mat.material m on m.codigo_material "
                "= ic.codigo_material where ic.codigo_material = :material and %1 "
                "order by ic.ano_ordem_compra, ic.numero_ordem_compra, ic.id_item_compra limit 1")
                .arg(CondicaoListada(TextoDaOrdem("ic"))),
            valores);
        // The material is on none of the listed orders, so its own record decides. An order item
        // that has no requisition does not come here: its row exists, the null type falls to the
        // else branch, and direct application is 0 whatever the material says.
        if (q->Eof())
            q = xelpa::AbreConsulta(
                QStringLiteral("select coalesce(m.aplicacao_direta, 0) as aplicacao_direta, "
                               "m.codigo_almoxarifado from xelpa_mat.material m where m.codigo_material = "
                               ":material"),
                {{QStringLiteral("material"), material}});
        // If the material has no record either, the defaults stay: direct application 0 and a Null
        // warehouse, which AplicaDestino then writes into the row.
        if (!q->Eof()) {
            r.aplicacaoDireta = q->FieldByName(QStringLiteral("APLICACAO_DIRETA")).AsInteger();
            r.almoxarifado = q->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).Value();
        }
        return r;
    }
    // Without orders: read through the item grid, which answers a mapping's rows from one batch.
    std::shared_ptr<db::DataSet> q = m_itens.le(SqlDestinoSemOrdens(), semOrdens);
    if (!q->Eof()) {
        r.aplicacaoDireta = q->FieldByName(QStringLiteral("APLICACAO_DIRETA")).AsInteger();
        r.almoxarifado = q->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).Value();
    }
    return r;
}

void OrdensCompraXml::AplicaDestino(const QVariant& material) {
    const DestinoMaterial destino = Destino(material);
    db::MemDataSet& d = m_linhas.RxMemoryData;
    // A row already in edit or insert goes on with its pending values; the post is left to the
    // caller.
    if (d.State() == db::DataSetState::Browse)
        d.Edit();
    // A Null warehouse is written too and clears the field; only mantemAlmoxarifado leaves the old
    // one standing.
    if (!destino.mantemAlmoxarifado)
        d.FieldByName(QStringLiteral("CodigoAlmoxarifado")).SetValue(destino.almoxarifado);
    d.FieldByName(QStringLiteral("AplicacaoDireta")).SetAsInteger(destino.aplicacaoDireta);
}

// Works on the row under the cursor, whose ProdutoPara must be filled. The material is read first,
// then the row is edited, and the cost rows come last, once the row is posted.
void OrdensCompraXml::aplicaMaterial(const QVariant& boletim) {
    db::MemDataSet& d = m_linhas.RxMemoryData;
    GradeItensXml& itens = m_itens;
    auto campo = [&d](const char* nome) -> db::Field& {
        return d.FieldByName(QLatin1String(nome));
    };
    const QString codigoTexto = campo("ProdutoPara").AsString();
    const QVariant codigo = CodigoDoTexto(codigoTexto);
    const GradeItensXml::MaterialAtivo m =
        itens.LeMaterial(codigo, campo("UnidadeMedida").AsString(), boletim);
    if (d.State() == db::DataSetState::Browse)
        d.Edit();
    if (!m.existe) {
        // When the refusal returns instead of raising, the row loses code and name but keeps
        // units, warehouse and application. With ProdutoPara empty, later walks skip it.
        m_contexto.Perguntas().Recusa(kMaterialBloqueado, QStringLiteral("Material"));
        campo("ProdutoPara").SetAsString(QString());
        campo("DescricaoProdutoPara").SetAsString(QString());
        d.Post();
        return;
    }
    campo("DescricaoProdutoPara").SetAsString(m.nome);
    campo("UnidadeEstoque").SetAsString(m.unidadePrincipal);
    campo("UnidadeMaterial").SetAsString(m.unidadeMaterial);
    if (!m.unidadeMaterial.isEmpty())
        itens.AtualizaFatorConversao(codigoTexto, m.unidadeMaterial);
    // Must come before the post, since it leaves its two fields pending in the row.
    AplicaDestino(codigo);
    d.Post();
    // The factor for the row's own unit is taken on the posted row. The call may leave the row in
    // edit again, hence the second post only when the state is not Browse.
    itens.AtualizaFatorConversao(codigoTexto, campo("UnidadeMedida").AsString());
    if (d.State() != db::DataSetState::Browse)
        d.Post();
    // Reads the value just written by AplicaDestino, so a material that the orders turned into
    // stock makes no cost rows.
    if (campo("AplicacaoDireta").AsInteger() == 1 && distribuiCusto)
        distribuiCusto(codigo);
}

void OrdensCompraXml::aplicaMaterialItens() {
    db::MemDataSet& d = m_linhas.RxMemoryData;
    if (d.IsEmpty() || d.FieldByName(QStringLiteral("ProdutoPara")).AsString().isEmpty())
        return;
    // Rows are kept in material order and a refused material moves its row: the walk goes by the
    // rows as they stood.
    const db::Bookmark atual = d.GetBookmark();
    std::vector<db::Bookmark> linhas;
    for (d.First(); !d.Eof(); d.Next())
        linhas.push_back(d.GetBookmark());
    // The listed orders are written into the IN-list once for the whole walk.
    ValorChave();
    // Set only after the ValorChave call above, which would otherwise skip the writing. The
    // rollback restores the flag even when a refusal raises out of the walk, so the next call
    // writes the lines again.
    const QScopedValueRollback<bool> escrita(m_chaveEscrita, true);
    // Has to run before the first row, because Destino picks its road by ordemCompraDireta; it
    // already uses the IN-list just written.
    verificaOrdemCompraDireta();
    const QVariant boletim = m_itens.BoletimExigido();
    for (const db::Bookmark linha : linhas) {
        d.GotoBookmark(linha);
        if (!d.FieldByName(QStringLiteral("ProdutoPara")).AsString().isEmpty())
            aplicaMaterial(boletim);
    }
    d.GotoBookmark(atual);
}

// A factor of 12 and a quantity of 3 give 36; no rounding is applied here.
core::Decimal OrdensCompraXml::retornaQtd(const QVariant& codigoMaterial, const core::Decimal& produtoQtde,
                                          const QString& unidade) const {
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select xelpa_mat.f_fator_conversao_compra(:material, :unidade) as fator_conversao"),
        {{QStringLiteral("material"), codigoMaterial}, {QStringLiteral("unidade"), unidade}});
    return q->Fields(0).AsBCD() * produtoQtde;
}

} // namespace xml_import
