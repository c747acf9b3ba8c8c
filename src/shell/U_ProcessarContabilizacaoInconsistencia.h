#pragma once
// The list of online-accounting inconsistencies the server recorded for a failed posting.

#include "framework/C_Global_Form.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

class QToolButton;

namespace ui {
class DBGrid;
}

namespace shell {

class TF_ProcessarContabilizacaoInconsistencia : public xelpa::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void B_ImprimeClick();
    void RelatorioBeforePrint();

    db::Query* Q_Inconsistencia;
    db::DataSource* DS_Inconsistencia;
    ui::DBGrid* cxGrid1;
    QToolButton* B_Imprime;
    QString sEmpresaContabil;
    QString sPeriodoContabil;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

} // namespace shell
