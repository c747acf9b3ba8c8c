// Pathfind ("P"): the manifest's orders were routed at the provider; the loading of the route's
// points is confirmed, the trip's release asked for, queried and reverted.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "integrations/Consultas.h"
#include "integrations/monitoramento/MonitoramentoComum.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace integrations {

using namespace monitoramento;

namespace {

// The route's id as the release addresses it: the first order's of the manifest.
QString rotaDoRomaneio(const db::Query& romaneio) {
    const QString rota = Valor(romaneio, "rota_monitoramento_id");
    // A manifest without a route id gives "0", so a template such as /x/:idRoute/y becomes /x/0/y
    // and does not lose its path segment.
    return rota.isEmpty() ? QStringLiteral("0") : rota;
}

// The reply's top-level "status"; a reply without one fails.
QString statusDaResposta(const RespostaMonitoramento& r) {
    // An empty body arrives from envia as an empty object and so fails here too. The exception is
    // caught in ExecutaOperacao, which ends the operation as its op.fim says.
    if (!r.json.is_object() || !r.json.contains("status"))
        throw core::Exception(r.texto);
    return TextoJson(r.json["status"]);
}

} // namespace

// First step of the manifest's provider status: this writes "1", LiberarViagem "2",
// ConsultarLiberacaoViagem "3", and ReverterLiberacaoViagem returns it to "0". Each value is
// written after the provider's reply was accepted, so a failed call leaves the previous status in
// place.
bool TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento(const QString& recurso, int idApi) {
    OperacaoMonitoramento op = Operacao(
        recurso, QStringLiteral("Enviando Carregamento dos Pedidos"), "POST", ChecagemRecurso::Aborta,
        FimFalha::Aborta, QStringLiteral("Confirmação de Careregamento Pendente"),
        QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - "), kFechoVerique);
    op.nomeProprio = QStringLiteral("confirmarCarregamento");
    // The route of the first pair and each distinct point of interest once.
    auto pois = Consulta(*db::Connection::Default(), QStringLiteral(R"(
SELECT p.rota_monitoramento_id, p.rota_monitoramento_poi, min(p.sequencial_pedido) primeiro
  FROM xelpa_ven.pedido p
  JOIN xelpa_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
 WHERE r.codigo_empresa = :CODIGO_EMPRESA AND r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO
   AND nullif(p.rota_monitoramento_poi, '') IS NOT NULL
 GROUP BY p.rota_monitoramento_id, p.rota_monitoramento_poi
 ORDER BY primeiro)"),
                         {{QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa},
                          {QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio.valor()}});
    // Grouping makes orders that share a route and point into one row, placed by their lowest
    // order number. Orders 10 and 11 at point A and 12 at point B, all on route 7, give (7, A)
    // then (7, B), sent as [{"idRoute":"7","pois":["A","B"]}].
    pois->Open();
    Json carga;
    // Read before the loop, which moves the query past its last row.
    carga["idRoute"] = Valor(*pois, "rota_monitoramento_id").toStdString();
    Json lista = Json::array();
    for (; !pois->Eof(); pois->Next())
        lista.push_back(Valor(*pois, "rota_monitoramento_poi").toStdString());
    carga["pois"] = lista;
    // The body is an array holding one object, written as text. Envio() prefers corpoTexto, so
    // op.corpo plays no part here.
    op.corpoTexto = QStringLiteral("[") + QString::fromStdString(carga.dump()) + QStringLiteral("]");
    // The handler captures op and recurso by reference. That holds because ExecutaOperacao calls
    // it before returning and does not keep it.
    return ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
        // Nothing but 200 confirms the loading; a 201 or a 404 is thrown into the failure report,
        // which then aborts.
        if (r.status != 200)
            throw core::Exception(r.texto);
        gravaStatusRomaneio(QStringLiteral("1"));
        GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Confirmação de Careregamento Concluído"),
                           r.texto, op.corpoTexto, vSequencialRomaneio.texto(), r.status, idApi);
        exibirLog(QStringLiteral("Carregamento de Pedidos confirmado"), kCorMonitoramentoSucesso);
        return true;
    });
}

