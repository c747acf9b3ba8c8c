#pragma once
// The data grid: a table view over a dataset (through DataSetModel) with columns (caption,
// field, width, visibility, alignment, display format, check boxes), read-only or editable
// cells, a footer row of summaries, a row of bands above the column captions, a custom-draw hook
// for row colours and a title-click signal for sorting. The grid's current row is the dataset's
// current record.

#include "platform/db/DataSource.h"
#include "platform/ui/BandedHeader.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DataSetModel.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QTableView>
#include <optional>

namespace ui {

class GridFooter;

class DBGrid : public QTableView, public DataBound {
    Q_OBJECT
    Q_PROPERTY(QString dataSource READ DataSourceName WRITE SetDataSourceName)
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void SetDataSource(db::DataSource* source);
    db::DataSource* DataSource() const { return m_source; }
    // The data source by name, as a .ui gives it.
    QString DataSourceName() const { return m_sourceName.Name(m_source); }
    void SetDataSourceName(const QString& name) { m_sourceName.SetName(name); }
    void BindNamedSources(const DataSourceLookup& find) override;
    // Binds straight to a dataset (no data source).
    void SetDataSet(db::DataSet* dataSet);
    db::DataSet* DataSet() const { return m_model->DataSet(); }
    DataSetModel& Model() const { return *m_model; }

    // --- columns
    int AddColumn(const GridColumn& column);
    int ColumnCount() const { return m_model->ColumnCount(); }
    const GridColumn& Column(int column) const { return m_model->Column(column); }
    int ColumnByField(const QString& fieldName) const { return m_model->ColumnByField(fieldName); }
    QString ColumnCaption(int column) const { return m_model->ColumnCaption(column); }
    void SetColumnVisible(int column, bool visible);
    void SetColumnCaption(int column, const QString& caption);
    void SetColumnWidth(int column, int width);
    // Pixels: the width the column shows with (as the user left it), or would show with when hidden.
    int ColumnWidth(int column) const;
    void SetColumnFormat(int column, const QString& displayFormat);
    // Changes any setting of a column; ApplyColumns() shows the changes.
    GridColumn& EditColumn(int column) { return m_model->ColumnRef(column); }
    void ApplyColumns();
    // The current column (logical index), -1 when none.
    int SelectedColumn() const;
    void SetSelectedColumn(int column);

    // --- bands
    int AddBand(const QString& caption);
    void SetBandVisible(int band, bool visible);
    const std::vector<GridBand>& Bands() const { return m_header->Bands(); }
    BandedHeader& Header() const { return *m_header; }

    // --- editing and selection
    void SetReadOnly(bool ro);
    bool ReadOnly() const { return m_model->ReadOnly(); }
    // Whole rows selected (the usual look of browse lists).
    void SetRowSelect(bool on);

    // --- footer
    // Shown by default when a column has a summary.
    void SetFooterVisible(bool visible);
    bool FooterVisible() const;
    QVariant FooterValue(int column) { return m_model->Summary(column); }
    QString FooterText(int column) { return m_model->SummaryText(column); }
    GridFooter* Footer() const { return m_footer; }

    // --- drawing
    // Colours of a cell; read the row's values with Value(row, "FIELD").
    void SetOnCustomDraw(std::function<void(int row, int column, CellStyle& style)> hook);
    QVariant Value(int row, const QString& fieldName) const { return m_model->Value(row, fieldName); }

signals:
    // A column title was clicked (logical column index).
    void titleClicked(int column);

protected:
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void followDataSet(int row);
    void writeOpenEditor();
    bool columnShown(int column) const;
    void applyColumn(int column);
    int configuredWidth(int column) const;
    int captionWidth(const QString& caption) const;
    int footerHeight() const;

    DataSetModel* m_model;
    BandedHeader* m_header;
    GridFooter* m_footer;
    QPointer<db::DataSource> m_source;
    SourceName m_sourceName;
    QMetaObject::Connection m_sourceLink;
    std::optional<bool> m_footerVisible;
    bool m_syncing = false;
    bool m_applying = false;
    int m_columnBeforeReset = -1;
    bool m_inGeometry = false;
    // The captions' widths in the header's font and resolution they were measured in: every list read
    // again applies the same columns.
    mutable QHash<QString, int> m_captionWidths;
    mutable QFont m_captionFont;
    mutable int m_captionDpi = 0;
};

} // namespace ui
