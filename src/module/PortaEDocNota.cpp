#include "module/PortaEDocNota.h"

#include "edocs/eDoc/U_eDoc.h"
#include "inbound_invoice/PortaEDoc.h"

namespace modulo {

void LigaEDoc() {
    xelpa::DefinePortaEDoc({.gerenciarNFe = [](int idNotaFiscal) {
        // One console per opening, released when it closes.
        edocs::TF_eDoc console;
        console.vIdentificador = edocs::kOrigemNotaEntrada;
        console.gerenciarNFe(idNotaFiscal);
    }});
}

void DesligaEDoc() {
    xelpa::DefinePortaEDoc({});
}

} // namespace modulo
