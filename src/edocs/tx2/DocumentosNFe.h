#pragma once
// Small lookups of one own NF-e (XELPA_NFE.NOTA_FISCAL by its id) and of a point-of-sale coupon,
// on the connection given.

#include "platform/core/Chave.h"

#include <QString>

namespace db {
class Connection;
}

namespace edocs::tx2 {

// The code of the NF-e's document model; "55" when it has none.
QString retornaModeloNFe(db::Connection& conexao, core::Chave id_nota_fiscal);
// The model code of a coupon of XELPA_PDV.CUPOM; empty when none.
QString retornaModeloCupom(db::Connection& conexao, core::Chave id_cupom);
// TIPO_DOCUMENTO of the NF-e: 1 outbound, 0 inbound (-1 without a row).
int retornaTipoDocumentoNFe(db::Connection& conexao, core::Chave id_nota_fiscal);
// CODIGO_EMPRESA of the NF-e (0 without a row).
qint64 retornaEmpresaNFe(db::Connection& conexao, core::Chave id_nota_fiscal);
// The intermediary's CNPJ and profile of the NF-e's order category; empty when none.
QString CnpjIntermediadorDaNota(db::Connection& conexao, core::Chave id_nota_fiscal);
QString PerfilIntermediadorDaNota(db::Connection& conexao, core::Chave id_nota_fiscal);

// The recipient's and the carrier's billing e-mail addresses ('FA'), each list joined with ",",
// and the NF-e's number.
struct EmailsNFe {
    QString destinatario;
    QString transportadora;
    QString numeroDocumento;
};
EmailsNFe buscarEmailsNFe(db::Connection& conexao, core::Chave id_nota);

} // namespace edocs::tx2
