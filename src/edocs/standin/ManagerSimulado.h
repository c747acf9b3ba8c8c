#pragma once
// A stand-in for the document manager, for tests and for a demo installation: it speaks the
// endpoint catalogue under "/ManagerAPIWeb/" with deterministic answers kept in its own small store
// (in memory, per process). A TX2 batch whose blocks are well formed is authorised, a malformed
// block is rejected; a cancellation of an authorised document with a justification of at least 15
// characters is accepted; the printout is an address on the stand-in's own host serving a small
// PDF. It signs nothing and talks to no tax authority.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <mutex>

namespace edocs {

struct RespostaSimulada {
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = "text/plain; charset=utf-8";
};

class ManagerSimulado {
public:
    // The field delimiter of its status lines and error replies.
    explicit ManagerSimulado(QString delimitador = QStringLiteral("|"))
        : m_d(std::move(delimitador)) {}

    // One request: method, target (path and query as sent), body, and the Host and Cookie headers.
    RespostaSimulada Atende(const QByteArray& metodo, const QByteArray& alvo, const QByteArray& corpo,
                            const QByteArray& host, const QByteArray& cookie);

    // The certificate's expiry that GETVENCIMENTOCERTIFICADO answers (by default a year from the
    // day it is asked, at 23:59:59); an invalid one answers an empty reply.
    void DefineVencimentoCertificado(const QDateTime& vencimento);
    // The mode word a document kind ("nfe", "nfce", ...) is in ("Normal" until changed).
    QString Modo(const QString& tipo) const;

private:
    struct Documento {
        QString chave, cstat, motivo, situacao, protocolo, protocoloCancelamento, dataCancelamento;
    };
    QString linhaDe(const Documento& d, bool comXml) const;
    QString excecao(const QString& classe, const QString& texto) const;
    QString envia(const QString& arquivo);
    QString consulta(const QMap<QString, QString>& q) const;
    QString cancela(const QMap<QString, QString>& campos);
    QString modo(const QString& tipo, const QMap<QString, QString>& q);
    QString status(const QString& tipo) const;
    // The SAT service of a point of sale (SimuladoCupom.cpp): true when the request was its.
    bool atendeSAT(const QByteArray& metodo, const QString& caminho, const QMap<QString, QString>& q,
                   const QByteArray& corpo, const QByteArray& host, const QByteArray& cookie,
                   RespostaSimulada& resposta);

    QString m_d;
    mutable std::mutex m_mutex;
    QMap<QString, Documento> m_documentos; // by key
    QMap<QString, QStringList> m_lotes;    // batch number -> keys
    int m_protocolos = 0;
    QMap<QString, QString> m_modos; // by document kind
    struct CupomSat {
        QString chave, numero, estado; // estado: the SAT status, 06000 issued or 07000 cancelled
    };
    QMap<QString, CupomSat> m_sat; // by the coupon's integration id
    bool m_vencimentoDefinido = false;
    QDateTime m_vencimento;
};

} // namespace edocs
