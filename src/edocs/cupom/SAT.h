#pragma once
// The SAT coupon (CF-e) through the SAT service that the document manager runs at the point of
// sale's address: the coupon's SAT TX2, its send, query, cancellation and printing, and the
// coupon row's state after a query. One TSAT serves one coupon and owns everything it uses: two
// alive at once share nothing, and freeing one leaves the other whole.

#include "edocs/cupom/TiposCupom.h"
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/RetornoManager.h"
#include "platform/core/Exception.h"

#include <functional>

namespace db {
class Connection;
class DataSet;
} // namespace db

namespace edocs::cupom {

// The SAT service does not know the coupon.
class TRegistroNaoEncontrado : public core::Exception {
public:
    TRegistroNaoEncontrado()
        : core::Exception(QStringLiteral("O Cupom Consultado não foi encontrado no SAT.")) {}
};

class TSAT {
public:
    // The SAT client of one coupon: its point of sale's SAT address, port, delimiter, printer,
    // series and print form, read on the session (tcBDE) or on `pdv` (tcDBE), and checked (the
    // buyer's address only for a named buyer). The cookie is the coupon settings' identification of
    // the company. Queries and updates run on `sessao`.
    TSAT(core::Chave id_cupom, TTipoConexao tipoConexao, db::Connection& sessao, db::Connection& pdv);
    // The client of a point of sale only (for printing): address, port, printer, series, print form.
    TSAT(core::Chave sequencialPDV, db::Connection& sessao);

    // Builds, sends, queries and prints the coupon; the query's result.
    TRetornoManager enviarCFESat(int vExisteCST900, TNFCe& rCFe, const db::DataSet& q_Parametros,
                                 Fita* mmFita);
    void GerarTX2Sat(int vExisteCST900, TNFCe& rCFe, const db::DataSet& q_Parametros, Fita* mmFita);
    TRetornoManager ConsultarCFeSAT();
    TRetornoManager CancelarCFESAT(const QString& Chave_Acesso, const QString& justificativa);
    // The service's reply; through a PDF, the file is downloaded (only from the service's own host,
    // only a PDF, named by a key of 44 digits) and handed to `imprimePdf`.
    QString ImprimirCFE(const QString& chaveAcesso);

    // The three reply layouts; a reply without the delimiter raises.
    void LerRetornoEnvio(const QString& retorno);
    void LerRetornoConsulta(const QString& retorno);
    void LerRetornoCancelamento(const QString& retorno);
    // An error reply raises a blank + its text after the second delimiter.
    void VerificarExcecaoSAT(const QString& retorno) const;

    const QString& descricao() const { return FDescricao; }
    const QString& chave() const { return FChave; }
    const QString& numeroCupom() const { return FNumeroCupom; }
    const QString& protocolo() const { return FProtocolo; }
    const QString& delimitador() const { return FDelimitador; }
    const QString& Stat() const { return FStat; }
    const QString& NomeImpressora() const { return FNomeImpressora; }
    const QString& Serie() const { return FSerie; }
    const QString& DataEmissao() const { return FDataEmissao; }
    const QString& HoraEmissao() const { return FHoraEmissao; }

    GerenciadorDocumentos& servico() { return m_servico; }
    // Prints a downloaded PDF (by default the system's print command).
    std::function<void(const QString& arquivo)> imprimePdf;
    // The folder the PDF is downloaded to (the user's temporary folder by default).
    QString pastaTemporaria;

private:
    void AtualizarCupom(const QString& situacao);
    void AtualizarTX2(const QString& texto);
    void configuraServico(db::Connection& leitura, const QVariant& empresa, core::Chave sequencialPdv);

    db::Connection& m_sessao;
    GerenciadorDocumentos m_servico;
    QString FPortaSat, FIpSat, FSerie;
    core::Chave FSequencialPDV;
    core::Chave FCupom; // the coupon of the first constructor; none for the point of sale's own
    QString FDelimitador, FDescricao, FChave, FNumeroCupom, FProtocolo, FStat, FNumeroCupomConsulta;
    QString FNomeImpressora, FFormaImpressao, FDataEmissao, FHoraEmissao;
};

} // namespace edocs::cupom
