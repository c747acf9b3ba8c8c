/*
 * Reads the selected card sales into a list and runs one step per sale, either the check of the
 * pre-authorisation or the capture. Both public walks hand a lambda to percorre, which holds the
 * error policy, so a step fails its sale simply by throwing. The payment calls answer with a text,
 * and exige turns a text other than "OK" into an exception. The check asks the checkout about the
 * payment first and only then reads the newest history row. The rows with key 1 have to be in
 * XELPA.CLAUSULA_IN before a walk starts, since the selection is read from there.
 */
#include "integrations/VendasCartao.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/CieloCheckout.h"
#include "integrations/Consultas.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"

namespace integrations {

namespace {

// DISTINCT covers the order number as well: repeated links between an invoice and one order
// collapse into a single row, while an invoice tied to two card orders gives two rows and is
// visited once per order.
const char* const kSqlVendasCartao =
    R"SQL(SELECT DISTINCT NF.ID_NOTA_FISCAL, NF.ESPECIE || ' ' || NF.NUMERO_DOCUMENTO DOCUMENTO,
       P.SEQUENCIAL_PEDIDO, EC.TIPO_INTEGRACAO_API, NF.VALOR_TOTAL
  FROM XELPA_NFE.NOTA_FISCAL NF
  JOIN XELPA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL
  JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  JOIN XELPA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA
  JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
 WHERE NF.ID_NOTA_FISCAL IN (SELECT CI.NUMERO FROM XELPA.CLAUSULA_IN CI WHERE CI.CHAVE = 1)
   AND NF.SITUACAO = 'A'
   AND EC.TIPO = 'CT'
   AND EC.TIPO_INTEGRACAO_API = 1
 ORDER BY NF.ID_NOTA_FISCAL)SQL";

// NULLS LAST keeps an undated row from passing for the newest, and the descending id settles ties
// between rows with the same DATA.
const char* const kSqlHistorico =
    R"SQL(SELECT H.ID_HISTORICO_TRANSACAO_CARTAO, H.SEQUENCIAL_PEDIDO, H.OPERACAO, H.DATA,
       H.VIGENCIA_AUTORIZACAO, H.VALOR, H.STATUS, H.DESCRICAO_STATUS, H.LINK_PREAUTORIZACAO, H.MOTIVO,
       H.BANDEIRA, H.CODIGO_AUTORIZACAO, H.DATA_EVENTO
  FROM XELPA_VEN.HISTORICO_TRANSACAO_CARTAO H
 WHERE H.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
   AND H.OPERACAO = 'F'
 ORDER BY H.DATA DESC NULLS LAST, H.ID_HISTORICO_TRANSACAO_CARTAO DESC)SQL";

QString pedidoDe(const VendaCartao& v) {
    return QString::number(v.sequencialPedido);
}

QString valorDe(const core::Decimal& v) {
    return text::FormatFloat(QStringLiteral("#,0.00"), v);
}

// The match is exact, so an empty answer raises too. The answer itself becomes the exception's
// message, which percorre later logs.
void exige(const QString& resultado) {
    if (resultado != u"OK")
        throw core::Exception(resultado);
}

// Visits every sale; a failure of one puts its NF-e into processing, is logged in red and the walk
// goes on. A failure to put it into processing ends the walk.
template <typename Passo>
void percorre(db::Connection& conexao, const AcompanhamentoVendas& acompanha, Passo passo) {
    // The whole selection is read before the first step, so an invoice whose situation changes
    // during the walk does not alter which sales are visited.
    for (const VendaCartao& venda : VendasCartaoSelecionadas(conexao)) {
        try {
            passo(venda);
        } catch (const core::EAbort&) {
            // An abort leaves the walk at once: the sale is neither put into processing nor logged
            // here, and the later ones are not visited.
            throw;
        } catch (const core::Exception& erro) {
            // This runs inside the handler, so an exception from it is not caught by the try above
            // and the line for the original error is not written.
            acompanha.emProcessamento(venda.idNotaFiscal);
            acompanha.log(xelpa::MensagemServidor(erro.Message()), TomLog::Falha);
        }
    }
}

} // namespace

QList<VendaCartao> VendasCartaoSelecionadas(db::Connection& conexao) {
    auto q = Consulta(conexao, QString::fromUtf8(kSqlVendasCartao));
    q->Open();
    QList<VendaCartao> vendas;
    for (q->First(); !q->Eof(); q->Next()) {
        VendaCartao v;
        v.idNotaFiscal = q->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt();
        v.documento = q->FieldByName(QStringLiteral("DOCUMENTO")).AsString();
        v.sequencialPedido = q->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt();
        v.tipoIntegracaoApi = q->FieldByName(QStringLiteral("TIPO_INTEGRACAO_API")).AsInteger();
        v.valorTotal = q->FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD();
        vendas << v;
    }
    return vendas;
}

