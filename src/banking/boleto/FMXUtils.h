#pragma once
// Text helpers of the slip-registration client: hexadecimal codes of characters, the service's
// "\u" escapes, quotes taken out of a list's text, and accents taken off for the slip messages,
// which the banks accept only in 7-bit ASCII.

#include <QString>

namespace boleto {

class TFMXUtils {
public:
    // Each character as (at least) two upper-case hexadecimal digits of its code: "AB" -> "4142".
    static QString StringToHex(const QString& S);
    // Each pair of hexadecimal digits as the character of that code, then the first character
    // dropped and the result cut to 100 characters: "00E1" -> "á". A pair that is no hexadecimal
    // number raises core::Exception.
    static QString HexToString(const QString& H);
    // Every "\u" followed by four hexadecimal digits becomes the character of its last two digits,
    // again and again until no such escape is left; a "\u" without four digits stays as it is.
    static QString ReplaceHexToString(const QString& H);
    // The text with every double quote removed.
    static QString ReplaceCommaText(const QString& ALista);
    // The text in 7-bit ASCII: accented letters lose their accents ("ç" -> "c", "Ã" -> "A"), the
    // typographic quotes and dashes become their plain forms, any other character becomes "?".
    static QString RemoveAcento(const QString& AInputString);
};

} // namespace boleto
