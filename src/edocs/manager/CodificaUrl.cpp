/*
 * Takes the UTF-8 bytes of a text and copies or escapes them one by one, so a character outside
 * ASCII becomes several %XX groups.
 */
#include "edocs/manager/CodificaUrl.h"

namespace edocs {

namespace {

bool letraOuDigito(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool fica(char c, Codificacao modo) {
    if (letraOuDigito(c))
        return true;
    const char* mantidos = modo == Codificacao::Formulario ? "!$'()*-.@_" : "-._~";
    for (const char* m = mantidos; *m; ++m)
        if (*m == c)
            return true;
    return false;
}

} // namespace

QByteArray CodificaUrl(const QString& texto, Codificacao modo) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = texto.toUtf8();
    QByteArray saida;
    // Three output bytes per input byte is the worst case, so the buffer need not grow in the
    // loop.
    saida.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (fica(c, modo)) {
            saida += c;
        } else if (c == ' ' && modo == Codificacao::Formulario) {
            saida += '+';
        } else {
            // Where char is signed, a byte such as 0xC3 is negative and would index before the
            // table. Unsigned, "ã" (C3 A3) gives %C3%A3.
            const auto b = static_cast<unsigned char>(c);
            saida += '%';
            saida += hex[b >> 4];
            saida += hex[b & 0x0F];
        }
    }
    return saida;
}

} // namespace edocs
