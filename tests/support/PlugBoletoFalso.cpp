/*
 * Imitates a bank slip service over HTTP for tests. The loopback server hands each request to
 * responde, which routes it by method and path to the inclusion, query, print or download answer.
 * Tests prepare the outcome beforehand with queued replies, registered slips and forced statuses.
 * A print request stores its slip ids under a protocol, and the later download looks them up by
 * it.
 */
#include "support/PlugBoletoFalso.h"

#include <QUrl>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

namespace testsupport {

using nlohmann::ordered_json;

namespace {

QByteArray Json(const ordered_json& j) {
    return QByteArray::fromStdString(j.dump());
}

} // namespace

PlugBoletoFalso::PlugBoletoFalso() {
    // The handler captures this, so the object must stay at its address while the server runs. It
    // is called under the server's lock, so responde and its helpers must not call back into
    // m_servidor.
    m_servidor.Handle([this](const PeerRequest& r) { return responde(r); });
}

void PlugBoletoFalso::RespostaInclusao(int status, const QByteArray& corpo) {
    // Queued replies are used in order, one for each inclusion request; once none is left, the
    // built-in success answers.
    m_inclusoes.append(PeerReply{status, corpo, {{"Content-Type", "application/json"}}, {}, false});
}

QByteArray PlugBoletoFalso::Sucesso(const QString& id) {
    ordered_json j;
    j["_status"] = "sucesso";
    // The result is an array with one object, next to an empty _falha array: both lists are
    // present whatever the outcome.
    j["_dados"]["_sucesso"] =
        ordered_json::array({{{"idintegracao", id.toStdString()}, {"situacao", "SALVO"}}});
    j["_dados"]["_falha"] = ordered_json::array();
    return Json(j);
}

QByteArray PlugBoletoFalso::Falha(const QByteArray& errosJson) {
    ordered_json j;
    j["_status"] = "erro";
    j["_dados"]["_sucesso"] = ordered_json::array();
    // The given JSON becomes _erro.erros of the single failed entry. Malformed text makes parse
    // throw in the calling test.
    j["_dados"]["_falha"] =
        ordered_json::array({{{"_erro", {{"erros", ordered_json::parse(errosJson.toStdString())}}}}});
    return Json(j);
}

void PlugBoletoFalso::Boleto(const QString& id, const QString& situacao, const QString& motivo) {
    // Queries and prints see only slips registered here; a successful inclusion reply registers
    // none.
    m_boletos.insert(id, {situacao, motivo});
}

QList<PeerRequest> PlugBoletoFalso::Requests(const QByteArray& metodo, const QByteArray& caminho) const {
    QList<PeerRequest> r;
    // The path is matched as a prefix of the target, query included. POST with "/api/v1/boletos"
    // therefore returns both the inclusions and the print requests.
    for (const PeerRequest& p : m_servidor.Requests())
        if (p.method == metodo && p.target.startsWith(caminho))
            r << p;
    return r;
}

PeerReply PlugBoletoFalso::responde(const PeerRequest& r) {
    const QByteArray caminho =
        r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
    // For "/api/v1/boletos?idIntegracao=ID-1" the path stops before the "?" and this gives
    // "idIntegracao=ID-1". Without a "?" the start lies past the end and the text is empty.
    const QByteArray consultaTexto = r.target.mid(caminho.size() + 1);
    const PeerReply vazia{0, {}, {}, {}, false};
    const auto estado = [&](int status) {
        PeerReply p = vazia;
        p.status = status;
        return p;
    };
    if (r.method == "POST" && caminho == "/api/v1/boletos/lote") {
        if (!m_inclusoes.isEmpty())
            return m_inclusoes.takeFirst();
        // The counter moves only for built-in successes, so a queued reply leaves no gap in the
        // ids.
        return PeerReply{200, Sucesso(QStringLiteral("ID-%1").arg(++m_ids)), {}, {}, false};
    }
    if (r.method == "GET" && caminho == "/api/v1/boletos")
        return statusConsulta ? estado(statusConsulta) : consulta(consultaTexto);
    // A status other than 0 overrides the normal answer with an empty body; the query and download
    // routes do the same with their own status.
    if (r.method == "POST" && caminho == "/api/v1/boletos/impressao/lote")
        return statusImpressao ? estado(statusImpressao) : impressao(r.body);
    if (r.method == "GET" && caminho.startsWith("/pdf/api/v1/boletos/impressao/lote/")) {
        if (statusLote)
            return estado(statusLote);
        const QString protocolo = QString::fromUtf8(caminho.mid(caminho.lastIndexOf('/') + 1));
        if (!m_lotes.contains(protocolo))
            return estado(404);
        // The default body lists the batch's ids, as in "% ID-1,ID-2", so a test can tell which
        // slips were printed. An empty but not null pdfLote is sent as it is.
        const QByteArray pdf =
            pdfLote.isNull() ? "%PDF-1.4\n% " + m_lotes.value(protocolo).join(u',').toUtf8() + "\n%%EOF\n"
                             : pdfLote;
        return PeerReply{200, pdf, {{"Content-Type", "application/pdf"}}, {}, false};
    }
    return estado(404);
}

PeerReply PlugBoletoFalso::consulta(const QByteArray& texto) {
    const QUrlQuery q(QString::fromUtf8(texto));
    // The two spellings differ only in the first letter and select the answer: idIntegracao adds
    // the motivo, IdIntegracao leaves it out.
    const bool detalhe = q.hasQueryItem(QStringLiteral("idIntegracao"));
    const QString ids = q.queryItemValue(
        detalhe ? QStringLiteral("idIntegracao") : QStringLiteral("IdIntegracao"), QUrl::FullyDecoded);
    ordered_json dados = ordered_json::array();
    // Unknown ids are skipped: "ID-1,ID-9" with only ID-1 registered gives one entry. If none is
    // known, the answer is still a success, with an empty list.
    for (const QString& id : ids.split(u',', Qt::SkipEmptyParts)) {
        if (!m_boletos.contains(id))
            continue;
        ordered_json b{{"idintegracao", id.toStdString()},
                       {"situacao", m_boletos.value(id).situacao.toStdString()}};
        if (detalhe)
            b["motivo"] = m_boletos.value(id).motivo.toStdString();
        dados.push_back(b);
    }
    return PeerReply{200, Json({{"_status", "sucesso"}, {"_dados", dados}}), {}, {}, false};
}

PeerReply PlugBoletoFalso::impressao(const QByteArray& corpo) {
    if (!respostaImpressao.isNull())
        return PeerReply{200, respostaImpressao, {}, {}, false};
    // With exceptions turned off, malformed text yields a discarded value that is not an object,
    // so the id list stays empty. The entries of Boletos must be strings, as get throws on another
    // type.
    const ordered_json pedido = ordered_json::parse(corpo.toStdString(), nullptr, false);
    QStringList ids;
    if (pedido.is_object() && pedido.contains("Boletos"))
        for (const auto& id : pedido["Boletos"])
            ids << QString::fromStdString(id.get<std::string>());
    // One slip in FALHA refuses the whole batch, and no protocol is stored. An id that is not
    // registered has an empty situacao and does not refuse it.
    for (const QString& id : ids)
        if (m_boletos.value(id).situacao == u"FALHA")
            return PeerReply{
                200, Json({{"_status", "erro"}, {"_dados", {{"situacao", "FALHA"}}}}), {}, {}, false};
    // Numbered by the batches stored so far: the first is PROT-1, the next PROT-2. Refused prints
    // take no number.
    const QString protocolo = QStringLiteral("PROT-%1").arg(m_lotes.size() + 1);
    m_lotes.insert(protocolo, ids);
    return PeerReply{200,
                     Json({{"_status", "sucesso"}, {"_dados", {{"protocolo", protocolo.toStdString()}}}}),
                     {},
                     {},
                     false};
}

} // namespace testsupport
