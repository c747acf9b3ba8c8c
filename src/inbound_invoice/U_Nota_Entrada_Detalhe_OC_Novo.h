#pragma once
// The invoices linked to one purchase-order item: a read-only window whose top panel shows the
// order item (the invoice editor's current row of its order items) and whose grid lists every
// invoice that delivered that order, with the order item's quantity and values and their sums.

#include "framework/C_DetailGrid5.h"
#include "ui_U_Nota_Entrada_Detalhe_OC_Novo.h"

namespace db {
class DataSet;
class DataSource;
class Query;
} // namespace db

namespace xelpa {

class TF_Nota_Entrada_Detalhe_OC_Novo : public TF_DetailGrid5, public Ui::TF_Nota_Entrada_Detalhe_OC_Novo {
    Q_OBJECT
public:
    // The panel shows the current row of `itensOrdemCompra` (the editor's Q_ItensOrdemCompra).
    explicit TF_Nota_Entrada_Detalhe_OC_Novo(db::DataSet& itensOrdemCompra, QWidget* parent = nullptr);
    // The controls of the .ui are members of the generated class this form inherits, named as in
    // Designer; DBText3 shows the material's code and name.
    ~TF_Nota_Entrada_Detalhe_OC_Novo() override;

    db::DataSource* DS_ItensOrdemCompra;
    // Parameters ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA and CODIGO_MATERIAL.
    db::Query* Q_Notas;
    db::DataSource* DS_Notas;

    // Reopens Q_Notas for one order item.
    void AbreNotas(const QVariant& anoOrdemCompra, const QVariant& numeroOrdemCompra,
                   const QVariant& codigoMaterial);
};

// Set while the invoice editor shows the window.
extern TF_Nota_Entrada_Detalhe_OC_Novo* F_Nota_Entrada_Detalhe_OC_Novo;

} // namespace xelpa
