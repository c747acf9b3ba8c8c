// The item editor: the CIAP instalments of the item's asset.
#include "invoice_items/ServicosNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Ciap.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Ciap.h"

namespace invoice_items {

namespace {

// The largest instalment count offered; the credit is spread over 48 months by default.
constexpr int kParcelasCiap = 48;

} // namespace

// Fills the page tsCiap, which criaAbaBem sets, so that method has to run first. The widgets used
// later are copied to members because the generated form object ends with this method.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaCiap() {
    Q_CiapBem = CriaCiapBem(this);
    auto* ds = new db::DataSource(this, Q_CiapBem);
    ds->setObjectName(QStringLiteral("DS_CiapBem"));
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Ciap ciap;
    ciap.setupUi(tsCiap);
    cxGridCiap = ciap.cxGridCiap;
    cbGerarCiap = ciap.cbGerarCiap;
    cbParcelasCiap = ciap.cbParcelasCiap;
    edtValorParcelaCiap = ciap.edtValorParcelaCiap;
    btnGerarParcelas = ciap.btnGerarParcelas;
    // Entry 0 is the empty entry; entry n is n instalments.
    cbParcelasCiap->addItem(QString());
    for (int n = 1; n <= kParcelasCiap; ++n)
        cbParcelasCiap->addItem(QString::number(n));
    // The activated signal comes only from a choice by the user; setting the index in code does
    // not run the handler.
    ui::Connect(cbParcelasCiap, &QComboBox::activated, this, [this] { cbParcelasCiapChange(); });
    ui::Connect(btnGerarParcelas, &QPushButton::clicked, this, [this] { btnGerarParcelasClick(); });
}

// The list index is itself the number of instalments, so entry 12 stores 12 and the empty entry
// stores 0. The field is written only while the item is being edited, but the instalment value is
// recalculated in either case.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbParcelasCiapChange() {
    const int parcelas = cbParcelasCiap->currentIndex();
    if (emEdicao())
        item().FieldByName(QStringLiteral("NUMERO_PARCELA_CIAP_BEM")).SetValue(parcelas);
    edtValorParcelaCiap->setText(ValorParcelaCiap(dec("VALOR_BASE_CIAP_BEM"), parcelas).ToString());
}

// Generates the instalments between two saves of the item: the first stores the chosen count
// before GerarParcelasCiap works on the item, the second stores what the row holds after it. Then
// the list is read again. Without asset generation it returns silently.
void TF_Nota_Entrada_Detalhe_Item_Novo::btnGerarParcelasClick() {
    const ControlePatrimonial controle{controle_patrimonial, vOperacaoControlePatrimonial};
    if (!controle.GeraBens())
        return;
    // Covers both the empty entry, index 0, and no choice at all, index -1.
    if (cbParcelasCiap->currentIndex() <= 0) {
        ui::MessageDlg(
            QStringLiteral("O número de parcelas do CIAP deve ser informado. Por favor verifique!"),
            ui::mtError, ui::mbOK);
        core::Abort();
    }
    if (emEdicao())
        item()
            .FieldByName(QStringLiteral("NUMERO_PARCELA_CIAP_BEM"))
            .SetValue(cbParcelasCiap->currentIndex());
    gravaItemAntes();
    // A hidden value box and a text that does not parse both pass zero.
    const core::Decimal valorParcela =
        edtValorParcelaCiap->isVisible()
            ? core::Decimal::Parse(edtValorParcelaCiap->text().toStdString()).value_or(core::Decimal())
            : core::Decimal();
    if (const auto recusa = GerarParcelasCiap(item(), valorParcela)) {
        ui::MessageDlg(*recusa, ui::mtError, ui::mbOK);
        core::Abort();
    }
    gravaItemAntes();
    AbreCiapBem(*Q_CiapBem, campo("SEQUENCIAL_ITEM_ENTRADA"), cabecalhoCampo("DATA_ENTRADA").toDateTime());
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::validaSomaParcelaCIAPBem() {
    // Without a current item there is nothing to check, which counts as passed.
    db::Query& it = item();
    if (!it.Active() || it.IsEmpty())
        return true;
    // The namespace is needed: the member of the same name would otherwise hide the free function.
    return invoice_items::validaSomaParcelaCIAPBem(it, {controle_patrimonial, vOperacaoControlePatrimonial},
                                                   *Q_CiapBem, cabecalhoCampo("DATA_ENTRADA").toDateTime());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::excluirCiapItem(const QVariant& sequencial_item_entrada) {
    invoice_items::excluirCiapItem(sequencial_item_entrada);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::geraCiapTag0() {}

} // namespace invoice_items
