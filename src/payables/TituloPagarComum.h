#pragma once
// Helpers the engine's sources share (private to the folder).

#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSet.h"

namespace payables::detail {

inline db::Field& campo(db::DataSet& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome));
}

// The dataset is being edited or inserted.
inline bool emEdicaoOuInsercao(const db::DataSet& ds) {
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

// The session user as XELPA_FIN.ESPECIE_TITULO_USUARIO keeps it: trimmed, upper case.
inline QString usuarioDaEspecie() {
    return xelpa::UsuarioAtual().trimmed().toUpper();
}

} // namespace payables::detail
