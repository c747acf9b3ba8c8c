#pragma once
// Private to the invoice editor's own sources (the files of this folder): what they share beyond
// the form's class. Every other unit includes U_Nota_Entrada_Detalhe_Novo.h.

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"

#include <QString>
#include <functional>

namespace xelpa {

// The stored routine ("schema.name") is installed in the database.
bool rotinaInstalada(const QString& routine);
// The model is a transport document's (CT-e and the other freight models).
bool modeloTransporte(const QString& modelo);
// Runs a rule of the close and divergence service; a refusal is shown (unless it answered a
// question) and ends the action silently.
void naTela(const std::function<void()>& regra);

} // namespace xelpa
