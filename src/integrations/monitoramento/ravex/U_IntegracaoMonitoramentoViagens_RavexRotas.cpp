// Ravex ("X"): the routes the provider made from the delivered orders become load manifests with
// their orders linked and import records kept; a route can be cancelled at the provider.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/Consultas.h"
#include "integrations/monitoramento/MonitoramentoComum.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace integrations {

using namespace monitoramento;

namespace {

// A number of a reply (a JSON number or a text of one, with a point): never the workstation's
// format. Anything else fails the reply's handling.
core::Decimal numeroJson(const Json& v, const char* nome) {
    // A JSON number is turned back into its text and parsed from there, so both forms go through
    // one parser. A null, a boolean, an object or a list gives an empty text. Callers pass a null
    // Json for a missing key, so absent and malformed fields end in the same exception, which
    // names the field.
    const std::string texto = v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : std::string();
    const std::optional<core::Decimal> d = core::Decimal::Parse(texto);
    if (!d)
        throw core::Exception(QStringLiteral("Valor inválido em %1: %2")
                                  .arg(QLatin1String(nome), QString::fromStdString(v.dump())));
    return *d;
}

// The checks run in this order because a const Json may not be indexed by a key it lacks. The
// result is a reference into the parent, so the reply must outlive it.
const Json& objeto(const Json& pai, const char* chave) {
    if (!pai.is_object() || !pai.contains(chave) || !pai[chave].is_object())
        throw core::Exception(QStringLiteral("Objeto %1 ausente na resposta").arg(QLatin1String(chave)));
    return pai[chave];
}

// An empty list passes; only a missing "data" or one of another type throws. A reply that isn't an
// object fails the contains test too. The reference points into the reply, which the handlers keep
// for their whole loop.
const Json& lista(const Json& resposta) {
    if (!resposta.contains("data") || !resposta["data"].is_array())
        throw core::Exception(QStringLiteral("Lista data ausente na resposta"));
    return resposta["data"];
}

// Tells only whether the query gives at least one row, which is why the callers select the
// constant 1. Values are bound by name. It reads through the default connection, the same one the
// imports write on, so a check sees rows written earlier in the same import.
bool existe(const QString& sql, const QVariantMap& valores) {
    auto q = Consulta(*db::Connection::Default(), sql, valores);
    q->Open();
    return !q->IsEmpty();
}

} // namespace

// True means the order must be refused, and the reason has been shown to the user. An order number
// that doesn't exist at all gives the same answer and message as one of another company, since
// both find no row.
bool TF_IntegracaoMonitoramentoViagens::pedidoForaDaEmpresa(const QString&, int empresa, core::Chave pedido) {
    if (existe(QStringLiteral("SELECT 1 FROM xelpa_ven.pedido WHERE sequencial_pedido = :PEDIDO AND "
                              "codigo_empresa = :EMPRESA"),
               {{QStringLiteral("PEDIDO"), pedido.valor()}, {QStringLiteral("EMPRESA"), empresa}}))
        return false;
    exibirLog(QStringLiteral("Pedido não é da empresa corrente"), kCorMonitoramentoFalha);
    return true;
}

// The join asks for an existing manifest, not just a filled column: an order whose
// sequencial_romaneio matches no romaneio row still counts as free. An order listed twice in one
// route is caught here the second time, because its first pass linked it to the new manifest.
bool TF_IntegracaoMonitoramentoViagens::pedidoJaVinculado(const QString&, int empresa, core::Chave pedido) {
    if (!existe(QStringLiteral("SELECT 1 FROM xelpa_ven.pedido p JOIN xelpa_ven.romaneio r "
                               "ON r.sequencial_romaneio = p.sequencial_romaneio "
                               "WHERE p.sequencial_pedido = :PEDIDO AND p.codigo_empresa = :EMPRESA"),
                {{QStringLiteral("PEDIDO"), pedido.valor()}, {QStringLiteral("EMPRESA"), empresa}}))
        return false;
    exibirLog(QStringLiteral("Pedido já está vinculado a um romaneio"), kCorMonitoramentoFalha);
    return true;
}

