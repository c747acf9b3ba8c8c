#pragma once
// The console's parameter row of one company (its Q_Parametros): the document-manager connection
// (the password through xelpa_nfe.senha_edoc, which answers only for a permitted company), the
// tax id's digits, the company's city and SVC mode, and the console's NF-e settings with their
// defaults.

#include <QString>
#include <QVariant>

namespace db {
class Query;
}

namespace edocs {

// The query text; its one parameter is :CODIGO_EMPRESA.
QString SqlParametrosEDoc();

// Opens q on the row of the company (q keeps its connection).
void AbreParametrosEDoc(db::Query& q, const QVariant& codigoEmpresa);

} // namespace edocs
