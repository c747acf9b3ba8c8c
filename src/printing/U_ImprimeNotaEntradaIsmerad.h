#pragma once
// The single-page layout Ismerad: 160 columns x 66 lines at 20 characters and 6 lines an inch,
// through the spooler; the supplier as party; at most 13 item and observation lines.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaIsmerad(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial);

} // namespace printing