// The manifest number serves only the message; the answer depends on the order's situacao alone.
// Either of the two codes keeps the order out of the manifest.
bool TF_IntegracaoMonitoramentoViagens::pedidoCancelado(const QString&, int empresa, core::Chave pedido,
                                                        core::Chave romaneio) {
    if (!existe(QStringLiteral(
                    "SELECT 1 FROM xelpa_ven.pedido WHERE sequencial_pedido = :PEDIDO AND codigo_empresa = "
                    ":EMPRESA AND situacao IN ('C', 'R')"),
                {{QStringLiteral("PEDIDO"), pedido.valor()}, {QStringLiteral("EMPRESA"), empresa}}))
        return false;
    exibirLog(QStringLiteral("O Pedido %1 está cancelado e não será vinculado ao Romaneio %2")
                  .arg(pedido.texto(), romaneio.texto()),
              kCorMonitoramentoFalha);
    return true;
}

// Asks for the routes of one window and turns each new one into an import header, a manifest and,
// through obterItensRota, linked orders. Each route is committed by itself, so a failure in a
// later route leaves the earlier ones imported, and the id check skips them when the window is
// read again.
bool TF_IntegracaoMonitoramentoViagens::obterRotas(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Localizando Rotas"), "GET", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Atualização de Rotas Pendente"),
                 QStringLiteral("Atenção! Falha na Atualização de Rotas"), QString());
    op.textoResposta = [](const RespostaMonitoramento&) {
        return QString();
    };
    // The window: one day from the last complete import (from a day ago the first time).
    const std::optional<RecursoMonitoramento> r = ParametrosIntegracao(vIdApi, recurso);
    QDateTime inicio =
        r ? QDateTime::fromString(r->dataInicial, QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QDateTime();
    // An absent resource, an empty date or a text in another format all give an invalid date and
    // so fall back to one day ago.
    if (!inicio.isValid())
        inicio = QDateTime::currentDateTime().addDays(-1);
    // The window is one day long however old the start is. With a start of 5 March 08:00 and a run
    // on 10 March, only routes up to 6 March 08:00 are asked for, and the following runs advance a
    // day at a time.
    const QDateTime fim = inicio.addDays(1);
    // Iso gives a JSON string; get takes its bare text, where dump would put quotes into the
    // address.
    op.consulta = QStringLiteral("pDataInicial=") + QString::fromStdString(Iso(inicio).get<std::string>()) +
                  QStringLiteral("&pDataFinal=") + QString::fromStdString(Iso(fim).get<std::string>());
    // The company's default freight modality.
    auto parametros = Consulta(
        *db::Connection::Default(),
        QStringLiteral("SELECT frete_padrao FROM xelpa_ven.parametros WHERE codigo_empresa = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), vCodigoEmpresa}});
    parametros->Open();
    QString frete = Valor(*parametros, "frete_padrao");
    // The manifest's codigo_modalidade_frete comes from this text, so an empty setting is replaced
    // by "0" instead of being sent as an empty value.
    if (frete.isEmpty())
        frete = QStringLiteral("0");
    return ExecutaOperacao(op, [&](const RespostaMonitoramento& resposta) {
        // Both are required: a 200 whose body doesn't say success is still a refusal. The
        // exception carries the provider's raw text.
        if (resposta.status != 200 ||
            getCamposJsonString(resposta.texto, QStringLiteral("success")) != u"true")
            throw core::Exception(resposta.texto);
        vStatusCode = resposta.status;
        const Json& rotas = lista(resposta.json);
        QString resumo;
        if (rotas.empty()) {
            exibirLog(QStringLiteral("Nenhuma Roteirização Disponível..."), CorMonitoramentoDestaque());
            resumo = QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída...");
        } else {
            exibirLog(QStringLiteral("Rotas Localizadas"), kCorMonitoramentoProgresso);
        }
        for (const Json& rota : rotas) {
            exibirLog(QStringLiteral("Iniciando Roteirização"), kCorMonitoramentoProgresso);
            // The route's own id; a route already imported is never imported again.
            if (!rota.is_object() || !rota.contains("id") || rota["id"].is_null() ||
                rota["id"].is_structured())
                throw core::Exception(QStringLiteral("Rota sem id: ") + QString::fromStdString(rota.dump()));
            // Kept in the member because obterItensRota builds its request from it; it has to be
            // set before that call.
            vIdRota = TextoJson(rota["id"]);
            // The lookup is by company too, so the same route id under another company doesn't
            // block the import. It finds the id written by the manifest insert below.
            if (existe(
                    QStringLiteral("SELECT 1 FROM xelpa_ven.romaneio WHERE id_integracao_ravex = :ROTA AND "
                                   "codigo_empresa = :EMPRESA"),
                    {{QStringLiteral("ROTA"), vIdRota}, {QStringLiteral("EMPRESA"), vCodigoEmpresa}})) {
                exibirLog(QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" já importada..."),
                          CorMonitoramentoDestaque());
                continue;
            }
            // The plate is searched only within the veiculo object, so a "placa" elsewhere in the
            // route can't be picked up. A route without that object fails here, before a manifest
            // number is drawn.
            const QString placa = getCamposJsonString(QString::fromStdString(objeto(rota, "veiculo").dump()),
                                                      QStringLiteral("placa"));
            // Metres to kilometres with four decimals, ties going to the even digit: 12345 gives
            // 12.345, and 1234.45 gives 1.23445, kept as 1.2344.
            const core::Decimal km = core::Decimal::Div(
                numeroJson(rota.value("distanciaAjustadaemMetros", Json()), "distanciaAjustadaemMetros"),
                core::Decimal::FromString("1000"), 4, core::RoundingMode::HalfEven);
            const core::Chave romaneio = Sequence(QStringLiteral("XELPA_VEN.SQ_ROMANEIO"));
            // The manifest the later steps read (a number the callers also set).
            vSequencialRomaneio = romaneio;
            // Before the route's unit: an unknown plate's inconsistency stays recorded.
            const qint64 equipamento = localizarVeiculoPlaca(placa, vCodigoEmpresa, vSequencialRomaneio);
            db::Connection& base = *db::Connection::Default();
            db::UnitOfWork unit(base);
            // One import header per route. Its id goes into the manifest and into each order row
            // that obterItensRota inserts, tying the three together.
            const core::Chave idRetorno = Sequence(QStringLiteral("XELPA_VEN.SQ_RETORNO_ROTEIRIZADOR"));
            const QDateTime agora = xelpa::DataHoraServidor();
            Consulta(base, QStringLiteral(R"(
INSERT INTO xelpa_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo,
       situacao)
VALUES (:ID, :EMPRESA, :DATA, 'Retorno Integração RAVEX', 'F'))"),
                     {{QStringLiteral("ID"), idRetorno.valor()},
                      {QStringLiteral("EMPRESA"), vCodigoEmpresa},
                      {QStringLiteral("DATA"), agora}})
                ->ExecSQL();
            // The distance fills both km_final and km_total_viagem_roteirizacao, with km_inicial
            // at 0, and one server time serves data and data_saida. The manifest must exist before
            // the orders are handled, since they are linked to its number.
            Consulta(base, QStringLiteral(R"(
INSERT INTO xelpa_ven.romaneio (id_integracao_ravex, id_retorno_roteirizador, sequencial_romaneio, codigo_empresa,
       exportacao, tipo_transporte, expedido, liberado, valor_frete, local_expedicao, possui_romaneio_transbordo,
       codigo_modalidade_frete, frete, data, data_saida, km_final, km_inicial, vale, sobra, em_expedicao,
       impresso_faturamento, impresso_estoque, nao_possui_bo, nao_possui_cheque, pagar_descarga, pagar_entrega,
       despesa_adicional_frete, expedicao_palm, usuario_visto, codigo_veiculo, valor_pedagio,
       km_total_viagem_roteirizacao)
VALUES (:ROTA, :RETORNO, :ROMANEIO, :EMPRESA, 0, 'PR', 0, 1, 0, 'L', 0, :FRETE, 'E', :DATA, :DATA, :KM, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, :USUARIO, :VEICULO, 0, :KM))"),
                     {{QStringLiteral("ROTA"), vIdRota},
                      {QStringLiteral("RETORNO"), idRetorno.valor()},
                      {QStringLiteral("ROMANEIO"), romaneio.valor()},
                      {QStringLiteral("EMPRESA"), vCodigoEmpresa},
                      {QStringLiteral("FRETE"), frete},
                      {QStringLiteral("DATA"), agora},
                      {QStringLiteral("KM"), QVariant::fromValue(km)},
                      {QStringLiteral("USUARIO"), xelpa::UsuarioAtual()},
                      {QStringLiteral("VEICULO"), equipamento}})
                ->ExecSQL();
            const bool ok = obterItensRota(QStringLiteral("obterItensRota"), placa, idRetorno, idApi);
            // The route is one unit: its manifest and the orders it linked, together.
            unit.Commit();
            // A refused order ends the import here: the manifest and the orders that could be
            // linked are already committed, the remaining routes are left, and the window's
            // pointer doesn't move. The next run therefore reads from the same start, skips this
            // route by its id and goes on with the others.
            if (!ok)
                return true;
            resumo = QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída...");
            exibirLog(resumo, kCorMonitoramentoSucesso);
        }
        // One record for the whole reply, not one per route. Its summary names the last route
        // imported: after 7, 8 and 9 it speaks of 9, and it is empty when all of them were already
        // imported.
        GravaLogIntegracao(recurso, toInclusao, resumo, resposta.texto, op.Envio(),
                           getCamposJsonString(resposta.texto, QStringLiteral("id")), vStatusCode, idApi);
        // The next import starts where this window ended (never past now).
        const QDateTime ponteiro = std::min(fim, QDateTime::currentDateTime());
        Grava(
            QStringLiteral("UPDATE xelpa_mat.integracao_recurso SET ponteiro_integracao = CAST(:PONTEIRO AS "
                           "timestamp(0)) WHERE id_integracao_recurso = :RECURSO"),
            {{QStringLiteral("PONTEIRO"), ponteiro.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
             {QStringLiteral("RECURSO"), r ? r->id_integracao_recurso : 0}});
        return true;
    });
}

// Links the orders of the route in vIdRota to the manifest in vSequencialRomaneio; obterRotas sets
// both first and holds the enclosing unit of work. False means at least one order was refused,
// though the others were still linked.
bool TF_IntegracaoMonitoramentoViagens::obterItensRota(const QString& recurso, const QString& placa,
                                                       core::Chave idRetorno, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Localizando Ítens Rotas..."), "GET", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Atualização de Ítens Rotas Pendente"),
                 QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - "), kFechoVerifique);
    op.nomeProprio = QStringLiteral("obterItensRotas");
    op.marcadores = {{QStringLiteral(":id_rota"), vIdRota}};
    return ExecutaOperacao(op, [&](const RespostaMonitoramento& resposta) {
        if (resposta.status != 200 ||
            getCamposJsonString(resposta.texto, QStringLiteral("success")) != u"true")
            throw core::Exception(resposta.texto);
        vStatusCode = resposta.status;
        const QString chave = getCamposJsonString(resposta.texto, QStringLiteral("id"));
        db::Connection& base = *db::Connection::Default();
        bool resultado = true;
        for (const Json& item : lista(resposta.json)) {
            const Json& pedido = objeto(item, "pedido");
            vSequencialPedido = core::Chave(
                numeroJson(pedido.value("numero", Json()), "numero").ToInt64(core::RoundingMode::HalfEven));
            // The loading order is optional: a missing key and a null are both stored as NULL. A
            // value that is present but not a number fails the handling.
            const Json ordem = pedido.value("ordemCarregamento", Json());
            const QVariant ordemCarregamento =
                ordem.is_null() ? QVariant() : QVariant::fromValue(numeroJson(ordem, "ordemCarregamento"));
            // The company check comes first and stops the second one, so an order gets a single
            // message. With orders 10, 11 and 12 where 11 already has a manifest, 10 and 12 are
            // linked and the result is false.
            if (pedidoForaDaEmpresa(placa, vCodigoEmpresa, vSequencialPedido) ||
                pedidoJaVinculado(placa, vCodigoEmpresa, vSequencialPedido)) {
                resultado = false;
                GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Atualização de Ítens Rotas Pendente"),
                                   resposta.texto, op.Envio(), chave, vStatusCode, idApi);
                continue;
            }
            // A cancelled order is skipped and recorded but leaves the result true, so it doesn't
            // stop the import of the following routes.
            if (pedidoCancelado(placa, vCodigoEmpresa, vSequencialPedido, vSequencialRomaneio)) {
                GravaLogIntegracao(
                    recurso, toInclusao,
                    QStringLiteral("O Pedido %1 está cancelado e não será vinculado ao Romaneio %2")
                        .arg(vSequencialPedido.texto(), vSequencialRomaneio.texto()),
                    resposta.texto, op.Envio(), chave, vStatusCode, idApi);
                continue;
            }
            // The import row and the link on the order belong together. The unit opens after the
            // checks, so a skipped order gets neither.
            db::UnitOfWork unit(base);
            Consulta(base, QStringLiteral(R"(
INSERT INTO xelpa_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido, id_retorno_roteirizador,
       codigo_empresa, placa, ordem_carregamento, sequencial_pedido)
VALUES (:ID, :RETORNO, :EMPRESA, :PLACA, :ORDEM, :PEDIDO))"),
                     {{QStringLiteral("ID"),
                       Sequence(QStringLiteral("XELPA_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO")).valor()},
                      {QStringLiteral("RETORNO"), idRetorno.valor()},
                      {QStringLiteral("EMPRESA"), vCodigoEmpresa},
                      {QStringLiteral("PLACA"), placa},
                      {QStringLiteral("ORDEM"), ordemCarregamento},
                      {QStringLiteral("PEDIDO"), vSequencialPedido.valor()}})
                ->ExecSQL();
            // The update goes by the order number alone; that the order belongs to the company was
            // settled by pedidoForaDaEmpresa above.
            Consulta(base,
                     QStringLiteral("UPDATE xelpa_ven.pedido SET sequencial_romaneio = :ROMANEIO, "
                                    "usuario_inclusao_romaneio = :USUARIO, data_inclusao_romaneio = :DATA "
                                    "WHERE sequencial_pedido = :PEDIDO"),
                     {{QStringLiteral("ROMANEIO"), vSequencialRomaneio.valor()},
                      {QStringLiteral("USUARIO"), xelpa::UsuarioAtual()},
                      {QStringLiteral("DATA"), xelpa::DataHoraServidor()},
                      {QStringLiteral("PEDIDO"), vSequencialPedido.valor()}})
                ->ExecSQL();
            unit.Commit();
            GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Atualização de Ítens Rotas Concluído"),
                               resposta.texto, op.Envio(), chave, vStatusCode, idApi);
        }
        return resultado;
    });
}

