/*
 * Decides whether the next our-number still fits the range an account was given.
 * VerificaFaixaNossoNumero reads one row in its own unit of work, AvaliaFaixaNossoNumero judges
 * that row without touching the database, and Mensagem words the warning. The warning is handed to
 * the caller's function after the unit has ended, so that function does not run inside it.
 */
#include "banking/boleto/FaixaNossoNumero.h"

#include "banking/boleto/EmissaoBoleto.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <exception>

namespace boleto {

namespace {

// The bank's counter ("B", also when Null) or the account's ("C"); any other type counts from 0.
const char* kSqlFaixa =
    "SELECT COALESCE(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO, "
    "COALESCE(CASE COALESCE(B.TIPO_NUMERACAO_BOLETO, 'B') WHEN 'B' THEN B.NUMERO_BOLETO "
    "WHEN 'C' THEN C.NUMERO_BOLETO END, 0) NUMERO_BOLETO, B.NOME NOME_BANCO, "
    "CONCAT(C.NUMERO_CONTA, '-', C.DIGITO, ' (', C.NOME, ')') NOME_CONTA, C.NOSSO_NUMERO_INI, "
    "C.NOSSO_NUMERO_FIM, C.FLAG_MENSAGEM, C.QUANTIDADE_RESTA_MSG "
    "FROM XELPA_FIN.BANCO B JOIN XELPA_FIN.AGENCIA A ON A.CODIGO_BANCO = B.CODIGO_BANCO "
    "JOIN XELPA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA "
    "WHERE B.CODIGO_BANCO = :CODIGO_BANCO AND C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE";

QString Mensagem(const Valores& faixa, bool acabou, qint64 proximo) {
    const bool porBanco = faixa.Texto(QStringLiteral("TIPO_NUMERACAO_BOLETO")) == QLatin1String("B");
    const QString conta =
        QStringLiteral("da conta corrente ") + faixa.Texto(QStringLiteral("NOME_CONTA")) + QLatin1Char(' ');
    const QString inicio = acabou ? QStringLiteral("A faixa de nosso-número ") +
                                        (porBanco ? QString() : conta) + QStringLiteral("acabou!")
                                  : QStringLiteral("A faixa de nosso-número atual ") +
                                        (porBanco ? QString() : conta) + QStringLiteral("está acabando!!");
    return inicio + QStringLiteral("\rNosso-Número: \r Atual  -> ") + QString::number(proximo) +
           QStringLiteral("\r Limite -> ") + faixa.Texto(QStringLiteral("NOSSO_NUMERO_FIM")) +
           QStringLiteral("\r\rEntre em contato com o Banco ") + faixa.Texto(QStringLiteral("NOME_BANCO")) +
           QStringLiteral(", para obter uma nova faixa.");
}

} // namespace

AvaliacaoFaixa AvaliaFaixaNossoNumero(const Valores& faixa) {
    AvaliacaoFaixa a;
    // Without an end there is nothing to compare with, so the default result stands: not beyond,
    // no warning.
    if (faixa.Nulo(QStringLiteral("NOSSO_NUMERO_FIM")))
        return a;
    const qint64 ultimo = faixa.Inteiro(QStringLiteral("NUMERO_BOLETO"));
    const qint64 fim = faixa.Inteiro(QStringLiteral("NOSSO_NUMERO_FIM"));
    const qint64 proximo = ultimo + 1;
    // With an end of 1000, a last number of 999 makes the next one 1000: the run-out warning is
    // given but alemDoFim stays false, as 1000 still belongs to the range. A last number of 1000
    // makes it 1001 and alemDoFim true.
    if (proximo >= fim) {
        a.alemDoFim = proximo > fim;
        a.aviso = Mensagem(faixa, true, proximo);
    } else if (ultimo + faixa.Inteiro(QStringLiteral("QUANTIDADE_RESTA_MSG")) >= fim &&
               faixa.Inteiro(QStringLiteral("FLAG_MENSAGEM")) == 1) {
        // Early warning, given only when FLAG_MENSAGEM is 1; the run-out warning above ignores
        // that flag. With an end of 1000 and QUANTIDADE_RESTA_MSG of 50 it starts at a last number
        // of 950.
        a.aviso = Mensagem(faixa, false, proximo);
    }
    return a;
}

bool VerificaFaixaNossoNumero(const QVariant& codigoBanco, const QVariant& seqNumeroConta,
                              const ExibeAvisoFaixa& exibe) {
    AvaliacaoFaixa a;
    try {
        // In a unit of its own, so that a failed read rolls back to where it began and leaves the
        // caller's transaction usable.
        db::UnitOfWork::Run([&](db::UnitOfWork&) {
            const auto q =
                xelpa::AbreConsulta(QString::fromUtf8(kSqlFaixa),
                                    {{QStringLiteral("CODIGO_BANCO"), codigoBanco},
                                     {QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), seqNumeroConta}});
            // No row, for instance when the account is not held at this bank, leaves the default
            // result.
            if (!q->IsEmpty()) {
                q->First();
                a = AvaliaFaixaNossoNumero(LinhaAtual(*q));
            }
        });
    } catch (const std::exception&) {
        // The range is advice to the clerk: a check that cannot read it answers "not beyond".
        return false;
    }
    // Calling an empty std::function throws, and this call stands outside the try, hence the test
    // of `exibe`.
    if (!a.aviso.isEmpty() && exibe)
        exibe(a.aviso, seqNumeroConta);
    return a.alemDoFim;
}

} // namespace boleto
