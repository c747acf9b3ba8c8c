#pragma once
// Detail editor, translated twin of TF_DetailGrid2: the same protocol with the master
// (NovoRegistro, AlteraRegistro, ExcluiRegistro, ConsultaRegistro, OnCommit inside the save
// transaction), its two questions and its captions in the session's interface language, and a
// title-click sort for its grids. Novo and Grava are ordinary operations here.

#include "framework/DetailEditorBase.h"

#include "ui_C_DetailGrid5.h"

namespace ui {
class DBGrid;
}

namespace xelpa {

class TF_DetailGrid5 : public DetailEditorBase, public Ui::TF_DetailGrid5_ToolBar {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    QToolButton* BotaoDoComando(ComandoBarra comando) const override {
        return botaoDaBarra<Ui::TF_DetailGrid5_ToolBar>(*this, comando);
    }

    // The texts of the interface language: "Deseja excluir registro?" and "Dados alterados.
    // Deseja gravar o registro?" in Portuguese.
    static QString IDS_0();
    static QString IDS_1();

    // The protocol (NovoRegistro and AlteraRegistro come from the base)
    // Asks IDS_0 when Pergunta is true; otherwise Retorno is the answer (6 for Yes).
    void ExcluiRegistro(db::DataSet& MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(db::DataSet& MTable);

    void Novo();
    void Grava();
    // The focused control writes its pending value and runs its exit rule; the focus comes back.
    void ExecutaOnExit();

    void B_NovoClick() override;
    void B_GravaClick() override;
    // Title-click sort of a grid on its query (always ascending).
    void CliqueTitulo(ui::DBGrid& grid, int column);

protected:
    void FormShow() override;
    bool FormClose() override;
    void novoRegistro() override { Novo(); }
    void gravaRegistro() override { Grava(); }

private:
    void aplicaIdioma();
};

} // namespace xelpa
