#pragma once
// The dialog of one history note about an asset whose cost the invoice distributed: a detail
// editor over the invoice editor's Q_HistoricoEquip.

#include "framework/C_DetailGrid2.h"

namespace db {
class DataSource;
}
namespace ui {
class DBEdit;
class DBMemo;
class DBText;
} // namespace ui
class QToolButton;

namespace xelpa {

class TF_Nota_Entrada_Detalhe_Novo;

// The longest note the table keeps.
inline constexpr int kTamanhoHistoricoBem = 512;

class TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(TF_Nota_Entrada_Detalhe_Novo& editor);

    ui::DBEdit* DBEdit4 = nullptr; // asset code
    QToolButton* b_equipamento = nullptr;
    ui::DBText* DBText5 = nullptr; // asset description
    ui::DBMemo* DBMemo1 = nullptr; // the note
    db::DataSource* DS_HistoricoEquip = nullptr;

    // The assets of the invoice's cost distribution, searched by description.
    void b_equipamentoClick();
    // The code must name an asset of the invoice's cost distribution; its id and description follow.
    void DBEdit4Exit();

private:
    TF_Nota_Entrada_Detalhe_Novo& m_editor;
};

} // namespace xelpa
