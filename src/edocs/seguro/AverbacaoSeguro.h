#pragma once
// The cargo-insurance registration of a CT-e at the insurer's registration service: the data of
// the CT-e's insurer row, the call of the service (SOAP, RPC style) with the authorised XML or the
// cancellation XML, and the reading of the service's reply. No screen.

#include <QString>

#include <chrono>
#include <functional>

namespace db {
class Connection;
}

namespace edocs::seguro {

// What the service's reply says, in this order (the stored codes 0 to 4).
enum class TTipoRetorno {
    trAverbado,
    trErroAverbacao,
    trTeste,
    trNaoUtilizaWebService,
    trNaoPossuiSeguradora
};

struct TEnvioAverbacao {
    bool utilizaWebService = false;
    QString usuario;
    QString senha;
    QString codAtm;
    QString xmlCte;
    QString xmlCteCancel;
    // 1 the insurer uses the service, 0 it does not, -1 the CT-e has nothing to register.
    int retorno = -1;
};

struct TXMLAverbacao {
    QString XML;
    QString NumDoc;
    QString SerieDoc;
    QString FilialDoc;
    QString CNPJEmissor;
    QString DataAverbacao;
    QString HoraAverbacao;
    QString ProtocoloAverbacao;
    QString CodigoErro;
    QString ValorEnviado;
    QString ValorEsperado;
    QString Limite;
    QString DescCompletaErro;
    TTipoRetorno tipoRetorno = TTipoRetorno::trNaoPossuiSeguradora;
};

// The service's address and limits. The address is a setting of this installation (the per-user
// key "Software\Xelpa\AverbacaoSeguro\endereco"); tests point it at a stand-in.
struct OpcoesAverbacaoSeguro {
    std::function<QString()> endereco;
    std::chrono::milliseconds timeout{30000};
};
OpcoesAverbacaoSeguro& OpcoesAverbacao();

inline const QString kNamespaceAverbacao = QStringLiteral("urn:ATMWebSvr");

// The insurer row of a normal CT-e (type 0) whose insurance is the carrier's own (responsible 4)
// and whose registration is not cancelled. The password is read through the database's routine
// for it (the role cannot read the column).
TEnvioAverbacao carregarDadosAverbacao(db::Connection& conexao, qint64 id_cte);

// Reads the service's reply; a text that is not well-formed XML raises.
TXMLAverbacao lerRetornoAverbacao(const QString& resposta);

// Registers the CT-e (or, with `cancelamento`, cancels its registration). An insurer outside the
// service and a CT-e with nothing to register are results; transport and SOAP faults raise.
TXMLAverbacao enviarAverbacaoCTe(db::Connection& conexao, bool cancelamento, qint64 id_cte);

} // namespace edocs::seguro
