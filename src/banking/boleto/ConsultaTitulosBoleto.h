#pragma once
// The title query of the slip issue run: one row per collectible title (open, of a collection
// species), with what its slip is filled from. Two texts: the one for invoices in the console's
// NF-e or NFS-e page (titles with their invoice and bank, inner-joined) and the general one.

#include <QString>

namespace boleto {

// The text with its two optional criteria blocks: CRITERIO-00 (titles of IN-list key 10) and
// CRITERIO-01 (invoices of IN-list key 9); parameters OPCAO_VALOR and DATA_BASE. The caller
// switches the blocks and appends the order.
QString SqlTitulosBoleto(bool avulsa);

} // namespace boleto
