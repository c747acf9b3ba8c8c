#pragma once
// The invoice editor's port to the payable forms, filled with the payables' list form, its engine
// and the payable editor. Kept beside the composition root so that the module and the tests that
// drive the invoice editor through the real payable forms wire it the same way.

namespace modulo {

// The invoice editor reaches the payable forms (xelpa::DefinePortaTitulosPagar) and the payable
// editor the invoice being edited (payables::DefinePortaEditorNota).
void LigaTitulosDaNota();
// Both ports emptied again.
void DesligaTitulosDaNota();

} // namespace modulo
