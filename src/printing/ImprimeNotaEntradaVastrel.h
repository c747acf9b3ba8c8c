#pragma once
// The self-numbering layout Vastrel: 166 columns x 66 lines at 12 characters and 6 lines an inch,
// through the spooler; the client of the calling invoice list as party. The set-up dialog opens on
// every print (cancelled, nothing is written or printed). The first print numbers the invoice from
// the company's own invoice series; the number itself is not printed.
//
// Pages: the first holds 14 items (lines 22 to 35), a continued page the brought-forward line at
// line 23 and 13 items (lines 24 to 36). A full page goes on to a new one only when more items
// follow, so the last page always holds its items, the observations below them (one line of the
// text a line, up to line 41) and the totals.

#include "platform/core/Chave.h"
#include "platform/pageprinter/RDprint.h"

namespace printing {

void ImprimeNotaEntradaVastrel(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                               core::Chave sequencial);

} // namespace printing
