#include "platform/text/Embaralha.h"

#include <QByteArray>
#include <cctype>

namespace text {

namespace {

// The byte that position i is combined with: the key's byte (none for an empty key) and the
// position's own mask, so that a run of equal characters does not show as a run of equal digits.
char mascara(const QByteArray& chave, qsizetype i) {
    const auto posicao = static_cast<unsigned char>((i * 167 + 59) & 0xFF);
    const auto daChave = chave.isEmpty() ? 0 : static_cast<unsigned char>(chave.at(i % chave.size()));
    return static_cast<char>(posicao ^ daChave);
}

} // namespace

QString EmbaralhaTexto(ModoEmbaralha modo, const QString& texto, const QString& chave) {
    const QByteArray k = chave.toUtf8();
    QByteArray bytes;
    if (modo == ModoEmbaralha::Embaralha) {
        bytes = texto.toUtf8();
    } else {
        const QByteArray hex = texto.trimmed().toLatin1();
        if (hex.size() % 2 != 0)
            return {};
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return {};
        bytes = QByteArray::fromHex(hex);
    }
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes.at(i) ^ mascara(k, i));
    if (modo == ModoEmbaralha::Embaralha)
        return QString::fromLatin1(bytes.toHex().toUpper());
    return QString::fromUtf8(bytes);
}

} // namespace text
