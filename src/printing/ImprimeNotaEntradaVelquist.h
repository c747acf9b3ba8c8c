#pragma once
// The Velquist layout (no export of its own: Lutebrin and Pemrose hand it company 3): one page of
// 160 x 86 at 20 characters and 8 lines an inch through the spooler; the supplier as party, the
// first two payables, the total in words and at most 20 item and observation lines.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaVelquist(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                core::Chave sequencial);

} // namespace printing
