#pragma once
// What the console's units share and nobody else needs: reading a row's fields as the console's
// labels show them.

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"

#include <QRegularExpression>

namespace edocs::interno {

inline const QString kNenhumDocumento =
    QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado");

inline QString texto(const db::DataSet& d, const char* campo) {
    return d.FieldByName(QString::fromLatin1(campo)).AsString();
}

inline bool sim(const db::DataSet& d, const char* campo) {
    return !d.IsEmpty() && d.FieldByName(QString::fromLatin1(campo)).AsInteger() == 1;
}

inline int inteiro(const db::DataSet& d, const char* campo) {
    const db::Field& f = d.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? 0 : f.AsInteger();
}

inline QString valor(const db::DataSet& d, const char* campo) {
    const db::Field& f = d.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? QString() : text::FormatFloat(QStringLiteral("#,0.00"), f.AsBCD());
}

inline QString dataDe(const db::DataSet& d, const char* campo) {
    const db::Field& f = d.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? QString() : text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), f.AsDateTime());
}

// ---- shared by the NF-e and NFS-e roads
// The non-empty lines of a manager's reply, whatever its line ends.
inline QStringList linhasDe(const QString& resposta) {
    static const QRegularExpression fim(QStringLiteral("\r\n|\n|\r"));
    return resposta.split(fim, Qt::SkipEmptyParts);
}

} // namespace edocs::interno
