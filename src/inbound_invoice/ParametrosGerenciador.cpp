/*
 * Maps one settings row to the document manager's parameters without raising on gaps, so that a
 * caller can list what is missing from the result.
 */
#include "inbound_invoice/ParametrosGerenciador.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace inbound_invoice {

edocs::ParametrosManager ParametrosDaLinha(const db::DataSet& linha) {
    const auto valor = [&](const char* nome) {
        if (linha.IsEmpty())
            return QString();
        const db::Field* f = linha.FindField(QLatin1String(nome));
        return f ? f->AsString() : QString();
    };
    edocs::ParametrosManager p;
    p.host = valor("XML_HOST").trimmed();
    p.porta = valor("XML_PORTA").trimmed();
    p.grupo = valor("XML_GRUPO").trimmed();
    p.usuario = valor("XML_USUARIO").trimmed();
    p.delimitador = valor("EDOC_DELIMITADOR");
    p.cnpj = valor("CNPJ").trimmed();
    // Compared as trimmed text, so "1" turns https on, while an empty row or an absent column
    // leaves it off.
    p.https = valor("XML_HTTPS").trimmed() == u"1";
    return p;
}

} // namespace inbound_invoice
