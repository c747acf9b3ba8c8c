#pragma once
// A stand-in for the slip-registration service on loopback, for the tests of its client and of
// the screens that call it. It speaks the client's five requests:
//   POST /api/v1/boletos/lote                     registration: the scripted answers in order, then
//                                                 a success with the id "ID-1", "ID-2", ...
//   GET  /api/v1/boletos?IdIntegracao=a,b         the known slips among the ids, with their status
//   GET  /api/v1/boletos?idIntegracao=a           one slip with its failure reason
//   POST /api/v1/boletos/impressao/lote           a protocol "PROT-n", or a reply holding "FALHA"
//                                                 when a requested slip is in failure
//   GET  <print base>/api/v1/boletos/impressao/lote/PROT-n   the batch's PDF
// The print base is Url() + "/pdf", so a test sees which base a request went to. Every request is
// recorded; a status set for a route answers that route with it and an empty body.

#include "support/LoopbackHttp.h"

#include <QMap>
#include <QStringList>

namespace testsupport {

class PlugBoletoFalso {
public:
    PlugBoletoFalso();

    QString Url() const { return m_servidor.Url(); }
    QString UrlImpressao() const { return m_servidor.Url() + QStringLiteral("/pdf"); }

    // The next registration answers, in order.
    void RespostaInclusao(int status, const QByteArray& corpo);
    // A registration success and a failure with its errors object, as the service writes them.
    static QByteArray Sucesso(const QString& id);
    static QByteArray Falha(const QByteArray& errosJson);

    // A slip the service knows: its status and, in failure, its reason.
    void Boleto(const QString& id, const QString& situacao, const QString& motivo = {});

    // Error statuses per route (0: answer normally).
    int statusConsulta = 0, statusImpressao = 0, statusLote = 0;
    // The reply to a print request, when set, instead of the protocol.
    QByteArray respostaImpressao;
    // What the batch fetch answers: "%PDF-1.4" and the ids of the batch by default.
    QByteArray pdfLote;

    QList<PeerRequest> Requests() const { return m_servidor.Requests(); }
    // The requests whose method is `metodo` and whose target starts with `caminho`.
    QList<PeerRequest> Requests(const QByteArray& metodo, const QByteArray& caminho) const;

private:
    PeerReply responde(const PeerRequest& r);
    PeerReply consulta(const QByteArray& consulta);
    PeerReply impressao(const QByteArray& corpo);

    struct Boletim {
        QString situacao, motivo;
    };
    QMap<QString, Boletim> m_boletos;
    QList<PeerReply> m_inclusoes;
    QMap<QString, QStringList> m_lotes;
    int m_ids = 0;
    LoopbackHttpServer m_servidor;
};

} // namespace testsupport
