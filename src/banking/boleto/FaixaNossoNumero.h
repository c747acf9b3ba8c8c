#pragma once
// The our-number range check: before slips are drawn, whether the range the bank assigned to the
// company (per bank or per collection account) still has numbers. It warns when the range has run
// out or is about to, and answers whether the next number lies beyond its end. Headless: the
// warning goes to the function the caller gives (on a screen, ExibeMensagemNossoNumero).

#include "banking/boleto/ConteudoBoleto.h"

#include <functional>

namespace boleto {

// What the check decided for one range row: the answer and the warning to show ('' for none).
struct AvaliacaoFaixa {
    bool alemDoFim = false;
    QString aviso;
};

// The decision on the row of the range query (TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO, NOME_BANCO,
// NOME_CONTA, NOSSO_NUMERO_FIM, FLAG_MENSAGEM, QUANTIDADE_RESTA_MSG): a row without an end of
// range is never checked.
AvaliacaoFaixa AvaliaFaixaNossoNumero(const Valores& faixa);

// Shows the warning of a range, with the key of its collection account.
using ExibeAvisoFaixa = std::function<void(const QString& texto, const QVariant& seqNumeroConta)>;

// True when the next number of the bank's or the account's range lies beyond its end; false
// otherwise, also when the account has no range or the check fails (a failure is not the run's:
// the range is only advice). The warning, when there is one, goes to `exibe`.
bool VerificaFaixaNossoNumero(const QVariant& codigoBanco, const QVariant& seqNumeroConta,
                              const ExibeAvisoFaixa& exibe);

} // namespace boleto
