#pragma once
// An in-memory table: fields declared by code (AddField, with their sizes and display formats), rows
// appended, edited and deleted by code or by a grid, kept in memory while the dataset is open.
//
// It is a dataset like any other: states, events in their order, field OnValidate/OnChange,
// calculated fields, Locate, bookmarks, OnFilterRecord and index order all work as the base
// describes. What is its own:
// - Post keeps the row in memory at once. There is no connection and no writer; nothing is
//   written anywhere, and no required-field check runs unless code sets a field's Required.
// - A text field with a size keeps at most that many characters: a longer text is cut when stored.
// - A filter text ("ProdutoPara = 10", conditions joined by "and") works beside OnFilterRecord:
//   with Filtered on, a row shows when both accept it.
// - Opening starts empty; closing, like EmptyTable, drops every row. EmptyTable stays open and runs
//   no open or close event.
// - Cached updates are not its business: it is no part of a unit of work. Its rows are written
//   by copying them into a query (CopyRecords), whose cached updates the unit of work applies; a
//   rollback leaves the in-memory rows as they were.

#include "platform/db/DataSet.h"

namespace db {

class MemDataSet : public DataSet {
    Q_OBJECT
public:
    explicit MemDataSet(QObject* parent = nullptr)
        : DataSet(parent) {}
    // Removes every row (a pending edit or insert is cancelled); the dataset stays open.
    void EmptyTable();

    // The filter text: conditions "FIELD op value" joined by "and" (any case), op one of = <> < >
    // <= >=, value a number, a word or a 'quoted text' ('' inside for a quote), read in the field's
    // type; an empty text equals Null. Setting it runs the filter again when Filtered is on. A field
    // that does not exist or a value the field cannot hold raises DataSetError and keeps the old
    // filter.
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& text);

protected:
    void doOpen() override;
    void adjustValue(const Field& f, QVariant& v) const override;

private:
    struct Condition {
        const Field* field;
        int op; // Operator
        QVariant value;
    };
    bool accepts() const;

    QString m_filter;
    std::vector<Condition> m_conditions;
    core::ScopedEventHandle m_filterHandler; // in OnFilterRecord while there are conditions
    bool m_filterInstalled = false;
};

// Copies every row of `from` (its visible rows, in its order) to the end of `to`, field by field by
// name: each target field that is neither calculated nor read-only and has a field of the same name
// in `from` gets that value when it is not Null, through the field (its OnValidate and OnChange
// run), and each row is posted (BeforePost, AfterPost). The source's current record does not move;
// a pending edit of it is posted first. The target may be another in-memory table or a query with
// cached updates. On a failure the rows this call appended, the one in progress included, are taken
// out of the target again with no event (a query that writes each post at once has written them:
// the caller's rollback undoes that), and the error is raised. Returns the number of rows copied.
int CopyRecords(DataSet& from, DataSet& to);

} // namespace db
