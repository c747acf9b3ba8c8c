#pragma once
// The dataset: fields, a current record, states, events and cached updates. Queries, stored
// procedures and in-memory datasets derive from it; grids and data-aware controls observe it.
//
// Event order:
//   Open:   BeforeOpen, AfterOpen, AfterScroll (when not empty)
//   Close:  BeforeClose, AfterClose
//   Scroll: (pending edits posted) BeforeScroll, AfterScroll
//   Edit:   BeforeEdit, AfterEdit
//   Insert/Append: BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//   Post:   BeforePost, required-field check, write, AfterPost
//   Cancel: BeforeCancel, [BeforeScroll when inserting], restore, AfterCancel, [AfterScroll]
//   Delete: BeforeDelete, BeforeScroll, delete, AfterDelete, AfterScroll
//   Field:  OnValidate, value stored, OnChange
//
// Every event is a list of handlers (core::Event): `q.AfterPost += handler` adds one after those
// already there, so a base form's handlers (added in its constructor) run before its heir's. A
// handler that throws ends the operation; the exception reaches the caller of Open, Post, Edit...
// OnFilterRecord accepts a record when every handler accepts it.
//
// Grids, data sources and data-aware links follow the dataset. Notices that only refresh a view
// go out as Qt signals; the receivers that may refuse (a control writing its pending text before
// a post, a data source running its handlers) take them by direct call through Observers, after
// the signal, so a refusal travels back by plain C++ propagation and never through a signal.

#include "platform/core/Event.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/RawBlock.h"
#include "platform/db/Types.h"

#include <QObject>
#include <QVector>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

class Connection;
class DataSet;
class UnitOfWork;

// A notice of a dataset to its observers (and of a data source to its links).
struct DataNotice {
    enum Kind {
        Layout,       // opened, closed, rows added, removed, reordered or refetched
        Scroll,       // the current record moved
        State,        // browse, edit, insert... changed
        FieldChange,  // a value of the current record changed (field null: the whole record)
        Row,          // a row's stored values changed (after post or cancel)
        UpdateRecord, // before a post: write what a control still holds; throw to refuse the post
        DataSetSwap,  // a data source now shows another dataset (or none)
        Format,       // a field's display format or edit mask changed (its value did not)
        Values,       // rows' stored values changed in place: the rows, their order and fields are the same
    };
    Kind kind;
    Field* field = nullptr;
    int row = -1;
    // Values: the fields of the current record whose values changed, calculated ones included (null:
    // any may have).
    const std::vector<Field*>* fields = nullptr;
};
using DataObservers = core::Event<void(const DataNotice&)>;

// Field names compared as FindField compares them: without regard to case.
struct FieldNameHash {
    size_t operator()(const QString& name) const noexcept;
};
struct FieldNameEqual {
    bool operator()(const QString& a, const QString& b) const noexcept {
        // Names are mostly asked for as they were declared: the exact comparison is the cheap one.
        return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
    }
};

using DataSetEvent = core::Event<void(DataSet&)>;

// Compares two values of a field's type as the index order does: Null first, numbers and dates by
// value, text case-sensitively. Negative, zero or positive.
int CompareFieldValues(const QVariant& a, const QVariant& b, FieldType type);

