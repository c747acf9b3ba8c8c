#pragma once
// Trip monitoring through the SOAP trip service (the company's layout "R"): a load manifest is
// sent as a trip (Viagem) with its deliveries, their invoices and the invoices' items, and the trip
// can be cancelled there. The settings are the company's row of XELPA_VEN.PARAMETROS
// (WEB_SERVICE_URL, WEB_SERVICE_USUARIO, WEB_SERVICE_SENHA, CODIGO_CANCELAMENTO); the outcome is
// written to the load (XELPA_VEN.ROMANEIO). Everything runs on the shared connection.
//
// The service's namespace is WEB_SERVICE_URL, as the record copies name it; the SOAP action is
// the namespace, "/" and the operation. Numbers are written with "." by this unit's own
// formatting: nothing of the process's number formats is read or changed.

#include "integrations/viagemsoap/MensagemSoap.h"
#include "platform/core/Chave.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>

class QTextEdit;

namespace viagemsoap {

// The operations; their names name the operation elements of the record copies.
enum TServico { ImportarViagem = 0, CancelarViagem = 1 };

// The trip service's reply to both operations.
struct RetornoViagem {
    qint64 Id = 0; // the service's trip id when positive
    QString Mensagem;
    QString Identificador;
};

// Limits of each call and the wait handler (a screen repaints from it).
struct OpcoesViagemSoap {
    std::chrono::milliseconds tempoLimite{30000};
    std::function<void()> aoEsperar;
    // "Now" of the items' days of validity.
    std::function<QDateTime()> agora = [] {
        return QDateTime::currentDateTime();
    };
};
OpcoesViagemSoap& OpcoesViagem();

// Sends the load as a trip. codigo is the reply's Id, or -1 when no call was made or it failed;
// mensagem the text for the user (empty when the company does not use this layout); xmlEnvio and
// xmlRetorno the record copies of the request and of the reply. With gravar the outcome is
// written to the load. Failures of the call, the copies and the write-back are returned in
// mensagem; a failure while reading the settings reaches the caller.
void EnviarViagemMonitoramento(QString& xmlEnvio, QString& xmlRetorno, int& codigo, QString& mensagem,
                               bool gravar, core::Chave sequencialRomaneio, int codigoEmpresa);
// Cancels the trip idViagem; with gravar an accepted cancellation is written to the load whose
// number is identificador (a refused one leaves the load as it is). Outputs as for the send.
void CancelarViagemMonitoramento(int idViagem, const QString& identificador, const QString& cnpj,
                                 QString& mensagem, bool gravar, int& codigo, QString& xmlRetorno,
                                 int codigoEmpresa);
// One coloured line in the log box (bold unless black); the box takes the focus when it can, is
// repainted and pending window messages run.
void ExibirLogMonitoramento(QTextEdit* caixa, const QString& texto, const QColor& cor);

// The trip of the load, read from the database; a load whose header is not found gives a trip with
// every field unset.
Registro CarregarViagemRomaneio(core::Chave sequencialRomaneio);

// The record copy of a request (resposta false: the operation element holding Login, an empty
// Senha and the object) or of a reply (the operation's "Response" element holding the object),
// in `ns`. The password never reaches a copy.
QString GerarXMLMonitoramento(const Registro& objeto, const QString& login, const QString& ns, bool resposta,
                              TServico servico);
// Appends under `no` the object's element (in the reply form named after the operation's
// "Response") with one child per field, set or not.
void SerializarObjetoXML(pugi::xml_node no, const Registro& objeto, TServico servico, bool resposta);

// The write-backs, one statement each.
void GravarEnvioMonitoramento(const QString& xmlEnvio, const QString& xmlRetorno, qint64 id,
                              core::Chave sequencialRomaneio);
void GravarCancelamentoMonitoramento(qint64 id, core::Chave sequencialRomaneio);

} // namespace viagemsoap
