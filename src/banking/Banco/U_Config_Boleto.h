#pragma once
// The field editor of a bar-code type's map: one row of the type editor's Q_Config_Boleto (order,
// the modality column that receives the characters, description, first position, length and
// whether the positions count in the bar code or in the typed line).

#include "framework/C_DetailGrid2.h"

#include "ui_U_Config_Boleto.h"

namespace db {
class DataSource;
} // namespace db

namespace banking {

class TF_TipoCodBar;

class TF_Config_Boleto : public xelpa::TF_DetailGrid2, public Ui::TF_Config_Boleto {
    Q_OBJECT
public:
    explicit TF_Config_Boleto(TF_TipoCodBar& tipo);

    // Leaving "Campo": a name that is no modality column is told at once (the save refuses it);
    // a valid one becomes the description of a new row that has none.
    void DBEdit2Exit();
    // The modality columns, for "Campo".
    void B_CampoClick();

private:
    TF_TipoCodBar& m_tipo;
};

} // namespace banking
