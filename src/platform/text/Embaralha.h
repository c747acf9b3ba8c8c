#pragma once
// A reversible scrambling of a text, for columns that are not to be read or edited by eye (a
// recorded snapshot of settings). It is NOT protection: anybody with this code restores the text,
// so it never holds a secret. The text's UTF-8 bytes are combined with the caller's key and a mask
// of each byte's position, and written as upper-case hexadecimal digits; the same key restores it.

#include <QString>

namespace text {

enum class ModoEmbaralha {
    Embaralha,    // "E"
    Desembaralha, // "D"
};

// "D" of a text that is not such hexadecimal digits gives ''.
QString EmbaralhaTexto(ModoEmbaralha modo, const QString& texto, const QString& chave = {});

} // namespace text
