/*
 * Builds and owns the description of a report: its bands, its groups and the printables in each
 * band. Bands of groups also live in the report's one band list, while the group keeps plain
 * pointers to them. The conversions at the end turn positions in the report's unit into
 * millimetres and back.
 */
#include "platform/report/Report.h"

#include "platform/core/Exception.h"

#include <algorithm>

namespace report {

namespace {

// 96 pixels make one inch, so a pixel is about 0.265 mm.
constexpr qreal kMmPerScreenPixel = 25.4 / 96;

// The first item named so, ignoring case; null for an empty name.
template <class T> T* findNamed(const std::vector<std::unique_ptr<T>>& items, const QString& name) {
    if (name.isEmpty())
        return nullptr;
    for (const auto& item : items)
        if (item->Name.compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- band

Band::Band(Report& report, BandKind kind, QString name, qreal height, Group* group)
    : Name(std::move(name))
    , Height(height)
    , m_report(&report)
    , m_kind(kind)
    , m_group(group) {}

// Matches by address, so a printable of another band is left alone. References to the removed one
// are invalid afterwards.
void Band::Remove(Printable& printable) {
    auto it = std::find_if(m_printables.begin(), m_printables.end(),
                           [&](const auto& p) { return p.get() == &printable; });
    if (it != m_printables.end())
        m_printables.erase(it);
}

// ---------------------------------------------------------------- group

Group::Group(Report& report, QString name, QString keyField)
    : Name(std::move(name))
    , KeyField(std::move(keyField))
    , m_report(&report) {}

Band& Group::AddHeader(qreal height, const QString& name) {
    if (m_header)
        throw core::Exception(QStringLiteral("Group %1 already has a header band").arg(Name));
    // Calls the private addBand, since the public AddBand refuses group bands; the report owns the
    // band and the group only points to it.
    return *(m_header = &m_report->addBand(BandKind::GroupHeader, height, name, this));
}

Band& Group::AddFooter(qreal height, const QString& name) {
    if (m_footer)
        throw core::Exception(QStringLiteral("Group %1 already has a footer band").arg(Name));
    return *(m_footer = &m_report->addBand(BandKind::GroupFooter, height, name, this));
}

// ---------------------------------------------------------------- report

Report::Report()
    : Font(DefaultFont()) {}

Report::~Report() = default;

Band& Report::AddBand(BandKind kind, qreal height, const QString& name) {
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter)
        throw core::Exception(QStringLiteral("Group bands are added to their group"));
    // Sub-detail bands may repeat; a second band of another kind, such as Detail, throws.
    if (kind != BandKind::SubDetail && FindBand(kind))
        throw core::Exception(QStringLiteral("The report already has a band of this kind (%1)").arg(name));
    return addBand(kind, height, name, nullptr);
}

// Checks nothing itself: its callers make sure that the band is allowed.
Band& Report::addBand(BandKind kind, qreal height, const QString& name, Group* group) {
    // Each band is allocated on its own, so references handed out stay valid when the vector
    // grows.
    m_bands.push_back(std::make_unique<Band>(*this, kind, name, height, group));
    return *m_bands.back();
}

Group& Report::AddGroup(const QString& name, const QString& keyField) {
    m_groups.push_back(std::make_unique<Group>(*this, name, keyField));
    return *m_groups.back();
}

Band* Report::FindBand(BandKind kind) const {
    for (const auto& b : m_bands)
        if (b->Kind() == kind)
            return b.get();
    return nullptr;
}

QSizeF Report::PageSizeMm() const {
    const QSizeF portrait = Page.PaperSize().size(QPageSize::Millimeter);
    // Paper sizes are held in portrait, so landscape swaps the sides: A4 becomes 297 x 210 mm.
    return Page.Orientation == QPageLayout::Portrait ? portrait : portrait.transposed();
}

qreal Report::BandWidth() const {
    // A4 portrait with 10 mm margins gives 210 - 10 - 10 = 190 mm, or about 718 in screen pixels.
    // Margins are in millimetres, so they are taken off before the conversion.
    return FromMm(PageSizeMm().width() - Page.Margins.left() - Page.Margins.right());
}

qreal Report::ToMm(qreal value) const {
    // In screen pixels, 96 becomes 25.4 mm; FromMm is the inverse.
    return Units == Unit::Millimetre ? value : value * kMmPerScreenPixel;
}

qreal Report::FromMm(qreal millimetres) const {
    return Units == Unit::Millimetre ? millimetres : millimetres / kMmPerScreenPixel;
}

QFont DefaultFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    // Asks for a sans serif substitute where the named font is not installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace report