// Cancels the route first and its orders from within the handler of that reply.
// vidRetornoRoteirizador must hold the route's identifier beforehand, as both requests are built
// from it.
bool TF_IntegracaoMonitoramentoViagens::cancelarRota(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Cancelando Rota..."), "PUT", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Cancelamento da Roteirização Pendente"),
                 QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - "), kFechoVerifique);
    op.marcadores = {{QStringLiteral(":roteiro_integracao_ravex"), vidRetornoRoteirizador.texto()}};
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            // When the orders' cancellation returns false, the route's own record isn't written
            // and the whole operation returns false, even though the provider has already answered
            // the route's request.
            if (!cancelarPedido(QStringLiteral("cancelarPedido"), idApi))
                return false;
            GravaLogIntegracao(recurso, toInclusao, getCamposJsonString(r.texto, QStringLiteral("data")),
                               r.texto, op.Envio(), vidRetornoRoteirizador.texto(), vStatusCode, idApi);
            return true;
        },
        FalhaNaRecusa);
}

// The second half of cancelarRota, sent with the same identifier. Its success message and record
// come before the route's record, because the route's handler is still waiting for this result.
bool TF_IntegracaoMonitoramentoViagens::cancelarPedido(const QString& recurso, int idApi) {
    OperacaoMonitoramento op = Operacao(
        recurso, QStringLiteral("Cancelando Pedidos..."), "PUT", ChecagemRecurso::Aborta, FimFalha::Aborta,
        QStringLiteral("Cancelamento da Roteirização Pendente"),
        QStringLiteral("Atenção! Falha no Cancelamento dos Pedidos da Roteirização - "), kFechoVerifique);
    op.marcadores = {{QStringLiteral(":roteiro_integracao_ravex"), vidRetornoRoteirizador.texto()}};
    return executaRavex(
        op,
        [&](const RespostaMonitoramento& r) {
            exibirLog(QStringLiteral("Roteirização Cancelada com sucesso..."), kCorMonitoramentoSucesso);
            GravaLogIntegracao(recurso, toInclusao, getCamposJsonString(r.texto, QStringLiteral("data")),
                               r.texto, op.Envio(), vidRetornoRoteirizador.texto(), vStatusCode, idApi);
            return true;
        },
        FalhaNaRecusa);
}

} // namespace integrations
