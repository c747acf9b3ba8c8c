#include "module/PortaEDocNota.h"

#include "edocs/eDoc/U_eDoc.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "inbound_invoice/PortaEDoc.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace modulo {

void LigaEDoc() {
    xelpa::DefinePortaEDoc({.gerenciarNFe = [](int idNotaFiscal) {
        // One console per opening, released when it closes.
        edocs::TF_eDoc console;
        console.vIdentificador = edocs::kOrigemNotaEntrada;
        console.gerenciarNFe(idNotaFiscal);
    }});
}

void GerenciaMDFeDaEmpresa() {
    xelpa::LimpaClausulaIn(16);
    auto q = xelpa::NovaConsulta(QStringLiteral("SELECT M.ID_MDFE FROM XELPA_FIS.MDFE M WHERE "
                                                "M.CODIGO_EMPRESA = :EMPRESA AND M.SITUACAO_FECHAMENTO = 'F' "
                                                "ORDER BY M.NUMERO_MDFE"));
    xelpa::DefineParametros(*q, {{QStringLiteral("EMPRESA"), xelpa::EmpresaAtual()}});
    q->Open();
    for (q->First(); !q->Eof(); q->Next())
        xelpa::InsereClausulaIn(16, q->Fields(0).AsFloat());
    edocs::TF_eDoc console;
    console.gerenciarMDFe();
}

void DesligaEDoc() {
    xelpa::DefinePortaEDoc({});
}

} // namespace modulo
