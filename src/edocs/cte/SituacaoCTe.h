#pragma once
// The CT-e row's state transitions without a screen: authorised, denied, back to typing,
// cancelled (by the console's own cancellation "N" or found when consulting "R"), the check of
// the manager's reply to a cancellation request, and the test of the console's active road.
//
// Every update but the cancellation reply's runs in a unit of work of its own and raises its
// message followed by the database's error; the replication mode it switches on is local to that
// transaction, so a failure leaves it off.

#include "edocs/manager/RetornoManager.h"
#include "platform/core/Chave.h"

#include <QString>

#include <functional>

namespace db {
class Connection;
}

namespace edocs::cte {

// Only a result whose situacao is "A": 'A', the authorisation date (day/month/year
// hours:minutes:seconds) and the protocol on the CT-e id_documento; otherwise nothing.
void setarSituacaoCTeAutorizada(db::Connection& conexao, const TRetornoManager& retorno);
// 'D' and mode 1 (Normal).
void setarSituacaoCTeDigitacao(db::Connection& conexao, core::Chave id_cte);
// 'G', then the database's cancellation of the CT-e with 'G'.
void setarSituacaoCTeDenegado(db::Connection& conexao, core::Chave id_cte);

// What the cancelled CT-e's consult gives: its cancellation date (day/month/year
// hours:minutes:seconds, empty when unknown) and the cancellation event's XML (empty when it cannot
// be had).
struct ConsultaCancelamentoCTe {
    std::function<QString(const QString& chave)> dataCancelamento;
    std::function<QString(const QString& chave)> xmlCancelamento;
};
// The tipo of a cancellation: the console's own, whose database side the cancellation road has
// done, or one found when consulting.
inline const QString kCancelamentoProprio = QStringLiteral("N");
inline const QString kCancelamentoConsulta = QStringLiteral("R");
// 'C' with the event's XML and date; with tipo "R" also the database's cancellation with 'C'.
void setarSituacaoCTeCancelado(db::Connection& conexao, core::Chave id_cte, const QString& chave_acesso,
                               const QString& tipo, const ConsultaCancelamentoCTe& consulta);

// What the cancellation road hands over and gets back.
struct CancelamentoCTe {
    QString delimitador;
    // The justification of the cancellation dialog.
    QString justificativa;
    // The log box (exibirLog): an empty line and the reason text in green.
    std::function<void(const QString& texto)> logSucesso;
    // The reason text of the last reply (kept by the console as its last CT-e cancellation message).
    QString ultimaMensagem;
};
// Checks the manager's reply (protocol, status code, reason text, split at the delimiter) and
// returns the status code. A code other than "101" or "135" raises the reason text and writes
// nothing; otherwise the protocol, the justification, the database user and 'C' are written,
// inside the caller's transaction (a savepoint of its unit).
QString validaRetornoCancelamentoCTe(db::Connection& conexao, const QString& retorno, core::Chave id_cte,
                                     CancelamentoCTe& cancelamento);

// The console's CT-e road is active: the CT-e page in view, or the trip page visible and showing.
inline bool paginaCTeAtiva(bool cteVisivel, bool viagemVisivel, bool viagemShowing) {
    return cteVisivel || (viagemVisivel && viagemShowing);
}

} // namespace edocs::cte
