#pragma once
// The manager's answers about one coupon, without a database or a connection: the status line of
// a coupon consult, the authorisation text a consult shows, the situations a resolve accepts and
// the stored XML's cleaning.

#include "edocs/cupom/TiposCupom.h"
#include "edocs/manager/RetornoManager.h"

#include <functional>

namespace edocs::cupom {

// The description of a situation letter (the database's XELPA_PDV.DESCRICAO_SITUACAO); it may
// raise, which `avisa` then reports and the description stays empty.
struct LeituraCupom {
    QString delimitador;
    std::function<QString(const QString& situacao)> descreveSituacao;
    std::function<void(const QString& aviso)> avisa;
};

// One status line of a coupon consult (the thirteen fields of the consult's field list, in order):
// a missing delimiter leaves its field empty, except the series and the cancellation protocol,
// which then take the rest of the line; what follows the twelfth delimiter is the recipient's XML.
// The manager's state word becomes the coupon's letter, and a reason that says the coupon is still
// on its way (duplicity, lot in processing, ...) makes it 'P'.
TRetornoManager interpretarRetornoNFCe(const QString& linha, core::Chave idCupom,
                                       const LeituraCupom& leitura);

// The authorisation text a consult shows for reasons "100" and codes 100 and 150; otherwise the
// reason as it came.
QString descricaoAutorizacaoNFCe(const TRetornoManager& r, TTipoEnvioNFCe tipo);

// A resolve works only on coupons the manager still holds on their way.
bool SituacaoResolvivel(const QString& situacao);

// The authorised XML without the CDATA marks the manager wraps it in: "<![CDATA[" where it is
// found (letter case ignored), the first "\\linedelimiter]]>" and the first "]]>".
QString limparCDATA(const QString& texto);

} // namespace edocs::cupom
