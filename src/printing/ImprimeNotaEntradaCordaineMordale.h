#pragma once
// The Cordaine plant layout Mordale: the twin page of 150 x 96 with four payable slots. Also prints
// company 5 for the Cordaine layouts.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaCordaineMordale(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                       core::Chave sequencial);

} // namespace printing
