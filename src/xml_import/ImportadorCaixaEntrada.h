#pragma once
// The newest importer (TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo) behind the port through which the
// register's inbox of received documents drives it, and the Multi CT-e batch's import with no
// window; the module hands it to the register.

#include "inbound_invoice/ImportadorDocumentoRecebido.h"

namespace xelpa {

// Creates the newest importer's screen for each document (the fetch dialog's third generation,
// GeracoesImportador.cpp); reads versions as that dialog does (VersaoDoDocumento).
PortaImportador PortaImportadorCaixaEntrada();

} // namespace xelpa
