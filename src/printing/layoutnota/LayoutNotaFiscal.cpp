/*
 * Supplies what a printed-invoice layout needs: the invoice and item queries, the stored template
 * text, the paper size and the report built from them. For one invoice, DadosDaNota binds the id
 * to both queries, LeLayout fetches the template, and MontaLayout joins the two on the given
 * paper. The column aliases in the queries are the field names that templates use, so renaming one
 * breaks the stored layouts that refer to it.
 */
#include "printing/layoutnota/LayoutNotaFiscal.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "printing/modelos/RelatorioModelo.h"

#include <QPrinter>

namespace printing::layoutnota {

// Stored templates, LayoutInicial and the lookup in ImprimirNotasLayout all rely on these exact
// names.
const QString kPipelineNota = QStringLiteral("RBpp_NotaFiscal");
const QString kPipelineItens = QStringLiteral("RBpp_ItemNota");

// The outer joins keep an invoice that has no outbound note or category; its layout id then comes
// out as 0. The tax sums are subqueries, so the items do not multiply the invoice row.
QString SqlNotaFiscal() {
    // The FM masks give 1234.5 as 1234.50, with the server locale's decimal sign, and print #
    // signs when the number has more digits than the mask. Exactly one of saida and entrada holds
    // an 'X', ready for the form's two tick boxes; a null emitente counts as entrada. Each number
    // in rodape is coalesced because one null would turn the whole concatenated text into null.
    return QStringLiteral(
        "SELECT NF.*,\n"
        "       to_char(NF.valor_total, 'FM999999990D00') AS valor_total_formatado,\n"
        "       to_char(NF.peso_bruto, 'FM999990D00') AS peso_bruto_formatado,\n"
        "       to_char(NF.peso_liquido, 'FM999990D00') AS peso_liquido_formatado,\n"
        "       CASE WHEN NF.emitente = 1 THEN 'Saída' ELSE 'Entrada' END AS tipo,\n"
        "       CASE WHEN NF.emitente = 1 THEN 'X' END AS saida,\n"
        "       CASE WHEN NF.emitente = 1 THEN NULL ELSE 'X' END AS entrada,\n"
        "       CASE NF.situacao WHEN 'D' THEN 'Digitação' WHEN 'A' THEN 'Impressa'\n"
        "            WHEN 'C' THEN 'Cancelada' ELSE NF.situacao END AS desc_situacao,\n"
        "       coalesce(CP.id_layout_nota_fiscal, 0) AS id_layout_nota_fiscal,\n"
        "       CP.descricao AS desc_categoria,\n"
        "       (SELECT coalesce(sum(I.valor_iva_5), 0) FROM xelpa_nfe.item_nota I\n"
        "         WHERE I.id_nota_fiscal = NF.id_nota_fiscal) AS valor_iva_5,\n"
        "       (SELECT coalesce(sum(I.valor_iva_10), 0) FROM xelpa_nfe.item_nota I\n"
        "         WHERE I.id_nota_fiscal = NF.id_nota_fiscal) AS valor_iva_10,\n"
        "       (SELECT coalesce(sum(coalesce(I.valor_iva_5, 0) + coalesce(I.valor_iva_10, 0)), 0)\n"
        "          FROM xelpa_nfe.item_nota I WHERE I.id_nota_fiscal = NF.id_nota_fiscal) AS valor_iva,\n"
        "       'EMBARQUE No.: ' || coalesce(NS.sequencial_pedido_faturado::text, '') || ' Pedido: '\n"
        "         || coalesce(NS.sequencial_pedido::text, '') || ' NF: '\n"
        "         || coalesce(NF.numero_documento::text, '') AS rodape,\n"
        "       to_char(clock_timestamp(), 'HH24:MI:SS') AS hora_impressao\n"
        "  FROM xelpa_nfe.nota_fiscal NF\n"
        "  LEFT JOIN xelpa_mat.nota_saida NS ON NS.id_nota_fiscal = NF.id_nota_fiscal\n"
        "  LEFT JOIN xelpa_ven.categoria_pedido CP\n"
        "    ON CP.sequencial_categoria_pedido = NS.sequencial_categoria_pedido\n"
        " WHERE NF.id_nota_fiscal = :ID_NOTA_FISCAL");
}

// The valor_exento, valor_iva_5 and valor_iva_10 columns hold the line's amount placed by tax
// rate, not the tax itself. An item of 2 x 150.00 with only a 10% tax value shows 300.00 under
// valor_iva_10 and null in the other two.
QString SqlItemNota() {
    // Here valor_total is text with five decimals (300.00000), while valor_item is the same amount
    // as a number, which a template can format. The window sums repeat the invoice's totals on
    // every item row, so they can be read from whichever row is current.
    return QStringLiteral(
        "SELECT I.id_item_nota, I.id_nota_fiscal, I.codigo_produto, I.descricao, I.unidade_medida,\n"
        "       I.quantidade, I.quantidade_volumes, I.cst_icms,\n"
        "       to_char(I.valor_unitario, 'FM999990D00') AS valor_unitario,\n"
        "       to_char(round(I.quantidade * I.valor_unitario, 2), 'FM999990D00000') AS valor_total,\n"
        "       round(I.quantidade * I.valor_unitario, 2) AS valor_item,\n"
        "       CASE WHEN coalesce(I.valor_iva_5, 0) = 0 AND coalesce(I.valor_iva_10, 0) = 0\n"
        "            THEN round(I.quantidade * I.valor_unitario, 2) END AS valor_exento,\n"
        "       CASE WHEN coalesce(I.valor_iva_5, 0) <> 0 THEN round(I.quantidade * I.valor_unitario, 2)\n"
        "            END AS valor_iva_5,\n"
        "       CASE WHEN coalesce(I.valor_iva_10, 0) <> 0 THEN round(I.quantidade * I.valor_unitario, 2)\n"
        "            END AS valor_iva_10,\n"
        "       sum(I.quantidade) OVER () AS quantidade_total,\n"
        "       sum(I.quantidade_volumes) OVER () AS peso_total\n"
        "  FROM xelpa_nfe.item_nota I\n"
        " WHERE I.id_nota_fiscal = :ID_NOTA_FISCAL\n"
        " ORDER BY I.id_item_nota");
}

std::vector<modelos::ConsultaModelo> ConsultasDaNota() {
    // The items' NomeMaster has to equal the invoice query's Nome, as that is what ties the two
    // together.
    return {{.Id = 1, .Nome = kPipelineNota, .Sql = SqlNotaFiscal(), .NomeMaster = {}},
            {.Id = 2, .Nome = kPipelineItens, .Sql = SqlItemNota(), .NomeMaster = kPipelineNota}};
}

QString SqlListaLayouts() {
    // Wrapping the select as X lets a condition placed at the WHERE mark use the output column
    // names. Run as it stands, the marks are plain SQL comments and the list comes out by id.
    return QStringLiteral("SELECT * FROM (\n"
                          "SELECT id_layout_nota_fiscal, descricao, layout\n"
                          "  FROM xelpa_fis.layout_nota_fiscal\n"
                          ") X\n"
                          "/* Clausula WHERE */\n"
                          "/* Clausula ORDER BY */\n"
                          "ORDER BY id_layout_nota_fiscal");
}

QString SqlInsereLayout() {
    // The template text is left out here; GravaLayout stores it later, and until then the row has
    // nothing to print with.
    return QStringLiteral("INSERT INTO xelpa_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao)\n"
                          "VALUES (:ID_LAYOUT_NOTA_FISCAL, :DESCRICAO)");
}

QString SqlAlteraLayout() {
    // Only the description changes, so editing it in the register cannot overwrite the template.
    return QStringLiteral("UPDATE xelpa_fis.layout_nota_fiscal SET descricao = :DESCRICAO\n"
                          " WHERE id_layout_nota_fiscal = :OLD_ID_LAYOUT_NOTA_FISCAL");
}

QString SqlExcluiLayout() {
    return QStringLiteral(
        "DELETE FROM xelpa_fis.layout_nota_fiscal WHERE id_layout_nota_fiscal = :OLD_ID_LAYOUT_NOTA_FISCAL");
}

std::optional<LayoutNota> LeLayout(qint64 id) {
    auto q = xelpa::AbreConsulta(QStringLiteral("SELECT id_layout_nota_fiscal, descricao, layout\n"
                                                "  FROM xelpa_fis.layout_nota_fiscal\n"
                                                " WHERE id_layout_nota_fiscal = :ID"),
                                 {{QStringLiteral("ID"), id}});
    // An empty result means that the row does not exist; a row without a template still comes
    // back, with its Layout blank.
    if (q->IsEmpty())
        return std::nullopt;
    return LayoutNota{.Id = id,
                      .Descricao = q->FieldByName(QStringLiteral("DESCRICAO")).AsString(),
                      .Layout = q->FieldByName(QStringLiteral("LAYOUT")).AsString()};
}

void GravaLayout(qint64 id, const QString& texto) {
    db::UnitOfWork unit;
    const qint64 linhas =
        xelpa::ExecutaSql(QStringLiteral("UPDATE xelpa_fis.layout_nota_fiscal SET layout = :LAYOUT\n"
                                         " WHERE id_layout_nota_fiscal = :ID"),
                          {{QStringLiteral("LAYOUT"), texto}, {QStringLiteral("ID"), id}});
    // The throw comes before Commit, so the unit of work ends without saving anything.
    if (linhas != 1)
        throw core::Exception(QStringLiteral("O layout %1 não está mais cadastrado!").arg(id));
    unit.Commit();
}

QPageSize PapelPersonalizado(const QString& nome, int larguraCm, int alturaCm) {
    // Centimetres become millimetres, so 18 x 18 gives 180 x 180. ExactMatch keeps Qt from
    // swapping the size for a standard one that is merely close.
    return QPageSize(QSizeF(larguraCm * 10.0, alturaCm * 10.0), QPageSize::Millimeter, nome,
                     QPageSize::ExactMatch);
}

QString MidiaCups(const QPageSize& papel) {
    const QSizeF mm = papel.size(QPageSize::Millimeter);
    // Sizes are rounded to whole millimetres: 179.6 x 180.2 would also give Custom.180x180mm.
    return QStringLiteral("Custom.%1x%2mm").arg(qRound(mm.width())).arg(qRound(mm.height()));
}

void SetCustomForm(QPrinter& printer, const QString& nome, int larguraCm, int alturaCm) {
    // The paper is given by name and size: a position in the queue's list of forms would name
    // another form whenever the list changes.
    printer.setPageSize(PapelPersonalizado(nome, larguraCm, alturaCm));
    // Zero margins keep the printer settings from adding a blank edge of their own, which would
    // shift the fields against the boxes on the pre-printed form.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

std::unique_ptr<report::Report> MontaLayout(const QString& texto, modelos::DadosModelo& dados,
                                            const QPageSize& papel, const QString& titulo) {
    auto r = modelos::MontaRelatorio(texto.toUtf8(), dados, titulo);
    // Set after the template has been read, so the caller's paper and portrait orientation replace
    // whatever the template's own page settings gave.
    r->Page.Custom = papel;
    r->Page.Orientation = QPageLayout::Portrait;
    return r;
}

std::unique_ptr<modelos::DadosModelo> DadosDaNota(qint64 idNota) {
    modelos::ValoresLigados valores;
    // The key must match the :ID_NOTA_FISCAL parameter of both queries, since this one value
    // serves the invoice and its items.
    valores.insert(QStringLiteral("ID_NOTA_FISCAL"), {db::ParamType::BCD, idNota});
    return std::make_unique<modelos::DadosModelo>(ConsultasDaNota(), valores);
}

QString LayoutInicial() {
    // The 180 wide page less margins of 8 on each side leaves 164, which the right-hand column
    // fills exactly (130 + 34). The summary band names RBpp_NotaFiscal on its fields because both
    // queries have a VALOR_TOTAL, and the one wanted there is the invoice's. The item line uses
    // VALOR_ITEM, the numeric column, so that its format can apply.
    return QStringLiteral(R"({
  "consulta": "RBpp_NotaFiscal",
  "tamanho_fonte": 9,
  "pagina": {"margens": [8, 8, 8, 8], "papel": {"nome": "Custom", "largura": 180, "altura": 180}},
  "bandas": [
    {"tipo": "detalhe", "altura": 30, "itens": [
      {"tipo": "campo", "campo": "NOME_DEST", "x": 0, "y": 0, "largura": 110, "altura": 5, "negrito": true},
      {"tipo": "campo", "campo": "NUMERO_DOCUMENTO", "x": 130, "y": 0, "largura": 34, "altura": 5,
       "alinhamento": "direita", "negrito": true, "tamanho": 11},
      {"tipo": "campo", "campo": "DATA_EMISSAO", "formato": "dd/mm/yyyy", "x": 130, "y": 7, "largura": 34,
       "altura": 5, "alinhamento": "direita"},
      {"tipo": "campo", "campo": "SAIDA", "x": 0, "y": 14, "largura": 6, "altura": 5},
      {"tipo": "campo", "campo": "ENTRADA", "x": 20, "y": 14, "largura": 6, "altura": 5}]},
    {"tipo": "subdetalhe", "consulta": "RBpp_ItemNota", "altura": 5, "itens": [
      {"tipo": "campo", "campo": "CODIGO_PRODUTO", "x": 0, "y": 0, "largura": 20, "altura": 5},
      {"tipo": "campo", "campo": "DESCRICAO", "x": 22, "y": 0, "largura": 80, "altura": 5},
      {"tipo": "campo", "campo": "QUANTIDADE", "formato": "###,##0.00", "x": 104, "y": 0, "largura": 22,
       "altura": 5, "alinhamento": "direita"},
      {"tipo": "campo", "campo": "VALOR_ITEM", "formato": "###,###,##0.00", "x": 130, "y": 0, "largura": 34,
       "altura": 5, "alinhamento": "direita"}]},
    {"tipo": "resumo", "altura": 12, "itens": [
      {"tipo": "campo", "consulta": "RBpp_NotaFiscal", "campo": "VALOR_TOTAL", "formato": "###,###,##0.00",
       "x": 130, "y": 4, "largura": 34, "altura": 5, "alinhamento": "direita", "negrito": true},
      {"tipo": "campo", "consulta": "RBpp_NotaFiscal", "campo": "RODAPE", "x": 0, "y": 4, "largura": 120,
       "altura": 5, "tamanho": 7}]}
  ]
})");
}

} // namespace printing::layoutnota
