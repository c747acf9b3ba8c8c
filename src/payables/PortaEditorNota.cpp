/*
 * Keeps the single invoice port in a function-local static, built empty on first use; the readers
 * test each entry before calling it, because calling an empty std::function throws
 * std::bad_function_call.
 */
#include "payables/PortaEditorNota.h"

namespace payables {

namespace {
PortaEditorNota& porta() {
    static PortaEditorNota p;
    return p;
}
} // namespace

void DefinePortaEditorNota(PortaEditorNota nova) {
    porta() = std::move(nova);
}

const PortaEditorNota& PortaDoEditorNota() {
    return porta();
}

db::DataSet* CabecalhoNotaAberta() {
    return porta().cabecalho ? porta().cabecalho() : nullptr;
}

QString FlagEditorNota() {
    return porta().flag ? porta().flag() : QString();
}

QString InsereDataVencimentoTituloNota() {
    return porta().InsereDataVencimentoTitulo ? porta().InsereDataVencimentoTitulo() : QString();
}

} // namespace payables