class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // --- life cycle
    void Open();
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    DataSetState State() const { return m_state; }
    virtual Connection* Database() const { return nullptr; }

    // --- fields
    int FieldCount() const { return int(m_fields.size()); }
    Field& Fields(int i) const { return *m_fields.at(i); }
    Field* FindField(const QString& name) const;
    // Changes whenever the list of fields does (fields declared, dropped or renumbered), never to a
    // value another dataset had: a field found by name is still this dataset's while it stays.
    quint64 FieldsStamp() const { return m_fieldsStamp; }
    // Throws DataSetError "<dataset>: Field 'NAME' not found".
    Field& FieldByName(const QString& name) const;
    QVariant FieldValues(const QString& name) const { return FieldByName(name).Value(); }
    // Declares a field before opening (persistent fields keep their settings and handlers across
    // reopening). Calculated fields are filled by OnCalcFields.
    Field& AddField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;
    // Fetches every row first: the count is of the whole result.
    int RecordCount();
    // 1-based position of the current record, 0 when none.
    int RecNo() const;
    void SetRecNo(int recNo);
    bool Locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = {});

    // --- bookmarks
    Bookmark GetBookmark() const;
    bool BookmarkValid(Bookmark b) const;
    void GotoBookmark(Bookmark b);
    void FreeBookmark(Bookmark) {}

    // --- editing
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a changed record, cancels an unchanged one.
    void CheckBrowseMode();
    // True when a field was assigned since Edit/Insert began.
    bool Modified() const { return m_modified; }
    bool CanModify() const { return !m_readOnly; }
    void SetReadOnly(bool ro) { m_readOnly = ro; }

    // --- cached updates
    bool CachedUpdates() const { return m_cachedUpdates; }
    void SetCachedUpdates(bool on);
    bool UpdatesPending() const;
    UpdateStatus GetUpdateStatus() const;
    // Writes every cached change (deletions first, then the rest in record order). On failure the
    // cache is left as it was, so the caller can roll back and try again.
    void ApplyUpdates();
    // Confirms the applied changes: the cache is emptied and current values become old values.
    void CommitUpdates();
    // Discards every cached change.
    void CancelUpdates();

    // --- filtering and order
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);
    core::Event<bool(DataSet&)> OnFilterRecord;
    // Order by fields, "A;B" (ascending). Empty keeps the natural order.
    void SetIndexFieldNames(const QString& names);
    QString IndexFieldNames() const { return m_indexFieldNames; }

    // --- observers
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Row access for grids without moving the current record (visible rows, 0-based).
    int LoadedRowCount() const { return int(m_view.size()); }
    bool CanFetchMore() const { return Active() && !m_allFetched; }
    void FetchMore();
    void FetchAll();
    QVariant RowValue(int row, int fieldIndex) const;
    // Display text of a field on a row (runs OnGetText with that row as the record).
    QString RowDisplayText(int row, int fieldIndex) const;
    int CurrentRow() const { return m_cur; }
    void SetCurrentRow(int row);

    // --- events
    DataSetEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    DataSetEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    DataSetEvent OnNewRecord, OnCalcFields;

    // Data sources and grid models: every notice by direct call, after its signal. Notices are held
    // back while controls are disabled, except UpdateRecord.
    DataObservers Observers;

    // Used by Field: current value of a field in the current context (edit buffer, filter row...).
    QVariant fieldValue(const Field& f) const;
    // Used by Field: that value where the dataset holds it as a value (the edit buffer, an edited,
    // inserted or calculated record), to be read at once without a copy; null when it is made from a
    // fetched row's text.
    const QVariant* fieldValueRef(const Field& f) const;
    // Used by Field: true when that value is the current fetched row's own text, of a column read in the
    // field's own type (`text` null for Null), so that the field converts it without a QVariant.
    bool fieldRawText(const Field& f, const char** text, int* length) const;
    QVariant fieldOldValue(const Field& f) const;
    bool fieldModified(const Field& f) const;
    // Used by Field: stores a value already converted to the field's type.
    void setFieldValue(Field& f, QVariant v);
    QString name() const { return objectName(); }

signals:
    // Opened, closed, rows added, removed, reordered or refetched.
    void layoutChanged();
    // The current record moved.
    void scrolled();
    // State (browse, edit, insert...) changed.
    void stateChanged();
    // A value of the current record changed (field null: the whole record).
    void fieldChanged(db::Field* field);
    // A row's stored values changed (after post or cancel).
    void rowChanged(int row);
    // Stored values of any rows changed in place (refreshValues): the rows, their order, the current
    // record and the fields are the same.
    void valuesChanged();

private:
    struct Record;

