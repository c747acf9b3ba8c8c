#pragma once
// The Wendrix layout: a client's invoice on the Wendrix form, shown in the printer's preview (see
// GemeasWendrixTolvane.h).

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaWendrix(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial);

} // namespace printing
