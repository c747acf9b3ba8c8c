/*
 * Shows a dataset as a table in which the current cell and the current record follow each other:
 * currentChanged() moves the dataset, followDataSet() moves the cell, and m_syncing stops the
 * second from triggering the first. The model holds the columns and the header holds the bands;
 * ApplyColumns() turns both into hidden flags and widths. An opened editor puts its record into
 * edit state, and writeOpenEditor() passes its value to the model when the model asks for it. The
 * footer sits in a margin that updateGeometries() keeps free below the rows.
 */
#include "platform/ui/DBGrid.h"

#include "platform/ui/Application.h"
#include "platform/ui/GridFooter.h"

#include <QKeyEvent>
#include <QMetaProperty>
#include <QScrollBar>
#include <utility>

namespace ui {

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new DataSetModel(this))
    , m_header(new BandedHeader(this))
    , m_footer(new GridFooter(this)) {
    m_footer->hide();
    setHorizontalHeader(m_header);
    m_header->BandOf = [this](int logical) {
        return logical < m_model->ColumnCount() ? m_model->Column(logical).band : -1;
    };
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    SetReadOnly(false);

    connect(m_header, &QHeaderView::sectionClicked, this,
            [this](int logical) { emit titleClicked(logical); });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Only widths set outside ApplyColumns() are recorded. Otherwise a column given 40 but
        // widened to 72 for its caption would lose its configured 40.
        if (!m_applying && m_model->HasExplicitColumns() && logical < m_model->ColumnCount())
            m_model->ColumnRef(logical).width = size;
        m_footer->update();
        m_header->viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    // The dataset read again (refreshed, filtered, sorted) keeps the column the user was in.
    // A read that finds no current cell (the list closed, then opened) keeps the column of the
    // last one that did.
    const auto keepColumn = [this] {
        if (currentIndex().isValid())
            m_columnBeforeReset = currentIndex().column();
    };
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, keepColumn);
    connect(m_model, &DataSetModel::rowsAboutToBeReread, this, keepColumn);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Columns are hidden and sized first, because followDataSet() has to know which ones are
        // shown when it picks a cell.
        ApplyColumns();
        followDataSet(DataSet() ? DataSet()->CurrentRow() : -1);
        m_columnBeforeReset = -1;
    });
    connect(m_model, &DataSetModel::currentRowChanged, this, &DBGrid::followDataSet);
    m_model->OnUpdateRecord = [this] {
        writeOpenEditor();
    };
    connect(m_model, &DataSetModel::summariesChanged, this, [this] {
        if (FooterVisible() != m_footer->isVisible())
            updateGeometries();
        m_footer->update();
    });
}

void DBGrid::BindNamedSources(const DataSourceLookup& find) {
    m_sourceName.Bind(find, [this](db::DataSource* source) { SetDataSource(source); });
}

void DBGrid::SetDataSource(db::DataSource* source) {
    m_sourceName.Clear();
    // The old source is disconnected first; otherwise its later dataset changes would still reach
    // this grid's model.
    if (m_sourceLink)
        disconnect(m_sourceLink);
    m_source = source;
    if (source)
        m_sourceLink = connect(source, &db::DataSource::dataSetChanged, this,
                               [this] { m_model->SetDataSet(m_source ? m_source->GetDataSet() : nullptr); });
    m_model->SetDataSet(source ? source->GetDataSet() : nullptr);
}

void DBGrid::SetDataSet(db::DataSet* dataSet) {
    if (m_sourceLink)
        disconnect(m_sourceLink);
    m_source = nullptr;
    m_model->SetDataSet(dataSet);
}

int DBGrid::AddColumn(const GridColumn& column) {
    const int index = m_model->AddColumn(column);
    return index;
}

int DBGrid::captionWidth(const QString& caption) const {
    // Cached widths hold for one font and one resolution, so a change of either empties the cache
    // before the lookup.
    if (m_header->font() != m_captionFont || m_header->logicalDpiX() != m_captionDpi) {
        m_captionWidths.clear();
        m_captionFont = m_header->font();
        m_captionDpi = m_header->logicalDpiX();
    }
    auto known = m_captionWidths.constFind(caption);
    if (known == m_captionWidths.constEnd())
        known = m_captionWidths.insert(caption, m_header->fontMetrics().horizontalAdvance(caption));
    return *known;
}

int DBGrid::configuredWidth(int column) const {
    // A column is never narrower than its caption: a given width below it grows to it.
    const int caption = captionWidth(m_model->ColumnCaption(column)) + 12;
    const GridColumn& c = m_model->Column(column);
    if (c.width > 0)
        return std::max(c.width, caption);
    const db::Field* f = m_model->ColumnField(column);
    // The field's DisplayWidth wins; otherwise its size is held between 4 and 30 characters, so
    // size 2 gives 4 and size 100 gives 30. A column without a field gets 10.
    const int chars = f ? (f->DisplayWidth > 0 ? f->DisplayWidth : qBound(4, f->Size(), 30)) : 10;
    return std::max(fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 8, caption);
}

