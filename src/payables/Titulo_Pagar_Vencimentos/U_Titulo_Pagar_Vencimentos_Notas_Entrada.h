#pragma once
// "Vencimentos da Nota de Entrada": the payables of one inbound invoice, read only, with what is
// still open and what was paid of each. A payable belongs to the invoice when it names the invoice
// or is linked to it through the invoice's due dates (XELPA_MAT.VENCIMENTOS_NOTA); either way it is
// listed once.

#include "framework/C_Global_Form.h"

#include "ui_U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace payables {

class TF_Titulo_Pagar_Vencimentos_Notas_Entrada : public xelpa::TF_Single_Form5,
                                                  public Ui::TF_Titulo_Pagar_Vencimentos_Notas_Entrada {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_Vencimentos_Notas_Entrada(QWidget* parent = nullptr);
    ~TF_Titulo_Pagar_Vencimentos_Notas_Entrada() override;

    // The invoice, set by the caller before the show.
    qint64 pb_Sequencial_Nota_Entrada = 0;

    db::Query* Q_VencimentosNotaEntrada = nullptr;
    db::DataSource* DS_VencimentosNotaEntrada = nullptr;

protected:
    void FormShow() override;
};

// Shows the list of the invoice's payables modally over `parent` and frees it when it closes.
void MostraVencimentosNota(QWidget* parent, qint64 sequencialNotaEntrada);

} // namespace payables
