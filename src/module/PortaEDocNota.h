#pragma once
// The register's port to the electronic-document console. Kept beside the composition root so
// that the module and the tests that open the console from the register wire it the same way.

namespace modulo {

// The register's "eDoc" opens the console (xelpa::DefinePortaEDoc).
void LigaEDoc();
// The port emptied again.
void DesligaEDoc();
// The console on the session company's closed transport manifests (IN-list key 16).
void GerenciaMDFeDaEmpresa();
// The console on the session company's service invoices (the IN-list key it is handed).
void GerenciaNFSeDaEmpresa();

} // namespace modulo
