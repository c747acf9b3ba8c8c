#pragma once
// The Cordaine plant-dispatching layout: companies 4 and 5 go to their plants' layouts (Tarnwold,
// Mordale) and the call ends in the silent abort; every other invoice prints on one page of
// 160 x 86 at 20 characters and 8 lines an inch through the spooler, with the client as party, the
// total in words, up to three payables beside it and at most 20 item and observation lines.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaCordaine(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                core::Chave sequencial);

} // namespace printing
