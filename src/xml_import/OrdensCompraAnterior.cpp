/*
 * Keeps the list of purchase orders (one text line per order) that an imported note is matched
 * against, and fills the cost distribution of the note's items from those orders. The lines live
 * in m_memo; before a statement needs them they are written as rows of xelpa.clausula_in, and the
 * SQL tests each order's "year/number" against those rows. Picking, clearing or loading orders
 * changes the memo first, then notifies through mudou, and only then resolves products or reopens
 * the item query, since those steps work from the new list. The distribution takes each
 * commitment's and cost object's share of a material's ordered value and applies it to the amounts
 * of the current item in the importer's RxMemoryData.
 */
#include "xml_import/OrdensCompraAnterior.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "xml_import/ImportadorAnterior.h"

#include <QSet>

namespace xml_import {
namespace {

// An order's lines compare with its "year/number".
const char* const kOrdemListadaAnterior =
    "in (select c.caracter from xelpa.clausula_in c where c.chave = :chave_ordens)";

// The open orders of the issuer's supplier group: its own tax id, its head office's, the head
// office itself or its branches (tax ids compared without marks, letters in upper case). Amounts as
// text with the Brazilian separators, converted by the order's index on the entry date (1 without).
const char* const kSqlOrdensAnteriores = R"(
with emissor as (
  select upper(regexp_replace(cast(:fornecedor as varchar), '[^0-9A-Za-z]', '', 'g')) as cgc),
fornecedores as (
  select f.codigo_fornecedor, upper(regexp_replace(f.cgc, '[^0-9A-Za-z]', '', 'g')) as cgc,
         upper(regexp_replace(f.cgc_matriz, '[^0-9A-Za-z]', '', 'g')) as cgc_matriz
    from xelpa_mat.fornecedor f),
matriz as (
  select f.cgc_matriz from fornecedores f, emissor e where f.cgc = e.cgc and f.cgc_matriz <> ''),
grupo as (
  select f.codigo_fornecedor from fornecedores f, emissor e
   where f.cgc = e.cgc or f.cgc_matriz = e.cgc
      or f.cgc in (select cgc_matriz from matriz) or f.cgc_matriz in (select cgc_matriz from matriz))
select substr(o.ano_ordem_compra || '/' || o.numero_ordem_compra, 1, 12) as "Ordem Compra",
       o.numero_ordem as "Documento", o.data_emissao as "Data",
       case when o.numero_processo is not null
            then substr(o.ano_processo || '/' || o.numero_processo, 1, 12) end as "Processo Compra",
       o.previsao_entrega as "Previsão Entrega",
       current_date - o.previsao_entrega::date as "Atraso",
       translate(to_char(o.valor_total * x.fator, 'FM999,999,999,999,990.00'), ',.', '.,') as "Valor",
       translate(to_char(sum((i.quantidade - coalesce(i.quantidade_recebida, 0)) * i.valor_unitario) * x.fator,
                         'FM999,999,999,999,990.00'), ',.', '.,') as "Vr.Pendente",
       d.descricao as "Índice",
       translate(to_char(o.valor_total, 'FM999,999,999,999,990.00'), ',.', '.,') as "Valor Índice"
  from xelpa_mat.ordem_compra o
  join xelpa_fin.indice d on d.codigo_indice = o.codigo_indice
  cross join lateral (select coalesce(nullif(xelpa_fin.valor_indice(d.codigo_indice, :data_emissao), 0), 1) as fator) x
  join xelpa_mat.item_compra i on i.ano_ordem_compra = o.ano_ordem_compra
                              and i.numero_ordem_compra = o.numero_ordem_compra
  left join xelpa_mat.processo_compra p on p.ano_processo = o.ano_processo and p.numero_processo = o.numero_processo
  join xelpa_mat.material m on m.codigo_material = i.codigo_material
  join xelpa_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
 where coalesce(i.quantidade_recebida, 0) < i.quantidade
   and o.enviada = 1 and i.aprovado = 1 and o.data_baixa is null and o.aprovado = 'S'
   and o.codigo_empresa = :codigo_empresa
   and o.codigo_fornecedor in (select codigo_fornecedor from grupo)
 group by o.ano_ordem_compra, o.numero_ordem_compra, o.numero_ordem, o.data_emissao, o.ano_processo,
          o.numero_processo, o.previsao_entrega, o.valor_total, d.codigo_indice, d.descricao, x.fator
 order by o.ano_ordem_compra, o.numero_ordem_compra)";

// The listed orders' products first (with their order), then every material in use.
const char* const kSqlMateriaisOrdensAnteriores = R"(
select c."Código", c."Ordem Compra", c."Descrição"
  from (select i.codigo_material as "Código",
               substr(i.ano_ordem_compra || '/' || i.numero_ordem_compra, 1, 15) as "Ordem Compra",
               m.nome as "Descrição"
          from xelpa_mat.item_compra i
          join xelpa_mat.v_material m on m.codigo_material = i.codigo_material and m.situacao = 'D'
         where i.ano_ordem_compra || '/' || i.numero_ordem_compra %1
        union all
        select m.codigo_material, null, m.nome from xelpa_mat.v_material m where m.situacao = 'D') c
 order by c."Ordem Compra" nulls last, c."Código")";

