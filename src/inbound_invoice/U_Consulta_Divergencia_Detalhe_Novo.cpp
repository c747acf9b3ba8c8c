/*
 * Lists an invoice's open divergences in a read-only grid. The constructor prepares the query but
 * leaves it closed, so the invoice parameter has to be set and the query opened from outside. The
 * colouring and the weight test are free functions that other grids can share, as they depend on
 * nothing in the form.
 */
#include "inbound_invoice/U_Consulta_Divergencia_Detalhe_Novo.h"

#include "platform/core/Decimal.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"

namespace xelpa {

TF_Consulta_Divergencia_Detalhe_Novo* F_Consulta_Divergencia_Detalhe_Novo = nullptr;

namespace {

// Selected row: white on the dark blue 6956042 (BGR 0x6A238A).
const QColor kSelecao(0x8A, 0x23, 0x6A);

} // namespace

void PintaDivergencia(ui::DBGrid& grid) {
    // The handler keeps a reference to the grid, which therefore has to outlive it; it is stored
    // in that same grid.
    grid.SetOnCustomDraw([&grid](int row, int, ui::CellStyle& style) {
        // The selected row is settled first and returns, so a mandatory divergence shows white
        // instead of red while it is current.
        if (grid.currentIndex().row() == row) {
            style.background = kSelecao;
            style.foreground = Qt::white;
            return;
        }
        style.foreground =
            grid.Value(row, QStringLiteral("TIPO")).toString() == QLatin1String("O") ? Qt::red : Qt::black;
    });
}

bool DiferencaPesoEmFalta(const QVariant& diferenca) {
    const auto d = core::DecimalFromVariant(diferenca);
    return d && d->Round(0, core::RoundingMode::HalfEven) < core::Decimal();
}

TF_Consulta_Divergencia_Detalhe_Novo::TF_Consulta_Divergencia_Detalhe_Novo(QWidget* parent)
    : TF_Single_Form(parent) {
    setObjectName(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"));
    // The query and its source are created and named before the form is set up and its data
    // controls are bound.
    Q_Compra = new db::Query(this);
    Q_Compra->setObjectName(QStringLiteral("Q_Compra"));
    Q_Compra->SQL().SetText(QStringLiteral(R"(
SELECT D.ID_NOTA_ENTRADA_DIVERGENCIA, D.TIPO, D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B
  FROM XELPA_MAT.NOTA_ENTRADA_DIVERGENCIA D
 WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND D.SITUACAO <> 'R'
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_OCORR_ITEM OI
                    WHERE OI.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA)
 ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA)"));
    DS_Compra = new db::DataSource(this, Q_Compra);
    DS_Compra->setObjectName(QStringLiteral("DS_Compra"));
    SetupClient(static_cast<Ui::TF_Consulta_Divergencia_Detalhe_Novo&>(*this));
    setWindowTitle(QStringLiteral("Detalhes Divergências"));
    ui::BindDataControls(this);
    // The compared values are money, shown with the system's mask.
    for (const auto& [campo, titulo, largura, formato] : {std::tuple{"TIPO", "Tipo", 40, ""},
                                                          {"OCORRENCIA", "Ocorrência", 430, ""},
                                                          {"VALOR_A", "Valor A", 100, "###,###,##0.00"},
                                                          {"VALOR_B", "Valor B", 100, "###,###,##0.00"}})
        grdDivergencias->AddColumn({.fieldName = QLatin1String(campo),
                                    .caption = QString::fromUtf8(titulo),
                                    .width = largura,
                                    .displayFormat = QLatin1String(formato),
                                    .readOnly = true});
    // The grid as a whole is read-only and selects full rows, matching the row-wide highlight of
    // PintaDivergencia.
    grdDivergencias->SetReadOnly(true);
    grdDivergencias->SetRowSelect(true);
    PintaDivergencia(*grdDivergencias);
}

void TF_Consulta_Divergencia_Detalhe_Novo::FormShow() {
    TF_Single_Form::FormShow();
    grdDivergencias->setFocus(Qt::OtherFocusReason);
}

} // namespace xelpa
