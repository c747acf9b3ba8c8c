#pragma once
// The Lutebrin layout: company 3 printed by the Velquist layout (then the silent abort), every other
// invoice on the Lutebrin form (see GemeasLutebrinPemrose.h).

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaLutebrin(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                core::Chave sequencial);

} // namespace printing
