#pragma once
// A table model over any dataset: one row per visible dataset row, fetched incrementally
// (canFetchMore/fetchMore), one column per grid column. Editable cells write through the dataset
// (the row becomes current and goes into edit state; moving to another row posts it).

#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridColumn.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

namespace ui {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);

    void SetDataSet(db::DataSet* dataSet);
    db::DataSet* DataSet() const { return m_ds; }

    // Columns; without any, every visible field is a column.
    int AddColumn(const GridColumn& column);
    void SetColumns(std::vector<GridColumn> columns);
    void ClearColumns();
    // Columns were given (not taken from the dataset's fields).
    bool HasExplicitColumns() const { return !m_columns.empty(); }
    int ColumnCount() const { return int(columns().size()); }
    const GridColumn& Column(int column) const { return columns().at(column); }
    GridColumn& ColumnRef(int column);
    // Index of the column showing a field (case-insensitive), -1 when none.
    int ColumnByField(const QString& fieldName) const;
    db::Field* ColumnField(int column) const;
    QString ColumnCaption(int column) const;
    // The column's alignment, else the field's (numbers to the right).
    Qt::Alignment ColumnAlignment(int column) const;
    // Tells the views that column settings changed.
    void ColumnsChanged();

    void SetReadOnly(bool ro) { m_readOnly = ro; }
    bool ReadOnly() const { return m_readOnly; }

    // Values of a loaded row (the edit buffer for the row being edited).
    QVariant Value(int row, int column) const;
    QVariant Value(int row, const QString& fieldName) const;
    QString DisplayText(int row, int column) const;

    // Footer summaries over every row (the rest of the rows is fetched first): a count, or a sum,
    // minimum, maximum or average as an exact decimal (Null when there is none).
    QVariant Summary(int column);
    QString SummaryText(int column);
    // The footer's text for painting: an error is reported after the paint and the cell stays empty.
    QString SafeSummaryText(int column);
    bool HasSummaries() const;

    // Custom draw: colours of a cell, from the row's values.
    std::function<void(int row, int column, CellStyle& style)> OnCustomDraw;

    // Fetches every row.
    void FetchAll();

    // Writes a cell value (EditRole text or CheckStateRole) through the dataset: the row becomes
    // current and goes into edit state. Throws what the dataset and the field throw.
    void WriteCell(const QModelIndex& index, const QVariant& value, int role);
    // Called at the start of a post (the dataset's UpdateRecord notice, a direct call): a view
    // writes the cell its editor still holds. May throw to stop the post.
    std::function<void()> OnUpdateRecord;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The dataset's current record moved to this row.
    void currentRowChanged(int row);
    // Values changed: footers must be recomputed.
    void summariesChanged();
    // The user changed a cell through the view (an editor's value, a check box), after the field
    // took it.
    void cellEdited(const QModelIndex& index);
    // The dataset's rows are about to be read again under the same columns (announced as removed
    // and inserted rows, not as a reset).
    void rowsAboutToBeReread();

private:
    QVariant cellData(const QModelIndex& index, int role) const;
    const std::vector<GridColumn>& columns() const;
    void rebuildDefaultColumns() const;
    bool editingRow(int row) const;
    int fieldIndex(int column) const;
    void syncRowCount();
    void reset();
    // The columns stay what they are after the dataset was read again (explicit columns, or the
    // same visible fields); the default columns are then those of the new read.
    bool sameColumnsAfterReread() const;
    // What the views lay a column out from: its caption and its field's widths.
    struct ColumnLayout {
        QString caption;
        bool field = false;
        int displayWidth = 0;
        int size = 0;
        bool operator==(const ColumnLayout&) const = default;
    };
    std::vector<ColumnLayout> layoutSignature() const;
    // The column's own caption, else its field's label (its field name when it has no field).
    QString captionOf(int column, const db::Field* field) const;
    // The rows of a dataset read again under the same columns: rows removed or added, every text.
    void rereadRows();
    // Runs a change's begin/end notices; see m_announcing.
    void announce(const std::function<void()>& change);
    // The texts of rows first..last changed (one row: first == last; none when first < 0), and the
    // footers' sums.
    void valuesChanged(int first, int last);
    void valuesChanged(int row) { valuesChanged(row, row); }
    void formatChanged(const db::Field* field);
    QString formatted(const QVariant& v, const db::Field& f, const QString& format) const;
    QVariant summarize(int column) const;

    QPointer<db::DataSet> m_ds;
    std::vector<GridColumn> m_columns;
    mutable std::vector<GridColumn> m_defaultColumns;
    int m_rows = 0;
    // The layout signature of the last reset over an open dataset (empty for none).
    std::vector<ColumnLayout> m_layout;
    bool m_readOnly = false;
    bool m_fetching = false;
    // Rows inserted or the model reset are being announced: a fetch asked meanwhile waits, and a
    // dataset change meanwhile is taken after it (a reset, or a new count of rows).
    bool m_announcing = false;
    bool m_resetAfter = false;
    bool m_syncAfter = false;
    QList<QMetaObject::Connection> m_links;
    core::ScopedEventHandle m_observing;
    mutable QMap<int, QVariant> m_summaryCache;
    mutable PaintErrors m_paintErrors;
};

} // namespace ui
