#pragma once
// Undoing the invoicing of the orders of a load, one order at a time. Each order is one unit of
// work: the database's undo routine first, then the retained ICMS-ST control, and only when all of
// that succeeded the load's reclassification webhook (operation "D") is posted straight to the
// peer, still inside the unit; a refused post rolls the order's undo back. Headless: the console
// hands in the ticked rows.

#include <QString>
#include <QtGlobal>

namespace integrations {
class TReclassificacao;
}

namespace edocs::faturamento {

// The text a failed webhook raises, before its own text.
inline const QString kErroWebhooks = QStringLiteral("Erro ao comunicar com o WebHooks \r");

// One ticked row of the load list.
struct PedidoFaturado {
    qint64 romaneio = 0;
    qint64 pedido = 0;
    qint64 notaSaida = 0;
    // The order is flagged for re-delivery: its invoice keeps its ICMS-ST control rows.
    bool reentrega = false;
};

// Posts the reclassification of the load `romaneio` with the operation to the webhooks API. Nothing
// is posted when the resource is not configured or the load reclassifies nothing; a reply other
// than "OK", or any failure on the way, raises kErroWebhooks + its text.
void EnviarWebhookFaturamento(integrations::TReclassificacao& webhook, const QString& romaneio,
                              const QString& operacao);

// Undoes one order in a unit of work of its own, committed when the webhook accepted it. Errors
// are raised after the rollback; the orders undone before stay undone.
void DesfazerFaturamentoPedido(integrations::TReclassificacao& webhook, const PedidoFaturado& pedido);

} // namespace edocs::faturamento
