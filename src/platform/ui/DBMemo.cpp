/*
 * Shows a field's text in a multi-line editor and writes it back when the focus leaves. Typing and
 * pasting first ask for edit state through beginChange(); textChanged then marks the link as
 * modified, and focusOutEvent() has it update the record. m_loading keeps text set by code from
 * counting as a user's change.
 */
#include "platform/ui/DBMemo.h"

#include "platform/ui/Application.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

namespace ui {

DBMemo::DBMemo(QWidget* parent)
    : DataAware(parent) {
    setTabChangesFocus(true);
    m_link->OnDataChange = [this] {
        load();
    };
    m_link->OnUpdateData = [this] {
        if (db::Field* f = m_link->Field())
            f->SetAsString(toPlainText());
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_link->SetModified();
    });
    // Also runs for the signals of load()'s own setPlainText(), so load() must set m_asLoaded
    // after giving the text.
    const auto touched = [this] {
        m_asLoaded = false;
    };
    for (auto changed : {&QPlainTextEdit::textChanged, &QPlainTextEdit::cursorPositionChanged,
                         &QPlainTextEdit::selectionChanged})
        connect(this, changed, this, touched);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, touched);
}

void DBMemo::load() {
    db::Field* f = m_link->Field();
    const QString wanted = f ? f->AsString() : QString();
    if (m_loaded.Same(wanted, toPlainText(), m_link->RecordMoves()))
        return;
    // Untouched since it was loaded with the text wanted now, the memo stands as giving it that text
    // again would leave it (the cursor and the scroll at its start, nothing to undo).
    const bool stands = m_asLoaded && !hasFocus() && !document()->isModified() && toPlainText() == wanted;
    if (!stands) {
        m_loading = true;
        setPlainText(wanted);
        m_loading = false;
    }
    m_asLoaded = true;
    // The editor's text is remembered next to the field's because they can differ: "a\r\nb" comes
    // back from toPlainText() as "a\nb".
    m_loaded.Remember(wanted, toPlainText(), m_link->RecordMoves());
}

bool DBMemo::beginChange() {
    if (isReadOnly())
        return false;
    bool editing = false;
    if (!Run([&] { editing = m_link->Edit(); }) || !editing)
        return false;
    return true;
}

void DBMemo::keyPressEvent(QKeyEvent* e) {
    // Keys that change the text need an editable dataset first.
    const bool changes = !e->text().isEmpty() || e->key() == Qt::Key_Backspace ||
                         e->key() == Qt::Key_Delete || e->matches(QKeySequence::Paste) ||
                         e->matches(QKeySequence::Cut);
    // Copy, Escape and Tab are excluded by name because their key events can carry a control
    // character as text. Arrow keys have no text and pass straight through.
    if (changes && !e->matches(QKeySequence::Copy) && e->key() != Qt::Key_Escape && e->key() != Qt::Key_Tab &&
        e->key() != Qt::Key_Backtab && !m_link->Editing()) {
        const QString before = toPlainText();
        if (!beginChange()) {
            e->accept();
            return;
        }
        // If entering edit state replaced the text, what the user was looking at is put back
        // before the key is applied, without marking it as modified.
        if (toPlainText() != before) {
            m_loading = true;
            setPlainText(before);
            m_loading = false;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void DBMemo::insertFromMimeData(const QMimeData* source) {
    // Pasting from the context menu and dropping text do not pass through keyPressEvent(), so edit
    // state is requested here too.
    if (!m_link->Editing() && !beginChange())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    if (!m_link->Modified())
        return;
    // The focus is still moving at this point, so it is taken back from the event loop, once the
    // change is over.
    if (!Run([this] { m_link->UpdateRecord(); }))
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

} // namespace ui
