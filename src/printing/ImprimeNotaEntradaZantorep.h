#pragma once
// The Zantorep layout: one page of 66 lines at 20 characters and 6 lines an inch, not through the
// spooler; the supplier as party; at most 13 items. Until the invoice has been printed once it
// shows the company's next free number, not the stored one; the number is never stored.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaZantorep(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                core::Chave sequencial);

} // namespace printing
