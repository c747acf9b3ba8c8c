#pragma once
// The load manifests (XELPA_VEN.ROMANEIO) of the console's invoices reported to the outside
// services: after an NF-e send the trip service (the company's layout "R") and the traceability
// export get the loads that qualify, and the trip-monitoring form is driven for the providers "T" and
// "A"; after a cancellation the monitored trips are cancelled. A transshipment load
// (TRANSBORDO_CARGA 1) goes under its master's key. Each load's failure is logged (the traceability
// export's is silent) and the next load follows. The service calls are passed in, so the rules run
// without a peer; the calls write their outcome in units of work of their own.

#include "integrations/VendasCartao.h"
#include "platform/core/Chave.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace integrations::romaneio {

// One load of a selection and what qualifies it.
struct RomaneioIntegracao {
    core::Chave romaneio;         // the key the load goes under (the master's for a transshipment)
    int utilizaMonitoramento = 0; // the carrier's UTILIZA_SISTEMA_MONITORAMENTO, or the company's
    int notasPendentes = 0;       // outbound invoices of the load in 'G' (Null reads 'G')
    int notasAprovadas = 0;       // outbound invoices of the load in 'I'
    QString status;               // STATUS_MONITORAMENTO, Null read as "P"
    QVariant protocolo;           // PROTOCOLO_ENVIO_MONI
};

// The loads of the NF-e of IN-list key 1, with the carrier's monitoring flag
// (Q_RomaneioEnvioXMLMonitoramento).
std::vector<RomaneioIntegracao> RomaneiosEnvioXMLMonitoramento();
// The loads of IN-list key 14 (the console's) whose company monitors trips with the layout "T" or
// "A" (Q_RomaneioEnvioMonitoramentoViagem).
std::vector<RomaneioIntegracao> RomaneiosEnvioMonitoramentoViagem();
// The distinct loads of the NF-e of key 1 whose outbound invoice is in 'I' and whose client takes
// part in the traceability export (Q_RomaneioXMLSafeTrace).
std::vector<core::Chave> RomaneiosXMLSafeTrace();

// What the trip-monitoring form answered for one load.
struct ResultadoFormulario {
    bool viagemFaturada = false;
    QString retorno; // its memoRetorno
};

// The services the walks call.
struct ServicosRomaneio {
    // The trip service's send and cancellation (recording on): the reply's code and message.
    std::function<void(core::Chave romaneio, int empresa, int& codigo, QString& mensagem)> enviarViagem;
    std::function<void(int idViagem, const QString& identificador, int empresa, int& codigo,
                       QString& mensagem)>
        cancelarViagem;
    // The traceability export of one load; raises on failure.
    std::function<void(core::Chave romaneio, int empresa)> enviarSafeTrace;
    // The trip-monitoring form driven for one load (set by the console, which owns the form).
    std::function<ResultadoFormulario(core::Chave romaneio, int empresa)> integrarViagem;
};
// The trip service and the traceability export of this library.
ServicosRomaneio ServicosPadrao();

using LogRomaneio = std::function<void(const QString& texto, TomLog tom)>;

void EnviarXMLViagemMonitoramento(const ServicosRomaneio& servicos, const LogRomaneio& log, int empresa);
void CancelarViagemMonitoramentoRomaneios(const ServicosRomaneio& servicos, const LogRomaneio& log,
                                          int empresa);
void EnviarXMLSafeTrace(const ServicosRomaneio& servicos, const LogRomaneio& log, int empresa);
// A status other than "P" that is no integer raises its conversion error, which ends the walk.
void IntegrarViagensMonitoramento(const ServicosRomaneio& servicos, const LogRomaneio& log, int empresa);

} // namespace integrations::romaneio
