#include "platform/ui/DBEdit.h"

#include "platform/ui/Application.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <algorithm>

namespace ui {

DBEdit::DBEdit(QWidget* parent)
    : DataAware(parent) {
    m_link->OnDataChange = [this] {
        load();
    };
    m_link->OnUpdateData = [this] {
        store();
    };
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    const auto touched = [this] {
        m_asLoaded = false;
    };
    connect(this, &QLineEdit::textChanged, this, touched);
    connect(this, &QLineEdit::cursorPositionChanged, this, touched);
    connect(this, &QLineEdit::selectionChanged, this, touched);
}

void DBEdit::SetCharCase(ui::CharCase c) {
    m_charCase = c;
    if (c != ui::CharCase::Normal) {
        m_loading = true;
        setText(cased(text()));
        m_loading = false;
    }
}

void DBEdit::SetEditMask(const QString& mask) {
    m_ownMask = mask;
    load();
}

QString DBEdit::cased(const QString& t) const {
    switch (m_charCase) {
    case ui::CharCase::UpperCase:
        return t.toUpper();
    case ui::CharCase::LowerCase:
        return t.toLower();
    case ui::CharCase::Normal:
        break;
    }
    return t;
}

bool DBEdit::applyMask() {
    db::Field* f = m_link->Field();
    const QString wanted = !m_ownMask.isEmpty() ? m_ownMask : (f ? f->EditMask : QString());
    if (wanted == m_mask.Source())
        return false;
    m_mask = ui::EditMask(wanted);
    setInputMask(m_mask.QtMask());
    updateGeometry();
    return true;
}

QSize DBEdit::withMask(QSize hint) const {
    if (m_mask.IsEmpty())
        return hint;
    // Every position of the mask, blanks and literals, measured as QLineEdit measures its text.
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // Every position that holds a character, typed or blank, as a digit: the width does not change
    // with the value.
    QString sample = displayText();
    for (QChar& c : sample)
        if (c.isLetterOrNumber() || c == m_mask.Blank())
            c = QLatin1Char('0');
    const QMargins margins = textMargins() + contentsMargins();
    const int textWidth =
        fontMetrics().horizontalAdvance(sample) + 2 * 2 + 2 + margins.left() + margins.right();
    const QSize least =
        style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(textWidth, hint.height()), this);
    return {std::max(hint.width(), least.width()), hint.height()};
}

QSize DBEdit::sizeHint() const {
    return withMask(QLineEdit::sizeHint());
}

QSize DBEdit::minimumSizeHint() const {
    return withMask(QLineEdit::minimumSizeHint());
}

QString DBEdit::ValueText() const {
    return m_mask.IsEmpty() ? text() : m_mask.ValueOf(displayText());
}

void DBEdit::load() {
    m_loading = true;
    const bool maskChanged = applyMask();
    db::Field* f = m_link->Field();
    // The field's length first: setting it sets the text again, cut to it, and the text below is
    // then given whole and remembered as shown. Only a new length is set.
    if (f && f->Size() > 0 && m_mask.IsEmpty() && maxLength() != f->Size())
        setMaxLength(f->Size());
    if (!f) {
        clear();
        m_loaded.Forget();
        m_asLoaded = false;
    } else {
        const bool focused = hasFocus();
        const QString wanted = cased(!m_mask.IsEmpty() || focused ? f->Text() : f->DisplayText());
        const QString shown = text();
        if (maskChanged || !m_loaded.Same(wanted, shown, m_link->RecordMoves())) {
            // Untouched since it was loaded with the text wanted now, the control stands as giving
            // it that text again would leave it (the cursor at its end, nothing to undo).
            const bool stands = m_asLoaded && !maskChanged && m_mask.IsEmpty() && !focused && !isModified() &&
                                shown == wanted;
            if (!stands)
                setText(wanted);
            m_asLoaded = m_mask.IsEmpty();
            m_loaded.Remember(wanted, stands ? shown : text(), m_link->RecordMoves());
        }
    }
    m_loading = false;
}

void DBEdit::store() {
    db::Field* f = m_link->Field();
    if (f)
        f->SetText(ValueText());
}

void DBEdit::onTextEdited(const QString& typed) {
    if (m_loading)
        return;
    const int pos = cursorPosition();
    const QString wanted = cased(typed);
    bool editing = false;
    const bool ok = Run([&] { editing = m_link->Edit(); });
    if (!ok || !editing) {
        // The dataset cannot be changed: the field's value stays on screen.
        m_link->Reset();
        return;
    }
    // Entering edit state may have reloaded the control; the typed text wins.
    if (text() != wanted) {
        m_loading = true;
        setText(wanted);
        m_loading = false;
    }
    setCursorPosition(pos);
    m_link->SetModified();
}

void DBEdit::focusInEvent(QFocusEvent* e) {
    if (!m_link->Modified() && m_link->Active() && m_mask.IsEmpty()) {
        m_loading = true;
        setText(cased(m_link->Field()->Text()));
        m_loading = false;
    }
    QLineEdit::focusInEvent(e);
}

void DBEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (!m_link->Modified()) {
        load();
        return;
    }
    if (!Run([this] { m_link->UpdateRecord(); })) {
        // The field refused the text: back to the edit to correct it.
        QTimer::singleShot(0, this, [this] {
            selectAll();
            setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    load();
}

void DBEdit::keyPressEvent(QKeyEvent* e) {
    // Esc drops what was typed (when no shortcut of the form took it first).
    if (e->key() == Qt::Key_Escape && m_link->Modified()) {
        m_link->Reset();
        selectAll();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

} // namespace ui
