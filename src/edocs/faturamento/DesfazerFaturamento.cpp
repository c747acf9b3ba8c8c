/*
 * Reverses one order's invoicing in the database and tells the outside service before anything
 * becomes permanent. DesfazerFaturamentoPedido opens the unit of work, runs its statements in it
 * and calls EnviarWebhookFaturamento just before Commit, so an exception from an earlier step
 * leaves the function before the commit is reached.
 */
#include "edocs/faturamento/DesfazerFaturamento.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/Reclassificacao.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "printing/layoutnota/ControleICMSSTRetido.h"

namespace edocs::faturamento {

void EnviarWebhookFaturamento(integrations::TReclassificacao& webhook, const QString& romaneio,
                              const QString& operacao) {
    QString resposta;
    try {
        resposta =
            webhook.Post_Reclassificacao(romaneio, operacao, QStringLiteral("FAT"), QStringLiteral("N"));
    } catch (const std::exception& e) {
        resposta = QString::fromUtf8(e.what());
    }
    // Both kinds of failure meet here, because the catch block puts the exception's text in the
    // place of the reply. The comparison is exact, so an empty reply or "ok" raises as well.
    if (resposta != QLatin1String("OK"))
        throw core::Exception(kErroWebhooks + resposta);
}

void DesfazerFaturamentoPedido(integrations::TReclassificacao& webhook, const PedidoFaturado& pedido) {
    db::UnitOfWork unidade;
    db::Query desfaz;
    desfaz.SQL().SetText(QStringLiteral(
        "SELECT xelpa_ven_pkg_nota_saida.desfazer_faturamento(:SEQ_ROMANEIO, :SEQUENCIAL_PEDIDO)"));
    desfaz.ParamByName(QStringLiteral("SEQ_ROMANEIO")).SetAsInteger(pedido.romaneio);
    desfaz.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsInteger(pedido.pedido);
    desfaz.Open();
    if (!pedido.reentrega) {
        const auto controle = xelpa::AbreConsulta(
            QStringLiteral("SELECT 1 FROM xelpa_ven.controle_icmsst_retido WHERE sequencial_nota_saida = "
                           ":P_NOTA_SAIDA LIMIT 1"),
            {{QStringLiteral("P_NOTA_SAIDA"), pedido.notaSaida}});
        // The control is updated while its rows still exist and deleted afterwards; an invoice
        // without control rows skips both calls.
        if (!controle->IsEmpty()) {
            printing::layoutnota::AtualizarControleICMSSTRetido(pedido.notaSaida);
            printing::layoutnota::ExcluirControleICMSSTRetido(pedido.notaSaida);
        }
    }
    // The peer hears of the undo only once the database accepted it; its refusal undoes it here.
    EnviarWebhookFaturamento(webhook, QString::number(pedido.romaneio), QStringLiteral("D"));
    unidade.Commit();
}

} // namespace edocs::faturamento
