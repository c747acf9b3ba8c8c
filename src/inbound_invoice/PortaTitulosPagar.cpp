/*
 * Keeps one process-wide port to the payable forms; a later definition replaces the earlier one,
 * and a request made while it is empty raises an exception.
 */
#include "inbound_invoice/PortaTitulosPagar.h"

#include "framework/EntryGridBase.h"
#include "platform/core/Exception.h"

namespace xelpa {

namespace {
PortaTitulosPagar& porta() {
    static PortaTitulosPagar p;
    return p;
}
} // namespace

void DefinePortaTitulosPagar(PortaTitulosPagar nova) {
    porta() = std::move(nova);
}

std::unique_ptr<FormularioTitulosPagar> CriaFormularioTitulos() {
    if (!porta().cria)
        throw core::Exception(kRecursoIndisponivel);
    return porta().cria();
}

} // namespace xelpa
