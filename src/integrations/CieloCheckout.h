#pragma once
// Card payment links of sales orders through the checkout API: create, update, read and delete an
// order's link, read the payment made through it (by link or by the checkout's order number), and
// capture or void the card transaction for the invoiced amount. Each operation takes the order's
// SEQUENCIAL_PEDIDO, talks to the API through a checkout connection of its own (which logs the
// call) and records the outcome in XELPA_VEN.PEDIDO and XELPA_VEN.HISTORICO_TRANSACAO_CARTAO.
// Every operation answers "OK" or the failure's text, and `jsonRetorno` the API's reply; none
// raises. The bearer token is renewed when it has expired and is never logged.

#include "integrations/CheckoutConexao.h"

#include <QString>

namespace integrations {

class TCieloCheckout {
public:
    explicit TCieloCheckout(db::Connection* sessao = nullptr)
        : m_sessao(sessao) {}

    QString CriarLinkPagamento(const QString& idPedido, QString& jsonRetorno);
    QString AtualizarLinkPagamento(const QString& idPedido, QString& jsonRetorno);
    QString ConsultarLinkPagamento(const QString& idPedido, QString& jsonRetorno);
    QString ExcluirLinkPagamento(const QString& idPedido, QString& jsonRetorno);
    QString ConsultarPagamentoIDLink(const QString& idPedido, QString& jsonRetorno);
    QString ConsultarPagamentoCheckoutOrderNumber(const QString& idPedido, QString& jsonRetorno);
    QString CapturarTransacao(const QString& idPedido, QString& jsonRetorno);
    QString CancelarTransacao(const QString& idPedido, QString& jsonRetorno);

    // The value of the first key named `value` holding a plain value (integrations::getCamposJsonString).
    static QString getCamposJsonString(const QString& json, const QString& value);

    // The checkout status code of a status text (upper-cased with Unicode rules): 1 pending, 2 paid,
    // 3 denied, 4 expired, 5 cancelled or voided, 6 not finished, 7 authorised, 8 chargeback,
    // 0 any other.
    static int RetornaCodigoStatus(const QString& status);

    // The order's pre-authorisation query (TPedido), amounts in cents as texts of digits.
    static const QString& SqlPedido();

    // The session whose login the checkout connections take (the default one when null).
    db::Connection* Sessao() const { return m_sessao; }

    std::chrono::milliseconds TempoLimite{30000};
    std::function<void()> AoEsperar;

private:
    db::Connection* m_sessao;
};

} // namespace integrations
