#pragma once
// The electronic-document console as the register sees it. The console builds on the framework and
// the document-manager client, not on the register, and the register never includes it: the module,
// the composition root, hands the register this port (DefinePortaEDoc).

#include <functional>

namespace xelpa {

struct PortaEDoc {
    // Opens the console modally on one NF-e, as the register's inbound list opens it (an imported
    // invoice shows its received-document page).
    std::function<void(int idNotaFiscal)> gerenciarNFe;
};

// The port used from now on; an empty port (the default) leaves the console unavailable.
void DefinePortaEDoc(PortaEDoc porta);
// True when a console is wired in.
bool EDocDisponivel();
// The console on that NF-e through the port.
void GerenciaNFe(int idNotaFiscal);

} // namespace xelpa
