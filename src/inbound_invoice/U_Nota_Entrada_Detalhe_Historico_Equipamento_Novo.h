#pragma once
// The dialog of one history note about an asset whose cost the invoice distributed: a detail
// editor over the invoice editor's Q_HistoricoEquip.

#include "framework/C_DetailGrid2.h"
#include "ui_U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"

namespace db {
class DataSource;
}

namespace xelpa {

class EditorNotaEntrada;

// The longest note the table keeps.
inline constexpr int kTamanhoHistoricoBem = 512;

class TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo
    : public TF_DetailGrid2,
      public Ui::TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(EditorNotaEntrada& editor);
    // The controls of the .ui are members of the generated class this form inherits, named as in
    // Designer. The names that do not say what they hold: DBEdit4 asset code, DBText5 asset
    // description, DBMemo1 the note.

    db::DataSource* DS_HistoricoEquip = nullptr;

    // The assets of the invoice's cost distribution, searched by description.
    void b_equipamentoClick();
    // The code must name an asset of the invoice's cost distribution; its id and description follow.
    void DBEdit4Exit();

private:
    EditorNotaEntrada& m_editor;
};

} // namespace xelpa
