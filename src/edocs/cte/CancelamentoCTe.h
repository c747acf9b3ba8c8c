#pragma once
// What the CT-e cancellation reads and writes in the database besides the state writers of
// SituacaoCTe.h: the CT-e to cancel, its category's "issued outside the system" flag, the check of a
// receivable already settled, the state in processing and the database's cancellation, which runs
// inside the road's transaction together with the manager's cancellation.

#include <QString>

namespace db {
class Connection;
}

namespace edocs::cte {

// The CT-e being cancelled (Q_CancelamentoCTe): its state, key, justification, the issuer's tax id
// (digits), the cancellation date or now as day/month/year hours:minutes:seconds, and the time zone
// of the company's state. Empty situacao when the CT-e is unknown.
struct CTeACancelar {
    qint64 id_cte = 0;
    QString situacao, chave_acesso, justificativa_cancelamento, cnpj, data_cancelamento_cte, fuso;
};
CTeACancelar lerCTeACancelar(db::Connection& conexao, qint64 id_cte);

// documento_emitido_fora_sistema of the CT-e's category (0 when Null or without a category).
int documentoEmitidoForaSistema(db::Connection& conexao, qint64 id_cte);
// A receivable of the CT-e has an amount received.
bool verificarTituloRecebidoCTe(db::Connection& conexao, qint64 id_cte);
// 'P' with the transmitting user, committed on its own; a failure raises "Problemas ao setar a CTe
// em processamento\r" and the database's message.
void setarSituacaoCTeProcessamento(db::Connection& conexao, qint64 id_cte);
// The database's cancellation of the CT-e ('C') dated `data` (day/month/year
// hours:minutes:seconds), for the session user, inside the caller's transaction.
void cancelamentoCTeBanco(db::Connection& conexao, qint64 id_cte, const QString& data);

} // namespace edocs::cte
