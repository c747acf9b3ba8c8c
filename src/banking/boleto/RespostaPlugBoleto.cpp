/*
 * Turns the bytes of a PlugBoleto reply into text and JSON and picks single values out of it.
 * LeJson decodes through TextoResposta, which takes bytes that are not valid UTF-8 as
 * Windows-1252. Caminho then walks the parsed tree, and its result can go straight to TextoJson,
 * which accepts null.
 */
#include "banking/boleto/PlugBoletoInterno.h"

#include "platform/core/Exception.h"
#include "platform/text/Windows1252.h"

#include <QUtf8StringView>
#include <algorithm>

namespace boleto {

using nlohmann::ordered_json;

namespace {

bool Utf8Valido(const QByteArray& bytes) {
    return QUtf8StringView(bytes).isValidUtf8();
}

} // namespace

QString TextoResposta(const QByteArray& corpo) {
    return Utf8Valido(corpo) ? QString::fromUtf8(corpo) : text::FromWindows1252(corpo);
}

ordered_json LeJson(const QByteArray& corpo) {
    // The last argument turns off the parser's exceptions; a failure comes back as a discarded
    // value and becomes the program's own exception.
    const ordered_json j = ordered_json::parse(TextoResposta(corpo).toStdString(), nullptr, false);
    if (j.is_discarded())
        throw core::Exception(QStringLiteral("A resposta do PlugBoleto não é um JSON válido."));
    return j;
}

// The pointer refers into j and is valid only while j lives. A missing key, an index past the end
// or a step of the wrong kind gives null.
const ordered_json* Caminho(const ordered_json& j,
                            std::initializer_list<std::variant<const char*, size_t>> passos) {
    const ordered_json* atual = &j;
    for (const auto& p : passos) {
        if (const auto* chave = std::get_if<const char*>(&p)) {
            if (!atual->is_object())
                return nullptr;
            const auto it = atual->find(*chave);
            if (it == atual->end())
                return nullptr;
            atual = &*it;
        } else {
            const size_t i = std::get<size_t>(p);
            if (!atual->is_array() || i >= atual->size())
                return nullptr;
            atual = &(*atual)[i];
        }
    }
    return atual;
}

QString TextoJson(const ordered_json* j) {
    if (!j)
        return {};
    if (j->is_string())
        return QString::fromStdString(j->get<std::string>());
    // Numbers keep their JSON spelling; booleans, null, objects and arrays give an empty text.
    if (j->is_number())
        return QString::fromStdString(j->dump());
    return {};
}

// Repairs UTF-8 that was read as Windows-1252: "Ã£" is the bytes C3 A3, which read again give "ã".
// A correct "ã" is the lone byte E3, not valid UTF-8, and stays.
QString RelidoComoUtf8(const QString& texto) {
    const QByteArray bytes = text::ToWindows1252(texto);
    if (text::FromWindows1252(bytes) != texto)
        return texto; // a character that is no byte of the code page: not a text of bytes
    const bool multibyte = std::any_of(bytes.begin(), bytes.end(), [](char b) { return (b & 0x80) != 0; });
    if (!multibyte || !Utf8Valido(bytes))
        return texto;
    return QString::fromUtf8(bytes);
}

} // namespace boleto
