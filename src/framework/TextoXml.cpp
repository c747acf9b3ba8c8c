/*
 * Converts XML between raw bytes and text, keeping the declaration in step with the encoding.
 * Decoding tries a byte-order mark other than UTF-8's first, then the declared encoding, then
 * UTF-8. Both directions end in the same step, which strips a leading mark and rewrites the
 * declared name.
 */
#include "framework/TextoXml.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace xelpa {
namespace {

// The encoding pseudo-attribute of the declaration that opens the document.
const QRegularExpression& Declaracao() {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._-]*)\1)"));
    return re;
}

QString ComDeclaracaoUtf8(QString texto) {
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    const QRegularExpressionMatch m = Declaracao().match(texto);
    // A document without an encoding name is left as it is; nothing is inserted.
    if (m.hasMatch() && m.captured(2).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        texto.replace(m.capturedStart(2), m.capturedLength(2), QStringLiteral("UTF-8"));
    return texto;
}

} // namespace

QString TextoDoXml(const QByteArray& bytes) {
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
        bom && *bom != QStringConverter::Utf8) {
        QStringDecoder decodificador(*bom);
        return ComDeclaracaoUtf8(decodificador.decode(bytes));
    }
    // The declaration is ASCII in every 8-bit encoding: read it from the bytes as Latin-1.
    const QRegularExpressionMatch m = Declaracao().match(QString::fromLatin1(bytes.left(256)));
    if (m.hasMatch()) {
        QStringDecoder decodificador(m.captured(2).toLatin1().constData());
        if (decodificador.isValid())
            return ComDeclaracaoUtf8(decodificador.decode(bytes));
    }
    // A UTF-8 mark also leads here: read as Latin-1, its bytes keep the declaration pattern from
    // matching at the start.
    return ComDeclaracaoUtf8(QString::fromUtf8(bytes));
}

QByteArray XmlDoTexto(const QString& texto) {
    return ComDeclaracaoUtf8(texto).toUtf8();
}

} // namespace xelpa
