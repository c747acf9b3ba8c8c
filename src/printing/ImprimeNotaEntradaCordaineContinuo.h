#pragma once
// The Cordaine continuous form Continuo: 160 x 88 at 20 characters and 8 lines an inch through the
// spooler, the client as party; 25 item lines a page (lines 28 to 52) with carried totals and the
// observations kept with the last item. Companies 4 and 5 print through their plants' layouts.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaCordaineContinuo(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                        core::Chave sequencial);

} // namespace printing
