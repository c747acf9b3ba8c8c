/*
 * Keeps one process-wide set of import entries, created empty on first use; setting it again
 * replaces the whole set.
 */
#include "inbound_invoice/AberturaImportacao.h"

namespace xelpa {
namespace {

AberturaImportacao& Abertura() {
    static AberturaImportacao abertura;
    return abertura;
}

} // namespace

void DefineAberturaImportacao(AberturaImportacao abertura) {
    Abertura() = std::move(abertura);
}

const AberturaImportacao& AberturaDaImportacao() {
    return Abertura();
}

} // namespace xelpa
