/*
 * Presents the loaded records of a dataset to Qt views as a table, with optional footers totalled
 * over its rows. Dataset signals lead to a reset, a row count sync or a repaint of values, and
 * m_rows, the count the views have been told, changes only inside announce, which keeps one
 * structural change from nesting in another. Reads take the record being edited from the fields
 * and other rows from the dataset's row storage. Edits go the other way: setData checks flags,
 * then WriteCell moves the dataset to the row, starts an edit and sets the field. Footer results
 * are cached until values, rows or columns change.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/ui/DataLink.h"

#include "platform/text/Format.h"
#include "platform/ui/Application.h"

#include <QFont>
#include <algorithm>
#include <optional>
#include <utility>

namespace ui {

namespace {

bool isDateType(db::FieldType t) {
    return t == db::FieldType::Date || t == db::FieldType::DateTime;
}

// A Boolean value decides by itself; other types are compared as text with the column's checked
// value, ignoring case, so with valueChecked "S" a stored "s" is checked. Null and unmatched texts
// count as unchecked.
bool isChecked(const QVariant& v, const GridColumn& c) {
    if (db::IsNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toString().compare(c.valueChecked, Qt::CaseInsensitive) == 0;
}

} // namespace

DataSetModel::DataSetModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// Drops the subscriptions to the previous dataset before taking the new one, so notices of the old
// one can't reach this model. Null is accepted and leaves the model without rows. The closing
// reset brings columns and row count in line with the new dataset.
void DataSetModel::SetDataSet(db::DataSet* dataSet) {
    for (const auto& c : m_links)
        disconnect(c);
    m_links.clear();
    m_observing.Remove();
    m_ds = dataSet;
    if (dataSet) {
        m_links << connect(dataSet, &db::DataSet::layoutChanged, this, [this] {
            // Rows fetched by this model are announced as inserted rows, not as a reset.
            if (m_fetching)
                syncRowCount();
            else
                reset();
        });
        m_links << connect(dataSet, &db::DataSet::rowChanged, this, [this](int row) { valuesChanged(row); });
        // Values read again in place: every row's texts, the columns and the rows as they are.
        m_links << connect(dataSet, &db::DataSet::valuesChanged, this,
                           [this] { valuesChanged(0, m_rows - 1); });
        m_links << connect(dataSet, &db::DataSet::fieldChanged, this,
                           [this] { valuesChanged(m_ds ? m_ds->CurrentRow() : -1); });
        // The row count is synced first because entering or leaving an insert can change the
        // number of rows, and valuesChanged announces no cells for a row beyond m_rows.
        m_links << connect(dataSet, &db::DataSet::stateChanged, this, [this] {
            syncRowCount();
            valuesChanged(m_ds ? m_ds->CurrentRow() : -1);
            if (m_ds && m_ds->CurrentRow() >= 0)
                emit currentRowChanged(m_ds->CurrentRow());
        });
        // Rows loaded by the move are announced before the views are told which row is current.
        // Unlike the state handler, this one also passes on -1, when there is no current row.
        m_links << connect(dataSet, &db::DataSet::scrolled, this, [this] {
            syncRowCount();
            emit currentRowChanged(m_ds ? m_ds->CurrentRow() : -1);
        });
        // A direct call: the view's refusal of the cell it still holds ends the post.
        m_observing = dataSet->Observers += [this](const db::DataNotice& n) {
            if (n.kind == db::DataNotice::UpdateRecord && OnUpdateRecord)
                OnUpdateRecord();
            else if (n.kind == db::DataNotice::Format)
                formatChanged(n.field);
        };
        m_links << connect(dataSet, &QObject::destroyed, this, [this] { reset(); });
    }
    reset();
}

// Explicit columns win as soon as there is one; otherwise the columns derived from the dataset's
// visible fields are used.
const std::vector<GridColumn>& DataSetModel::columns() const {
    return m_columns.empty() ? m_defaultColumns : m_columns;
}

// Hidden fields are skipped, so a column's position can differ from its field's index: with fields
// ID (hidden), Name and City, column 0 is field 1. Code that needs the field must go through
// ColumnField or fieldIndex. A closed dataset yields no columns.
void DataSetModel::rebuildDefaultColumns() const {
    m_defaultColumns.clear();
    if (!m_ds || !m_ds->Active())
        return;
    for (int i = 0; i < m_ds->FieldCount(); ++i) {
        const db::Field& f = m_ds->Fields(i);
        if (!f.Visible)
            continue;
        GridColumn c;
        c.fieldName = f.FieldName();
        m_defaultColumns.push_back(c);
    }
}

// The first column added replaces the whole default set, since columns() stops using the defaults
// once m_columns is not empty.
int DataSetModel::AddColumn(const GridColumn& column) {
    beginResetModel();
    m_columns.push_back(column);
    m_summaryCache.clear();
    endResetModel();
    return int(m_columns.size()) - 1;
}

void DataSetModel::SetColumns(std::vector<GridColumn> cols) {
    beginResetModel();
    m_columns = std::move(cols);
    m_summaryCache.clear();
    endResetModel();
}

void DataSetModel::ClearColumns() {
    SetColumns({});
}

// The reference points into m_columns, so adding or replacing columns can invalidate it. No signal
// is emitted here; after changing the column, ColumnsChanged tells the views. A position out of
// range throws std::out_of_range, as does any position when there are no explicit columns and the
// dataset is closed.
GridColumn& DataSetModel::ColumnRef(int column) {
    if (m_columns.empty()) {
        // Editing a default column makes the columns explicit.
        rebuildDefaultColumns();
        m_columns = m_defaultColumns;
    }
    return m_columns.at(column);
}

// Announces changed column properties without a model reset, so the number of columns must be
// unchanged. Cached footers are dropped too, because the kind of a footer may be what changed.
void DataSetModel::ColumnsChanged() {
    m_summaryCache.clear();
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (m_rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
    emit summariesChanged();
}

int DataSetModel::ColumnByField(const QString& fieldName) const {
    const auto& cols = columns();
    for (int i = 0; i < int(cols.size()); ++i)
        if (cols[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Null covers three cases alike: no dataset, a column out of range, and a column whose name the
// dataset doesn't have. A non-null result therefore also tells the caller that m_ds is set and the
// column exists.
db::Field* DataSetModel::ColumnField(int column) const {
    if (!m_ds || column < 0 || column >= ColumnCount())
        return nullptr;
    return m_ds->FindField(columns()[column].fieldName);
}

int DataSetModel::fieldIndex(int column) const {
    const db::Field* f = ColumnField(column);
    return f ? f->Index() : -1;
}

QString DataSetModel::ColumnCaption(int column) const {
    return captionOf(column, ColumnField(column));
}

// The field is passed in so that layoutSignature, which has already looked it up, needn't search
// for it again. The column's own caption comes first, then the field's label, then the bare field
// name.
QString DataSetModel::captionOf(int column, const db::Field* field) const {
    const GridColumn& c = Column(column);
    if (!c.caption.isEmpty())
        return c.caption;
    return field ? field->DisplayLabel() : c.fieldName;
}

Qt::Alignment DataSetModel::ColumnAlignment(int column) const {
    Qt::Alignment a = Column(column).alignment;
    if (!a) {
        const db::Field* f = ColumnField(column);
        a = f ? f->Alignment : Qt::AlignLeft;
        // A left-aligned numeric field is shown on the right. To keep numbers on the left, the
        // alignment has to be set on the column, which skips this branch.
        if (f && f->IsNumeric() && a == Qt::AlignLeft)
            a = Qt::AlignRight;
    }
    return a;
}

// The record in edit or insert state has its pending values in the fields, so readers of a cell
// ask this to choose between the field and the stored row.
bool DataSetModel::editingRow(int row) const {
    return m_ds && row == m_ds->CurrentRow() &&
           (m_ds->State() == db::DataSetState::Edit || m_ds->State() == db::DataSetState::Insert);
}

// Only rows already announced to the views are readable: a row at or beyond m_rows gives an empty
// value even if the dataset has loaded it.
QVariant DataSetModel::Value(int row, int column) const {
    db::Field* f = ColumnField(column);
    if (!f || row < 0 || row >= m_rows)
        return {};
    return editingRow(row) ? f->Value() : m_ds->RowValue(row, f->Index());
}

QVariant DataSetModel::Value(int row, const QString& fieldName) const {
    if (!m_ds || row < 0 || row >= m_rows)
        return {};
    db::Field* f = m_ds->FindField(fieldName);
    if (!f)
        return {};
    return editingRow(row) ? f->Value() : m_ds->RowValue(row, f->Index());
}

// The format applies to numbers and dates; other types are shown as their plain text and ignore
// it.
QString DataSetModel::formatted(const QVariant& v, const db::Field& f, const QString& format) const {
    if (db::IsNull(v))
        return {};
    if (f.IsNumeric())
        return db::FormatNumber(format, v);
    if (isDateType(f.DataType()))
        return text::FormatDateTime(format, v.toDateTime());
    return v.toString();
}

QString DataSetModel::DisplayText(int row, int column) const {
    db::Field* f = ColumnField(column);
    if (!f || row < 0 || row >= m_rows)
        return {};
    const GridColumn& c = Column(column);
    // A column format takes precedence over the field's own display text, so the raw value is
    // fetched and formatted here.
    if (!c.displayFormat.isEmpty())
        return formatted(Value(row, column), *f, c.displayFormat);
    return editingRow(row) ? f->DisplayText() : m_ds->RowDisplayText(row, f->Index());
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    // Display texts and the screen's cell colours run system code; nothing may escape to Qt.
    try {
        return cellData(index, role);
    } catch (...) {
        m_paintErrors.Report(std::current_exception());
        return {};
    }
}

// For callers that paint a footer: an error while fetching or totalling goes to the same error
// reporter as cell errors, and the footer is left empty.
QString DataSetModel::SafeSummaryText(int column) {
    try {
        return SummaryText(column);
    } catch (...) {
        m_paintErrors.Report(std::current_exception());
        return {};
    }
}

QVariant DataSetModel::cellData(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_ds)
        return {};
    const int row = index.row();
    const int column = index.column();
    const GridColumn& c = Column(column);
    switch (role) {
    case Qt::DisplayRole:
        // A check box column has no display text, otherwise the stored value would be drawn beside
        // the box.
        return c.checkBox ? QVariant() : QVariant(DisplayText(row, column));
    case Qt::EditRole: {
        db::Field* f = ColumnField(column);
        if (!f)
            return {};
        // Cells are edited as text, the way the field takes typed text.
        if (editingRow(row))
            return f->Text();
        // Outside the edited record the text is built from the stored value, with the decimal
        // point turned into a comma for Float and BCD: "12.5" is offered to the editor as "12,5".
        QString text = db::VariantToText(m_ds->RowValue(row, f->Index()));
        if (f->DataType() == db::FieldType::Float || f->DataType() == db::FieldType::BCD)
            text.replace(QLatin1Char('.'), QLatin1Char(','));
        return text;
    }
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return {};
        return isChecked(Value(row, column), c) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(ColumnAlignment(column) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        if (!OnCustomDraw)
            return {};
        // The handler runs once for each of the three style roles a view asks for, so it may be
        // called several times for one cell and should depend only on row and column.
        CellStyle style;
        OnCustomDraw(row, column, style);
        if (role == Qt::BackgroundRole)
            return style.background.isValid() ? QVariant(style.background) : QVariant();
        if (role == Qt::ForegroundRole)
            return style.foreground.isValid() ? QVariant(style.foreground) : QVariant();
        // With neither style set, an empty value lets the view keep its own font.
        if (!style.bold && !style.strikeOut)
            return {};
        QFont font;
        font.setBold(style.bold);
        font.setStrikeOut(style.strikeOut);
        return font;
    }
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and sections out of range take Qt's default, which numbers rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return ColumnCaption(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn& c = Column(index.column());
    const db::Field* f = ColumnField(index.column());
    // The test of f must precede the call on m_ds: ColumnField returns null without a dataset. A
    // check box column is made checkable rather than editable, so no text editor opens over it.
    const bool editable =
        !m_readOnly && !c.readOnly && f && !f->ReadOnly && !f->Calculated() && m_ds->CanModify();
    if (editable)
        fl |= c.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Either flag is enough here, because a column carries one or the other depending on its
    // checkBox setting.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    // The edit is announced only when Run reports success; a failed write returns false to the
    // view and emits no cellEdited.
    if (!Run([&] { WriteCell(index, value, role); }))
        return false;
    emit cellEdited(index);
    return true;
}

// Errors propagate to the caller; setData wraps the call in Run for that reason. The record is not
// posted here, so the dataset stays in edit state after the write.
void DataSetModel::WriteCell(const QModelIndex& index, const QVariant& value, int role) {
    db::Field* f = ColumnField(index.column());
    if (!f)
        return;
    const GridColumn& c = Column(index.column());
    // The move must come before the edit, since both Edit and the field setters act on the
    // dataset's current record. The state is tested after the move, and a dataset already editing
    // or inserting is not asked again.
    if (m_ds->CurrentRow() != index.row())
        m_ds->SetCurrentRow(index.row());
    if (m_ds->State() == db::DataSetState::Browse)
        m_ds->Edit();
    if (role == Qt::CheckStateRole) {
        // A partially checked state counts as off. For a field that isn't Boolean, the column's
        // checked or unchecked text is stored instead.
        const bool on = value.toInt() == Qt::Checked;
        if (f->DataType() == db::FieldType::Boolean)
            f->SetAsBoolean(on);
        else
            f->SetText(on ? c.valueChecked : c.valueUnchecked);
    } else if (value.typeId() == QMetaType::QString) {
        // Typed text goes through WriteTyped so that a refusal names the text and the field in the
        // session's language.
        WriteTyped([&] { f->SetText(value.toString()); });
    } else {
        f->SetValue(value);
    }
}

// Also true when the dataset has loaded rows the views haven't heard of yet; fetchMore then
// announces those without reading more.
bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_ds && (m_ds->CanFetchMore() || m_ds->LoadedRowCount() > m_rows);
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    // Asked while this model announces a change (by a view or a tester reacting to it): the rows
    // are fetched on the next ask, after the change is complete.
    if (parent.isValid() || !m_ds || m_announcing)
        return;
    if (m_ds->LoadedRowCount() <= m_rows && m_ds->CanFetchMore()) {
        // While the flag is set, a layoutChanged from the dataset leads to syncRowCount instead of
        // a reset, so views keep their place as rows are appended.
        m_fetching = true;
        Run([this] { m_ds->FetchMore(); });
        m_fetching = false;
    }
    syncRowCount();
}

// Unlike fetchMore, this lets errors through to the caller. The flag is cleared before rethrowing,
// or later layout changes would be mistaken for fetched rows and never cause a reset.
void DataSetModel::FetchAll() {
    if (!m_ds)
        return;
    if (m_ds->CanFetchMore()) {
        m_fetching = true;
        try {
            m_ds->FetchAll();
        } catch (...) {
            m_fetching = false;
            throw;
        }
        m_fetching = false;
    }
    syncRowCount();
}

void DataSetModel::syncRowCount() {
    if (m_announcing) {
        m_syncAfter = true;
        return;
    }
    // Growth is announced as rows appended at the end: going from 50 to 80 inserts rows 50 to 79.
    // Shrinking can't be located, as the missing rows may be anywhere, so it takes the reset path.
    const int n = m_ds ? m_ds->LoadedRowCount() : 0;
    if (n > m_rows) {
        announce([&] {
            beginInsertRows({}, m_rows, n - 1);
            m_rows = n;
            endInsertRows();
        });
        m_summaryCache.clear();
        emit summariesChanged();
    } else if (n < m_rows) {
        reset();
    }
}

void DataSetModel::announce(const std::function<void()>& change) {
    // One change at a time: a dataset notice that arrives while the views hear of this one (a
    // handler that moved or edited the dataset) is taken afterwards.
    m_announcing = true;
    try {
        change();
    } catch (...) {
        m_announcing = false;
        throw;
    }
    m_announcing = false;
    // Both flags are cleared before acting, because reset and syncRowCount may call announce
    // again. A pending reset makes a pending sync needless, since it takes the row count anew.
    const bool syncAfter = std::exchange(m_syncAfter, false);
    if (std::exchange(m_resetAfter, false))
        reset();
    else if (syncAfter)
        syncRowCount();
}

// Captures what a view's column layout depends on: caption, whether the field exists, display
// width and size. Comparing two signatures tells whether a reread can keep the columns.
std::vector<DataSetModel::ColumnLayout> DataSetModel::layoutSignature() const {
    std::vector<ColumnLayout> signature;
    signature.reserve(ColumnCount());
    for (int column = 0; column < ColumnCount(); ++column) {
        const db::Field* f = ColumnField(column);
        signature.push_back({captionOf(column, f), f != nullptr, f ? f->DisplayWidth : 0, f ? f->Size() : 0});
    }
    return signature;
}

// Although const, this may refresh m_defaultColumns. If the field names or their order differ, the
// earlier defaults are put back, so that the views' columns don't change before the full reset
// announces it.
bool DataSetModel::sameColumnsAfterReread() const {
    if (!m_ds)
        return false;
    // A closed dataset keeps the layout of its last read.
    if (!m_ds->Active())
        return true;
    if (m_columns.empty()) {
        const std::vector<GridColumn> before = m_defaultColumns;
        rebuildDefaultColumns();
        const bool same =
            std::equal(before.begin(), before.end(), m_defaultColumns.begin(), m_defaultColumns.end(),
                       [](const GridColumn& a, const GridColumn& b) { return a.fieldName == b.fieldName; });
        if (!same) {
            m_defaultColumns = before;
            return false;
        }
    }
    // An open one keeps it when it would come out the same.
    return layoutSignature() == m_layout;
}

void DataSetModel::rereadRows() {
    emit rowsAboutToBeReread();
    announce([&] {
        const int now = m_ds ? m_ds->LoadedRowCount() : 0;
        m_summaryCache.clear();
        m_paintErrors.Reset();
        // Only the difference in count is announced as removed or inserted rows: from 50 to 30,
        // rows 30 to 49 are removed. The dataChanged below then covers the remaining rows, whose
        // contents may all be different.
        if (now < m_rows) {
            beginRemoveRows({}, now, m_rows - 1);
            m_rows = now;
            endRemoveRows();
        } else if (now > m_rows) {
            beginInsertRows({}, m_rows, now - 1);
            m_rows = now;
            endInsertRows();
        }
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        if (m_rows > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
    });
}

void DataSetModel::reset() {
    if (m_announcing) {
        m_resetAfter = true;
        return;
    }
    // The dataset read again with the same columns (closed, opened, refreshed, filtered): its rows
    // are announced as rows, so the views keep their columns as they were laid out.
    if (sameColumnsAfterReread()) {
        rereadRows();
        emit summariesChanged();
        if (m_ds && m_ds->CurrentRow() >= 0)
            emit currentRowChanged(m_ds->CurrentRow());
        return;
    }
    announce([&] {
        beginResetModel();
        // Default columns are rebuilt before the signature is taken, because layoutSignature reads
        // them through columns(). Both happen between the begin and end of the reset, when views
        // expect the structure to change.
        rebuildDefaultColumns();
        m_layout = m_ds && m_ds->Active() ? layoutSignature() : std::vector<ColumnLayout>{};
        m_rows = m_ds ? m_ds->LoadedRowCount() : 0;
        m_summaryCache.clear();
        m_paintErrors.Reset();
        endResetModel();
    });
    emit summariesChanged();
    if (m_ds && m_ds->CurrentRow() >= 0)
        emit currentRowChanged(m_ds->CurrentRow());
}

// Both ends are inclusive. A range that is empty or outside the announced rows, such as 0 to -1 in
// an empty model, emits no dataChanged, but the footers are still dropped and announced.
void DataSetModel::valuesChanged(int first, int last) {
    m_summaryCache.clear();
    if (first >= 0 && first <= last && last < m_rows && columnCount() > 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    emit summariesChanged();
}

void DataSetModel::formatChanged(const db::Field* field) {
    // A new format changes the texts of every row; the footers keep their own formats.
    for (int column = 0; column < ColumnCount(); ++column)
        if (m_rows > 0 && ColumnField(column) == field)
            emit dataChanged(index(0, column), index(m_rows - 1, column));
}

bool DataSetModel::HasSummaries() const {
    for (const GridColumn& c : columns())
        if (c.footerKind != SummaryKind::None)
            return true;
    return false;
}

// A footer covers the whole dataset, so the first request loads every remaining row. The result is
// cached after FetchAll, since announcing the new rows clears the cache.
QVariant DataSetModel::Summary(int column) {
    if (column < 0 || column >= ColumnCount() || Column(column).footerKind == SummaryKind::None || !m_ds)
        return {};
    if (m_summaryCache.contains(column))
        return m_summaryCache.value(column);
    FetchAll();
    const QVariant result = summarize(column);
    m_summaryCache.insert(column, result);
    return result;
}

QVariant DataSetModel::summarize(int column) const {
    const SummaryKind kind = Column(column).footerKind;
    int count = 0;
    // In exact decimals, so that a footer adds cents as the books do; a value that is no number
    // (or a double that is not finite) counts but adds nothing.
    core::Decimal sum;
    std::optional<core::Decimal> min, max;
    try {
        for (int row = 0; row < m_rows; ++row) {
            const QVariant v = Value(row, column);
            // Nulls are left out of the count as well, so they don't lower an average: 10, null
            // and 4 give a count of 2, a sum of 14 and an average of 7.
            if (db::IsNull(v))
                continue;
            ++count;
            const auto d = kind == SummaryKind::Count ? std::nullopt : core::DecimalFromVariant(v);
            if (!d)
                continue;
            sum += *d;
            min = min ? std::min(*min, *d) : *d;
            max = max ? std::max(*max, *d) : *d;
        }
        switch (kind) {
        case SummaryKind::Count:
            return count;
        // With no values the sum is a zero Decimal, while minimum, maximum and average come back
        // empty.
        case SummaryKind::Sum:
            return QVariant::fromValue(sum);
        case SummaryKind::Min:
            return min ? QVariant::fromValue(*min) : QVariant();
        case SummaryKind::Max:
            return max ? QVariant::fromValue(*max) : QVariant();
        case SummaryKind::Average:
            // Six decimals more than the values: more than a footer's format shows.
            return count ? QVariant::fromValue(core::Decimal::Div(
                               sum, count, std::min(sum.Scale() + 6, core::Decimal::kMaxScale),
                               core::RoundingMode::HalfEven))
                         : QVariant();
        case SummaryKind::None:
            break;
        }
    } catch (const core::DecimalError&) {
        // A total beyond 38 digits: the footer stays empty rather than showing a wrong figure.
    }
    return {};
}

QString DataSetModel::SummaryText(int column) {
    const QVariant v = Summary(column);
    if (db::IsNull(v))
        return {};
    const QString& format = Column(column).footerFormat;
    if (!format.isEmpty())
        return db::FormatNumber(format, v);
    return db::VariantToText(v);
}

} // namespace ui