protected:
    // Notes a receiver of `scrolled`: a move sends the signal only once one has connected.
    void connectNotify(const QMetaMethod& signal) override;

    // One record's change as an update object writes it. Its values are read through changeValue,
    // only those that a statement binds.
    struct RowChange {
        UpdateKind kind;
        const Record* record = nullptr;
        const QVector<QVariant>* cur = nullptr; // values written in place of the record's own
    };
    // A field's value to write (old: as read from the database; Null for an inserted record).
    QVariant changeValue(const RowChange& change, int field, bool old) const;
    // The old value as the server's text, when it is the fetched row's own, of a column read in the
    // field's own type: true, with `text` null for Null. False when the value must be read through
    // changeValue.
    bool changeOldText(const RowChange& change, int field, const char** text, int* length) const;

    // Subclasses open their source: declare fields (declareField) and load the first rows (appendRow).
    virtual void doOpen() = 0;
    // Loads the next rows; returns false when no more rows exist.
    virtual bool doFetchMore() { return false; }
    // The reader has moved on through the rows loaded, with more to come (every kReadOnRows rows): a
    // source that asked for its next rows ahead may take in what has arrived of them meanwhile.
    virtual void doReadOn() {}
    static constexpr int kReadOnRows = 1024;
    virtual void doClose() {}
    // Writes one changed record to the database (cached or immediate). The base writes nothing.
    virtual void doApply(const RowChange&) {}
    // Writes the cached changes, in order, as one unit. The base writes them one by one.
    virtual void doApplyUpdates(const std::vector<RowChange>& changes);
    // Whether Post writes at once (non-cached datasets that have a writer).
    virtual bool writesImmediately() const { return false; }

    // Helpers for subclasses.
    Field& declareField(const QString& name, FieldType type, int size);
    // For a source about to declare its columns (types and sizes as declareField takes them): when the
    // fields of the last opening are, in order, data fields of those columns (`named(field, column)`)
    // followed only by persistent fields, they are taken again as they stand, each one not persistent
    // given its column's type and size, and true is returned; nothing is declared then. False, with
    // nothing taken, otherwise: the source declares its columns.
    bool keepFields(const std::vector<FieldType>& types, const std::vector<int>& sizes,
                    const std::function<bool(const Field&, int)>& named);
    void appendRow(QVector<QVariant> values);
    // Rows of the server's text, one column per declared field in order; a value is converted to its
    // column's type (setRawColumnTypes) and then to its field's type when read.
    void appendRawBlock(std::unique_ptr<RawBlock> block);
    void setRawColumnTypes(std::vector<FieldType> types) { m_rawTypes = std::move(types); }
    FieldType rawColumnType(int column) const { return m_rawTypes[size_t(column)]; }
    void setAllFetched(bool all) { m_allFetched = all; }
    // Adjusts a value about to be stored in a field of the edit buffer, after its conversion to the
    // field's type and before the validators see it. The base stores it as it is.
    virtual void adjustValue(const Field&, QVariant&) const {}
    // Drops every record, pending changes included (an edit or insert is cancelled first); the
    // dataset stays open and empty. No open or close event runs.
    void removeAllRecords();
    // Reads the rows again from the source (doClose, then doOpen), keeping the dataset open and its
    // fields with their settings: no open or close event runs, the views get one layout notice, the
    // first record becomes the current one and AfterScroll runs. Pending changes and an edit are
    // dropped, as a reopening drops them. Inside a unit of work the dataset is enlisted, and a
    // rollback reads it again. A source that fails leaves the dataset closed.
    void refreshRows();
    // Puts into the rows held the values of `source`'s rows, row by row in order: each column of the
    // source read into the field of its name. The rows stay as read (unchanged, no pending change, the
    // current record and the state kept, no event runs) and the views get one Values notice, no layout
    // notice. The rows must match one to one, in order, by `keyFields` ("A;B"), and also by `sameFields`:
    // columns the rows' other values hang on. False, with nothing changed, when anything does not match:
    // another number of rows, another key or value of those fields, a source column that is no data
    // field of the rows read here or is read in another type, a source row not as fetched, pending
    // changes or an edit, a filter, an order, rows not all fetched. Inside a unit of work the dataset
    // is enlisted, and a rollback reads it again.
    bool refreshValues(const DataSet& source, const QString& keyFields, const QString& sameFields);
    // Runs the filter again over every record (its condition changed) and goes to the first one.
    void refilter();