// The item lines of the listed orders. The year and number are joined with a slash exactly as in
// the membership test, so the first column can be compared directly with a memo line. Its %1 is
// filled by ComListadasAnteriores.
const char* const kSqlItensCompraAnterior = R"(
select i.ano_ordem_compra || '/' || i.numero_ordem_compra as ordem_compra, i.codigo_material,
       m.nome as descricao_material, i.quantidade, i.codigo_unidade_medida, i.valor_unitario, i.valor_total
  from xelpa_mat.item_compra i
  join xelpa_mat.ordem_compra o on o.ano_ordem_compra = i.ano_ordem_compra
                               and o.numero_ordem_compra = i.numero_ordem_compra
  join xelpa_mat.v_material m on m.codigo_material = i.codigo_material
 where i.ano_ordem_compra || '/' || i.numero_ordem_compra %1
 order by 1, 2)";

// The share of each commitment and cost object in the ordered value of one material.
const char* const kSqlRateioAnterior = R"(
select i.codigo_material, s.codigo_empenho, e.descricao as desc_empenho, s.codigo_objeto_custo,
       o.descricao as desc_objeto_custo, sum(i.valor_total) as valor_total,
       sum(sum(i.valor_total)) over () as valor_material
  from xelpa_mat.item_compra i
  left join xelpa_mat.solicitacao_compra s on s.id_item_compra = i.id_item_compra
  left join xelpa_ger.empenho e on e.codigo_empenho = s.codigo_empenho
  left join xelpa_ger.objeto_custo o on o.codigo_objeto_custo = s.codigo_objeto_custo
 where i.ano_ordem_compra || '/' || i.numero_ordem_compra %1
   and i.codigo_material = :codigo_material
 group by i.codigo_material, s.codigo_empenho, e.descricao, s.codigo_objeto_custo, o.descricao
 order by s.codigo_empenho, s.codigo_objeto_custo)";

// A direct order's own cost split of the material.
const char* const kSqlRateioDiretoAnterior = R"(
select itc.codigo_material, it.codigo_empenho, e.descricao as desc_empenho, it.codigo_objeto_custo,
       o.descricao as desc_objeto_custo, sum(it.valor) as valor_total,
       sum(sum(it.valor)) over () as valor_material
  from xelpa_mat.item_compra_custo it
  join xelpa_mat.item_compra itc on itc.id_item_compra = it.id_item_compra
  left join xelpa_ger.empenho e on e.codigo_empenho = it.codigo_empenho
  left join xelpa_ger.objeto_custo o on o.codigo_objeto_custo = it.codigo_objeto_custo
 where itc.ano_ordem_compra || '/' || itc.numero_ordem_compra %1
   and itc.codigo_material = :codigo_material
 group by itc.codigo_material, it.codigo_empenho, e.descricao, it.codigo_objeto_custo, o.descricao
 order by it.codigo_empenho, it.codigo_objeto_custo)";

