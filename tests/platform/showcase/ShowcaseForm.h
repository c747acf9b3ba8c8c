#pragma once
// A small form over a scratch table that shows how screens use the platform: a layout declared in
// ShowcaseForm.ui with bound controls and a grid, a save in one transaction, a confirmed delete and
// a refusal that aborts silently.

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"

#include <QDialog>
#include <QToolButton>

class TF_Showcase : public QDialog {
    Q_OBJECT
public:
    explicit TF_Showcase(QWidget* parent = nullptr);

    void B_NovoClick();
    void B_GravaClick();
    void B_ExcluiClick();

    db::Query* Q_Produto;
    db::UpdateSql* Upd_Produto;
    db::DataSource* DS_Produto;
    ui::DBEdit* E_Nome;
    ui::DBEdit* E_Valor;
    ui::DBCheckBox* Ck_Ativo;
    ui::DBGrid* Grid;
    QToolButton* B_Novo;
    QToolButton* B_Grava;
    QToolButton* B_Exclui;
};