// Asks for the release without waiting for its outcome. The manifest moves to "2", and
// ConsultarLiberacaoViagem later finds out whether the provider finished.
bool TF_IntegracaoMonitoramentoViagens::LiberarViagem(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Enviando Liberação de Viagem"), "POST", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Liberação de Viagem Pendente"),
                 QStringLiteral("Atenção! Falha na Liberação da Viagem - "), QString());
    // The route comes from the current row of Q_Romaneio, so that query has to be open and
    // standing on the manifest in hand.
    op.marcadores = {{QStringLiteral(":idRoute"), rotaDoRomaneio(*Q_Romaneio)}};
    // What identifies this request is its address, so a failure records the address in place of
    // the body; the success log below does the same with r.endereco.
    op.envioEhEndereco = true;
    return ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
        // 202 is HTTP's "accepted, not finished yet". Even a 200 counts as a failure here.
        if (r.status != 202)
            throw core::Exception(r.texto);
        gravaStatusRomaneio(QStringLiteral("2"));
        exibirLog(QStringLiteral(
                      "Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                      "Liberada pelo sistema de monitoramento"),
                  CorMonitoramentoDestaque());
        GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Liberação de Viagem Concluído"), r.texto,
                           r.endereco, vSequencialRomaneio.texto(), r.status, idApi);
        return true;
    });
}

// Can be repeated while the provider is still working: a pending answer changes nothing in the
// database and returns true. A true result therefore does not mean the trip was released; the
// status "3" does.
bool TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem(const QString& recurso, int idApi) {
    OperacaoMonitoramento op =
        Operacao(recurso, QStringLiteral("Consultando Liberação de Viagem"), "GET", ChecagemRecurso::Aborta,
                 FimFalha::Aborta, QStringLiteral("Processo de Liberação de Viagem Pendente"),
                 QStringLiteral("Atenção! Falha na Liberação da Viagem - "), QString());
    op.marcadores = {{QStringLiteral(":idRoute"), rotaDoRomaneio(*Q_Romaneio)}};
    op.envioEhEndereco = true;
    // Only the reply's "status" is judged, whatever the HTTP status.
    return ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
        // The comparison is exact, including case. A reply with no "status" at all does not count
        // as pending: statusDaResposta throws and the operation aborts.
        if (statusDaResposta(r) != u"DONE") {
            exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"),
                      CorMonitoramentoDestaque());
            return true;
        }
        gravaStatusRomaneio(QStringLiteral("3"));
        exibirLog(QStringLiteral("Processo de Liberação de Viagem Concluído"), kCorMonitoramentoSucesso);
        GravaLogIntegracao(recurso, toInclusao, QStringLiteral("Processo de Liberação de Viagem Concluído"),
                           r.texto, r.endereco, vSequencialRomaneio.texto(), r.status, idApi);
        return true;
    });
}

// Unlike the other three steps, a failure here returns false without an abort and without raising
// vErro.
bool TF_IntegracaoMonitoramentoViagens::ReverterLiberacaoViagem(const QString& recurso, int idApi) {
    OperacaoMonitoramento op = Operacao(
        recurso, QStringLiteral("Cancelando Liberação de Viagem"), "POST", ChecagemRecurso::Aborta,
        FimFalha::Retorna, QStringLiteral("Processo de Cancelamento da Liberação de Viagem Pendente"),
        QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - "), QString());
    op.marcadores = {{QStringLiteral(":idRoute"), rotaDoRomaneio(*Q_Romaneio)}};
    op.envioEhEndereco = true;
    return ExecutaOperacao(op, [&](const RespostaMonitoramento& r) {
        // Another status is logged with the HTTP code and the reply, the manifest keeps its
        // status, and the result is still true. "REVERTED" sets it back to "0".
        if (statusDaResposta(r) != u"REVERTED") {
            exibirLog(QStringLiteral("statuscode: %1 error: %2").arg(r.status).arg(r.texto),
                      kCorMonitoramentoFalha);
            return true;
        }
        gravaStatusRomaneio(QStringLiteral("0"));
        exibirLog(QStringLiteral("Liberação de Viagem Cancelada"), kCorMonitoramentoSucesso);
        GravaLogIntegracao(recurso, toInclusao,
                           QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído"),
                           r.texto, r.endereco, vSequencialRomaneio.texto(), r.status, idApi);
        return true;
    });
}

} // namespace integrations
