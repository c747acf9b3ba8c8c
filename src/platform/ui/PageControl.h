#pragma once
// The page control: tab pages addressed by their page widget, with the system's vocabulary
// (ActivePage, TabVisible) and a change signal.

#include <QTabWidget>

namespace ui {

class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    // Adds a page named `name` with the tab caption; returns the page widget (owned here).
    QWidget* AddPage(const QString& name, const QString& caption);
    int PageCount() const { return count(); }
    QWidget* Pages(int index) const { return widget(index); }
    QWidget* Page(const QString& name) const;

    QWidget* ActivePage() const { return currentWidget(); }
    void SetActivePage(QWidget* page);
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int index) { setCurrentIndex(index); }

    // Hides or shows a page's tab; hiding the active page moves to the next visible one.
    void SetTabVisible(QWidget* page, bool visible);
    bool TabVisible(QWidget* page) const;

signals:
    // The active page changed (not while pages are being added).
    void Change();
};

} // namespace ui