// Puts the membership test in place of the statement's %1. The result still holds the parameter
// :chave_ordens, so whoever opens it must bind the map that escreveLinhas returns. A new statement
// passed here needs exactly one kind of marker, %1, and no other percent sign followed by a digit,
// because QString::arg would treat that as a marker too.
QString ComListadasAnteriores(const char* sql) {
    return QString::fromUtf8(sql).arg(QLatin1String(kOrdemListadaAnterior));
}

// `valor` × share / whole, rounded once to cents, halves to even.
core::Decimal ParteAnterior(const core::Decimal& valor, const core::Decimal& parte,
                            const core::Decimal& todo) {
    // A material whose ordered value adds up to zero has no shares to compute; the part is then
    // zero instead of a division by zero.
    if (todo.IsZero())
        return core::Decimal();
    // The product is formed first and the division rounds once: 100.00 × 60 / 90 gives 66.67. A
    // tie goes to the even cent, so 0.25 × 1 / 2 = 0.125 becomes 0.12, while 0.75 × 1 / 2 = 0.375
    // becomes 0.38.
    return core::Decimal::Div(valor * parte, todo, 2, core::RoundingMode::HalfEven);
}

} // namespace

// The item query only receives its SQL here. It is opened by atualizaItensCompra, because its
// parameter refers to rows that are written just before the opening.
OrdensCompraAnterior::OrdensCompraAnterior(ImportadorAnterior& importador)
    : m_imp(importador)
    , m_itensCompra(xelpa::NovaConsulta(ComListadasAnteriores(kSqlItensCompraAnterior))) {
    // The formats are set after each opening, when the result's fields can be looked up by name.
    // The handler keeps a pointer to this object, so the object must stay at its address for as
    // long as the query can be opened.
    m_itensCompra->AfterOpen += [this](db::DataSet&) {
        db::Query& q = *m_itensCompra;
        q.FieldByName(QStringLiteral("QUANTIDADE")).DisplayFormat = QStringLiteral(",0.00");
        for (const char* c : {"VALOR_UNITARIO", "VALOR_TOTAL"})
            q.FieldByName(QLatin1String(c)).DisplayFormat = QStringLiteral("###,###,##0.00");
    };
}

OrdensCompraAnterior::~OrdensCompraAnterior() = default;

// Tells the listener, if one is set, that the memo's lines changed. Each method that alters m_memo
// calls it once the new content is complete, so the listener never sees a half-built list.
void OrdensCompraAnterior::mudou() {
    if (aoMudarMemo)
        aoMudarMemo();
}

// Replaces the whole list and notifies. Unlike B_OrdemCompraClick it neither resolves products nor
// reopens the item query; a caller that needs those must run them itself.
void OrdensCompraAnterior::DefineMemo(const QStringList& linhas) {
    m_memo = linhas;
    mudou();
}

// Writes the memo's lines under the given key, leaving out blank ones. With aparadas the outer
// spaces go as well, which the comparison with "year/number" needs: " 2024/15 " would otherwise
// not equal "2024/15". The old rows of the key are not removed here, so callers clear it first.
void OrdensCompraAnterior::insereLinhas(int chave, bool aparadas) const {
    for (const QString& linha : m_memo)
        if (!linha.trimmed().isEmpty())
            xelpa::InsereClausulaIn(chave, aparadas ? linha.trimmed() : linha);
}

// Replaces the rows of the key with the current memo and returns the parameter that points to
// them. The key is shared by the statements of this class, so a statement reads whatever was
// written last: call this right before opening, and again after the memo changes. An empty memo
// leaves no rows, and the membership test then matches no order.
QVariantMap OrdensCompraAnterior::escreveLinhas() const {
    xelpa::LimpaClausulaIn(kChaveOrdensAnteriores);
    insereLinhas(kChaveOrdensAnteriores, true);
    return {{QStringLiteral("chave_ordens"), kChaveOrdensAnteriores}};
}

