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
#include <functional>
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
    void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, core::Chave Sequencial_PDV,
                                 TOrigemEnvio_Log Origem_Envio_log);

    // ---- the operation log
    // Stores the memo (or, without one, the occurrence) on the coupon when the front end or the
    // send thread drives the operations, or on "Gravar"; then shows "   " + the occurrence in the
    // memo ("Gravar" never). A coupon id of 0 never touches the database.
    void RegistrarLogNFCe(const QString& Ocorrencia, Fita* mmFita, core::Chave idCupom = {});

    // ---- the manager
    TRetornoManager ConsultarNFCe(core::Chave id_Cupom, const QString& chave_Acesso, Fita* mmFita,
                                  TTipoEnvioNFCe TipoEnvio);
    // The manager's resolve reply, accents replaced. A failure is logged and leaves the coupon in 'D'.
    QString ResolverNFCe(core::Chave id_cupom, const QString& chave_Acesso, Fita* mmFita,
                         TTipoEnvioNFCe TipoEnvio);
    void DescartarNFCe(core::Chave id_cupom, const QString& chave_Acesso, Fita* mmFita,
                       TTipoEnvioNFCe TipoEnvio);
    TStatusNFCe ConsultarStatusNFCe(Fita* mmFita);
    TStatusNFCe ConsultarStatusNFe(Fita* mmFita);
    // An offline-contingency coupon the manager refused for its late emission or its stand-by is no
    // longer to be resolved.
    void TratarRejeicaoManagerNFCe(const QString& retorno, core::Chave idCupom);
    // Stores the authorised XML (without its CDATA marks) and the raw reply on the coupon.
    void GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ,
                               core::Chave id_cupom);

    // ---- shared with the send, the build and the cancellation
    void consultarSituacaoManagerNFCe(const QString& chave, TTipoEnvioNFCe TipoEnvio, core::Chave idCupom,
                                      TRetornoManager& retorno);
    TRetornoManager interpretarRetornoNFCe(const QString& linha, core::Chave idCupom);
    void atualizarSituacaoNFCe(const TRetornoManager& status, Fita* mmFita, TTipoEnvioNFCe TipoEnvio);
    void setarSituacaoNFCeAutorizada(const TRetornoManager& status);
    void setarSituacaoNFCeDenegada(core::Chave idCupom);
    void setarSituacaoNFCeDigitacao(core::Chave idCupom);
    void setarSituacaoNFCeProcessamento(core::Chave idCupom);
    void setarSituacaoNFCeNaoTransmitida(core::Chave idCupom);
    QString descricaoSituacaoNFCe(const QString& situacao);
    QVariant empresaCupom(core::Chave idCupom);

    // ---- send and re-send (EnvioCupom.cpp)
    // Sends the coupon in the mode chosen: false after a refusal of the pre-send check, a failed
    // send or, in normal emission, a coupon not authorised; every failure is logged, none rises.
    bool EnviarNFCe(core::Chave idCupom, Fita* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                    TTipoEnvioNFCe TipoEnvio);
    // Brings a pending coupon in line with the manager, sending it again when the manager does not
    // hold it.
    bool ReenviarNFCe(core::Chave idCupom, Fita* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio, int docPendente);
    TRetornoManager transmitirNFCe(Fita* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio,
                                   core::Chave idCupom);
    TRetornoManager interpretarRetornoEnvioNFCe(const QString& linha, core::Chave idCupom,
                                                const TFormaEmissao& forma, TTipoEnvioNFCe TipoEnvio);
    bool validarSituacaoEnvioNFCe(core::Chave idCupom, const TFormaEmissao& forma);
    void atualizarDataEmissaoNFCe(core::Chave idCupom);
    // The coupon cancelled on this side: date (day/month/year hours:minutes:seconds), reason, user.
    void setarSituacaoNFCeCancelada(const QString& data, const QString& motivo, const QString& usuario,
                                    core::Chave idCupom);

    // ---- cancellation, voiding, e-mail, XML (CancelamentoCupom.cpp)
    // Cancels an authorised coupon: the local marking and the manager's cancellation in one
    // transaction of the point-of-sale connection, kept only when the manager's consult shows it
    // cancelled. A failure is shown (mostraErro), rolled back, logged and ends silently (EAbort).
    void CancelarNFCe(core::Chave id_Cupom, const QString& chave_Acesso, const QString& Justificativa,
                      Fita* mmFita, const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    // Voids a number range; with MostrarExcecao an error reply or a rejection raises (a
    // homologated voiding, code 102, is the success it reports).
    TRetornoManager InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin,
                                   const QString& motivo, bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);
    void ImprimirNFCe(const QString& chave_acesso, Fita* mmFita);
    void PreviewNFCe(const QString& chave_acesso, Fita* mmFita);
    void EnviarEmailNFCe(core::Chave idCupom, const QString& Emails, const QString& Chave_Acesso,
                         Fita* mmFita, TTipoEnvioNFCe TipoEnvio);
    void RecuperarXMLNFCe(const QString& chave_acesso, Fita* mmFita, core::Chave id_Cupom,
                          TTipoEnvioNFCe TipoEnvio);
    bool existeFechamentoCaixa(core::Chave idCupom);
    std::function<void(const QString& erro)> mostraErro;     // the error box
    std::function<bool(const QString& pergunta)> confirma;   // a Yes/No question (No without one)
    std::function<void(const QString& arquivo)> abreArquivo; // opens a file with its program

    // ---- SAT coupons (SATCupom.cpp): each operation makes its own SAT client and frees it
    TRetornoManager EnviarCFeSAT(core::Chave id_Cupom, Fita* mmFita,
                                 const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio);
    bool ReenviarCFe(core::Chave idCupom, Fita* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                     const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    void CancelarCFe(core::Chave id_Cupom, const QString& chave_Acesso, const QString& Justificativa,
                     Fita* mmFita, const QString& UserName, TTipoEnvioNFCe TipoEnvio);

    // ---- printing through the manager
    // Print kind "I" (first print after authorisation) or "R" (reprint), by the point of sale's
    // print form; a PDF is fetched only from the manager's host, only as a PDF, and named by a key
    // of 44 digits.
    QString ImprimirNFe_NFCeManagerEdoc(core::Chave ID_CUPOM, const QString& chave_acesso,
                                        const QString& TipoImpressao, TTipoEnvioNFCe TipoEnvio);
    // Prints or opens a downloaded PDF (by default the system's print command, and its opener).
    std::function<void(const QString& arquivo)> imprimePdf;
    std::function<void(const QString& arquivo)> abrePdf;
    QString pastaTemporaria; // where PDFs are downloaded (the temporary folder by default)
    // A warning the front end shows (the pre-send refusals).
    std::function<void(const QString& aviso)> avisa;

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
    db::Connection& sessao();
    // The cancellation both roads share: the coupon must be authorised (else `aviso`), its cash day
    // open; the local marking and `cancelaFora` (the manager's or the equipment's cancellation,
    // which logs its refusal and answers whether it was confirmed) form one transaction.
    void cancelaCupom(core::Chave id_Cupom, Fita* mmFita, const QString& nome, const QString& aviso,
                      const QString& Justificativa, const QString& UserName,
                      const std::function<bool(const QString& chave)>& cancelaFora);

    db::Connection* m_sessao;
    int m_empresa = 0; // the company and point of sale of the settings in force
    core::Chave m_sequencialPdv;
    std::unique_ptr<db::Connection> m_conexao;
    GerenciadorDocumentos m_manager;
};

// Accented letters and the ordinal signs replaced by their plain letters and "." ("Ação nº 5"
// becomes "Acao n. 5"); other characters stay.
QString ReplaceCaracteres(const QString& valor);

} // namespace edocs::cupom
