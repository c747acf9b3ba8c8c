#pragma once
// The single-invoice report dialog ("Nota de Entrada"): shows the register's current invoice and
// its company, asks for the destination company, then previews (View) or prints (Print, after the
// printer dialog) the single-invoice report.

#include "C_Print_Form.h"
#include "ui_U_Rel_Nota_Entrada_Unica.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace db {
class Query;
}

namespace printing {

class TF_Rel_Nota_Entrada_Unica : public TF_Print_Form, public Ui::TF_Rel_Nota_Entrada_Unica {
    Q_OBJECT
public:
    // `notas`: the register's header record; its current row is the invoice.
    explicit TF_Rel_Nota_Entrada_Unica(db::Query& notas, QWidget* parent = nullptr);
    ~TF_Rel_Nota_Entrada_Unica() override;

    db::Query* BuscaEmpresa;

    // The typed destination company exists.
    bool EmpresaDestinoOK = false;

    void BtnPesquisaEmpresaDestinoClick();
    void EmpresaDestinoIDExit();
    // View and Print: Print asks for the printer first.
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;
    void BtnCloseClick();

protected:
    void FormShow() override;

private:
    db::Query& m_notas;
};

} // namespace printing
