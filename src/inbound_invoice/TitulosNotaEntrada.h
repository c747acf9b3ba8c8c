#pragma once
// The rules of an inbound invoice's payables that need no screen: the carrier's instalment split,
// the withheld-tax configuration check and the due date the orders' payment terms suggest.

#include "platform/core/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace xelpa {

// One line of the carrier's instalment rule (XELPA_VEN.TRANSP_PARAMETROS_PARCELAS).
struct RegraParcela {
    int numero = 0;
    core::Decimal percentual;
    int diasVencimento = 0;
};

struct ParcelaTransportadora {
    int numero = 0;
    core::Decimal valor;
    int diasVencimento = 0;
};

// The instalments of the carrier's rule, in instalment order: what is left to raise (`restante`,
// the invoice total less the advances bound to it) less the withheld taxes, rounded to cents, split
// by the percentages; each instalment but the last is rounded to cents (halves to even) and the last
// (the highest number) takes the rest, so the instalments always add up to that net value.
std::vector<ParcelaTransportadora> DivideParcelas(std::vector<RegraParcela> regras,
                                                  const core::Decimal& restante, const core::Decimal& retido);

// The withheld-tax types of the invoice that raise payables but have no payable configuration for
// the invoice's company; empty when all are configured. Each line "code-description".
QStringList ImpostosRetidosSemConfiguracao(const QVariant& sequencialNotaEntrada);
// The warning for those types ("Configure os parâmetros ...").
QString MensagemImpostosRetidos(const QStringList& tipos);

// The first due date the payment terms suggest for the invoice issued on `emissao`: by its purchase
// orders' payment plans (`porOrdemCompra`; the company's minimum due-date span when the plans give
// none), else by the payment conditions of the sales orders `pedidos` (the occurrence reports'
// orders). Empty when there is no suggestion, else the date as "dd/MM/yyyy".
QString SugereDataVencimento(bool porOrdemCompra, const QVariant& sequencialNotaEntrada,
                             const QVariant& empresa, const QDate& emissao,
                             const QList<QVariant>& pedidos = {});

} // namespace xelpa
