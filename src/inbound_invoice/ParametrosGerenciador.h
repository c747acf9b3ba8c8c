#pragma once
// The document manager's settings as the screens read them from XELPA_NFE.PARAMETROS: one reading
// for the register's inbox, the invoice editor's key check, the XML fetch dialog and the DANFE.

#include "edocs/manager/GerenciadorDocumentos.h"

#include <QStringList>

namespace db {
class DataSet;
}

namespace inbound_invoice {

// XML_HOST, XML_PORTA, XML_GRUPO, XML_USUARIO and CNPJ trimmed, EDOC_DELIMITADOR as stored, https
// when XML_HTTPS is 1; a column the row does not carry, or an empty row, gives an empty setting.
// The password is never in the row: its routine is read only where a request is made.
edocs::ParametrosManager ParametrosDaLinha(const db::DataSet& linha);

// The messages of the settings the manager needs that are missing (the client's own check).
using edocs::ParametrosQueFaltam;

} // namespace inbound_invoice
