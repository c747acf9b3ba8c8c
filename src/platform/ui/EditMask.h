#pragma once
// Edit masks in the system's notation ("99-9999-99.999.999/9999-99;0;_",
// "LLL 0A00", "!99/99/0000;1;_"), turned into a Qt input mask, with the rule that decides
// whether the mask's literal characters are stored with the value.

#include <QString>
#include <QVector>

namespace ui {

class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const QString& mask);

    bool IsEmpty() const { return m_qtMask.isEmpty(); }
    // The source notation.
    const QString& Source() const { return m_source; }
    // For QLineEdit::setInputMask.
    const QString& QtMask() const { return m_qtMask; }
    // Whether the literal characters are part of the stored value (";1", the default).
    bool SaveLiterals() const { return m_saveLiterals; }
    QChar Blank() const { return m_blank; }

    // The value to store for what the edit shows (displayText() with blanks): the typed
    // characters, with the literals when they are saved. Empty when nothing was typed.
    QString ValueOf(const QString& displayText) const;

private:
    QString m_source;
    QString m_qtMask;
    bool m_saveLiterals = true;
    QChar m_blank = QLatin1Char('_');
    QVector<bool> m_literal; // per shown position
};

} // namespace ui
