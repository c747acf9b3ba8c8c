#pragma once
// The list of online-accounting inconsistencies the server recorded for a failed posting.

#include "framework/C_Global_Form.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"

#include "ui_U_ProcessarContabilizacaoInconsistencia.h"
#include <memory>

class QToolButton;

namespace ui {
class DBGrid;
}

namespace shell {

class TF_ProcessarContabilizacaoInconsistencia : public xelpa::TF_Single_Form5,
                                                 public Ui::TF_ProcessarContabilizacaoInconsistencia {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    void FormCreate();
    void FormShow() override;
    void B_ImprimeClick();
    void RelatorioBeforePrint();

    db::Query* Q_Inconsistencia;
    db::DataSource* DS_Inconsistencia;
    // The A4 list of the same rows, printed by B_Imprime.
    std::unique_ptr<report::Report> Relatorio;
    report::Label* pplbEmpresa;
    report::Label* pplbPeriodo;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

private:
    void criaRelatorio();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

} // namespace shell
