#pragma once
// The supplier-pay arrangement of a send: the NF-e of the selection (IN-list key 1) whose client's
// credit runs through it (FORMA_ANALISE_CREDITO 2) have their pre-authorisations revalidated before
// the send, their invoicing sent and their slips requested after it, and their invoicing cancelled
// after a cancellation, each through the database's supplier-pay package. Every call is one unit of
// work of its own: inside an action it is a savepoint, so it commits nothing its caller began.
// Database messages reach the log in the user's text.

#include "integrations/VendasCartao.h"

#include <QList>
#include <QString>

namespace integrations {

// One NF-e of the walk (Q_SupplierPayClientes): its id and its species, a blank and its number.
struct NotaSupplierPay {
    qint64 idNotaFiscal = 0;
    QString documento;
};

// The selection's NF-e of supplier-pay clients. filtrarAutorizada 0: all of them; 1: the authorised
// ones outside FS-DA, and those in FS-DA when the credit-analysis type sends them (authorised ones
// when SUPPLIER_ENVIO_NFE_FSDA is 0, in processing or authorised when it is 1).
QList<NotaSupplierPay> SupplierPayClientes(int filtrarAutorizada);
// The NF-e is cancelled, its order has a supplier-pay transaction not yet cancelled there, and its
// client's credit runs through the arrangement (Q_SupplierNotaCancelamento).
bool SupplierNotaCancelamento(qint64 idNotaFiscal);

// Revalidates each NF-e; the first failure is raised with its message (the send stops before any
// document is sent). Nothing is logged without NF-e.
void SupplierPayValidarPreAutorizacoes(const AcompanhamentoVendas& acompanha);
// Sends each authorised NF-e's invoicing: a failing one goes back into processing and its message is
// logged in red; the next one follows.
void SupplierPayEnviarFaturamento(const AcompanhamentoVendas& acompanha);
// Requests each authorised NF-e's slips: a failure is logged in red; the next one follows.
void SupplierPaySolicitarBoletos(const AcompanhamentoVendas& acompanha);
// Cancels the NF-e's invoicing when SupplierNotaCancelamento finds it; a failure puts it back into
// processing and is raised with its message.
void SupplierPaySolicitarCancelamento(qint64 idNotaFiscal, const AcompanhamentoVendas& acompanha);

} // namespace integrations
