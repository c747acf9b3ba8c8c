#pragma once
// The products-and-services layout Pollenar: 166 columns x 88 lines at 12 characters and 8 lines
// an inch, through the spooler with the preview; the supplier as party. Goods (materials of type
// 'P' or 'M') print from line 26 and services (type 'S') from line 42, each area with its own
// carried total over continued pages; the ISS and the services total in their own boxes.
//
// The invoice is marked printed only after the document was delivered (a preview closed without
// printing delivers nothing and marks nothing); a failure discards the pages composed so far
// (nothing reaches the stationery) and leaves the invoice unmarked.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"
#include "platform/pageprinter/RDprint.h"

#include <vector>

namespace printing {

void ImprimeNotaEntradaPollenar(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                core::Chave sequencial);

// The order in which the two areas fill their pages: a goods line, a service line, a page break.
enum class PassoPollenar { Produto, Servico, Quebra };

// The pages of `produtos` goods and `servicos` services, given each item's total (a running total
// above zero puts a brought-forward line at the head of the area, which takes a goods line). A page
// holds 10 goods lines and 13 services. The last goods item waits for a page with at most 12
// services left, so that it prints with the last services; the page it waits on is completed with
// services, and the paging ends for every mix.
std::vector<PassoPollenar> PaginacaoPollenar(const std::vector<core::Decimal>& produtos,
                                             const std::vector<core::Decimal>& servicos);

} // namespace printing
