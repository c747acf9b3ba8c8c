/*
 * Lays out the payment history report as three bands: a column header with the payable's data and
 * the column captions, a detail band for the history rows, and a summary with the totals. Two
 * helpers, one for captions and one for data fields, place every text on a grid of rows 14 units
 * high. The constructor wires the three datasets it is given to those fields by column name, and
 * walks one column table to build captions and detail fields together. AjustaResumo is called
 * after construction and rearranges the summary when one of its lines isn't wanted. The datasets
 * are held by pointer, so they must outlive the report.
 */
#include "payables/Titulo_Pagar_Detalhe/RelatorioHistoricoPagamento.h"

#include "platform/db/DataSet.h"

namespace payables {
namespace {

// Row pitch shared by all bands. Texts are one unit lower than the pitch (13 of 14), which keeps
// neighbouring rows from touching.
constexpr qreal kLinhaHistorico = 14;
const QString kValor = QStringLiteral("##,###,##0.00");

// The returned reference is to the label the band now holds, so callers can go on to change its
// font or keep it as a member. AlignTop is added to whatever horizontal alignment is passed.
report::Label& rotulo(report::Band& band, const QString& name, const QString& caption, qreal left, qreal top,
                      qreal width, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto& l = band.Add<report::Label>(name);
    l.SetBounds(left, top, width, kLinhaHistorico - 1);
    l.Caption = caption;
    l.Font.setBold(true);
    l.Alignment = alinhamento | Qt::AlignTop;
    return l;
}

// The component's name is derived from the field, so VALOR gives QRDBText_VALOR. A null `dados`
// leaves the field without a dataset of its own, which is how the detail columns are made; an
// empty mask sets no display format.
report::DBText& campo(report::Band& band, db::DataSet* dados, const QString& field, qreal left, qreal top,
                      qreal width, const QString& mascara = {}, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto& t = band.Add<report::DBText>(QStringLiteral("QRDBText_") + field);
    t.SetBounds(left, top, width, kLinhaHistorico - 1);
    t.DataSet = dados;
    t.DataField = field;
    t.DisplayFormat = mascara;
    t.Alignment = alinhamento | Qt::AlignTop;
    return t;
}

// The history's columns: caption, field, width in screen pixels, mask, right-aligned.
struct Coluna {
    // Caption text may hold accents and is decoded as UTF-8, while the field names and masks are
    // plain ASCII and are read as Latin-1. Plain char pointers let the table be constexpr, which a
    // QString member would not.
    const char* titulo;
    const char* campo;
    qreal largura;
    const char* mascara;
    bool direita;
};
// The order here is the printing order from left to right. The widths add up to 710, so with the
// start at 2 the last column ends at 712; widening one column pushes all those after it to the
// right.
constexpr Coluna kColunas[] = {
    {"Conc.", "CONCILIADO", 30, "", false},
    {"Data", "DATA", 58, "dd/mm/yyyy", false},
    {"Tipo", "CODIGO_TIPO_BAIXA", 28, "", false},
    {"Moeda", "CIFRA", 38, "", false},
    {"Bruto", "VALOR_BRUTO", 62, "##,###,##0.00", true},
    {"Acréscimos", "ACRESCIMOS", 62, "##,###,##0.00", true},
    {"Descontos", "DESCONTOS", 58, "##,###,##0.00", true},
    {"Líquido", "VALOR_LIQUIDO", 62, "##,###,##0.00", true},
    {"Banco", "CODIGO_BANCO", 36, "", true},
    {"Agência", "CODIGO_AGENCIA", 44, "", false},
    {"Conta", "NUMERO_CONTA", 52, "", false},
    {"Documento", "DOCUMENTO", 110, "", false},
    {"Usuário", "USUARIO", 70, "", false},
};

} // namespace

// The bands come first in the initialiser list and in the class, because the labels and fields
// after them are created inside QRBandResumo. Members are initialised in declaration order, so
// moving a label above its band in the class would use an unbound reference.
RelatorioHistoricoPagamento::RelatorioHistoricoPagamento(db::DataSet& baixas, db::DataSet& titulo,
                                                         db::DataSet& resumo)
    : QRBandCabecalho(
          AddBand(report::BandKind::ColumnHeader, 5 * kLinhaHistorico + 8, QStringLiteral("QRBandCabecalho")))
    , QRBandDetalhe(AddBand(report::BandKind::Detail, kLinhaHistorico, QStringLiteral("QRBandDetalhe")))
    , QRBandResumo(AddBand(report::BandKind::Summary, 5 * kLinhaHistorico + 8, QStringLiteral("QRBandResumo")))
    , QRLabelLiquidadoN(rotulo(QRBandResumo, QStringLiteral("QRLabelLiquidadoN"), QStringLiteral("Liquidado"),
                               470, 4 + 2 * kLinhaHistorico, 150))
    , QRLabelLiquidado1(rotulo(QRBandResumo, QStringLiteral("QRLabelLiquidado1"), QStringLiteral("Liquidado"),
                               470, 4 + 3 * kLinhaHistorico, 150))
    , QRDBTextLiquidado1(campo(QRBandResumo, &resumo, QStringLiteral("VALOR_LIQUIDADO1_E"), 620,
                               4 + 3 * kLinhaHistorico, 100, kValor, Qt::AlignRight))
    , QRLabelEmAberto(rotulo(QRBandResumo, QStringLiteral("QRLabelEmAberto"), QStringLiteral("Em Aberto"),
                             470, 4 + 4 * kLinhaHistorico, 150))
    , QRDBTextEmAberto(campo(QRBandResumo, &baixas, QStringLiteral("VALOR_ABERTO"), 620, 4 + 4 * kLinhaHistorico, 100,
                             kValor, Qt::AlignRight)) {
    Name = QStringLiteral("RB_Relatorio");
    Title = QStringLiteral("Histórico Pagamento");
    Page.Margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QRLabel1.Caption = QStringLiteral("Histórico Pagamento");
    // The history rows drive the report itself. The header reads from `titulo`, while the summary
    // mixes all three datasets: its open value comes from `baixas`, the settled ones from
    // `resumo`.
    DataSet = &baixas;

    // The payable.
    rotulo(QRBandCabecalho, QStringLiteral("QRLabelEmpresa"), QStringLiteral("Empresa:"), 4, 2, 80);
    campo(QRBandCabecalho, &titulo, QStringLiteral("RAZAO_SOCIAL_EMPRESA"), 86, 2, 440);
    rotulo(QRBandCabecalho, QStringLiteral("QRLabelFornecedor"), QStringLiteral("Fornecedor:"), 4, 2 + kLinhaHistorico,
           80);
    campo(QRBandCabecalho, &titulo, QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), 86, 2 + kLinhaHistorico, 440);
    rotulo(QRBandCabecalho, QStringLiteral("QRLabelTitulo"), QStringLiteral("N° Título:"), 4, 2 + 2 * kLinhaHistorico,
           80);
    campo(QRBandCabecalho, &titulo, QStringLiteral("NUMERO_TITULO"), 86, 2 + 2 * kLinhaHistorico, 150);
    rotulo(QRBandCabecalho, QStringLiteral("QRLabelVencimento"), QStringLiteral("Vencimento:"), 250,
           2 + 2 * kLinhaHistorico, 80);
    campo(QRBandCabecalho, &titulo, QStringLiteral("DATA_VENCIMENTO"), 332, 2 + 2 * kLinhaHistorico, 80,
          QStringLiteral("dd/mm/yyyy"));
    rotulo(QRBandCabecalho, QStringLiteral("QRLabelValor"), QStringLiteral("Valor:"), 430, 2 + 2 * kLinhaHistorico,
           50);
    campo(QRBandCabecalho, &titulo, QStringLiteral("VALOR"), 482, 2 + 2 * kLinhaHistorico, 100, kValor,
          Qt::AlignRight);

