#pragma once
// The continuous-form layout OndraselKettimar: 165 x 88 at 20 characters and 8 lines an inch
// through the spooler, the client as party; 32 item lines a page (lines 24 to 55) with carried
// totals, the observations kept with the last item, and the stub line 83 on every page with the
// invoice number (the client and the invoice total on the last page).

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaOndraselKettimar(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                        core::Chave sequencial);

} // namespace printing
