/*
 * Builds and runs the SQL that ties purchase orders to lines of text, and splits item values over
 * the orders' cost groups. The lines are first written to the IN-list under a key; the map
 * returned then goes to the statements whose condition reads that key, so the writing has to come
 * before those reads. The groups read that way carry their own value and the whole, from which the
 * share functions work out each group's part without going back to the database. The merge of
 * lines and document numbers uses two fixed keys of its own.
 */
#include "xml_import/shared/OrdensListadas.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/GrupoFornecedor.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace xml_import {
namespace {

// %1 the supplier group's WITH items, %2 the order's "year/number".
const char* const kSqlOrdensReceber = R"(
with %1
select %2 as "Ordem Compra", oc.numero_ordem as "Documento", oc.data_emissao as "Data",
       case when oc.numero_processo is not null
            then substr(oc.ano_processo::text || '/' || oc.numero_processo::text, 1, 12) end as "Processo Compra",
       oc.previsao_entrega as "Previsão Entrega",
       current_date - cast(oc.previsao_entrega as date) as "Atraso",
       translate(to_char(oc.valor_total * x.fator, 'FM999,999,999,999,990.00'), ',.', '.,') as "Valor",
       translate(to_char(sum((ic.quantidade - coalesce(ic.quantidade_recebida, 0)) * ic.valor_unitario) * x.fator,
                         'FM999,999,999,999,990.00'), ',.', '.,') as "Vr.Pendente",
       i.descricao as "Índice",
       translate(to_char(oc.valor_total, 'FM999,999,999,999,990.00'), ',.', '.,') as "Valor Índice"
  from xelpa_mat.ordem_compra oc
  join xelpa_mat.item_compra ic
    on ic.ano_ordem_compra = oc.ano_ordem_compra and ic.numero_ordem_compra = oc.numero_ordem_compra
  left join xelpa_fin.indice i on i.codigo_indice = oc.codigo_indice
 cross join lateral (
       select coalesce(nullif(xelpa_fin.valor_indice(oc.codigo_indice, cast(:data as timestamp)), 0), 1) as fator) x
 where coalesce(ic.quantidade_recebida, 0) < ic.quantidade
   and oc.enviada = 1 and ic.aprovado = 1 and oc.data_baixa is null and oc.aprovado = 'S'
   and oc.codigo_empresa = :empresa
   and oc.codigo_fornecedor in (select r.codigo_fornecedor from relacionados r)
 group by oc.ano_ordem_compra, oc.numero_ordem_compra, oc.numero_ordem, oc.data_emissao, oc.ano_processo,
          oc.numero_processo, oc.previsao_entrega, oc.valor_total, i.descricao, x.fator
 order by oc.ano_ordem_compra, oc.numero_ordem_compra)";

// %1 where the groups come from, %2 the value summed, %3 the listed orders' condition.
const char* const kSqlGruposDasOrdens = R"(
select x.codigo_empenho, e.descricao as desc_empenho, x.codigo_objeto_custo, o.descricao as desc_objeto_custo,
       coalesce(sum(%2), 0) as valor, coalesce(sum(sum(%2)) over (), 0) as total
  from xelpa_mat.item_compra ic %1
  left join xelpa_ger.empenho e on e.codigo_empenho = x.codigo_empenho
  left join xelpa_ger.objeto_custo o on o.codigo_objeto_custo = x.codigo_objeto_custo
 where ic.codigo_material = :material and %3
 group by x.codigo_empenho, e.descricao, x.codigo_objeto_custo, o.descricao
 order by x.codigo_empenho nulls first, x.codigo_objeto_custo nulls first)";

} // namespace

QString TextoDaOrdem(const char* alias) {
    // One argument fills both places of the alias. Neither number is padded, so order 123 of 2024
    // is "2024/123" and a line "2024/0123" does not match it.
    return QStringLiteral("(%1.ano_ordem_compra::text || '/' || %1.numero_ordem_compra::text)")
        .arg(QLatin1String(alias));
}

QString CondicaoOrdemListada(const QString& expressaoOrdem) {
    // The comparison is by exact text. With no row under the key the condition holds for no order,
    // so an empty list selects nothing rather than everything; TemOrdensListadas tells that case
    // beforehand.
    return QStringLiteral("%1 in (select lista.caracter from xelpa.clausula_in lista where lista.chave = "
                          ":chave_ordens)")
        .arg(expressaoOrdem);
}

