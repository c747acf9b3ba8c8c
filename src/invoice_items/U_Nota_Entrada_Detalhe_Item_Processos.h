#pragma once
// The processes (administrative or judicial) that kept an item's social-security contribution, in
// whole or in part, from being withheld, with the amount each one kept, for one kind of
// withholding ("P" principal, "A" additional). Each change is written at once.

#include "framework/C_Global_Form.h"
#include "platform/core/Decimal.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Processos.h"
#include <QVariant>

class QToolButton;

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class DBGrid;
}

namespace invoice_items {

class TF_Nota_Entrada_Detalhe_Item_Processos : public xelpa::TF_Single_Form5,
                                               public Ui::TF_Nota_Entrada_Detalhe_Item_Processos {
    Q_OBJECT
public:
    TF_Nota_Entrada_Detalhe_Item_Processos(QWidget* AOwner, const QVariant& pSequencialItemEntrada,
                                           const QString& pTipo, const QVariant& pCodigoEmpresa);

    // The sum of the amounts of every listed process.
    core::Decimal valorTotalDosProcessos();

    db::Query* qryItemProcesso;
    db::UpdateSql* updItemProcesso;
    db::DataSource* dsItemProcesso;

    void FormShow() override;
    void B_SairClick() override;
    void b_add_obj_custo_empenhoClick();
    void b_exc_obj_custo_empenhoClick();
    // The ellipsis of the "Processo" column: the choice of the process and its suspension.
    void EscolheProcesso();

private:
    void criaConsulta();
    void criaColunas();

    QVariant FSequencialItemEntrada;
    QString FTipo;
    QVariant FCodigoEmpresa;
};

// The processes of the company's head office with their suspensions, for the process choice
// (bound :CODIGO_EMPRESA); the first column is the suspension's id.
QString SqlPesquisaProcessoSuspensao();

// Shows the dialog modally for one item and kind and returns the total of its processes.
core::Decimal ProcessosRetencao(QWidget* dono, const QVariant& sequencialItemEntrada, const QString& tipo,
                                const QVariant& codigoEmpresa);

} // namespace invoice_items
