#pragma once
// The cancellation of a printed invoice ('A') of a company that prints its own invoices: the
// database cancellation with the reason dialog's answer, in a unit of work of its own. "Integral"
// and "Formulário" differ only in the reprint flag handed to the database.

#include "edocs/manager/Cancelamento.h"

namespace printing::layoutnota {

// The reprint flag of the panel's two buttons: 1 for "Formulário" (the form is printed again).
int ReimpressaoDoCancelamento(bool formulario);

// An invoice not in 'A' is refused with the "Impressa" warning and nothing changes. Otherwise, when
// the cancellation was confirmed, the invoice is cancelled in the database and committed; a failure
// shows the error box (unless the company's country is 5860), rolls back and raises the database's
// message again.
void cancelarNotaImpressa(qint64 idNota, const edocs::DadosCancelamento& dados);

} // namespace printing::layoutnota
