#pragma once
// The link of one data-aware control to one field of a data source: follows the dataset's
// notices (by direct call, as one of the source's observers), puts the dataset into edit state
// when the user starts typing, and writes the control's pending value into the field on the
// "update record" moment: the focus leaving the control, or the start of a post, where a refusal
// of the field ends the post.

#include "platform/db/DataSource.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace ui {

// Runs a write of what the user typed into a field: a text the field's type cannot hold is refused
// in the session's language, naming the text and the field ("'abc' não é um valor válido para o
// campo Número.").
void WriteTyped(const std::function<void()>& write);

// What a control was last given to show and what it then showed, on which record. Loading the same
// text again over it, on the same record, would only lay the text out anew and lose the cursor's
// place; on another record the control starts afresh (its undo history is of the record it left).
class LoadedText {
public:
    bool Same(const QString& wanted, const QString& shown, quint64 record) const {
        return m_known && m_record == record && m_given == wanted && m_shown == shown;
    }
    void Remember(const QString& given, const QString& shown, quint64 record) {
        m_known = true;
        m_given = given;
        m_shown = shown;
        m_record = record;
    }
    void Forget() { m_known = false; }

private:
    bool m_known = false;
    QString m_given;
    QString m_shown;
    quint64 m_record = 0;
};

class DataLink : public QObject {
    Q_OBJECT
public:
    explicit DataLink(QObject* control);

    void SetDataSource(db::DataSource* source);
    db::DataSource* DataSource() const { return m_source; }
    void SetFieldName(const QString& name);
    const QString& FieldName() const { return m_fieldName; }

    db::DataSet* DataSet() const;
    // The bound field, nullptr when the dataset is closed or has no such field.
    db::Field* Field() const;
    bool Active() const { return Field() != nullptr; }
    // The dataset is in edit or insert state.
    bool Editing() const;
    // The value can be changed: dataset open and modifiable, field not read-only, source enabled.
    bool CanModify() const;
    // Makes the dataset editable for a change of this control (AutoEdit). Returns whether the
    // dataset is now in edit or insert state. May throw what the dataset's events throw.
    bool Edit();

    // The control holds a value not yet written into the field.
    void SetModified() { m_modified = true; }
    bool Modified() const { return m_modified; }
    // Changes whenever the control may stand on another record: the dataset scrolled, was laid out
    // anew or swapped, or the link was given another source or field.
    quint64 RecordMoves() const { return m_recordMoves; }

    // Writes the pending value (through OnUpdateData) and clears the flag. Throws what the field
    // throws (validation, conversion); the value stays pending then.
    void UpdateRecord();
    // Drops the pending value and shows the field's value again.
    void Reset();

    // Reads the field's value into the control.
    std::function<void()> OnDataChange;
    // Writes the control's value into the field.
    std::function<void()> OnUpdateData;
    // The dataset's state changed (editing started or ended, opened, closed).
    std::function<void()> OnStateChange;

private:
    void notice(const db::DataNotice& n);
    void dataChanged();
    void stateChanged();
    // The record the control loaded at a layout notice, and nothing heard since: the scroll notice
    // that a dataset sends right after its layout notice then finds the control loaded already.
    bool loadedAtLayout() const;

    QPointer<db::DataSource> m_source;
    core::ScopedEventHandle m_observing;
    QString m_fieldName;
    // The field of that name in a dataset's list of fields of that stamp.
    struct Found {
        const db::DataSet* set = nullptr;
        quint64 stamp = 0;
        db::Field* field = nullptr;
    };
    mutable Found m_found;
    struct Laid {
        const db::DataSet* set = nullptr;
        quint64 stamp = 0;
        int row = -1;
    };
    Laid m_laid;
    quint64 m_recordMoves = 0;
    bool m_modified = false;
    bool m_startingEdit = false;
    bool m_writing = false;
};

} // namespace ui
