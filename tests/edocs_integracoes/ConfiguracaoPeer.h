#pragma once
// The slip client's settings on a loopback stand-in of the service, with short waits.

#include "banking/boleto/RegistroBoleto.h"
#include "support/PlugBoletoFalso.h"

namespace integracoesteste {

inline boleto::ConfiguracaoPlugBoleto ConfiguracaoDoPeer(const testsupport::PlugBoletoFalso& peer) {
    boleto::ConfiguracaoPlugBoleto c;
    c.UrlBasePlugBoleto = peer.Url();
    c.UrlBaseImpressaoPlugBoleto = peer.UrlImpressao();
    c.CnpjSoftwareHousePlugBoleto = QStringLiteral("11222333000181");
    c.TokenSoftwareHousePlugBoleto = QStringLiteral("token-de-teste");
    c.CnpjCedentePlugBoleto = QStringLiteral("44555666000199");
    c.esperaPdf = c.esperaImpressao = std::chrono::milliseconds(1);
    return c;
}

} // namespace integracoesteste
