#pragma once
// The SAT client's queries: the coupon's point of sale and buyer, the point of sale alone, and the
// tag queries of the SAT TX2 (their aliases are the SAT layout's ids as it spells them; each ends
// with "FIM", where the tag lines stop).

#include <QString>

namespace edocs::cupom {

// :ID_CUPOM.
QString SqlPDVCupom();
// :SEQUENCIAL_PDV.
QString SqlParametroPDV();
// :P_ID_CUPOM each.
QString SqlTagsSAT();
QString SqlTagsSatItem();
QString SqlTagsRecebCupom();

} // namespace edocs::cupom
