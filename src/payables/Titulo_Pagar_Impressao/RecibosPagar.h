#pragma once
// The six layouts of the payment receipt, on A4, over the queries of the payment-date dialog.
// B, C, E and F print two copies of a party's receipt on one page ("1ª Via", "2ª Via"); D prints
// one copy per party, its payments listed in full; A one receipt per payable. The amount in words
// spells the amount the figures show.

#include "payables/Titulo_Pagar_Impressao/U_Titulo_Pagar_DataPagamento.h"

#include <memory>

namespace payables {

std::unique_ptr<report::Report> CriaReciboPagar(LayoutRecibo layout, TF_Titulo_Pagar_DataPagamento& dados);

} // namespace payables