QVariantMap EscreveOrdensListadas(int chave, const QStringList& linhas) {
    // Rows left under the key by an earlier call would still count as listed, so they go first.
    // The returned map is good only until the key is written again.
    xelpa::LimpaClausulaIn(chave);
    for (const QString& linha : linhas)
        if (!linha.trimmed().isEmpty())
            xelpa::InsereClausulaIn(chave, linha.trimmed());
    return {{QStringLiteral("chave_ordens"), chave}};
}

bool TemOrdensListadas(const QStringList& linhas) {
    return std::any_of(linhas.begin(), linhas.end(), [](const QString& l) { return !l.trimmed().isEmpty(); });
}

PesquisaXml PesquisaOrdensCompra(const QString& cnpjEmitente, const QDate& dataEntrada,
                                 const QVariant& empresa) {
    PesquisaXml p;
    // Both texts go in with one call, so a "%" sequence inside the first is not taken for a place
    // to fill. The first has to define "relacionados", which the statement reads for the supplier
    // codes, and the name passed to it has to be the one bound below.
    p.sql = QString::fromUtf8(kSqlOrdensReceber)
                .arg(xelpa::CteFornecedoresDoGrupo(QStringLiteral("CGC_FORNECEDOR")), TextoDaOrdem("oc"));
    // An invalid entry date is bound as Null instead of being passed on as a date.
    p.valores = {{QStringLiteral("CGC_FORNECEDOR"), cnpjEmitente},
                 {QStringLiteral("data"), dataEntrada.isValid() ? QVariant(dataEntrada) : QVariant()},
                 {QStringLiteral("empresa"), empresa}};
    p.resultado = 1;
    p.campoPadrao = 2;
    p.porPalavra = false;
    p.largura = 750;
    return p;
}

QString NumeroDaOrdem(const QString& ordem) {
    // For "2024/123" the year is "2024" and the number "123"; the character between them is
    // skipped whatever it is. Both are bound as values, so unreadable text ends as a lookup that
    // finds no order, not as a broken statement.
    const double ano = xelpa::TextoParaNumero(ordem.mid(0, 4), 0);
    const double numero = xelpa::TextoParaNumero(ordem.mid(5), 0);
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select numero_ordem from xelpa_mat.ordem_compra where ano_ordem_compra = :ano "
                       "and numero_ordem_compra = :numero"),
        {{QStringLiteral("ano"), ano}, {QStringLiteral("numero"), numero}});
    return q->Eof() ? QString() : q->Fields(0).AsString();
}

QStringList UneOrdensListadas(const QStringList& linhas, const QStringList& ordens) {
    // Both keys are emptied before anything is written, since the final select reads them together
    // and would bring back rows of an earlier merge.
    xelpa::LimpaClausulaIn(kChaveDocumentosOrdens);
    xelpa::LimpaClausulaIn(kChaveLinhasOrdens);
    for (const QString& linha : linhas)
        if (!linha.trimmed().isEmpty())
            xelpa::InsereClausulaIn(kChaveLinhasOrdens, linha);
    // Each order costs one query for its document number; one that is not found adds nothing to
    // the result.
    for (const QString& ordem : ordens) {
        const QString documento = NumeroDaOrdem(ordem);
        if (!documento.isEmpty())
            xelpa::InsereClausulaIn(kChaveDocumentosOrdens, documento);
    }
    // Grouping over both keys drops a document number that is already among the lines: lines "10"
    // and "20" with document "20" give "10", "20". Lines were written untrimmed, so " 20" would
    // stay as a separate entry.
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select c.caracter from xelpa.clausula_in c where c.chave in (:linhas, :documentos) "
                       "group by c.caracter order by c.caracter"),
        {{QStringLiteral("linhas"), kChaveLinhasOrdens},
         {QStringLiteral("documentos"), kChaveDocumentosOrdens}});
    QStringList unidas;
    for (; !q->Eof(); q->Next())
        unidas << q->Fields(0).AsString();
    return unidas;
}

int OrdemCompraDiretaListada(const QVariantMap& chaveOrdens) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select coalesce(oc.direta, 0) from xelpa_mat.ordem_compra oc where %1 "
                       "order by oc.ano_ordem_compra, oc.numero_ordem_compra limit 1")
            .arg(CondicaoOrdemListada(TextoDaOrdem("oc"))),
        chaveOrdens);
    // The end is tested before the field is read, as no listed order means no row. Any value other
    // than 1, Null included, counts as not direct.
    return !q->Eof() && q->Fields(0).AsInteger() == 1 ? 1 : 0;
}

