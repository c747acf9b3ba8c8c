#pragma once
// The pieces of the free fields and of the printed our numbers of the kit's banks.

#include "banking/boleto/KitBoleto.h"

namespace boleto {

// The digits of a text in exactly n places: left-padded with zeros, or its rightmost n.
QString Direita(const QString& texto, int n);
// The check digit of the our number where the bank prints one (237, 33, 756, registered 399); '' otherwise.
QString DigitoNossoNumero(const TgbTitulo& t);
// The digit (DAC) of an Itaú our number.
QString DigitoItau(const TgbTitulo& t);
// The 17-digit our number of a Caixa slip (wallet, issuer and 15 digits).
QString NossoNumeroCaixa(const TgbTitulo& t);
// The our number as the slip prints it, with its wallet and digit where the bank has them.
QString NossoNumeroImpresso(const TgbTitulo& t);

} // namespace boleto
