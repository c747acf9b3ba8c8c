#pragma once
// The retained ICMS-ST control (XELPA_VEN.CONTROLE_ICMSST_RETIDO) when the invoicing of an outbound
// invoice is undone: the units it used go back to the other outbound invoices of the same inbound
// invoice and material, then its rows are deleted. Both run inside the caller's unit of work and
// commit nothing themselves.

#include <QVariant>

namespace printing::layoutnota {

// For each control row of the outbound invoice: the inbound quantity less the units that the other
// outbound invoices used becomes the available units of the first of those rows (when above 0).
void AtualizarControleICMSSTRetido(const QVariant& sequencialNotaSaida);
// Deletes every control row of the outbound invoice.
void ExcluirControleICMSSTRetido(const QVariant& sequencialNotaSaida);

} // namespace printing::layoutnota