// Builds the search for the issuer's open orders without running it. An entry date that is not
// valid is bound as null instead of being passed on as a date.
PesquisaXml OrdensCompraAnterior::PesquisaOrdens(const QDate& dataEntrada) const {
    return {QString::fromUtf8(kSqlOrdensAnteriores),
            {{QStringLiteral("fornecedor"), m_imp.CNPJEmitente},
             {QStringLiteral("data_emissao"), dataEntrada.isValid() ? QVariant(dataEntrada) : QVariant()},
             {QStringLiteral("codigo_empresa"), m_imp.CodigoEmpresa}},
            2};
}

// Lets the user pick an order and adds it to the memo. It returns true only when a line was added;
// with no chooser set, or a null answer from it, nothing changes and no one is notified.
bool OrdensCompraAnterior::B_OrdemCompraClick(const QDate& dataEntrada) {
    if (!escolhe)
        return false;
    const QVariant documento = escolhe(PesquisaOrdens(dataEntrada));
    if (db::IsNull(documento))
        return false;
    // The line is appended without looking for an equal one. The SQL asks only whether an order is
    // in the list, so a repeated line does not repeat the order's items.
    m_memo << documento.toString();
    mudou();
    // The generation decides what follows. For Geracao::Primeira the products are resolved with
    // false and the item query is reopened; for the others they are resolved with true and the
    // item query is left as it is.
    const bool primeira = m_imp.geracao() == Geracao::Primeira;
    if (resolveProdutos)
        resolveProdutos(!primeira);
    if (primeira)
        atualizaItensCompra();
    return true;
}

// With the memo empty, the reopening in the first generation writes no key rows, so the item query
// comes back without lines. Products already resolved are not touched here.
void OrdensCompraAnterior::B_LimpaOCClick() {
    m_memo.clear();
    mudou();
    if (m_imp.geracao() == Geracao::Primeira)
        atualizaItensCompra();
}

// Sets the importer's flag from one order only, the first of the listed ones by year and number.
// With 2024/7 direct and 2024/9 not, the flag becomes 1. When no listed order is found it becomes
// 0. geraDistribuicaoCustoOrdens later reads the flag to choose its split, so this has to run
// before it.
void OrdensCompraAnterior::verificaOrdemCompraDireta() {
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select o.direta from xelpa_mat.ordem_compra o where o.ano_ordem_compra || '/' || "
                       "o.numero_ordem_compra ") +
            QLatin1String(kOrdemListadaAnterior) +
            QStringLiteral(" order by o.ano_ordem_compra, o.numero_ordem_compra limit 1"),
        escreveLinhas());
    m_imp.ordemCompraDireta = !q->Eof() && q->Fields(0).AsInteger() == 1 ? 1 : 0;
}

// Chooses the material search by whether the memo has a line that is not blank. With orders, their
// key rows are written now although the search is opened later by the caller, so the memo's rows
// must not be rewritten in between.
PesquisaXml OrdensCompraAnterior::PesquisaMateriais() {
    const bool temOrdens =
        std::any_of(m_memo.begin(), m_memo.end(), [](const QString& l) { return !l.trimmed().isEmpty(); });
    if (!temOrdens)
        return {QStringLiteral("select m.codigo_material as \"Código\", m.nome as \"Descrição\" "
                               "from xelpa_mat.v_material m where m.situacao = 'D' order by 1"),
                {}};
    return {ComListadasAnteriores(kSqlMateriaisOrdensAnteriores), escreveLinhas(), 3};
}

// The order of the steps matters: the key rows are written, the query is closed, its parameter is
// set, and the new opening then reads the current list. Opening also runs the handler that sets
// the column formats.
void OrdensCompraAnterior::atualizaItensCompra() {
    const QVariantMap chave = escreveLinhas();
    db::Query& q = *m_itensCompra;
    q.Close();
    xelpa::DefineParametros(q, chave);
    q.Open();
}

