#pragma once
// What the console's units share and nobody else needs: reading a row's fields as the console's
// labels show them.

#include "edocs/eDoc/U_eDoc.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"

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

// The shared connection the console's roads write on.
inline db::Connection& conexao() {
    return *db::Connection::Default();
}

// Disables the action buttons for a road and enables them again however it ends.
struct BotoesDesabilitados {
    explicit BotoesDesabilitados(TF_eDoc& f)
        : form(f) {
        form.habilitaBotoes(false, false);
    }
    ~BotoesDesabilitados() { form.habilitaBotoes(true, false); }
    BotoesDesabilitados(const BotoesDesabilitados&) = delete;
    BotoesDesabilitados& operator=(const BotoesDesabilitados&) = delete;
    TF_eDoc& form;
};

} // namespace edocs::interno
