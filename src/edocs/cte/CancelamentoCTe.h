#pragma once
// What the CT-e cancellation reads and writes in the database besides the state writers of
// SituacaoCTe.h, the checks of ChecagensCTe.h and the processing state of EnvioCTe.h: the CT-e to
// cancel and the database's cancellation, which runs inside the road's transaction together with
// the manager's cancellation.

#include "platform/core/Chave.h"

#include <QString>

namespace db {
class Connection;
}

namespace edocs::cte {

// The CT-e being cancelled (Q_CancelamentoCTe): its state, key, justification, the issuer's tax id
// (digits), the cancellation date or now as day/month/year hours:minutes:seconds, and the time zone
// of the company's state. Empty situacao when the CT-e is unknown.
struct CTeACancelar {
    core::Chave id_cte;
    QString situacao, chave_acesso, justificativa_cancelamento, cnpj, data_cancelamento_cte, fuso;
};
CTeACancelar lerCTeACancelar(db::Connection& conexao, core::Chave id_cte);

// The database's cancellation of the CT-e ('C') dated `data` (day/month/year
// hours:minutes:seconds), for the session user, inside the caller's transaction.
void cancelamentoCTeBanco(db::Connection& conexao, core::Chave id_cte, const QString& data);

} // namespace edocs::cte