private:
    friend class Field;
    friend class UnitOfWork;
    // What a unit of work puts back when it rolls back: one per open unit that touched the dataset.
    struct Journal;
    // Enlists the dataset in its connection's innermost open unit of work, keeping its edit state.
    void touch();
    // Keeps a record as it is, once per unit, before it changes; keeps the record order before a
    // record is added or removed.
    void keepRecord(Record* r);
    void keepOrder();
    void journalCreated(Record* r);
    // Called by the unit of work: put back, hand to the parent unit, or forget.
    void restoreJournal(const UnitOfWork* work);
    void mergeJournal(const UnitOfWork* work, UnitOfWork* parent);
    void dropJournal(const UnitOfWork* work);
    Journal* journal() const;
    friend int CopyRecords(DataSet& from, DataSet& to);
    // Takes the records of these bookmarks out of the dataset, with no event and nothing written
    // for them (the rows of a copy that failed).
    void discardRecords(std::vector<Bookmark> marks);
    // Values of a record that no longer match, or never had, a fetched row.
    struct RecordValues {
        QVector<QVariant> cur;  // every field's current value; empty: the fetched row (and `calc`)
        QVector<QVariant> orig; // the old values; empty: the fetched row (Null for an inserted record)
        QVector<QVariant> calc; // calculated fields of a record whose `cur` is empty
    };
    // A record keeps the row as fetched, converted when read, until one of its values changes.
    struct Record {
        quint64 id = 0;
        UpdateStatus status = UpdateStatus::Unmodified;
        RawRow raw;
        std::unique_ptr<RecordValues> values;
    };

    // Opens the source and loads its first rows (no event, no notice); a failure leaves the dataset
    // closed with its fields as they were.
    void load();
    Record* current() const;
    QVariant rawValue(const RawRow& raw, int i) const;
    QVariant currentValue(const Record* r, int i) const;
    // The record's value as it holds it, or null when it is its fetched row's text (see fieldValueRef).
    const QVariant* storedValue(const Record* r, int i) const;
    // fieldValueRef, and when it is null the record whose fetched row gives the value.
    const QVariant* heldValue(const Field& f, const Record*& fetched) const;
    QVariant oldValue(const Record* r, int i) const;
    QVector<QVariant> currentValues(const Record* r) const;
    RecordValues& valuesOf(Record* r);
    RowChange changeOf(const Record* r, UpdateKind kind) const;
    Record* newRecord();
    void addRecord(Record* r);
    void clearRecords();
    bool hasCalculatedFields() const;
    void calcRecord(Record* r);
    // A record's calculated fields are worked out, and the filter asks of each record, only while
    // their handlers are there (and the filter is on).
    bool runsCalcFields() const { return !OnCalcFields.IsEmpty(); }
    bool runsFilter() const { return m_filtered && !OnFilterRecord.IsEmpty(); }
    void ensureActive(const char* op) const;
    void rebuildView();
    bool passesFilter(Record* r);
    void calcRecord(Record* r, QVector<QVariant>* target);
    void setCursor(int row, bool fireScroll);
    // Most events have no handler, and every move raises two of them: those cost no call.
    void fire(const DataSetEvent& e) {
        if (!e.IsEmpty())
            e(*this);
    }
    bool fetchNext();
    void finishEdit();
    void eraseRecord(Record* r);
    void notifyLayout();
    void notifyScroll();
    void notifyState();
    void notifyRow(int row);
    void notifyValues(const std::vector<Field*>& current);
    void notifyField(Field& f);
    void notifyFormat(Field& f);
    void updateRecord();
    int indexOfRecord(quint64 id) const;
    void insertPending(bool append);
    void beginInsert(bool append);
    bool matches(const QVariant& value, const QVariant& key, FieldType type, LocateOptions options) const;
    // Puts the posted current record at its place in the index order (or out of the view when the
    // filter no longer accepts it).
    void placeInOrder(Record* r);
    // The fields of the index order, found once for its text and the fields of this opening.
    const std::vector<const Field*>& indexKeys() const;

    // Appends a field, found by its name from now on (the first of a name wins, as in the order).
    Field& pushField(std::unique_ptr<Field> f);
    void indexFields();
    // The pool's data fields found by name, and no field by m_fieldByName yet: for declareField.
    void indexPool();
    static quint64 newFieldsStamp();

    std::vector<std::unique_ptr<Field>> m_fields;
    std::unordered_map<QString, Field*, FieldNameHash, FieldNameEqual> m_fieldByName;
    std::vector<std::unique_ptr<Field>> m_fieldPool; // fields of the last opening, while reopening
    std::unordered_map<QString, size_t, FieldNameHash, FieldNameEqual> m_poolByName; // data fields there
    bool m_poolNamed = false; // m_fieldByName still finds the pool's fields, and m_poolByName is empty
    std::vector<std::unique_ptr<Record[]>> m_recordChunks; // every record made since the opening
    int m_chunkSize = 0;
    int m_chunkUsed = 0;
    std::vector<Record*> m_records;                  // every record in order, deleted ones included
    std::vector<std::unique_ptr<RawBlock>> m_blocks; // the fetched rows' text
    std::vector<FieldType> m_rawTypes;               // the type of each column of the fetched rows
    std::vector<Record*> m_view;                     // visible records in order
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    DataSetState m_state = DataSetState::Inactive;
    QVector<QVariant> m_buffer; // edit or insert buffer
    QVector<bool> m_assigned;   // fields assigned since edit/insert began
    bool m_modified = false;
    Record* m_pendingInsert = nullptr;
    Record* m_context = nullptr; // the record that filter and calculation events read
    QVector<QVariant>* m_calcTarget = nullptr;
    bool m_cachedUpdates = false;
    bool m_readOnly = false;
    bool m_filtered = false;
    bool m_allFetched = true;
    QString m_indexFieldNames;
    mutable std::vector<const Field*> m_indexKeys; // of m_indexFieldNames, when m_indexKeysKnown
    mutable bool m_indexKeysKnown = false;
    quint64 m_fieldsStamp = newFieldsStamp();
    int m_disableCount = 0;
    bool m_scrollHeard = false; // a receiver of `scrolled` has connected (it may have gone since)
    bool m_pendingLayout = false;
    quint64 m_nextId = 1;
    std::vector<std::unique_ptr<Journal>> m_journals; // innermost unit last
};

} // namespace db
