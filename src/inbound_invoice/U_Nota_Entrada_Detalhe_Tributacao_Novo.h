#pragma once
// The dialog of a manual row of the invoice's tax book: exempt or other amounts of ICMS or IPI for
// the CFOP of the taxes tab. A detail editor over the invoice editor's Q_Grid_Tributacao.

#include "framework/C_DetailGrid2.h"
#include "ui_U_Nota_Entrada_Detalhe_Tributacao_Novo.h"

namespace db {
class DataSource;
}

namespace xelpa {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_Entrada_Detalhe_Tributacao_Novo : public TF_DetailGrid2,
                                                public Ui::TF_Nota_Entrada_Detalhe_Tributacao_Novo {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Tributacao_Novo(TF_Nota_Entrada_Detalhe_Novo& editor);
    // The controls of the .ui are members of the generated class this form inherits, named as in
    // Designer. The names that do not say what they hold: cx taxation kind, DBEdit1 base, DBEdit2
    // rate, DBEdit3 value, DBEdit4 corresponding rate, DBEdit5 observations.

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
