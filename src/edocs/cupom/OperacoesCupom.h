#pragma once
// The public coupon operations of the console that a point-of-sale front end drives: the settings
// of the manager for the coupon's company and point of sale, the operation log, the consult of one
// coupon with the reading of its status line and the transfer of the manager's state onto the
// coupon row, resolve, discard, the service status, the rejection handling and the stored reply.
//
// One instance serves one front end. Its coupon statements run on a database connection of its
// own (the session's login, the application role enabled), opened on first use and closed with
// the instance; each situation written is one unit of work committed on it, and every other
// statement is committed at once. Everything runs on the caller's thread.

#include "edocs/cupom/TiposCupom.h"
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/ModoEmissao.h"
#include "edocs/manager/RetornoManager.h"

#include <QVariant>
#include <memory>

namespace db {
class Connection;
}

namespace edocs::cupom {

// The coupon settings of the point of sale (Q_Parametros_NFCe_DBE) that the builds read.
struct ParametrosCupom {
    QString versaoXmlNFCe, versaoXml, nfceImpressora, formaImpressao, serieNota, serieNFe;
    QString impressorasEdoc, motivosContingencia, contingenciaMotivo;
    QVariant tipoEmissaoContingencia, contingenciaForma;
};

// The line that opens and closes every coupon operation in the log.
inline const QString kSeparador = QString(40, QLatin1Char('-'));

class CupomEDoc {
public:
    // `sessao`: the session whose login the point-of-sale connection takes (the shared one when
    // null).
    explicit CupomEDoc(db::Connection* sessao = nullptr);
    ~CupomEDoc();
    CupomEDoc(const CupomEDoc&) = delete;
    CupomEDoc& operator=(const CupomEDoc&) = delete;

    // The point-of-sale connection, opened on first use.
    db::Connection& ConexaoPDV();

    // ---- settings
    // The manager's settings of the company (tcBDE: the console's NF-e parameters on the session
    // database; tcDBE: the coupon settings of the point of sale, 0 for any of the company). A
    // missing host, port, group, user, password or delimiter raises its message, in that order;
    // without a row nothing changes.
    void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV,
                                 TOrigemEnvio_Log Origem_Envio_log);

    // ---- the operation log
    // Stores the memo (or, without one, the occurrence) on the coupon when the front end or the
    // send thread drives the operations, or on "Gravar"; then shows "   " + the occurrence in the
    // memo ("Gravar" never). A coupon id of 0 never touches the database.
    void RegistrarLogNFCe(const QString& Ocorrencia, Fita* mmFita, double idCupom);

    // ---- the manager
    TRetornoManager ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, Fita* mmFita,
                                  TTipoEnvioNFCe TipoEnvio);
    // The manager's resolve reply, accents replaced. A failure is logged and leaves the coupon in 'D'.
    QString ResolverNFCe(double id_cupom, const QString& chave_Acesso, Fita* mmFita,
                         TTipoEnvioNFCe TipoEnvio);
    void DescartarNFCe(double id_cupom, const QString& chave_Acesso, Fita* mmFita, TTipoEnvioNFCe TipoEnvio);
    TStatusNFCe ConsultarStatusNFCe(Fita* mmFita);
    TStatusNFCe ConsultarStatusNFe(Fita* mmFita);
    // An offline-contingency coupon the manager refused for its late emission or its stand-by is no
    // longer to be resolved.
    void TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom);
    // Stores the authorised XML (without its CDATA marks) and the raw reply on the coupon.
    void GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ,
                               double id_cupom);

    // ---- shared with the send, the build and the cancellation
    void consultarSituacaoManagerNFCe(const QString& chave, TTipoEnvioNFCe TipoEnvio, double idCupom,
                                      TRetornoManager& retorno);
    TRetornoManager interpretarRetornoNFCe(const QString& linha, double idCupom);
    void atualizarSituacaoNFCe(const TRetornoManager& status, Fita* mmFita, TTipoEnvioNFCe TipoEnvio);
    void setarSituacaoNFCeAutorizada(const TRetornoManager& status);
    void setarSituacaoNFCeDenegada(double idCupom);
    void setarSituacaoNFCeDigitacao(double idCupom);
    void setarSituacaoNFCeProcessamento(double idCupom);
    void setarSituacaoNFCeNaoTransmitida(double idCupom);
    QString descricaoSituacaoNFCe(const QString& situacao);
    QVariant empresaCupom(double idCupom);

    // ---- the coupon's TX2
    // The block of the coupon `nfce.id_NFCe` as `nfce.TipoEnvio` into `nfce.NFCe` (the settings of
    // setarParametrosEDocNFCe); its refusals are logged in red in the memo.
    void gerarNFCe(TNFCe& nfce, Fita* mmFita);
    qint64 GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);
    void gravarTX2NFCe(const TNFCe& nfce);

    // The colour of the memo's next lines (only when there is a memo).
    static void CorDaFita(Fita* mmFita, CorFita cor);

    const GerenciadorDocumentos& manager() const { return m_manager; }
    GerenciadorDocumentos& manager() { return m_manager; }
    const QString& delimitador() const { return m_manager.delimitador(); }
    TTipoConexao FtipoConexao = TTipoConexao::tcDBE;
    TOrigemEnvio_Log fOrigemEnvioNota = TOrigemEnvio_Log::oePDV;
    bool exceptionStandBy = false;
    QString lblAmbiente; // the environment caption of the console; empty for a front end
    ParametrosCupom parametros;

private:
    db::Connection* m_sessao;
    std::unique_ptr<db::Connection> m_conexao;
    GerenciadorDocumentos m_manager;
};

// Accented letters and the ordinal signs replaced by their plain letters and "." ("Ação nº 5"
// becomes "Acao n. 5"); other characters stay.
QString ReplaceCaracteres(const QString& valor);

} // namespace edocs::cupom
