/*
 * Keeps one process-wide port, empty until DefinePortaEDoc fills it; GerenciaNFe raises an
 * exception while it holds no function, which EDocDisponivel lets a caller test first.
 */
#include "inbound_invoice/PortaEDoc.h"

#include "framework/EntryGridBase.h"
#include "platform/core/Exception.h"

namespace xelpa {

namespace {
PortaEDoc& portaEDoc() {
    static PortaEDoc p;
    return p;
}
} // namespace

void DefinePortaEDoc(PortaEDoc nova) {
    portaEDoc() = std::move(nova);
}

bool EDocDisponivel() {
    return static_cast<bool>(portaEDoc().gerenciarNFe);
}

void GerenciaNFe(int idNotaFiscal) {
    if (!portaEDoc().gerenciarNFe)
        throw core::Exception(kRecursoIndisponivel);
    portaEDoc().gerenciarNFe(idNotaFiscal);
}

} // namespace xelpa
