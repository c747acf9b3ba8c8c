#pragma once
// A stand-in for the document manager, for tests and for a demo installation: it speaks the
// endpoint catalogue under "/ManagerAPIWeb/" with deterministic answers kept in its own small store
// (in memory, per process). A TX2 batch whose blocks are well formed is authorised, a malformed
// block is rejected; a cancellation of an authorised document with a justification of at least 15
// characters is accepted; the printout is an address on the stand-in's own host serving a small
// PDF; a well-formed RPS of a service invoice is authorised. It signs nothing and talks to no tax
// authority.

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
    // The cancellation: the justification the last accepted cancel request of a key carried.
    QString Justificativa(const QString& chave) const;

private:
    struct Documento {
        QString chave, cstat, motivo, situacao, protocolo, protocoloCancelamento, dataCancelamento;
        QString justificativa;
    };
    QString linhaDe(const Documento& d, bool comXml) const;
    // A small PDF whose comment names what it stands for.
    static RespostaSimulada PdfSimulado(const QByteArray& titulo);
    QString excecao(const QString& classe, const QString& texto) const;
    // Keeps a document sent under its key, authorised (with the next protocol) or rejected.
    void julga(const QString& chave, bool aceito, const QString& autorizado, const QString& rejeitado);
    QString envia(const QString& arquivo);
    QString consulta(const QMap<QString, QString>& q) const;
    QString cancela(const QMap<QString, QString>& campos);
    QString modo(const QString& tipo, const QMap<QString, QString>& q);
    QString status(const QString& tipo) const;
    // The cancellation (SimuladoCancelamento.cpp): the checks of a cancel request, and the CT-e's
    // reply, protocol, status code and reason.
    QString recusaCancelamento(const QMap<QString, QString>& campos) const;
    QString cancelaCTe(const QMap<QString, QString>& campos);
    // E-mail and voiding (SimuladoInutilizacao.cpp).
    QString email(const QMap<QString, QString>& campos) const;
    QString inutiliza(const QMap<QString, QString>& campos);
    Documento& cancelado(const QMap<QString, QString>& campos, const QString& motivo);
    // The CT-e's answers (SimuladoCTe.cpp): a TX2 text of lower-case blocks, the authorised XML of a
    // key (cteProc for a CT-e, nfeProc otherwise), the cancellation event's XML.
    QString enviaCTe(const QString& arquivo);
    static bool EhCTe(const QString& chave);
    static QString XmlAutorizado(const QString& chave, const QString& protocolo);
    QString cancelamentoCTe(const Documento& d) const;

    // The manifests (MDF-e), with their closing and the driver inclusions they received.
    struct Manifesto {
        QString chave, cstat, motivo, situacao, protocolo, protocoloCancelamento, dataCancelamento,
            dataAutorizacao, dataEncerramento, protocoloEncerramento;
        int condutoresIncluidos = 0;
    };
    QString atendeMDFe(const QString& op, bool post, const QMap<QString, QString>& q,
                       const QMap<QString, QString>& b, const QByteArray& host);
    QString enviaMDFe(const QString& arquivo);
    QString consultaMDFe(const QMap<QString, QString>& q) const;
    QString eventoMDFe(const QString& op, const QMap<QString, QString>& b);
    QString linhaMDFe(const Manifesto& m) const;
    // The SAT service of a point of sale (SimuladoCupom.cpp): true when the request was its.
    bool atendeSAT(const QByteArray& metodo, const QString& caminho, const QMap<QString, QString>& q,
                   const QByteArray& corpo, const QByteArray& host, const QByteArray& cookie,
                   RespostaSimulada& resposta);

    // The service invoices (SimuladoNFSe.cpp): the RPS kept by their handle.
    struct Rps {
        QString handle, idIntegracao, numero, serie, cidade, situacao, motivo, protocolo, dataAutorizacao,
            dataCancelamento, protocoloCancelamento;
    };
    RespostaSimulada atendeNFSe(const QString& op, bool post, const QMap<QString, QString>& q,
                                const QMap<QString, QString>& b, const QByteArray& corpo,
                                const QByteArray& host);
    QString enviaNFSe(const QString& arquivo);
    QString consultaNFSe(const QMap<QString, QString>& q) const;
    QString cancelaNFSe(const QMap<QString, QString>& b);
    QString emailNFSe(const QByteArray& corpo) const;
    QString linhaNFSe(const Rps& r) const;
    // The handle of the RPS of that integration id, or empty.
    QString handleIntegrado(const QString& idIntegracao) const;
    QMap<QString, Rps> m_rps;
    int m_handles = 0;

    QString m_d;
    mutable std::mutex m_mutex;
    QMap<QString, Manifesto> m_mdfes;      // by key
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