// Reads the order by position: the first four characters are the year and everything from the
// sixth on is the number, so "2024/15" gives 2024 and 15 whatever stands between them. The year
// must therefore have four digits. An order that does not exist gives an empty string.
QString OrdensCompraAnterior::retornaNumeroOrdem(const QString& ordem) const {
    const double ano = xelpa::TextoParaNumero(ordem.left(4), 0);
    const double numero = xelpa::TextoParaNumero(ordem.mid(5), 0);
    auto q =
        xelpa::AbreConsulta(QStringLiteral("select numero_ordem from xelpa_mat.ordem_compra "
                                           "where ano_ordem_compra = :ano and numero_ordem_compra = :numero"),
                            {{QStringLiteral("ano"), ano}, {QStringLiteral("numero"), numero}});
    return q->Eof() ? QString() : q->Fields(0).AsString();
}

// Merges the orders named in the importer's RxMemoryOrdemCompra into the memo. Old lines and new
// numbers go to the clause table under two keys and are read back grouped, which removes repeats
// and sorts them as text: lines A and B with numbers B and C become A, B, C. With no such orders
// the memo stays as it was and no one is notified.
void OrdensCompraAnterior::carregaOrdensCompraItens() {
    db::MemDataSet& pedidos = m_imp.RxMemoryOrdemCompra;
    if (pedidos.IsEmpty())
        return;
    xelpa::LimpaClausulaIn(kChaveNumerosAnteriores);
    xelpa::LimpaClausulaIn(kChaveLinhasAnteriores);
    // The old lines have to be stored before the memo is cleared on the next line, or they would
    // be missing from the merged list. They are written untrimmed, so they come back as they were
    // typed; blank ones are dropped.
    insereLinhas(kChaveLinhasAnteriores, false);
    m_memo.clear();
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next()) {
        const QString numero =
            retornaNumeroOrdem(pedidos.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).AsString());
        // An order that the lookup does not find is left out without an error.
        if (!numero.isEmpty())
            xelpa::InsereClausulaIn(kChaveNumerosAnteriores, numero);
    }
    auto q =
        xelpa::AbreConsulta(QStringLiteral("select c.caracter from xelpa.clausula_in c where c.chave in "
                                           "(:linhas, :numeros) group by c.caracter order by c.caracter"),
                            {{QStringLiteral("linhas"), kChaveLinhasAnteriores},
                             {QStringLiteral("numeros"), kChaveNumerosAnteriores}});
    for (; !q->Eof(); q->Next())
        m_memo << q->Fields(0).AsString();
    mudou();
    if (resolveProdutos)
        resolveProdutos(true);
}

