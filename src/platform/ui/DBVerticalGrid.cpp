/*
 * Shows the current record of a dataset as a one-column table, with the field captions in the
 * vertical header. RecordModel does the work and DBVerticalGrid forwards to it. The model stores
 * row definitions but no values: each cell is read from the dataset when the view asks for it. The
 * data source's signals therefore only need to reset the model for the view to read everything
 * again.
 */
#include "platform/ui/DBVerticalGrid.h"

#include "platform/text/Format.h"
#include "platform/ui/Application.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>

namespace ui {

class RecordModel : public QAbstractTableModel {
public:
    explicit RecordModel(QObject* parent)
        : QAbstractTableModel(parent) {}

    void setSource(db::DataSource* source) {
        // Connections to the previous source are cut first, or its signals would go on resetting
        // this model.
        for (const auto& c : m_links)
            disconnect(c);
        m_links.clear();
        m_source = source;
        if (source) {
            auto refresh = [this] {
                refreshAll();
            };
            // Each signal leads to the same full reset, as the number of rows can change along
            // with the values when the rows come from the dataset's fields.
            m_links << connect(source, &db::DataSource::dataSetChanged, this, refresh);
            m_links << connect(source, &db::DataSource::layoutChanged, this, refresh);
            m_links << connect(source, &db::DataSource::scrolled, this, refresh);
            m_links << connect(source, &db::DataSource::stateChanged, this, refresh);
            m_links << connect(source, &db::DataSource::fieldChanged, this, refresh);
            m_links << connect(source, &db::DataSource::valuesChanged, this, refresh);
        }
        refreshAll();
    }
    db::DataSource* source() const { return m_source; }

    int addRow(const RecordRow& row) {
        // A reset rather than a row insertion, because the first added row replaces the default
        // list: a view of 8 visible fields drops to 1 row.
        beginResetModel();
        m_rows.push_back(row);
        endResetModel();
        return int(m_rows.size()) - 1;
    }

    // The added rows, or one per visible field when none was added. The list is built anew on each
    // call, so it follows the dataset's current fields.
    std::vector<RecordRow> rows() const {
        if (!m_rows.empty())
            return m_rows;
        std::vector<RecordRow> all;
        if (db::DataSet* ds = dataSet())
            for (int i = 0; i < ds->FieldCount(); ++i)
                if (ds->Fields(i).Visible)
                    all.push_back(RecordRow{ds->Fields(i).FieldName(), {}, {}});
        return all;
    }

    db::DataSet* dataSet() const { return m_source ? m_source->GetDataSet() : nullptr; }

    // Null without an open dataset, for a row out of range, or when the dataset has no field of
    // that name; callers must check.
    db::Field* field(int row) const {
        db::DataSet* ds = dataSet();
        const auto all = rows();
        if (!ds || !ds->Active() || row < 0 || row >= int(all.size()))
            return nullptr;
        return ds->FindField(all[row].fieldName);
    }

    // Prefers the row's own caption, then the field's label, then the bare field name, which also
    // serves while the dataset is closed.
    QString caption(int row) const {
        const auto all = rows();
        if (row < 0 || row >= int(all.size()))
            return {};
        if (!all[row].caption.isEmpty())
            return all[row].caption;
        const db::Field* f = field(row);
        return f ? f->DisplayLabel() : all[row].fieldName;
    }

    QString text(int row) const {
        db::Field* f = field(row);
        db::DataSet* ds = dataSet();
        // An empty dataset in Browse state has no record to show. In another state, such as during
        // an insert, the values being entered are shown.
        if (!f || !ds || (ds->IsEmpty() && ds->State() == db::DataSetState::Browse))
            return {};
        // The index is in range here, since field() returned a field for this row.
        const QString format = rows()[row].displayFormat;
        if (format.isEmpty() || f->IsNull())
            return f->DisplayText();
        // The mask applies to numbers and dates only; other types and nulls keep the field's own
        // display text.
        if (f->IsNumeric())
            return db::FormatNumber(format, f->Value());
        if (f->DataType() == db::FieldType::Date || f->DataType() == db::FieldType::DateTime)
            return text::FormatDateTime(format, f->AsDateTime());
        return f->DisplayText();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole) {
            // A field's display text runs system code; nothing may escape to Qt.
            try {
                return text(index.row());
            } catch (...) {
                m_paintErrors.Report(std::current_exception());
                return {};
            }
        }
        if (role == Qt::TextAlignmentRole) {
            const db::Field* f = field(index.row());
            // Numbers line up on the right, everything else on the left, including rows without a
            // field.
            return int((f && f->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        // Horizontal captions are an empty string; DBVerticalGrid hides that header.
        return orientation == Qt::Vertical ? QVariant(caption(section)) : QVariant(QString());
    }

private:
    void refreshAll() {
        beginResetModel();
        // Reset before endResetModel(), after which the views read the cells again and may report
        // new errors.
        m_paintErrors.Reset();
        endResetModel();
    }

    // Turns null when the data source is destroyed, and dataSet() then returns null as well.
    QPointer<db::DataSource> m_source;
    std::vector<RecordRow> m_rows;
    QList<QMetaObject::Connection> m_links;
    // Mutable because data() is const but has to record failures.
    mutable ui::PaintErrors m_paintErrors;
};

DBVerticalGrid::DBVerticalGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new RecordModel(this)) {
    setModel(m_model);
    horizontalHeader()->hide();
    // The single value column takes all the width beside the captions.
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
}

void DBVerticalGrid::BindNamedSources(const DataSourceLookup& find) {
    // Bind() empties the pending name before it calls back, so the Clear() in SetDataSource()
    // loses nothing.
    m_sourceName.Bind(find, [this](db::DataSource* source) { SetDataSource(source); });
}

void DBVerticalGrid::SetDataSource(db::DataSource* source) {
    m_sourceName.Clear();
    m_model->setSource(source);
}

db::DataSource* DBVerticalGrid::DataSource() const {
    return m_model->source();
}

int DBVerticalGrid::AddRow(const RecordRow& row) {
    return m_model->addRow(row);
}

int DBVerticalGrid::RowCount() const {
    return m_model->rowCount();
}

QString DBVerticalGrid::Caption(int row) const {
    return m_model->caption(row);
}

QString DBVerticalGrid::DisplayText(int row) const {
    return m_model->text(row);
}

} // namespace ui