std::vector<GrupoDasOrdens> GruposDasOrdens(const QVariant& material, bool diretas,
                                            const QVariantMap& chaveOrdens) {
    // The inner join leaves out items of direct orders that have no cost line. The left join keeps
    // items without a requisition, which come out as a group with Null commitment and cost object.
    const QString origem =
        diretas ? QStringLiteral("join xelpa_mat.item_compra_custo x on x.id_item_compra = ic.id_item_compra")
                : QStringLiteral(
                      "left join xelpa_mat.solicitacao_compra x on x.id_item_compra = ic.id_item_compra");
    const QString valor = diretas ? QStringLiteral("x.valor") : QStringLiteral("ic.valor_total");
    // The key map is copied because the caller's is constant and can serve other statements; the
    // material is added to the copy alone.
    QVariantMap valores = chaveOrdens;
    valores.insert(QStringLiteral("material"), material);
    // The window sum runs over the finished groups, so every row carries the same whole: groups of
    // 60 and 40 both come with a total of 100. No matching item gives an empty list.
    auto q = xelpa::AbreConsulta(
        QString::fromUtf8(kSqlGruposDasOrdens).arg(origem, valor, CondicaoOrdemListada(TextoDaOrdem("ic"))),
        valores);
    std::vector<GrupoDasOrdens> grupos;
    for (; !q->Eof(); q->Next())
        grupos.push_back({q->FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value(),
                          q->FieldByName(QStringLiteral("DESC_EMPENHO")).Value(),
                          q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value(),
                          q->FieldByName(QStringLiteral("DESC_OBJETO_CUSTO")).Value(),
                          q->FieldByName(QStringLiteral("VALOR")).AsBCD(),
                          q->FieldByName(QStringLiteral("TOTAL")).AsBCD()});
    return grupos;
}

core::Decimal ParteProporcional(const core::Decimal& valor, const core::Decimal& parte,
                                const core::Decimal& todo) {
    // Besides avoiding a division by zero, this makes a group of a material whose ordered value is
    // zero receive nothing.
    if (todo.IsZero())
        return core::Decimal();
    // Multiplying before dividing leaves a single rounding: 100.00 with part 1 of 3 gives 33.33,
    // and 0.25 with part 1 of 2 is 0.125, which goes to the even cent, 0.12.
    return core::Decimal::Div(valor * parte, todo, 2, core::RoundingMode::HalfEven);
}

core::Decimal ValorDoGrupo(const db::DataSet& item, const GrupoDasOrdens& grupo,
                           std::initializer_list<ValorDoItem> valores) {
    core::Decimal soma;
    for (const ValorDoItem& v : valores) {
        // With a group of 60 in a whole of 100, an added value of 100.00 and a subtracted one of
        // 10.00 give 60.00 - 6.00 = 54.00. Every named field has to be a column of the item row.
        const core::Decimal parte =
            ParteProporcional(item.FieldByName(QLatin1String(v.campo)).AsBCD(), grupo.valor, grupo.total);
        soma = v.subtrai ? soma - parte : soma + parte;
    }
    return soma;
}

// The text is built once and the same string is handed out on each call, so lookups kept by
// statement text find it again. A stock row is enough for a warehouse to qualify, as its quantity
// is not looked at. With a Null company neither of the first two choices can match, and the
// material's own warehouse is left.
const QString& SqlDestinoSemOrdens() {
    // The material's warehouse when it is the company's, else the company's smallest warehouse
    // holding the material (one without company counts as the company's), else the material's own.
    static const QString sql = QStringLiteral(
        "select coalesce(m.aplicacao_direta, 0) as aplicacao_direta, coalesce((select "
        "a.codigo_almoxarifado from xelpa_mat.v_almoxarifado a where a.codigo_almoxarifado = "
        "m.codigo_almoxarifado and a.codigo_empresa = :empresa), (select min(e.codigo_almoxarifado) "
        "from xelpa_mat.estoque e join xelpa_mat.v_almoxarifado a on a.codigo_almoxarifado = "
        "e.codigo_almoxarifado where e.codigo_material = m.codigo_material and "
        "coalesce(a.codigo_empresa, :empresa) = :empresa), m.codigo_almoxarifado) as "
        "codigo_almoxarifado from xelpa_mat.material m where m.codigo_material = :material");
    return sql;
}

} // namespace xml_import
