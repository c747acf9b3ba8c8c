#pragma once
// The self-numbering layouts Yselmor and its newer twin (which adds each item's IPI rate and
// value): 80 columns x 68 lines at 17 characters and 8 lines an inch; the client of the calling
// invoice list as party, addressed at the rural property chosen before printing. The first print
// numbers the invoice from the company's own invoice series; items run over continued pages with
// carried totals and asterisk fillers.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaYselmor(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial);
void ImprimeNotaEntradaYselmorNovo(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                   core::Chave sequencial);

// Where the installation keeps the fiscal-post code that every page prints (the settings store).
extern const QString kChavePostoFiscal;

} // namespace printing
