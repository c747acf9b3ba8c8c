#pragma once
// Risk-management trips (the company's layout "A"): a load manifest is registered at the risk
// manager's SOAP service (interface ISMP) as an SMP, and can be queried and cancelled there. The
// trip-monitoring form drives the three operations from its hidden buttons after its
// authentication: it hands over its state (the company, the load, the service token, the
// resource's address) and its two writers (the log box and the integration log) in ContextoSmp.
//
// The load keeps the SMP in ID_INTEGRACAO_APISUL ("number/year") and the code of the last
// success message in STATUS_MONITORAMENTO; each write is one statement in a unit of work of its
// own. Every operation writes its steps to the log box and records its outcome in the
// integration log (200 done, 400 refused, 500 failed).

#include "integrations/viagemsoap/MensagemSoap.h"
#include "platform/core/Chave.h"

#include <QColor>
#include <QString>
#include <chrono>
#include <functional>

namespace viagemsoap {

// The colours of the operations' lines.
inline const QColor kCorSmpPasso = Qt::black;
inline const QColor kCorSmpSucesso = QColor(0x00, 0x80, 0x00);
inline const QColor kCorSmpFalha = Qt::red;
inline const QColor kCorSmpAviso = Qt::blue;

struct ContextoSmp {
    int codigoEmpresa = 0;
    core::Chave sequencialRomaneio;
    QString token;    // the service token of the API row, a whole number
    QString endereco; // the SMP resource's address
    // The service's namespace; the SOAP action is it, "ISMP/" and the operation.
    QString ns = QStringLiteral("http://tempuri.org/");
    std::chrono::milliseconds tempoLimite{30000};
    std::function<void()> aoEsperar;

    // One line of the log box, and the box's whole text.
    std::function<void(const QString& texto, const QColor& cor)> exibeLog;
    std::function<QString()> textoLog;
    // One integration-log row of the operation: the action name ("InsereSMP", "BuscaSMP",
    // "CancelamentoSMP"), the reply and sent texts and the status; the form adds its resource, the
    // inclusion kind, the load number as the key and the API.
    std::function<void(const QString& acao, const QString& retorno, const QString& envio, int status)>
        gravaLog;
};

// The SMP of the load, as ID_INTEGRACAO_APISUL holds it: the number is the text before the first
// "/" (empty without one), the year the text after it (the whole text without one).
struct SmpDoRomaneio {
    QString status; // STATUS_MONITORAMENTO, "0" when empty
    QString numero;
    QString ano;
};
SmpDoRomaneio LeSmpDoRomaneio(int codigoEmpresa, core::Chave sequencialRomaneio);

// The SMP that the insert sends for the load (SMPModeloIntegracao with its drivers, vehicles and
// points, each point with its own cargo item).
Registro MontaSmp(core::Chave sequencialRomaneio);

// The three operations. A failed call (communication, a Fault, a reply that cannot be read, a
// token that is not a whole number in the insert) is logged and ends with the silent abort
// (core::Abort). They return true when the service confirmed the operation; false when it refused
// or when there was nothing to do (the load has an SMP already, or none to query or cancel).
bool ApisulEnvia(const ContextoSmp& c);
bool ApisulBusca(const ContextoSmp& c);
bool ApisulCancela(const ContextoSmp& c);

} // namespace viagemsoap
