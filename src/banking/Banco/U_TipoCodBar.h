#pragma once
// The bar-code type editor: a type of the bank editor's Q_TipoCodBar (its description and whether it
// is the bank's default) and its field map, whose rows are edited in TF_Config_Boleto. The map
// says which characters of a slip's bar code or typed line go into which column of the payment
// modality row.

#include "framework/C_DetailGrid2.h"

#include "ui_U_TipoCodBar.h"

class QToolButton;

namespace db {
class DataSource;
class Query;
} // namespace db

namespace banking {

class TF_Banco_Detalhe;
class TF_Config_Boleto;

class TF_TipoCodBar : public xelpa::TF_DetailGrid2, public Ui::TF_TipoCodBar {
    Q_OBJECT
public:
    explicit TF_TipoCodBar(TF_Banco_Detalhe& banco);
    ~TF_TipoCodBar() override;

    TF_Banco_Detalhe& F_Banco_Detalhe;
    // The map of the type, ordered by kind and order.
    db::Query* Q_Config_Boleto = nullptr;
    db::DataSource* DS_Config_Boleto = nullptr;
    TF_Config_Boleto* F_Config_Boleto = nullptr;

    // The one handler of the map's three buttons.
    void ChamaCadastroConfigBoleto(QToolButton* botao);
    void Q_Config_BoletoAfterInsert();
    void Q_Config_BoletoBeforePost();

protected:
    void FormShow() override;
};

} // namespace banking
