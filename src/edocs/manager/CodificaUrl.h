#pragma once
// The one percent-encoder of the document-manager client: every value of a form body, of a query
// string and of the identification cookie goes through it, so that no value can add a field, a
// parameter or a header line.

#include <QByteArray>
#include <QString>

namespace edocs {

enum class Codificacao {
    // The manager's form encoding: ASCII letters, digits and ! $ ' ( ) * - . @ _ stay, a blank
    // becomes "+", every other character "%" and two upper-case hex digits per byte of its UTF-8
    // form (a line break CR LF becomes %0D%0A).
    Formulario,
    // The unreserved characters of RFC 3986 (letters, digits, - . _ ~) stay, everything else,
    // the blank included (%20), is encoded: what the register's inbox and XML fetch send.
    Rfc3986,
};

QByteArray CodificaUrl(const QString& texto, Codificacao modo = Codificacao::Formulario);

} // namespace edocs
