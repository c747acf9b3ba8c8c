#include "payables/U_Titulo_Pagar.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

namespace payables {

TF_Titulo_Pagar::TF_Titulo_Pagar(QWidget* parent)
    : TF_EntryGrid2(parent)
    , MotorTituloPagar(true) {
    setObjectName(QStringLiteral("F_Titulo_Pagar"));
    setWindowTitle(QStringLiteral("Títulos a Pagar"));
    MainTable = Q_TituloPagar;
    DS_TituloPagar = new db::DataSource(this, Q_TituloPagar);
    DS_TituloPagar->setObjectName(QStringLiteral("DS_TituloPagar"));
}

TF_Titulo_Pagar::~TF_Titulo_Pagar() = default;

} // namespace payables