// A column shows when it is visible itself and its band, if any, is visible.
bool DBGrid::columnShown(int column) const {
    const GridColumn& c = m_model->Column(column);
    const std::vector<GridBand>& bands = m_header->Bands();
    return c.visible && (c.band < 0 || c.band >= int(bands.size()) || bands[c.band].visible);
}

void DBGrid::applyColumn(int column) {
    setColumnHidden(column, !columnShown(column));
    setColumnWidth(column, configuredWidth(column));
}

int DBGrid::ColumnWidth(int column) const {
    // Qt reports a width of 0 for a hidden column, so the width it would have when shown is
    // returned instead.
    return isColumnHidden(column) ? configuredWidth(column) : columnWidth(column);
}

void DBGrid::ApplyColumns() {
    m_applying = true;
    for (int i = 0; i < m_model->ColumnCount(); ++i)
        applyColumn(i);
    m_applying = false;
    m_model->ColumnsChanged();
    updateGeometries();
}

void DBGrid::SetColumnVisible(int column, bool visible) {
    m_model->ColumnRef(column).visible = visible;
    ApplyColumns();
}

void DBGrid::SetColumnCaption(int column, const QString& caption) {
    m_model->ColumnRef(column).caption = caption;
    m_model->ColumnsChanged();
    // A new caption can widen a column but not narrow it: at 120 now and 90 configured, it stays
    // at 120. m_applying is not set here, so the resize handler records the growth of a shown
    // explicit column.
    setColumnWidth(column, std::max(columnWidth(column), configuredWidth(column)));
}

void DBGrid::SetColumnWidth(int column, int width) {
    m_model->ColumnRef(column).width = width;
    ApplyColumns();
}

void DBGrid::SetColumnFormat(int column, const QString& displayFormat) {
    m_model->ColumnRef(column).displayFormat = displayFormat;
    m_model->ColumnsChanged();
}

