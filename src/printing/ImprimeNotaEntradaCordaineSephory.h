#pragma once
// The Cordaine continuous form Sephory: 165 x 88 at 20 characters and 8 lines an inch through the
// spooler, the client as party; 24 item lines a page (lines 28 to 51) with carried totals and the
// observations kept with the last item. Companies 4 and 5 print through their plants' layouts.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaCordaineSephory(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                       core::Chave sequencial);

} // namespace printing
