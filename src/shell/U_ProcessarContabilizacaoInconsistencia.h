#pragma once
// The list of online-accounting inconsistencies the server recorded for a failed posting.

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QDialog>

class QToolButton;

namespace ui {
class DBGrid;
}

namespace shell {

class TF_ProcessarContabilizacaoInconsistencia : public QDialog {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void B_ImprimeClick();
    void RelatorioBeforePrint();

    db::Query* Q_Inconsistencia;
    db::DataSource* DS_Inconsistencia;
    ui::DBGrid* cxGrid1;
    QToolButton* B_Imprime;
    QToolButton* B_Sair;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

protected:
    void showEvent(QShowEvent* e) override;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

} // namespace shell