    // The history's columns, side by side.
    qreal esquerda = 2;
    // Half a row is left between the payable's data and the captions: 4 + 3.5 × 14 = 53, while the
    // third data row starts at 30 and ends at 43.
    const qreal cabecalho = 4 + 3.5 * kLinhaHistorico;
    for (const Coluna& c : kColunas) {
        const Qt::Alignment a = c.direita ? Qt::AlignRight : Qt::AlignLeft;
        rotulo(QRBandCabecalho, QStringLiteral("QRLabel_") + QLatin1String(c.campo),
               QString::fromUtf8(c.titulo), esquerda, cabecalho, c.largura - 2, a)
            .Font.setPointSizeF(7);
        // Caption and field share the same left edge, width and alignment, so they stay lined up.
        // The width is cut by 2 to leave a gap: the first column spans 2 to 30 and the second
        // starts at 32.
        campo(QRBandDetalhe, nullptr, QLatin1String(c.campo), esquerda, 0, c.largura - 2,
              QLatin1String(c.mascara), a)
            .Font.setPointSizeF(7);
        esquerda += c.largura;
    }
    auto& linha = QRBandCabecalho.Add<report::Shape>(QStringLiteral("QRShapeColunas"));
    linha.Kind = report::ShapeKind::HorizontalLine;
    linha.SetBounds(0, QRBandCabecalho.Height - 3, BandWidth(), 1);

    // The summary: the payable's values and what was settled.
    auto& topo = QRBandResumo.Add<report::Shape>(QStringLiteral("QRShapeResumo"));
    topo.Kind = report::ShapeKind::HorizontalLine;
    topo.SetBounds(0, 1, BandWidth(), 1);
    rotulo(QRBandResumo, QStringLiteral("QRLabelOriginal"), QStringLiteral("Original"), 470, 4, 150);
    campo(QRBandResumo, &titulo, QStringLiteral("VALOR"), 620, 4, 100, kValor, Qt::AlignRight);
    rotulo(QRBandResumo, QStringLiteral("QRLabelAtualizado"), QStringLiteral("Atualizado"), 470, 4 + kLinhaHistorico,
           150);
    campo(QRBandResumo, &titulo, QStringLiteral("VALOR_LIQUIDO"), 620, 4 + kLinhaHistorico, 100, kValor,
          Qt::AlignRight);
    campo(QRBandResumo, &resumo, QStringLiteral("VALOR_LIQUIDADO_N"), 620, 4 + 2 * kLinhaHistorico, 100, kValor,
          Qt::AlignRight);
}

// With `liquidado1` true the layout stays as built and `rotuloNacional` is not used. Otherwise the
// first foreign line is switched off and the open value moves up from 60 to 46 to close the gap.
// Nothing here restores the line, so a later call with true doesn't undo an earlier one with
// false.
void RelatorioHistoricoPagamento::AjustaResumo(bool liquidado1, const QString& rotuloNacional) {
    if (liquidado1)
        return;
    QRLabelLiquidado1.Enabled = false;
    QRDBTextLiquidado1.Enabled = false;
    QRLabelEmAberto.Top = QRLabelLiquidado1.Top;
    QRDBTextEmAberto.Top = QRDBTextLiquidado1.Top;
    QRLabelLiquidadoN.Caption = rotuloNacional;
}

} // namespace payables
