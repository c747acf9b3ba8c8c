#pragma once
// The carrier e-mail: after invoices of load manifests are sent (or their e-mails resent), each
// carrier that asks for it (ENVIAR_EMAIL_TRANSPORTADORA = 1) gets, per load and per group of at
// most ten of the load's invoices, one notification per address of its party, from its text
// template with the load's placeholders. Headless: the console passes its log.

#include "edocs/expedicao/ArquivoExpedicao.h"

#include <QString>
#include <vector>

namespace edocs::expedicao {

// A selected invoice of the console.
struct NotaSelecionada {
    core::Chave idNotaFiscal;
    QString situacao;
    core::Chave codigoEmpresa;
};

// Queues the carriers' notifications for the loads that hold an authorised invoice of `notas`;
// the notifications carry the key and company of the last passed invoice. Nothing at all (no
// log line) when no load is reported. Raises on a database error other than a refused insert.
void EnviarEmailTransportadora(const std::vector<NotaSelecionada>& notas, const Log& log);

} // namespace edocs::expedicao
