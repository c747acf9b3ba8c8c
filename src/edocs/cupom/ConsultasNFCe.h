#pragma once
// The tag queries of the coupon's TX2 (their column aliases are the layout's field ids in upper
// case; each ends with the coupon id, which never becomes a line).

#include <QString>

namespace edocs::cupom {

// The coupon's settings row (alias P) of its company, the point of sale's own before the company's
// row of point of sale 0, as a join after the coupon C: the columns named (the password column
// cannot be selected).
QString ParametrosDoCupom(const char* colunas);

// Q_TagsNFCe: :P_ID_CUPOM, :PTIPO_ENVIO ("NFCE" or "NFE"), :PVERSAO_XML, :PVERSAO_XML_NFE,
// :AMBIENTE, :EMPRESA, :MODELO_DOC.
QString SqlTagsNFCe();
// Q_TagsNFCe_Soma_Totais: :P_ID_CUPOM, :PVERSAO_XML_NFE, :PEXISTECST900.
QString SqlTagsNFCeSomaTotais();
// Q_TagsNFCeItem: :P_ID_CUPOM (the homologation text follows the coupon settings' environment).
QString SqlTagsNFCeItem();
// Q_ParteNFCe: :P_ID_CUPOM, :PVERSAO_XML, :ENVIOU_B25C, :CNPJ_INTERMED, :EMPRESA, :MODELO_DOC, :AMBIENTE.
QString SqlParteNFCe();
// Q_TagsNFCeExtra: :P_ID_CUPOM.
QString SqlTagsNFCeExtra();
// Q_existeCST900_NFCe: :P_ID_CUPOM.
QString SqlExisteCST900NFCe();

} // namespace edocs::cupom
