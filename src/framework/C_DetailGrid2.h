#pragma once
// Detail editor: a modal window that edits one record of a dataset owned by another window (the
// master). The master hands over its own query and asks for a new record (NovoRegistro), a
// change (AlteraRegistro), a delete (ExcluiRegistro) or a read-only view (ConsultaRegistro); the
// editor edits the master's current record in place and writes it inside one transaction on the
// shared session, with the hook OnCommit running after the rows are written and before the
// commit, so that a failing hook undoes the whole change.
//
// The master's query must use cached updates with an update object that writes its rows.

#include "framework/DetailEditorBase.h"

#include "ui_C_DetailGrid2.h"

namespace xelpa {

class TF_DetailGrid2 : public DetailEditorBase, public Ui::TF_DetailGrid2_ToolBar {
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget* parent = nullptr);
    ~TF_DetailGrid2() override;

    QToolButton* BotaoDoComando(ComandoBarra comando) const override {
        return botaoDaBarra<Ui::TF_DetailGrid2_ToolBar>(*this, comando);
    }

    // The protocol (NovoRegistro and AlteraRegistro come from the base)
    void ExcluiRegistro(db::DataSet& MTable);
    void ConsultaRegistro(db::DataSet& MTable);

    // Record operations
    virtual void Novo();
    virtual void Grava();
    // Runs the exit rule of the focused data-aware edit now (a tool-bar button takes no focus).
    void ExecutaOnExit();

    // Handlers
    void B_NovoClick() override;
    void B_GravaClick() override;

protected:
    void FormShow() override;
    bool FormClose() override;
    void novoRegistro() override { Novo(); }
    void gravaRegistro() override { Grava(); }

private:
    QPointer<QWidget> CurrentComponent;
};

} // namespace xelpa
