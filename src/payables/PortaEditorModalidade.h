#pragma once
// The payment modality editor as the payable editor sees it. The modality editor builds on the
// payables (it reads the payable through the payable editor's context), so the payables never
// include it: the module, the composition root, hands them this port (DefinePortaEditorModalidade)
// and the payable editor's modality tab creates its editor through it.

#include "payables/Titulo_Pagar_Detalhe/RegrasModalidade.h"

#include <functional>

class QWidget;

namespace db {
class DataSource;
} // namespace db

namespace xelpa {
class TF_DetailGrid2;
} // namespace xelpa

namespace payables {

struct ContextoEditorTitulo;

// What the checks of a modality row ask of the modality editor while it exists (the editor the
// port creates implements it).
class EditorModalidade {
public:
    virtual ~EditorModalidade() = default;
    // The values of its bar-code field grid, written into the row before the row's checks run.
    virtual void EscreveCamposBoleto() = 0;
    // After a refusal: the focus to the control the refusal names, when that control can take it.
    virtual void FocaRecusa(RecusaModalidade::Foco foco) = 0;
};

struct PortaEditorModalidade {
    // A new modality editor (a detail editor whose MainTable becomes the modality rows' dataset
    // when it is shown) over the rows of `modalidades`, for the payable the context shows; owned by
    // `dono`. Empty: there is no modality editor.
    std::function<xelpa::TF_DetailGrid2*(ContextoEditorTitulo& contexto, db::DataSource& modalidades,
                                         QWidget* dono)>
        cria;
};

// The port used from now on; an empty port (the default) means no modality editor.
void DefinePortaEditorModalidade(PortaEditorModalidade porta);
const PortaEditorModalidade& PortaDoEditorModalidade();

} // namespace payables