int DBGrid::SelectedColumn() const {
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DBGrid::SetSelectedColumn(int column) {
    // With no current cell the dataset's own row is used, so a column can be selected before the
    // user has entered the grid.
    const int row =
        currentIndex().isValid() ? currentIndex().row() : (DataSet() ? DataSet()->CurrentRow() : -1);
    if (row >= 0 && column >= 0 && column < m_model->columnCount())
        setCurrentIndex(m_model->index(row, column));
}

int DBGrid::AddBand(const QString& caption) {
    std::vector<GridBand> bands = m_header->Bands();
    bands.push_back(GridBand{caption, true});
    m_header->SetBands(std::move(bands));
    updateGeometries();
    return int(m_header->Bands().size()) - 1;
}

void DBGrid::SetBandVisible(int band, bool visible) {
    std::vector<GridBand> bands = m_header->Bands();
    if (band < 0 || band >= int(bands.size()))
        return;
    bands[band].visible = visible;
    m_header->SetBands(std::move(bands));
    // A hidden band hides its columns.
    m_applying = true;
    // Only this band's columns are touched. Showing the band again leaves a column hidden if its
    // own visible flag is off.
    for (int i = 0; i < m_model->ColumnCount(); ++i)
        if (m_model->Column(i).band == band)
            setColumnHidden(i, !columnShown(i));
    m_applying = false;
    updateGeometries();
}

void DBGrid::SetReadOnly(bool ro) {
    m_model->SetReadOnly(ro);
    setEditTriggers(ro ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void DBGrid::SetRowSelect(bool on) {
    setSelectionBehavior(on ? SelectRows : SelectItems);
    // Changing the behavior does not alter an existing selection, so the current cell is selected
    // again, as a whole row or alone. NoUpdate adds no flag to ClearAndSelect.
    if (currentIndex().isValid())
        selectionModel()->select(currentIndex(),
                                 QItemSelectionModel::ClearAndSelect |
                                     (on ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}

void DBGrid::SetFooterVisible(bool visible) {
    m_footerVisible = visible;
    updateGeometries();
}

bool DBGrid::FooterVisible() const {
    // A visibility set by the caller wins; until one is set, the footer shows whenever the model
    // has summaries.
    return m_footerVisible.value_or(m_model->HasSummaries());
}

void DBGrid::SetOnCustomDraw(std::function<void(int, int, CellStyle&)> hook) {
    m_model->OnCustomDraw = std::move(hook);
    viewport()->update();
}

int DBGrid::footerHeight() const {
    return FooterVisible() ? m_footer->sizeHint().height() : 0;
}

void DBGrid::updateGeometries() {
    // Changing the margins below resizes the viewport, which can call this method again; the flag
    // ends that recursion.
    if (m_inGeometry)
        return;
    QTableView::updateGeometries();
    const int fh = footerHeight();
    m_footer->setVisible(fh > 0);
    if (fh == 0)
        return;
    // Room for the footer under the rows: the base class lays the header out on top only.
    m_inGeometry = true;
    // The margins are read after the base call, so the left and top it reserved for the headers
    // are kept and only the bottom changes.
    QMargins margins = viewportMargins();
    margins.setBottom(fh);
    setViewportMargins(margins);
    const QRect vg = viewport()->geometry();
    if (!verticalHeader()->isHidden())
        verticalHeader()->setGeometry(vg.left() - margins.left(), vg.top(), margins.left(), vg.height());
    // The base class set the scroll bar for the taller viewport. Page step and range are worked
    // out again, or the last rows could not be scrolled clear of the footer.
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerPixel) {
        bar->setPageStep(vg.height());
        bar->setRange(0, std::max(0, verticalHeader()->length() - vg.height()));
    } else {
        // Rows that fit at the end decide how far the list scrolls.
        const int rows = m_model->rowCount();
        int room = vg.height();
        int fitting = 0;
        // Counts whole rows from the end upwards. With ten rows of 20 and a room of 90, four fit
        // and the range becomes 0 to 6.
        for (int visual = rows - 1; visual >= 0; --visual) {
            room -= rowHeight(verticalHeader()->logicalIndex(visual));
            if (room < 0)
                break;
            ++fitting;
        }
        bar->setPageStep(std::max(1, fitting));
        bar->setRange(0, std::max(0, rows - fitting));
    }
    // The geometry is read again because a new range can show or hide a scroll bar and so resize
    // the viewport.
    const QRect final = viewport()->geometry();
    const int hh = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    if (hh > 0)
        horizontalHeader()->setGeometry(final.left(), final.top() - hh, final.width(), hh);
    // QRect::bottom() is the last row of pixels inside the rectangle, so the footer starts one
    // below it.
    m_footer->setGeometry(final.left(), final.bottom() + 1, final.width(), fh);
    m_footer->raise();
    m_footer->update();
    m_inGeometry = false;
}

void DBGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Footer and header contents depend on the horizontal offset only, so vertical scrolling needs
    // no repaint of them.
    if (dx != 0) {
        m_footer->update();
        m_header->viewport()->update();
    }
}

void DBGrid::keyPressEvent(QKeyEvent* e) {
    QTableView::keyPressEvent(e);
    // Enter stays in the grid: no default button of the form is pressed by it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        e->accept();
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    db::DataSet* ds = DataSet();
    // Moves made by followDataSet() and moves within the same row stop here; only a change to
    // another row goes to the dataset.
    if (m_syncing || !ds || !current.isValid() || current.row() == ds->CurrentRow())
        return;
    if (!Run([&] { ds->SetCurrentRow(current.row()); }))
        followDataSet(ds->CurrentRow()); // the move was refused (a post failed): back to the record
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (!QTableView::edit(index, trigger, event))
        return false;
    db::DataSet* ds = DataSet();
    QWidget* editor = state() == EditingState ? indexWidget(index) : nullptr;
    // A record that is already out of Browse state needs no Edit(), so the opened editor is left
    // as it is.
    if (!editor || !ds || ds->State() != db::DataSetState::Browse)
        return true;
    // An open cell editor puts the record into edit state, so that a post started elsewhere
    // (a toolbar button) writes what the editor holds.
    const QMetaProperty property = editor->metaObject()->userProperty();
    // The value is read before Edit() because the key that opened the editor may already have put
    // a character into it.
    const QVariant typed = property.read(editor);
    const bool ok = Run([&] {
        // The dataset must stand on the editor's row before Edit(), or a different record would
        // enter edit state.
        if (ds->CurrentRow() != index.row())
            ds->SetCurrentRow(index.row());
        ds->Edit();
    });
    if (!ok) {
        // The record could not enter edit state, so the editor is closed without writing its value
        // to the model.
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return false;
    }
    // Entering edit state may have reloaded the editor: the typed text wins.
    if (property.read(editor) != typed)
        property.write(editor, typed);
    return true;
}

void DBGrid::writeOpenEditor() {
    db::DataSet* ds = DataSet();
    const QModelIndex index = currentIndex();
    QWidget* editor = state() == EditingState ? indexWidget(index) : nullptr;
    // An editor on a row other than the dataset's current one is skipped, since its value belongs
    // to another record.
    if (!editor || !ds || index.row() != ds->CurrentRow())
        return;
    // A refusal of the field ends the post and leaves the editor open for a correction.
    m_model->WriteCell(index, editor->metaObject()->userProperty().read(editor), Qt::EditRole);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DBGrid::followDataSet(int row) {
    // A row of -1, passed when there is no dataset, ends here, as does a row the model does not
    // have.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The column the user was in before the rows were read again, once.
    const int columnBefore = std::exchange(m_columnBeforeReset, -1);
    if (currentIndex().isValid() && currentIndex().row() == row &&
        (columnBefore < 0 || currentIndex().column() == columnBefore))
        return;
    // Without this flag setCurrentIndex() would reach currentChanged() and could send the move
    // back to the dataset.
    m_syncing = true;
    int column = columnBefore >= 0 ? columnBefore : currentIndex().isValid() ? currentIndex().column() : -1;
    // Falls back to the first shown column when there is no earlier one or it is now hidden. If
    // all are hidden, column ends equal to columnCount() and the current cell stays put.
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() && isColumnHidden(column))
            ++column;
    }
    if (column < m_model->columnCount())
        setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

} // namespace ui
