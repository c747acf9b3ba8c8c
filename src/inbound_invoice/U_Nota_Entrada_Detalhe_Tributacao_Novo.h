#pragma once
// The dialog of a manual row of the invoice's tax book: exempt or other amounts of ICMS or IPI for
// the CFOP of the taxes tab. A detail editor over the invoice editor's Q_Grid_Tributacao.

#include "framework/C_DetailGrid2.h"

namespace db {
class DataSource;
}
namespace ui {
class DBEdit;
class DBRadioGroup;
} // namespace ui
class QFrame;

namespace xelpa {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_Entrada_Detalhe_Tributacao_Novo : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Tributacao_Novo(TF_Nota_Entrada_Detalhe_Novo& editor);

    QFrame* PnlTributacao = nullptr;
    ui::DBEdit* DBEdit1 = nullptr;  // base
    ui::DBRadioGroup* cx = nullptr; // taxation kind
    ui::DBRadioGroup* rtipoimposto = nullptr;
    ui::DBEdit* DBEdit2 = nullptr; // rate
    ui::DBEdit* DBEdit3 = nullptr; // value
    ui::DBEdit* DBEdit4 = nullptr; // corresponding rate
    ui::DBEdit* DBEdit5 = nullptr; // observations
    db::DataSource* ds_grid_tributacao = nullptr;

    // Before a new row: the tax type may be chosen and the panel is shown.
    void PreparaNovo();
    // Base, kind, rate and value open only for a manual row of a non-freight invoice.
    void HabilitaDesabilita();
    void B_NovoClick() override;

protected:
    void FormShow() override;

private:
    void DBEdit2Exit();
    void cxExit();

    TF_Nota_Entrada_Detalhe_Novo& m_editor;
};

} // namespace xelpa
