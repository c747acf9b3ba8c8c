/*
 * A line edit for numbers whose text is the only store of the value, written with a fixed number
 * of decimals. Reading goes through keptNumber, which keeps digits and one separator; the result
 * becomes a Decimal for exact values or a double for range and sign checks. keyPressEvent filters
 * typing, focusInEvent normalizes the text, and focusOutEvent checks the range before it emits
 * Exit. Thousands separators are added only in DisplayText, which is painted while the field has
 * no focus.
 */
#include "platform/ui/TNumEdit.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTimer>

namespace ui {

namespace {

// Shared by all fields; changing it does not rewrite text a field already holds.
QChar& decimalSeparator() {
    static QChar sep = QLatin1Char(',');
    return sep;
}

} // namespace

QChar TNumEdit::DecimalSeparator() {
    return decimalSeparator();
}

void TNumEdit::SetDecimalSeparator(QChar c) {
    decimalSeparator() = c;
}

// Chosen so that the two separators cannot coincide: a decimal ',' gives '.', anything else gives
// ','.
QChar TNumEdit::ThousandSeparator() {
    return decimalSeparator() == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
}

TNumEdit::TNumEdit(QWidget* parent)
    : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(fixedText(core::Decimal()));
}

void TNumEdit::SetAlignment(Qt::Alignment a) {
    setAlignment(a | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

void TNumEdit::SetDecimals(int decimals) {
    // The value is read first and written back at the new scale, halves rounding away from zero:
    // 1,25 becomes 1,3 at one decimal.
    const auto v = currentDecimal();
    m_decimals = qBound(0, decimals, core::Decimal::kMaxScale);
    if (v)
        setText(fixedText(*v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetShowSeparator(bool on) {
    if (m_showSeparator != on) {
        m_showSeparator = on;
        update();
    }
}

namespace {

// The digits and the first decimal separator of a typed text, as '.' text after a "0".
QString keptNumber(const QString& text, QChar separator) {
    // The leading 0 keeps empty text and text without whole digits readable: with ',' as
    // separator, ",5" becomes "0.5" and "1.234,50" becomes "01234.50". A minus sign is dropped
    // here and applied by the callers.
    QString kept = QStringLiteral("0");
    bool separatorKept = false;
    for (QChar c : text) {
        if (c.isDigit()) {
            kept += c;
        } else if (c == separator && !separatorKept) {
            kept += QLatin1Char('.');
            separatorKept = true;
        }
    }
    return kept;
}

} // namespace

QString TNumEdit::fixedText(const core::Decimal& v) const {
    QString s = v.Rescale(m_decimals, core::RoundingMode::HalfAwayFromZero).ToString();
    return s.replace(QLatin1Char('.'), DecimalSeparator());
}

QString TNumEdit::fixedTextOrTyped() const {
    try {
        const auto v = currentDecimal();
        return v ? fixedText(*v) : text();
    } catch (const core::DecimalError&) {
        return text(); // too many digits for the decimals asked: shown as typed
    }
}

double TNumEdit::TextoParaValor(const QString& text) {
    double v = keptNumber(text, DecimalSeparator()).toDouble();
    // The test for zero keeps "-0" from turning into a negative zero.
    if (text.startsWith(QLatin1Char('-')) && v != 0)
        v = -v;
    return v;
}

std::optional<core::Decimal> TNumEdit::typedDecimal(const QString& text) {
    auto v = core::Decimal::Parse(keptNumber(text, DecimalSeparator()).toStdString());
    if (v && text.startsWith(QLatin1Char('-')))
        v = -*v;
    return v;
}

std::optional<core::Decimal> TNumEdit::currentDecimal() const {
    // Text equal to the object name counts as zero; otherwise the digit in a name such as Edit1
    // would be read as the value 1.
    if (text() == objectName() && !objectName().isEmpty())
        return core::Decimal();
    return typedDecimal(text());
}

double TNumEdit::Value() const {
    if (text() == objectName() && !objectName().isEmpty())
        return 0;
    return TextoParaValor(text());
}

core::Decimal TNumEdit::DecimalValue() const {
    const auto v = currentDecimal();
    // Text that cannot be read as a Decimal raises an error here, whereas Value() gives a double
    // without reporting it.
    if (!v)
        throw core::DecimalError(core::TextoNaoNumero(text()));
    return *v;
}

void TNumEdit::SetValue(double v) {
    SetValue(core::Decimal::FromDouble(v));
}

void TNumEdit::SetValue(const core::Decimal& v) {
    // Digits beyond m_decimals are rounded away here and cannot be read back later.
    setText(fixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::DisplayText() const {
    const QString fixed = fixedTextOrTyped();
    if (!m_showSeparator)
        return fixed;
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    QString digits = negative ? fixed.mid(1) : fixed;
    const int sep = int(digits.indexOf(DecimalSeparator()));
    QString whole = sep >= 0 ? digits.left(sep) : digits;
    const QString rest = sep >= 0 ? digits.mid(sep) : QString();
    // Goes from right to left so that an insertion does not shift the positions still to come:
    // 1234567 gets separators at 4 and then at 1, giving 1.234.567.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, ThousandSeparator());
    return (negative ? QStringLiteral("-") : QString()) + whole + rest;
}

bool TNumEdit::InRange() const {
    // Both limits at zero mean no limit; otherwise both ends are inclusive.
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    const double v = Value();
    return m_minValue <= v && v <= m_maxValue;
}

bool TNumEdit::allSelected() const {
    return !text().isEmpty() && selectedText() == text();
}

void TNumEdit::focusInEvent(QFocusEvent* e) {
    setText(fixedTextOrTyped());
    QLineEdit::focusInEvent(e);
    selectAll();
    m_focusByClick = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* e) {
    m_focusByClick = false;
    QLineEdit::focusOutEvent(e);
    // A popup menu or a switch to another window does not count as leaving the field, so there is
    // no range check and no Exit.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (!InRange()) {
        if (OnOutOfRange)
            Run([this] { OnOutOfRange(*this); }); // a form's handler may throw or abort
        else
            QApplication::beep();
        // The focus is taken back from the event loop, after the current focus change has
        // finished; with this as context the call is dropped if the field is destroyed first. Exit
        // is not emitted for a value out of range.
        QTimer::singleShot(0, this, [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        });
        return;
    }
    update();
    emit Exit();
}

void TNumEdit::mousePressEvent(QMouseEvent* e) {
    // A click gives the focus before the press arrives: the press that brought it still counts
    // as a click on the unfocused box.
    const bool unfocused = !hasFocus() || m_focusByClick;
    // Cleared so that later clicks in the focused field place the cursor instead of selecting
    // everything.
    m_focusByClick = false;
    QLineEdit::mousePressEvent(e);
    if (unfocused && e->button() == Qt::LeftButton)
        selectAll();
}

void TNumEdit::refuse(QKeyEvent* e) {
    // Accepting the event keeps the key from being passed on to the parent widget.
    QApplication::beep();
    e->accept();
}

void TNumEdit::keyPressEvent(QKeyEvent* e) {
    const QString typed = e->text();
    const bool backspace = e->key() == Qt::Key_Backspace;
    const bool clipboard =
        e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
    // Only typed characters are filtered; navigation and editing keys pass.
    if (clipboard || (!backspace && (typed.isEmpty() || !typed[0].isPrint()))) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar c = backspace ? QChar(QChar::Null) : typed[0];
    // Either key enters the current decimal separator, whichever of the two it is.
    if (c == QLatin1Char(',') || c == QLatin1Char('.'))
        c = DecimalSeparator();
    const bool isSep = c == DecimalSeparator();
    const bool isMinus = c == QLatin1Char('-');
    if (!backspace && !c.isDigit() && !isSep && !isMinus)
        return refuse(e);
    // At the very start of a negative number a character would land before the minus sign.
    if (Value() < 0 && cursorPosition() == 0 && !hasSelectedText() && !isMinus)
        return refuse(e);
    if (isSep && m_decimals == 0)
        return refuse(e);

    QString t = text();
    int pos = cursorPosition();
    // Minus toggles the sign wherever the cursor stands: 12 becomes -12 and then 12 again, the
    // cursor moving along with its digit. With everything selected it starts a new number, and on
    // zero it does nothing.
    if (isMinus) {
        if (allSelected()) {
            insert(QStringLiteral("-"));
        } else if (Value() > 0) {
            setText(QLatin1Char('-') + t);
            setCursorPosition(pos + 1);
        } else if (Value() < 0) {
            setText(t.mid(1));
            setCursorPosition(qMax(0, pos - 1));
        }
        e->accept();
        return;
    }
    const int sepAt = int(t.indexOf(DecimalSeparator()));
    if (isSep) {
        // A separator already present is not entered twice; the cursor steps past it.
        if (sepAt >= 0 && !allSelected()) {
            setCursorPosition(sepAt + 1);
            e->accept();
            return;
        }
        // Digits after the new separator become decimals, so the surplus is cut first: with 2
        // decimals, 12345 and the cursor after the 1 becomes 1,23.
        if (!allSelected() && t.size() - pos > m_decimals) {
            t.truncate(pos + m_decimals);
            setText(t);
            setCursorPosition(pos);
        }
        insert(QString(DecimalSeparator()));
        e->accept();
        return;
    }
    // With the decimals full, a digit typed among them replaces the last one: at 2 decimals,
    // typing 9 right after the separator of 1,23 gives 1,92. At the end of the text a digit is
    // refused.
    if (sepAt >= 0 && pos > sepAt && !hasSelectedText() && t.size() - sepAt - 1 >= m_decimals) {
        if (pos < t.size()) {
            // The new digit pushes the last one out.
            t.chop(1);
            setText(t);
            setCursorPosition(pos);
        } else if (!backspace) {
            return refuse(e);
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TNumEdit::paintEvent(QPaintEvent* e) {
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    // The style draws the frame and the text is drawn by hand, so the grouped form shows without
    // entering text().
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, int(alignment()), DisplayText());
}

} // namespace ui
