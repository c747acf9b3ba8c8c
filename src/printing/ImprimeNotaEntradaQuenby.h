#pragma once
// The Quenby layout: one page of 170 x 72 at 20 characters and 6 lines an inch (spooler and preview
// as the caller set them); the supplier as party; every payable on the payables line; every item
// value printed, zeros too; at most 13 items; the set-up dialog at the start of every print.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaQuenby(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                              core::Chave sequencial);

} // namespace printing
