#pragma once
// The Pemrose layout: company 3 printed by the Velquist layout (then the silent abort), every other
// invoice on the Pemrose form (see GemeasLutebrinPemrose.h).

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaPemrose(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial);

} // namespace printing
