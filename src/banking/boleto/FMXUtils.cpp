/*
 * Converts text character by character for exchange with the slip service. Unescaping is built on
 * the hexadecimal decoder: it hands over four digits at a time and relies on the decoder dropping
 * the first decoded character. A change to that drop or to the digit pairing changes the
 * unescaping too. The functions keep no state between calls.
 */
#include "banking/boleto/FMXUtils.h"

#include "platform/core/Exception.h"

namespace boleto {

namespace {

bool Hexadecimal(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// One pass over the text: the escapes replaced, and whether there was any.
QString TrocaEscapes(const QString& texto, bool& trocou) {
    QString r;
    r.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        // Six characters must remain, counting the backslash, so an escape cut off at the end of
        // the text is copied as it stands.
        const bool escape = texto.at(i) == u'\\' && i + 5 < texto.size() && texto.at(i + 1) == u'u' &&
                            Hexadecimal(texto.at(i + 2)) && Hexadecimal(texto.at(i + 3)) &&
                            Hexadecimal(texto.at(i + 4)) && Hexadecimal(texto.at(i + 5));
        if (escape) {
            r += TFMXUtils::HexToString(texto.mid(i + 2, 4));
            trocou = true;
            i += 6;
        } else {
            r += texto.at(i++);
        }
    }
    return r;
}

// A character outside ASCII: the plain form of a typographic quote or dash, else the first ASCII
// character of its compatibility decomposition (the letter without its accent), else "?".
QChar SemAcento(QChar c) {
    switch (c.unicode()) {
    case 0x2018: // ‘ ’ ‚ ′
    case 0x2019:
    case 0x201A:
    case 0x2032:
        return u'\'';
    case 0x201C: // “ ” „ ″
    case 0x201D:
    case 0x201E:
    case 0x2033:
        return u'"';
    case 0x2013: // – — ‒ −
    case 0x2014:
    case 0x2012:
    case 0x2212:
        return u'-';
    default:
        break;
    }
    // Compatibility decomposition also reaches signs that are not accented letters: "º" becomes
    // "o" and "²" becomes "2", while "€" has no ASCII part and ends as "?".
    const QString decomposta = QString(c).normalized(QString::NormalizationForm_KD);
    for (const QChar d : decomposta)
        if (d.unicode() < 0x80)
            return d;
    return u'?';
}

} // namespace

QString TFMXUtils::StringToHex(const QString& S) {
    QString r;
    for (const QChar c : S)
        r += QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    return r;
}

QString TFMXUtils::HexToString(const QString& H) {
    QString r;
    // An odd last digit has no partner and is ignored.
    for (qsizetype i = 0; i + 1 < H.size(); i += 2) {
        bool ok = false;
        const ushort codigo = H.mid(i, 2).toUShort(&ok, 16);
        if (!ok)
            throw core::Exception(QStringLiteral("'%1' não é um valor hexadecimal válido.").arg(H.mid(i, 2)));
        r += QChar(codigo);
    }
    return r.mid(1).left(100);
}

QString TFMXUtils::ReplaceHexToString(const QString& H) {
    QString r = H;
    for (bool trocou = true; trocou;) {
        trocou = false;
        r = TrocaEscapes(r, trocou);
    }
    return r;
}

QString TFMXUtils::ReplaceCommaText(const QString& ALista) {
    QString r = ALista;
    return r.remove(u'"');
}

QString TFMXUtils::RemoveAcento(const QString& AInputString) {
    QString ascii;
    ascii.reserve(AInputString.size());
    // One character out for each one in, so the length is unchanged.
    for (const QChar c : AInputString)
        ascii += c.unicode() < 0x80 ? c : SemAcento(c);
    return ascii;
}

} // namespace boleto
