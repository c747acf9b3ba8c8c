#pragma once
// The page viewer of a preview: one prepared page at a time, centred with a dead space around it,
// at a zoom that follows the window (page width, whole page) or a fixed percentage. Navigation,
// scrolling and zoom are calls; the form that holds the viewer hears of a page or status change
// through two handler lists, called directly.

#include "platform/core/Event.h"

#include <QScrollArea>

class QLabel;

namespace report {

class PreparedReport;

enum class ZoomSetting { PageWidth, WholePage, Percentage };

class Viewer : public QScrollArea {
    Q_OBJECT
public:
    explicit Viewer(QWidget* parent = nullptr);

    // The pages to show (not owned; null: none); shows the first page.
    void SetReport(const PreparedReport* report);
    int PageCount() const;
    // 1-based; 0 without pages.
    int AbsolutePageNo() const { return m_page; }

    // A number outside the pages goes to the first or the last.
    void GotoPage(int page);
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(m_page - 1); }
    void NextPage() { GotoPage(m_page + 1); }
    void LastPage() { GotoPage(PageCount()); }

    ZoomSetting Zoom() const { return m_zoom; }
    void SetZoom(ZoomSetting zoom);
    // Sets the zoom to a fixed percentage.
    void SetZoomPercentage(int percent);
    // The percentage the page is shown at now (100: its size on paper at 96 dots per inch).
    int ZoomPercentage() const;

    // Blank space around the page, in pixels.
    int DeadSpace = 30;

    // Scrolling by steps of the scroll bars; the page itself does not change.
    void ScrollBy(int horizontalSteps, int verticalSteps);
    void ScrollToTop();
    void ScrollToBottom();
    bool AtTop() const;
    bool AtBottom() const;

    // "Página n de total".
    QString Status() const;

    core::Event<void(Viewer&)> OnPageChange;
    core::Event<void(Viewer&)> OnStatusChange;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void render();
    qreal percentFor(ZoomSetting zoom) const;

    const PreparedReport* m_report = nullptr;
    QLabel* m_picture;
    int m_page = 0;
    ZoomSetting m_zoom = ZoomSetting::PageWidth;
    int m_percent = 100;
    qreal m_shownPercent = 0;
};

} // namespace report
