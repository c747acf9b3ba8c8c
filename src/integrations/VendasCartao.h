#pragma once
// The card sales of a send: the authorised NF-e of the selection (IN-list key 1) whose sales order
// is paid by an integrated credit card. Before the send each order's pre-authorisation is checked
// (still valid, accepted, covering the invoice); after it the card transaction is captured. A
// failing NF-e is put back into processing and logged; the walk goes on with the next one.

#include "platform/core/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace db {
class Connection;
}

namespace integrations {

class TCieloCheckout;

// One NF-e of the walk (Q_VendasCartao).
struct VendaCartao {
    qint64 idNotaFiscal = 0;
    QString documento; // species, a blank and the number
    qint64 sequencialPedido = 0;
    int tipoIntegracaoApi = 0;
    core::Decimal valorTotal;
};

// The newest 'F' row of an order's card history (Q_HistoricoTransacaoCartao); no row reads as
// Null validity, status 0.
struct PreAutorizacaoCartao {
    QDateTime vigencia;
    int status = 0;
    QString descricaoStatus;
    core::Decimal valor;
};

// The distinct authorised NF-e of IN-list key 1 whose order's collection kind is an integrated
// card (TIPO 'CT', TIPO_INTEGRACAO_API 1) and whose customer exists.
QList<VendaCartao> VendasCartaoSelecionadas(db::Connection& conexao);
PreAutorizacaoCartao UltimaPreAutorizacao(db::Connection& conexao, qint64 sequencialPedido);

// Why the pre-authorisation does not cover the sale (the red line), or empty when it does. A
// validity that is Null (no history) or earlier than `agora` has expired; only status 2 and 7
// are accepted; the invoice may take the whole pre-authorised amount, never more.
QString RecusaPreAutorizacao(const VendaCartao& venda, const PreAutorizacaoCartao& pre,
                             const QDateTime& agora);

// The checkout calls of the walk; each answers "OK" or the failure's text.
struct CheckoutVendas {
    std::function<QString(const QString& pedido, QString& json)> consultarPagamento;
    std::function<QString(const QString& pedido, QString& json)> capturarTransacao;
};
// The calls through one checkout client (ConsultarPagamentoCheckoutOrderNumber, CapturarTransacao).
CheckoutVendas CheckoutDe(TCieloCheckout& checkout);

enum class TomLog { Progresso, Sucesso, Falha };

// What the walk asks of its caller: a log line, and putting an NF-e back into processing (whose
// failure raises and ends the walk).
struct AcompanhamentoVendas {
    std::function<void(const QString& texto, TomLog tom)> log;
    std::function<void(qint64 idNotaFiscal)> emProcessamento;
    std::function<QDateTime()> agora;
};

void validarPreAutorizacoesCartao(db::Connection& conexao, const CheckoutVendas& checkout,
                                  const AcompanhamentoVendas& acompanha);
void capturarVendasCartao(db::Connection& conexao, const CheckoutVendas& checkout,
                          const AcompanhamentoVendas& acompanha);

} // namespace integrations
