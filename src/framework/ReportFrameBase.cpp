/*
 * Builds the frame shared by printed reports, a header with logo and title and a footer with
 * product name, issue date and page number, and can fill it with a listing taken from a grid. The
 * constructor lays everything out for portrait A4. For a listing, the column header and detail
 * bands are added first, colunaDaGrade describes each grid column, and montaListagem places a
 * caption and a cell for each one. When the width runs out, it turns the page to landscape and
 * moves the footer items along.
 */
#include "framework/ReportFrameBase.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/Printables.h"
#include "platform/ui/DBGrid.h"

namespace xelpa {

namespace {

// Screen pixels on A4 with 10 mm side margins: the bands are about 718 wide in portrait and
// 1047 in landscape.
constexpr qreal kCabecalho = 64;
constexpr qreal kRodape = 26;
// Both heights must hold what montaListagem places: a caption ends at 2 + 14 = 16 and a cell at 1
// + 13 = 14.
constexpr qreal kCabecalhoColunas = 18;
constexpr qreal kDetalhe = 15;
// How far a landscape page moves the footer's date and page items to the right.
constexpr qreal kDeslocamentoPaisagem = 328;
// Left of the first printable of a listing band, and the gap between two columns.
constexpr qreal kPrimeiraColuna = 1;
constexpr qreal kEntreColunas = 10;

// Starting at 1 and 716 wide, the rule ends at 717, just inside the portrait band.
report::Shape& linha(report::Band& band, const QString& name, qreal top) {
    auto& shape = band.Add<report::Shape>(name);
    shape.SetBounds(1, top, 716, 4);
    return shape;
}

// The width starts at 0 and is left to AutoSize, so captions of different lengths need no
// measuring here.
report::Label& rotulo(report::Band& band, const QString& name, const QString& caption, qreal left) {
    auto& label = band.Add<report::Label>(name);
    label.SetBounds(left, 8, 0, 14);
    label.AutoSize = true;
    label.Caption = caption;
    return label;
}

report::SysData& dadoSistema(report::Band& band, const QString& name, report::SysDataKind data, qreal left,
                             qreal width) {
    auto& sys = band.Add<report::SysData>(name);
    sys.SetBounds(left, 8, width, 14);
    sys.Data = data;
    return sys;
}

// The right-most edge of the band's printables.
qreal direitaDaBanda(const report::Band& band) {
    qreal right = 0;
    for (const auto& p : band.Printables())
        right = std::max(right, p->Right());
    return right;
}

// Keeps the horizontal part and replaces the vertical one: AlignRight with AlignVCenter becomes
// AlignRight with AlignTop.
Qt::Alignment alinhamento(Qt::Alignment a) {
    return (a & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
}

// A listing cell: the field with the grid column's mask, a check box or a Boolean as a word.
class CelulaListagem : public report::DBText {
public:
    using report::DBText::DBText;
    bool CheckBox = false;
    QString ValueChecked;

    QString Content(const report::PrintState& state) const override {
        // The cell's own data set wins; the one being printed is only the fallback.
        const db::DataSet* rows = DataSet ? DataSet : state.Rows;
        if (rows && rows->Active() && !rows->IsEmpty()) {
            const db::Field& field = rows->FieldByName(DataField);
            const bool booleano = field.DataType() == db::FieldType::Boolean;
            if (CheckBox || booleano) {
                // Null prints as blank, so an unknown value is not shown as "Não".
                if (field.IsNull())
                    return {};
                // A Boolean field ignores ValueChecked. Other check box fields compare their text
                // without regard to case: with ValueChecked "S", a stored "s" prints "Sim" and "N"
                // prints "Não".
                const bool marcado = booleano
                                         ? field.AsBoolean()
                                         : field.AsString().compare(ValueChecked, Qt::CaseInsensitive) == 0;
                return marcado ? QStringLiteral("Sim") : QStringLiteral("Não");
            }
        }
        return report::DBText::Content(state);
    }
};

} // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// QRBand2 and QRBand4 must therefore be declared before the items added to them.
ReportFrameBase::ReportFrameBase(const Variante& variante)
    : QRBand2(AddBand(report::BandKind::PageHeader, kCabecalho, QStringLiteral("QRBand2")))
    , QRImage1(QRBand2.Add<report::Image>(QStringLiteral("QRImage1")))
    , QRLabel1(QRBand2.Add<report::Label>(QStringLiteral("QRLabel1")))
    , QRBand4(AddBand(report::BandKind::PageFooter, kRodape, QStringLiteral("QRBand4")))
    , QRLabel4(rotulo(QRBand4, QStringLiteral("QRLabel4"), variante.produto, 1))
    , QRLabel5(rotulo(QRBand4, QStringLiteral("QRLabel5"), QStringLiteral("Emissão:"), 430))
    , QRSysData1(dadoSistema(QRBand4, QStringLiteral("QRSysData1"), report::SysDataKind::DateTime, 484, 128))
    , QRLabel6(rotulo(QRBand4, QStringLiteral("QRLabel6"), QStringLiteral("Página:"), 618))
    , QRSysData2(dadoSistema(QRBand4, QStringLiteral("QRSysData2"), report::SysDataKind::PageNumber, 668, 48))
    , m_linhaCabecalho(linha(QRBand2, variante.linhaCabecalho, 56))
    , m_linhaRodape(linha(QRBand4, variante.linhaRodape, 0)) {
    Units = report::Unit::ScreenPixel;
    Page.Size = QPageSize::A4;
    Page.Orientation = QPageLayout::Portrait;

    QRImage1.SetBounds(1, 2, 150, 52);
    QRImage1.Stretch = true;

    QRLabel1.SetBounds(160, 14, 556, 30);
    QRLabel1.Caption = QStringLiteral("Título do Relatório");
    QRLabel1.Alignment = Qt::AlignRight | Qt::AlignTop;
    QRLabel1.WordWrap = true;
    QRLabel1.Stretch = true;
    QRLabel1.Font.setPointSizeF(14);
    QRLabel1.Font.setBold(true);
}

ReportFrameBase::~ReportFrameBase() = default;

void ReportFrameBase::CarregaLogotipo() {
    if (!QRImage1.Enabled || QRImage1.Tag != 0)
        return;
    // Tag records the attempt, not the success. It is set before loading, so a logo that fails is
    // not tried again for this report.
    QRImage1.Tag = 1;
    try {
        QRImage1.Picture = LogotipoEmpresa();
    } catch (const std::exception&) {
        QRImage1.Picture = QImage(); // no logo is not an error
    }
}

// ---------------------------------------------------------------- listings

report::Band& ReportFrameBase::adicionaCabecalhoColunas() {
    return AddBand(report::BandKind::ColumnHeader, kCabecalhoColunas, QStringLiteral("ColumnHeaderBand1"));
}

report::Band& ReportFrameBase::adicionaDetalhe() {
    return AddBand(report::BandKind::Detail, kDetalhe, QStringLiteral("DetailBand1"));
}

void ReportFrameBase::ocultaLinhas() {
    m_linhaCabecalho.Enabled = false;
    m_linhaRodape.Enabled = false;
}

// The grid's width is taken over unchanged, since the report also measures in screen pixels.
ColunaListagem ReportFrameBase::colunaDaGrade(const ui::DBGrid& grid, int column, Qt::Alignment header,
                                              Qt::Alignment data) {
    const ui::GridColumn& c = grid.Column(column);
    return {grid.ColumnCaption(column),
            grid.ColumnWidth(column),
            c.fieldName,
            header,
            data,
            c.displayFormat,
            c.checkBox,
            c.valueChecked};
}

void ReportFrameBase::montaListagem(report::Band& header, report::Band& detail, db::DataSet& rows,
                                    const std::vector<ColunaListagem>& columns) {
    // Only the address is kept, here and in each cell, so `rows` must outlive the printing.
    DataSet = &rows;
    for (const ColunaListagem& column : columns) {
        // Each column starts 10 after the right-most caption so far: widths 100 and 80 occupy 1 to
        // 101 and 111 to 191.
        const qreal left =
            header.Printables().empty() ? kPrimeiraColuna : direitaDaBanda(header) + kEntreColunas;
        auto& label = header.Add<report::Label>();
        label.SetBounds(left, 2, column.width, 14);
        label.Caption = column.caption;
        label.Font.setBold(true);
        label.Alignment = alinhamento(column.headerAlignment);

        auto& text = detail.Add<CelulaListagem>();
        text.DataSet = &rows;
        text.DataField = column.fieldName;
        text.DisplayFormat = column.displayFormat;
        text.CheckBox = column.checkBox;
        text.ValueChecked = column.valueChecked;
        text.SetBounds(label.Left, 1, label.Width, 13);
        text.Alignment = alinhamento(column.dataAlignment);

        // Happens at most once per report, because the page is no longer portrait afterwards. A
        // cell ending at 760 passes the 718 of portrait but fits the 1047 of landscape.
        if (text.Right() > BandWidth() && Page.Orientation == QPageLayout::Portrait)
            viraPaisagem();
        // The width is asked again because the page may just have turned. A column that still does
        // not fit is dropped with its caption; it then no longer counts for the next position, so
        // a narrower one after it can take the place.
        if (text.Right() > BandWidth()) {
            header.Remove(label);
            detail.Remove(text);
        }
    }
}

void ReportFrameBase::viraPaisagem() {
    Page.Orientation = QPageLayout::Landscape;
    deslocaRodapeParaPaisagem();
}

// Adds to the current positions, so a second call would shift the items twice. The page number's
// right edge goes from 716 to 1044, inside the landscape band, while the product name stays at the
// left.
void ReportFrameBase::deslocaRodapeParaPaisagem() {
    for (report::Printable* p :
         std::initializer_list<report::Printable*>{&QRLabel5, &QRSysData1, &QRLabel6, &QRSysData2})
        p->Left += kDeslocamentoPaisagem;
}

} // namespace xelpa
