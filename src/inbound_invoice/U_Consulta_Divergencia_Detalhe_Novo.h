#pragma once
// The pending divergences of an invoice, shown when a check leaves it with divergences: the rows
// not yet resolved that no purchase occurrence handles (those belong to the divergence console).

#include "framework/C_Global_Form.h"
#include "ui_U_Consulta_Divergencia_Detalhe_Novo.h"

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBGrid;
} // namespace ui

namespace xelpa {

class TF_Consulta_Divergencia_Detalhe_Novo : public TF_Single_Form,
                                             public Ui::TF_Consulta_Divergencia_Detalhe_Novo {
    Q_OBJECT
public:
    explicit TF_Consulta_Divergencia_Detalhe_Novo(QWidget* parent = nullptr);

    db::Query* Q_Compra; // parameter SEQUENCIAL_NOTA_ENTRADA
    db::DataSource* DS_Compra;

protected:
    void FormShow() override;
};

// Mandatory divergences in red, the selected row white on dark blue.
void PintaDivergencia(ui::DBGrid& grid);
// A weight difference of the physical reception that, rounded to whole kilograms, is a shortage
// (drawn red and bold).
bool DiferencaPesoEmFalta(const QVariant& diferenca);

// Created once by the invoice editor, which releases it.
extern TF_Consulta_Divergencia_Detalhe_Novo* F_Consulta_Divergencia_Detalhe_Novo;

} // namespace xelpa