// Appends one distribution row for each commitment and cost object of the material in the listed
// orders. The amounts come from the record RxMemoryData stands on, so the caller must have placed
// it on the right item. Nothing is checked for existing rows here; both callers do that before.
void OrdensCompraAnterior::distribui(const QVariant& material, bool diretas) {
    db::MemDataSet& itens = m_imp.RxMemoryData;
    db::MemDataSet& d = m_imp.RxMDistribuicaoCusto;
    QVariantMap valores = escreveLinhas();
    valores.insert(QStringLiteral("codigo_material"), material);
    // Both statements return the same column names, so the loop below serves the direct split and
    // the one through the purchase requests alike.
    auto q = xelpa::AbreConsulta(
        ComListadasAnteriores(diretas ? kSqlRateioDiretoAnterior : kSqlRateioAnterior), valores);
    auto item = [&itens](const char* nome) {
        return itens.FieldByName(QLatin1String(nome)).AsBCD();
    };
    for (; !q->Eof(); q->Next()) {
        const core::Decimal parte = q->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD();
        // The whole is the sum over all groups of the result and repeats on each row: groups of 60
        // and 40 both carry 100.
        const core::Decimal todo = q->FieldByName(QStringLiteral("VALOR_MATERIAL")).AsBCD();
        // Net value of the share, each amount rounded to cents on its own before they are added.
        // For a share of 60 in 100 and an item of 1000.00 with discount 100.00, expenses 20.00 and
        // freight 30.00, this is 600.00 - 60.00 + 12.00 + 18.00 = 570.00.
        const core::Decimal valor = ParteAnterior(item("ProdutoValor"), parte, todo) -
                                    ParteAnterior(item("DescontoItem"), parte, todo) +
                                    ParteAnterior(item("DespesasAcessorias"), parte, todo) +
                                    ParteAnterior(item("ValorFrete"), parte, todo);
        d.Append();
        d.FieldByName(QStringLiteral("id_item"))
            .SetAsVariant(itens.FieldByName(QStringLiteral("id_item")).Value());
        // Stored as text, the form in which geraDistribuicaoCustoItem filters the rows by
        // material.
        d.FieldByName(QStringLiteral("ProdutoPara"))
            .SetAsString(q->FieldByName(QStringLiteral("CODIGO_MATERIAL")).AsString());
        d.FieldByName(QStringLiteral("CodigoAlmoxarifado"))
            .SetAsVariant(itens.FieldByName(QStringLiteral("CodigoAlmoxarifado")).Value());
        d.FieldByName(QStringLiteral("CodigoContaContabil"))
            .SetAsVariant(q->FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value());
        d.FieldByName(QStringLiteral("ContaContabil"))
            .SetAsString(q->FieldByName(QStringLiteral("DESC_EMPENHO")).AsString());
        const db::Field& objeto = q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
        // A cost object that is null or not above zero counts as none, and the field is left
        // unset.
        if (!objeto.IsNull() && objeto.AsBCD() > core::Decimal())
            d.FieldByName(QStringLiteral("CodigoObjetoCusto")).SetAsString(objeto.AsString());
        d.FieldByName(QStringLiteral("ObjetoCusto"))
            .SetAsString(q->FieldByName(QStringLiteral("DESC_OBJETO_CUSTO")).AsString());
        d.FieldByName(QStringLiteral("Valor")).SetAsBCD(valor);
        d.Post();
    }
}

// Shows the distribution of one material and creates it on first use. The filter stays on
// afterwards, so the data set keeps showing only this material until the filter is changed. Here
// the split through the purchase requests is used, even for a direct order.
void OrdensCompraAnterior::geraDistribuicaoCustoItem(double codigoMaterial) {
    db::MemDataSet& d = m_imp.RxMDistribuicaoCusto;
    // Goes through qint64 because QString::number on a double keeps six significant digits:
    // 1234567 would become "1.23457e+06" and match no row.
    const QString material = QString::number(qint64(codigoMaterial));
    d.SetFilter(QStringLiteral("ProdutoPara = '%1'").arg(material));
    d.SetFiltered(true);
    // Under the filter this asks only about this material. Rows already there are kept, so edited
    // values are not overwritten or doubled.
    if (!d.IsEmpty())
        return;
    distribui(qint64(codigoMaterial), false);
}

// Distributes the items marked for direct application in one pass. It works only when there is no
// distribution row at all and at least one order is listed.
void OrdensCompraAnterior::geraDistribuicaoCustoOrdens() {
    db::MemDataSet& d = m_imp.RxMDistribuicaoCusto;
    // The filter left by geraDistribuicaoCustoItem must go first; otherwise the emptiness test
    // would see one material only and the rows of the others could be created twice.
    d.SetFiltered(false);
    d.SetFilter(QString());
    const bool temOrdens =
        std::any_of(m_memo.begin(), m_memo.end(), [](const QString& l) { return !l.trimmed().isEmpty(); });
    if (!d.IsEmpty() || !temOrdens)
        return;
    db::MemDataSet& itens = m_imp.RxMemoryData;
    // The loop's cursor is also what distribui reads the amounts from. Afterwards the items stand
    // at their end, not on the record they were on before.
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (itens.FieldByName(QStringLiteral("AplicacaoDireta")).AsInteger() != 1)
            continue;
        const QString material = itens.FieldByName(QStringLiteral("ProdutoPara")).AsString().trimmed();
        bool ok = false;
        const qint64 codigo = material.toLongLong(&ok);
        // A material code that is empty or not a whole number is skipped, as no order line could
        // be looked up with it.
        if (ok)
            distribui(codigo, m_imp.ordemCompraDireta == 1);
    }
}

} // namespace xml_import
