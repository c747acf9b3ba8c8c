#pragma once
// The registration run over CT-e: which CT-e are registered or have their registration cancelled,
// how the insurer's reply is stored in the CT-e's insurer row and carried to the trip order's and
// the MDF-e's insurance, the pending cancellations sent again, and the event XML cut out of a
// manager reply. No screen.

#include "edocs/seguro/AverbacaoSeguro.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

namespace edocs::seguro {

// Stores one reply in the CT-e's insurer row (responsible 4), each statement in a unit of work of
// its own. A registration also writes its number to the trip order's insurance and, once, to the
// MDF-e that carries the CT-e; a cancellation stores its protocol beside the registration number
// and removes the MDF-e registration of that number. An error leaves the row pending ('P').
void gravarRetornoAverbacao(db::Connection& conexao, const TXMLAverbacao& retorno, bool cancelamento,
                            qint64 id_cte);

// The cancelled CT-e whose registration cancellation is pending and whose insurer sends pending
// cancellations again within its number of days of the CT-e's issue.
QList<qint64> cteAverbacaoPendente(db::Connection& conexao);

// A CT-e of a run: its id, number and state.
struct CTeAverbacao {
    qint64 id_cte = 0;
    QString numero_documento;
    QString situacao;
};

// Where the run writes its lines (the console's log box).
using LogAverbacao = std::function<void(const QString& texto, const QColor& cor)>;

// Registers (or, for a cancelled CT-e, cancels the registration of) each CT-e in order, stores
// each reply and logs the outcome. A failure raises and ends the run.
void processarAverbacao(db::Connection& conexao, const QList<CTeAverbacao>& lista, const LogAverbacao& log);

// The manager's reply text cut to the CT-e event XML: the first nine characters dropped, then
// everything up to and including the first "</procEventoCTe>".
QString extrairXmlEventoCTe(const QString& texto);

} // namespace edocs::seguro
