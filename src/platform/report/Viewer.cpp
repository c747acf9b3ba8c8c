/*
 * Shows one page image of a report in a label inside a scroll area. SetReport and GotoPage settle
 * m_page, draw through render and call the handler lists last, so a handler finds the new page
 * already in place. Zoom changes go straight to render, which takes the scale from percentFor and
 * records it in m_shownPercent; resizeEvent compares with that record to decide whether to draw
 * again.
 */
#include "platform/report/Viewer.h"

#include "platform/report/Render.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <cmath>

namespace report {

namespace {
constexpr qreal kScreenDpi = 96;
constexpr qreal kMmPerInch = 25.4;
} // namespace

Viewer::Viewer(QWidget* parent)
    : QScrollArea(parent)
    , m_picture(new QLabel) {
    m_picture->setObjectName(QStringLiteral("Pagina"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setBackgroundRole(QPalette::Window);
    // The scroll area takes ownership of the label, which was created without a parent.
    setWidget(m_picture);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Window);
}

void Viewer::SetReport(const PreparedReport* report) {
    m_report = report;
    // Set directly: GotoPage returns early when the number is unchanged, which would leave the
    // previous report's image up.
    m_page = PageCount() > 0 ? 1 : 0;
    render();
    OnPageChange(*this);
    OnStatusChange(*this);
}

int Viewer::PageCount() const {
    return m_report ? m_report->PageCount() : 0;
}

void Viewer::GotoPage(int page) {
    const int target = PageCount() == 0 ? 0 : std::clamp(page, 1, PageCount());
    if (target == m_page)
        return;
    m_page = target;
    render();
    OnPageChange(*this);
    OnStatusChange(*this);
}

void Viewer::SetZoom(ZoomSetting zoom) {
    // Choosing Percentage brings back the last m_percent.
    m_zoom = zoom;
    render();
}

void Viewer::SetZoomPercentage(int percent) {
    m_zoom = ZoomSetting::Percentage;
    m_percent = std::max(1, percent);
    render();
}

int Viewer::ZoomPercentage() const {
    return qRound(percentFor(m_zoom));
}

qreal Viewer::percentFor(ZoomSetting zoom) const {
    if (zoom == ZoomSetting::Percentage || !m_report)
        return m_percent;
    const QSizeF mm = m_report->PageSizeMm();
    const qreal widthPx = mm.width() / kMmPerInch * kScreenDpi;
    const qreal heightPx = mm.height() / kMmPerInch * kScreenDpi;
    // The room of the viewport, without the scroll bars that a larger page would need.
    const QSize room = maximumViewportSize() - QSize(2 * DeadSpace, 2 * DeadSpace);
    const qreal across = room.width() * 100.0 / widthPx;
    if (zoom == ZoomSetting::PageWidth) {
        // The vertical bar's width is set aside, as a page fitted to the width may be taller than
        // the viewport. With 1000 pixels, a dead space of 30 and a 16-pixel bar, a 210 mm page
        // (793.7 pixels) gets 924 * 100 / 793.7, about 116%.
        const int bar = verticalScrollBar()->sizeHint().width();
        return std::max<qreal>(1, (room.width() - bar) * 100.0 / widthPx);
    }
    return std::max<qreal>(1, std::min(across, room.height() * 100.0 / heightPx));
}

void Viewer::render() {
    if (m_page == 0) {
        m_picture->clear();
        m_picture->resize(viewport()->size());
        m_shownPercent = 0;
        return;
    }
    const qreal percent = percentFor(m_zoom);
    const qreal ratio = devicePixelRatioF();
    // Drawn in device pixels: 150% at a ratio of 2 asks for 288 dpi, and the label's size below is
    // divided by the ratio again. Page indexes start at 0 here, while m_page starts at 1.
    QImage page = m_report->PageImage(m_page - 1, kScreenDpi * percent / 100.0 * ratio);
    page.setDevicePixelRatio(ratio);
    m_picture->setPixmap(QPixmap::fromImage(page));
    m_picture->setFixedSize(qRound(page.width() / ratio) + 2 * DeadSpace,
                            qRound(page.height() / ratio) + 2 * DeadSpace);
    m_shownPercent = percent;
}

void Viewer::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    // A fitted zoom that moves by half a point or less keeps its image, which spares drawing the
    // page at every small resize.
    if (m_page > 0 && m_zoom != ZoomSetting::Percentage &&
        std::abs(percentFor(m_zoom) - m_shownPercent) > 0.5)
        render();
}

void Viewer::ScrollBy(int horizontalSteps, int verticalSteps) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    horizontalSteps * horizontalScrollBar()->singleStep());
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  verticalSteps * verticalScrollBar()->singleStep());
}

void Viewer::ScrollToTop() {
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void Viewer::ScrollToBottom() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool Viewer::AtTop() const {
    return verticalScrollBar()->value() == verticalScrollBar()->minimum();
}

bool Viewer::AtBottom() const {
    return verticalScrollBar()->value() == verticalScrollBar()->maximum();
}

QString Viewer::Status() const {
    return QStringLiteral("Página %1 de %2").arg(m_page).arg(PageCount());
}

} // namespace report
