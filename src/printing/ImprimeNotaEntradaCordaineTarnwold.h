#pragma once
// The Cordaine plant layout Tarnwold: the twin page of 150 x 96 with five payable slots and the
// items listed a second time from line 72. Also prints company 4 for the Cordaine layouts.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaCordaineTarnwold(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                        core::Chave sequencial);

} // namespace printing
