#pragma once
// The Cordaine continuous form Calvenor: 165 x 88 at 20 characters and 8 lines an inch, the spooler
// switched off, the client as party; 25 item lines a page (lines 26 to 50) with carried totals and
// the observations kept with the last item; the invoice number again on line 69 of the last page.
// Companies 4 and 5 print through their plants' layouts.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaCordaineCalvenor(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                        core::Chave sequencial);

} // namespace printing
