#pragma once
// The coupon's TX2 block (INCLUIR ... SALVAR) from the coupon tag queries, the lot numbers of the
// coupon sends and the store of the text on the coupon. The text is written by the one TX2 writer.

#include "edocs/cupom/OperacoesCupom.h"
#include "edocs/tx2/TextoTX2.h"

#include <QDateTime>
#include <functional>

namespace db {
class Connection;
}

namespace edocs::cupom {

// What the build takes from the console around it.
struct ContextoNFCe {
    QString ambiente;                             // the environment caption (lblAmbiente); may be empty
    std::function<QString()> ambienteDoManager;   // the Ambiente of a fresh manager status
    std::function<void(const QString&)> logFalha; // a red line of the log box
    std::function<QDateTime()> agora;             // today's local date and time (tests fix it)
};

// The coupon's block into `nfce.NFCe` (its id and kind set). `pdv` runs the coupon's datasets,
// `sessao` the intermediary's part and the category lookups. A payment code 16 to 19 before its
// note is in force logs its red line and aborts silently (core::EAbort); a failing query or an
// intermediary indicator that is no integer raises.
void gerarNFCe(TNFCe& nfce, db::Connection& pdv, db::Connection& sessao, const ParametrosCupom& parametros,
               const ContextoNFCe& contexto);

// The lot number of a send: the NFC-e sequence for an NFC-e, the NF-e one for the other kinds.
qint64 GerarNFCeNumeroLote(db::Connection& pdv, TTipoEnvioNFCe TipoEnvio);

// Stores the whole text on the coupon (TXT2); never raises (a failed store keeps the old text).
void gravarTX2NFCe(db::Connection& pdv, const TNFCe& nfce);

// The validity date of a technical note on the point-of-sale connection.
QDateTime vigenciaNotaTecnicaNFCe(db::Connection& pdv, const QString& nota, const QString& modelo,
                                  const QString& ambiente, const QString& versao, qint64 empresa);

// The coupon's document model code (empty when it has none).
QString modeloDocumentoCupom(db::Connection& pdv, core::Chave idCupom);

} // namespace edocs::cupom
