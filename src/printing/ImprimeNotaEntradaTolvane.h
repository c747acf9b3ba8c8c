#pragma once
// The Tolvane layout: a client's invoice on the Tolvane form, shown in the printer's preview (see
// GemeasWendrixTolvane.h).

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaTolvane(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial);

} // namespace printing
