#pragma once
// The suppliers related by tax id to a document's issuer, for the importer's statements.

#include <QString>

namespace xml_import {

// WITH items ending in `relacionados` (codigo_fornecedor, razao_social): the suppliers related to the
// tax id :CGC_FORNECEDOR, which is the same, has it as head office, is its head office or shares its
// head office; tax ids compared without marks and in upper case. Written after "with ".
QString CteFornecedoresRelacionados();

} // namespace xml_import
