#pragma once
// The pre-print dialog of an inbound invoice ("Impressão"): completes, on the register's current
// invoice row, the client, the carrier and the rural property that the printed document shows.
// What shows depends on the installation's `calculo_faturamento`: METODO_A (client required,
// property among the client's cooperative properties), METODO_C (no client, property among the
// cattle-purchasing properties), anything else (client required, no property).
// OK writes the row in one unit of work; Cancel cancels the row's edit.

#include "framework/C_Filter.h"
#include "platform/core/Chave.h"
#include "ui_U_Nota_Entrada_Impressao.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBEdit;
class DBText;
} // namespace ui

namespace printing {

// The invoice being printed: the register's header record (its current row) and the rural
// property chosen for the print, which the self-numbering layouts read.
struct NotaEmImpressao {
    db::Query* Q_Nota_Entrada = nullptr;
    core::Chave id_propriedade;
};

class TF_Nota_Entrada_Impressao : public xelpa::TFilter, public Ui::TF_Nota_Entrada_Impressao {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Impressao(NotaEmImpressao& nota, QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Impressao() override;

    db::DataSource* DS_Nota_Entrada;

    void b_ClienteClick();
    void DBEdit1Exit();
    void b_transportadoraClick();
    void DBEdit2Exit();
    void b_propriedadeClick();
    void Edit_PropriedadeExit();
    void B_OKClick() override;
    void B_CancelaClick() override;

protected:
    void FormShow() override;

private:
    db::Query& nota() const { return *m_nota.Q_Nota_Entrada; }
    void editaNota();

    NotaEmImpressao& m_nota;
    QString m_metodo;
};

} // namespace printing