PreAutorizacaoCartao UltimaPreAutorizacao(db::Connection& conexao, qint64 sequencialPedido) {
    auto q = Consulta(conexao, QString::fromUtf8(kSqlHistorico),
                      {{QStringLiteral("SEQUENCIAL_PEDIDO"), sequencialPedido}});
    q->Open();
    PreAutorizacaoCartao pre;
    if (q->IsEmpty())
        return pre;
    const db::Field& vigencia = q->FieldByName(QStringLiteral("VIGENCIA_AUTORIZACAO"));
    // A null column has to leave vigencia invalid, because RecusaPreAutorizacao recognises a
    // missing limit by that and not by a particular date.
    if (!vigencia.IsNull())
        pre.vigencia = vigencia.AsDateTime();
    pre.status = q->FieldByName(QStringLiteral("STATUS")).AsInteger();
    pre.descricaoStatus = q->FieldByName(QStringLiteral("DESCRICAO_STATUS")).AsString();
    pre.valor = q->FieldByName(QStringLiteral("VALOR")).AsBCD();
    return pre;
}

// The first failing test decides the text: an authorisation that is expired and also too small is
// reported only as expired.
QString RecusaPreAutorizacao(const VendaCartao& venda, const PreAutorizacaoCartao& pre,
                             const QDateTime& agora) {
    const QString pedido = pedidoDe(venda);
    // The limit itself still counts: with a vigencia of 10:00:00, a check at 10:00:00 passes and
    // one at 10:00:01 is refused.
    if (!pre.vigencia.isValid() || agora > pre.vigencia)
        return QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido +
               QStringLiteral(" expirou!");
    if (pre.status != 2 && pre.status != 7)
        return QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido +
               QStringLiteral(" está com status (") + pre.descricaoStatus + QLatin1Char(')');
    if (venda.valorTotal > pre.valor)
        return QStringLiteral("O Valor da Nota Fiscal (") + valorDe(venda.valorTotal) +
               QStringLiteral(") ultrapassa o valor Pré Autorizado no Cartão de Crédito (") +
               valorDe(pre.valor) + QLatin1Char(')');
    return {};
}

// The lambdas keep a reference to the client, so it must outlive the returned object and its
// copies.
CheckoutVendas CheckoutDe(TCieloCheckout& checkout) {
    return {[&checkout](const QString& pedido, QString& json) {
                return checkout.ConsultarPagamentoCheckoutOrderNumber(pedido, json);
            },
            [&checkout](const QString& pedido, QString& json) {
                return checkout.CapturarTransacao(pedido, json);
            }};
}

void validarPreAutorizacoesCartao(db::Connection& conexao, const CheckoutVendas& checkout,
                                  const AcompanhamentoVendas& acompanha) {
    percorre(conexao, acompanha, [&](const VendaCartao& venda) {
        acompanha.log(QStringLiteral("Integração Vendas Cartão - Consultando Pagamento ...") +
                          venda.documento,
                      TomLog::Progresso);
        QString json;
        // The answer only has to be "OK"; json is filled for the call's sake and not read, and the
        // verdict comes from the stored history row.
        exige(checkout.consultarPagamento(pedidoDe(venda), json));
        const QString recusa =
            RecusaPreAutorizacao(venda, UltimaPreAutorizacao(conexao, venda.sequencialPedido),
                                 acompanha.agora ? acompanha.agora() : xelpa::DataHoraServidor());
        // A refusal is not thrown, so this branch does itself what percorre's handler does for an
        // exception. The text is logged as built, without going through MensagemServidor.
        if (!recusa.isEmpty()) {
            acompanha.emProcessamento(venda.idNotaFiscal);
            acompanha.log(recusa, TomLog::Falha);
        }
    });
}

void capturarVendasCartao(db::Connection& conexao, const CheckoutVendas& checkout,
                          const AcompanhamentoVendas& acompanha) {
    percorre(conexao, acompanha, [&](const VendaCartao& venda) {
        acompanha.log(QStringLiteral("Integração Vendas Cartão - Atualizando valor da transação ...") +
                          venda.documento,
                      TomLog::Progresso);
        QString json;
        // The success line below is reached only when exige accepts the answer; otherwise percorre
        // logs the failure in its place.
        exige(checkout.capturarTransacao(pedidoDe(venda), json));
        acompanha.log(QStringLiteral("Integração Vendas Cartão - Transação OK"), TomLog::Sucesso);
    });
}

} // namespace integrations
