#pragma once
// The supplier's trip expenses that no item has taken yet: the user ticks expenses and saves;
// each ticked expense becomes a financial distribution row of the current item, linked to it, all
// in one transaction.

#include "framework/C_EntryGrid2.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
} // namespace db

namespace invoice_items {

class TF_Nota_Entrada_Detalhe_Item_Despesa_Novo : public xelpa::TF_EntryGrid2,
                                                  public Ui::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo {
    Q_OBJECT
public:
    // `item`: the current item row (invoice, material, warehouse).
    explicit TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(db::DataSet& item, QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Item_Despesa_Novo() override;

    db::Query* Q_ViagemDespesa;
    db::DataSource* DS_ViagemDespesa;

    // Opens the expenses of the supplier whose account belongs to the company.
    void AbreDespesas(const QVariant& codigoEmpresa, const QVariant& codigoFornecedor);

    void edPesquisaExit();
    void btnLocalizarClick();
    void btnMarcarTodosImportarClick();
    void btnDesmarcarTodosImportarClick();
    void btnInverterTodosImportarClick();
    void ds_ViagemDespesaUpdateData();
    void btnGravarClick();
    void B_FiltroClick() override {}

protected:
    void FormShow() override;

private:
    // Sets SELECIONADO of every row: 1, 0, or (−1) the opposite of its value.
    void marca(int valor);
    QPointer<db::DataSet> m_item;
    QString m_sqlInicial;
};

extern TF_Nota_Entrada_Detalhe_Item_Despesa_Novo* F_Nota_Entrada_Detalhe_Item_Despesa_Novo;

} // namespace invoice_items
