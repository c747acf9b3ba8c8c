#include "platform/text/Windows1252.h"

namespace text {

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page defines none (the byte keeps its code).
constexpr char16_t kFaixa80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kFaixa80[i] == c)
            return char(0x80 + i);
    if (c >= 0x80 && c < 0xA0 && kFaixa80[c - 0x80] == 0)
        return char(c);
    return '?';
}

} // namespace

QByteArray ToWindows1252(const QString& text) {
    QByteArray r;
    r.reserve(text.size());
    for (const QChar c : text)
        if (!c.isLowSurrogate()) // a character beyond 0xFFFF is one "?", not two
            r += Byte(c.unicode());
    return r;
}

QString FromWindows1252(const QByteArray& bytes) {
    QString r;
    r.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        r += QChar(u >= 0x80 && u < 0xA0 && kFaixa80[u - 0x80] ? kFaixa80[u - 0x80] : char16_t(u));
    }
    return r;
}

} // namespace text
