/*
 * Translates an edit mask into Qt's input mask notation and extracts the value to store from the
 * text shown. The constructor splits off the save flag and blank character, then builds the Qt
 * mask alongside m_literal, which has one entry per shown position. ValueOf walks the shown text
 * against that list, so the two must stay aligned.
 */
#include "platform/ui/EditMask.h"

namespace ui {

namespace {

// Characters with a meaning in a Qt input mask; literal ones are escaped.
bool isQtMeta(QChar c) {
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{}").contains(c);
}

} // namespace

EditMask::EditMask(const QString& mask)
    : m_source(mask) {
    // Split "mask;save;blank" from the right: the last two parts are one character each.
    QString body = mask;
    const int n = mask.size();
    if (n >= 3 && mask[n - 2] == QLatin1Char(';') && mask[n - 3] != QLatin1Char('\\') &&
        (n >= 4 && mask[n - 4] == QLatin1Char(';'))) {
        // "...;0;_"
        m_saveLiterals = mask[n - 3] != QLatin1Char('0');
        // For "99/99;0;_" the flag is 0, the blank is "_" and the body is "99/99".
        m_blank = mask[n - 1];
        body = mask.left(n - 4);
    } else if (n >= 3 && mask.endsWith(QLatin1Char(';')) && mask[n - 3] == QLatin1Char(';')) {
        // "...;0;" (no blank given)
        m_saveLiterals = mask[n - 2] != QLatin1Char('0');
        body = mask.left(n - 3);
    } else if (n >= 2 && mask[n - 2] == QLatin1Char(';') &&
               (mask[n - 1] == QLatin1Char('0') || mask[n - 1] == QLatin1Char('1'))) {
        // Only 0 or 1 counts as a flag here; another character after a single ";" stays in the
        // body.
        m_saveLiterals = mask[n - 1] != QLatin1Char('0');
        body = mask.left(n - 2);
    }
    // Leaves the Qt mask empty, so IsEmpty() is true and ValueOf passes text through.
    if (body.isEmpty())
        return;

    QString qt;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        auto field = [&](QChar qtChar) {
            qt += qtChar;
            m_literal.append(false);
        };
        auto literal = [&](QChar ch) {
            // The escaping backslash takes no shown position, so it gets no m_literal entry.
            if (isQtMeta(ch))
                qt += QLatin1Char('\\');
            qt += ch;
            m_literal.append(true);
        };
        switch (c.unicode()) {
        case '!': // trims leading blanks of the stored text; no effect on the typed characters
            break;
        case '>':
            qt += QLatin1Char('>');
            break;
        case '<':
            // "<>" ends case conversion, which Qt writes as "!". Case marks occupy no position and
            // add nothing to m_literal.
            if (i + 1 < body.size() && body[i + 1] == QLatin1Char('>')) {
                qt += QLatin1Char('!');
                ++i;
            } else {
                qt += QLatin1Char('<');
            }
            break;
        case '\\':
            if (i + 1 < body.size())
                literal(body[++i]);
            break;
        case 'L':
            field(QLatin1Char('A'));
            break;
        case 'l':
            field(QLatin1Char('a'));
            break;
        case 'A':
            field(QLatin1Char('N'));
            break;
        case 'a':
            field(QLatin1Char('n'));
            break;
        case 'C':
            field(QLatin1Char('X'));
            break;
        case 'c':
            field(QLatin1Char('x'));
            break;
        // The digits swap meaning: "0" is a required digit here and "9" an optional one, the
        // reverse of Qt.
        case '0':
            field(QLatin1Char('9'));
            break;
        case '9':
            field(QLatin1Char('0'));
            break;
        case '#':
            field(QLatin1Char('#'));
            break;
        case '_':
            literal(QLatin1Char(' '));
            break;
        default:
            literal(c);
            break;
        }
    }
    m_qtMask = qt + QLatin1Char(';') + m_blank;
}

// Expects the text with its blanks, as positions are matched by index. With mask "99/99", "12/3_"
// gives "123" without literals and "12/3" with them.
QString EditMask::ValueOf(const QString& displayText) const {
    if (IsEmpty())
        return displayText;
    QString typed;
    QString all;
    for (int i = 0; i < displayText.size() && i < m_literal.size(); ++i) {
        const QChar c = displayText[i];
        if (m_literal[i]) {
            all += c;
        } else if (c != m_blank) {
            typed += c;
            all += c;
        } else {
            // Keeps later characters in place when literals are saved; trimming removes only the
            // outer spaces.
            all += QLatin1Char(' ');
        }
    }
    // Tests the typed characters alone, so "__/__" gives an empty value even when literals are
    // saved.
    if (typed.trimmed().isEmpty())
        return {};
    return m_saveLiterals ? all.trimmed() : typed;
}

} // namespace ui
