#include "platform/ui/EnterAsTab.h"

#include "platform/ui/DBGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace ui {

namespace {

QTableView* gridOf(QWidget* w) {
    // The grid itself or its viewport; an editor open in a cell is not the grid.
    if (auto* view = qobject_cast<QTableView*>(w))
        return view;
    if (w && w->parentWidget())
        if (auto* view = qobject_cast<QTableView*>(w->parentWidget()->parentWidget()))
            if (view->viewport() == w)
                return view;
    return nullptr;
}

void nextGridColumn(QTableView* grid) {
    QAbstractItemModel* model = grid->model();
    if (!model || model->columnCount() == 0)
        return;
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (model->rowCount() == 0)
        return;
    QHeaderView* header = grid->horizontalHeader();
    const int columns = model->columnCount();
    // Visual order, hidden columns skipped; from the last column back to the first.
    int visual = current.isValid() ? header->visualIndex(current.column()) : -1;
    for (int step = 0; step < columns; ++step) {
        visual = (visual + 1) % columns;
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical)) {
            grid->setCurrentIndex(model->index(row, logical));
            return;
        }
    }
}

} // namespace

void FocusNextControl(QWidget* form) {
    if (!form)
        return;
    // Qt's own tab-order walk, as a Tab pressed on the form would run it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(form->window(), &tab);
}

EnterAsTab::EnterAsTab(QWidget* form, EnterRule rule)
    : QObject(form)
    , m_form(form)
    , m_rule(rule) {
    qApp->installEventFilter(this);
}

EnterAsTab* EnterAsTab::Install(QWidget* form, EnterRule rule) {
    if (auto* existing = form->findChild<EnterAsTab*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->SetRule(rule);
        return existing;
    }
    return new EnterAsTab(form, rule);
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_form)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_form->window() || !m_form->isAncestorOf(widget))
        return false;
    // Only the delivery to the focused control counts (not its propagation to parents).
    if (widget != m_form->window()->focusWidget())
        return false;
    return handleEnter(widget);
}

bool EnterAsTab::handleEnter(QWidget* focus) {
    if (QTableView* grid = gridOf(focus)) {
        if (m_rule.gridColumns) {
            nextGridColumn(grid);
            // The data grid keeps Enter to itself; any other view would pass it on to the
            // form's default button, so it is consumed there.
            return !qobject_cast<DBGrid*>(grid);
        }
        FocusNextControl(m_form);
        return true;
    }
    if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)) {
        if (m_rule.memoKeepsEnter)
            return false;
        FocusNextControl(m_form);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
        button->click();
        return true;
    }
    // Inside a grid cell editor the editor commits the cell itself.
    for (QWidget* p = focus->parentWidget(); p && p != m_form; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return false;
    FocusNextControl(m_form);
    return true;
}

} // namespace ui
