// The card sales of the load page: the pre-authorisation check before a send and the capture after
// a send or a resolve, each logged in the console's log box; a failing NF-e goes back to 'P'.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/manager/SituacaoNFe.h"
#include "integrations/CieloCheckout.h"
#include "integrations/VendasCartao.h"
#include "platform/db/Connection.h"

namespace edocs {

integrations::AcompanhamentoVendas interno::acompanhamentoConsole(TF_eDoc& console) {
    return {[&console](const QString& texto, integrations::TomLog tom) {
                console.exibirLog(texto, tom == integrations::TomLog::Falha     ? kCorFalha
                                         : tom == integrations::TomLog::Sucesso ? kCorSucesso
                                                                                : kCorProgresso);
            },
            [](qint64 id) { setarSituacaoNFeProcessamento(core::Chave(id)); },
            {}};
}

void TF_eDoc::validarPreAutorizacoesCartao() {
    db::Connection& conexao = *db::Connection::Default();
    if (integrations::VendasCartaoSelecionadas(conexao).isEmpty())
        return;
    integrations::TCieloCheckout checkout(&conexao);
    integrations::validarPreAutorizacoesCartao(conexao, integrations::CheckoutDe(checkout),
                                               interno::acompanhamentoConsole(*this));
}

void TF_eDoc::capturarVendasCartao() {
    db::Connection& conexao = *db::Connection::Default();
    if (integrations::VendasCartaoSelecionadas(conexao).isEmpty())
        return;
    integrations::TCieloCheckout checkout(&conexao);
    integrations::capturarVendasCartao(conexao, integrations::CheckoutDe(checkout),
                                       interno::acompanhamentoConsole(*this));
}

} // namespace edocs
