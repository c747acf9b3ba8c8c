/*
 * Shows which inbound invoices delivered a purchase order, seen from one of its items. The
 * constructor prepares the query, binds the controls and turns the base form into a view without
 * new or save. The caller then passes the order's year and number and the material to AbreNotas,
 * which fills the grid and can be called again for another item. The upper panel does not depend
 * on that call: it follows the current row of the data set given to the constructor, so the caller
 * has to keep both on the same item.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_OC_Novo.h"
#include "framework/ColunasGrade.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"

#include <QAction>
#include <QToolButton>

namespace xelpa {

TF_Nota_Entrada_Detalhe_OC_Novo* F_Nota_Entrada_Detalhe_OC_Novo = nullptr;

namespace {

// Every invoice that delivered the order, newest number first, with the order item of the
// material. An invoice whose divergences were written off counts as closed whatever its state.
const char* const kNotas = R"(
SELECT MD.CODIGO CODIGO_MODELO_DOCUMENTO, N.ESPECIE, N.SERIE, N.NOTA_ENTRADA DOCUMENTO, N.DATA_EMISSAO,
       N.DATA_ENTRADA,
       CASE WHEN N.DATA_BAIXA_DIVERGENCIA IS NOT NULL THEN 'FECHADA'
            WHEN N.SITUACAO = 'A' THEN 'ABERTA'
            WHEN N.SITUACAO = 'C' THEN 'CANCELADA'
            WHEN N.SITUACAO = 'R' THEN 'DENEGADA'
            WHEN N.SITUACAO = 'D' THEN 'DIVERGÊNCIAS'
            WHEN N.SITUACAO = 'V' THEN 'ADVERTÊNCIAS'
            ELSE 'FECHADA' END DESCRICAO_SITUACAO,
       N.CODIGO_FORNECEDOR REMETENTE, F.RAZAO_SOCIAL, IC.QUANTIDADE, IC.CODIGO_UNIDADE_MEDIDA, IC.VALOR_UNITARIO,
       IC.VALOR_TOTAL
  FROM XELPA_MAT.V_ORDEM_COMPRA_ENTREGUE V
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = V.SEQUENCIAL_NOTA_ENTRADA
  JOIN XELPA_MAT.ITEM_COMPRA IC ON IC.ANO_ORDEM_COMPRA = V.ANO_ORDEM_COMPRA
                               AND IC.NUMERO_ORDEM_COMPRA = V.NUMERO_ORDEM_COMPRA
                               AND IC.CODIGO_MATERIAL = :CODIGO_MATERIAL
  LEFT JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN XELPA_FIS.MODELO_DOCUMENTO_EFD MD
         ON MD.ID_MODELO_DOCUMENTO_EFD = NVL(N.ID_MODELO_DOCUMENTO_EFD, C.ID_MODELO_DOCUMENTO_EFD)
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
 WHERE V.ANO_ORDEM_COMPRA = :ANO_ORDEM_COMPRA AND V.NUMERO_ORDEM_COMPRA = :NUMERO_ORDEM_COMPRA
 ORDER BY N.NOTA_ENTRADA DESC, N.SEQUENCIAL_NOTA_ENTRADA DESC)";

} // namespace

// The data set of order items is taken by reference and stays the caller's, so it must outlive
// this window. The query and both data sources are created with this window as their owner.
TF_Nota_Entrada_Detalhe_OC_Novo::TF_Nota_Entrada_Detalhe_OC_Novo(db::DataSet& itensOrdemCompra,
                                                                 QWidget* parent)
    : TF_DetailGrid5(parent)
    , DS_ItensOrdemCompra(new db::DataSource(this, &itensOrdemCompra))
    , Q_Notas(new db::Query(this))
    , DS_Notas(new db::DataSource(this, Q_Notas)) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_OC_Novo"));
    DS_ItensOrdemCompra->setObjectName(QStringLiteral("DS_ItensOrdemCompra"));
    Q_Notas->setObjectName(QStringLiteral("Q_Notas"));
    // The state names in the SQL carry accents, so the literal is decoded as UTF-8.
    Q_Notas->SQL().SetText(QString::fromUtf8(kNotas));
    DS_Notas->setObjectName(QStringLiteral("DS_Notas"));

    // Sets up the controls of the form, so the binding, the hiding of buttons and the grid
    // settings have to follow it.
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_OC_Novo&>(*this));
    setWindowTitle(QStringLiteral("Notas de Entrada vinculadas ao Item da Ordem de Compra"));
    ui::BindDataControls(this);

    // A window to look at: nothing here is created or saved.
    for (QToolButton* b : {B_Novo, B_Grava}) {
        b->setVisible(false);
        b->setEnabled(false);
    }
    // The actions are objects apart from the tool buttons, so hiding the buttons alone would leave
    // the commands within reach.
    for (QAction* a : {Novo1, Grava1}) {
        a->setVisible(false);
        a->setEnabled(false);
    }

    // The first name of each column must match a column or alias of kNotas, so renaming one there
    // means changing it here. Quantity and total value go through Somada to get a sum; the unit
    // price does not, as a sum of prices would mean nothing.
    ColunasGrade(*view_HistoricoOC, {
                                        {"CODIGO_MODELO_DOCUMENTO", "Mod.", 35},
                                        {"ESPECIE", "Esp.", 45},
                                        {"SERIE", "Série", 40},
                                        {"DOCUMENTO", "Documento", 75},
                                        {"DATA_EMISSAO", "Emissão", 80, "dd/mm/yyyy"},
                                        {"DATA_ENTRADA", "Entrada", 80, "dd/mm/yyyy"},
                                        {"DESCRICAO_SITUACAO", "Situação", 95},
                                        {"REMETENTE", "Remetente", 70},
                                        {"RAZAO_SOCIAL", "Razão Social", 220},
                                        Somada({"QUANTIDADE", "Quantidade", 95, ",0.0000;-,0.0000"}),
                                        {"CODIGO_UNIDADE_MEDIDA", "Unid.", 40},
                                        {"VALOR_UNITARIO", "Unitário", 90},
                                        Somada({"VALOR_TOTAL", "Valor Total", 100, ",0.00;-,0.00"}),
                                    });
    view_HistoricoOC->SetReadOnly(true);
    view_HistoricoOC->SetRowSelect(true);
    FirstTabField = view_HistoricoOC;
    resize(1000, 480);
}

// Clears the global pointer only if it still refers to this window, so destroying an older window
// does not erase the pointer to a newer one.
TF_Nota_Entrada_Detalhe_OC_Novo::~TF_Nota_Entrada_Detalhe_OC_Novo() {
    if (F_Nota_Entrada_Detalhe_OC_Novo == this)
        F_Nota_Entrada_Detalhe_OC_Novo = nullptr;
}

// Closes the query first so that it runs again with the new values. A null argument gives an empty
// grid, since the SQL compares all three with equality. The material must be an item of the order,
// because the join to the order items drops the invoices otherwise.
void TF_Nota_Entrada_Detalhe_OC_Novo::AbreNotas(const QVariant& anoOrdemCompra,
                                                const QVariant& numeroOrdemCompra,
                                                const QVariant& codigoMaterial) {
    Q_Notas->Close();
    Q_Notas->ParamByName(QStringLiteral("ANO_ORDEM_COMPRA")).SetValue(anoOrdemCompra);
    Q_Notas->ParamByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).SetValue(numeroOrdemCompra);
    Q_Notas->ParamByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(codigoMaterial);
    Q_Notas->Open();
}

} // namespace xelpa
