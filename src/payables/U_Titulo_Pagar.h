#pragma once
// The payable list form and, through the engine it is built on, the data engine of every payable:
// its main query is the engine's Q_TituloPagar. The invoice editor's payable actions create one,
// drive it without showing it and free it at the end of the action; the payable editor binds to
// its DS_TituloPagar.

#include "framework/C_EntryGrid2.h"
#include "payables/MotorTituloPagar.h"

namespace db {
class DataSource;
} // namespace db

namespace payables {

class TF_Titulo_Pagar : public xelpa::TF_EntryGrid2, public MotorTituloPagar {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar(QWidget* parent = nullptr);
    ~TF_Titulo_Pagar() override;

    db::DataSource* DS_TituloPagar = nullptr;

    void B_FiltroClick() override {}
};

} // namespace payables
