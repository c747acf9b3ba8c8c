/*
 * Keeps the single modality port in a function-local static, built empty on first use, so it is
 * ready whenever it is called.
 */
#include "payables/PortaEditorModalidade.h"

namespace payables {

namespace {
PortaEditorModalidade& portaModalidade() {
    static PortaEditorModalidade p;
    return p;
}
} // namespace

void DefinePortaEditorModalidade(PortaEditorModalidade nova) {
    portaModalidade() = std::move(nova);
}

const PortaEditorModalidade& PortaDoEditorModalidade() {
    return portaModalidade();
}

} // namespace payables
