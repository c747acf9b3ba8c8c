// The item editor: the CIAP instalments of the item's asset.
#include "framework/C_Global_Form.h"
#include "invoice_items/CiapItemEntrada.h"
#include "invoice_items/ConsultasItem.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace invoice_items {

namespace {

// The largest instalment count offered; the credit is spread over 48 months by default.
constexpr int kParcelasCiap = 48;

} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaCiap() {
    // The order matters: setupUi creates the grid, the combo and the buttons, so columns, entries
    // and connections can only follow it.
    Q_CiapBem = CriaCiapBem(this);
    auto* ds = new db::DataSource(this, Q_CiapBem);
    ds->setObjectName(QStringLiteral("DS_CiapBem"));
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Ciap::setupUi(tsCiap);
    // Only the value of an instalment is typed; the footer adds them up.
    const char* const moeda = "R$ ,0.000;-R$ ,0.000";
    ColunasGrade(*cxGridCiap, {{"NUMERO_PARCELA", "Parcela", 60},
                               {"ANO", "Ano", 60},
                               {"MES", "Mês", 50},
                               {"VALOR", "Valor", 120, moeda, false, true, ui::SummaryKind::Sum, moeda}});
    // Entry 0 is the empty entry; entry n is n instalments.
    cbParcelasCiap->addItem(QString());
    // The entry's index is the instalment count, from 0 to 48. The other methods read and set
    // currentIndex directly as a count, so an extra entry or another order would change the
    // numbers stored.
    for (int n = 1; n <= kParcelasCiap; ++n)
        cbParcelasCiap->addItem(QString::number(n));
    xelpa::SetOnExit(cbParcelasCiap, [this](QObject*) { cbParcelasCiapExit(); });
    // The clicked signal comes from the user's click and not from setChecked, so a box that
    // changes with the current row does not reach the branch that erases the CIAP data.
    ui::Connect(cbGerarCiap, &QCheckBox::clicked, this, [this] { cbGerarCiapClick(true); });
    xelpa::SetOnExit(DBEditCreditoCiap, [this](QObject*) { DBEditCreditoCiapExit(); });
    // The activated signal fires on the user's choice and not on setCurrentIndex, so
    // mostraParcelasCiap can move the combo without writing to the item.
    ui::Connect(cbParcelasCiap, &QComboBox::activated, this, [this] { cbParcelasCiapChange(); });
    ui::Connect(btnGerarParcelas, &QPushButton::clicked, this, [this] { btnGerarParcelasClick(); });
}

// Serves both the click and the refresh made by mostraAbaBem; `usuario` tells them apart, and the
// stored CIAP data is cleared only when it is true.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbGerarCiapClick(bool usuario) {
    const bool transferencia = vOperacaoControlePatrimonial == u"T";
    // A ticked box is not enough: when the row is not in edit the else branch runs, which closes
    // the instalments and disables the grid but leaves the stored values alone.
    const bool gera = cbGerarCiap->isChecked() && emEdicao();
    for (QWidget* w : std::initializer_list<QWidget*>{DBEditCreditoCiap, btnGerarParcelas})
        w->setVisible(gera);
    // An acquisition spreads the credit over 48 months; a transfer chooses the count.
    for (QWidget* w :
         std::initializer_list<QWidget*>{cbParcelasCiap, edtValorParcelaCiap, dbeValorOriginalCiap})
        w->setVisible(gera && transferencia);
    if (gera) {
        cxGridCiap->setEnabled(true);
        cxGridCiap->SetReadOnly(!transferencia);
        item()
            .FieldByName(QStringLiteral("NUMERO_PARCELA_CIAP_BEM"))
            .SetValue(transferencia ? QVariant() : QVariant(kParcelasCiap));
        AbreCiapBem(*Q_CiapBem, campo("SEQUENCIAL_ITEM_ENTRADA"),
                    cabecalhoCampo("DATA_ENTRADA").toDateTime());
    } else {
        edtValorParcelaCiap->setText(QStringLiteral("0"));
        if (usuario && emEdicao()) {
            db::Query& it = item();
            it.FieldByName(QStringLiteral("GERAR_CIAP_BEM")).SetValue(0);
            // The old base must be read before the loop sets the field to zero. With a base of
            // 4800 the pair becomes 4800 and 0, so Base_Depreciacao_Bem sees a change; with a base
            // of 0 the pair is equal.
            valorBaseCiapOld = dec("VALOR_BASE_CIAP_BEM");
            valorBaseCiapNew = core::Decimal();
            for (const char* c :
                 {"VALOR_BASE_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM", "NUMERO_PARCELA_CIAP_BEM"})
                it.FieldByName(QLatin1String(c)).SetValue(0);
            // The zeroed fields are saved first and the item's instalments are deleted after that.
            gravaItemSemEventos();
            excluirCiapItem(campo("SEQUENCIAL_ITEM_ENTRADA"));
        }
        Q_CiapBem->Close();
        cxGridCiap->setEnabled(false);
    }
    mostraParcelasCiap();
    Base_Depreciacao_Bem();
}

// Keeps the count and the original credit in step with the credit typed. A credit of 4800 with no
// count gets 48 instalments and an original credit of 4800; a credit of 0 sets the count to null.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditCreditoCiapExit() {
    if (!emEdicao())
        return;
    db::Field& parcelas = item().FieldByName(QStringLiteral("NUMERO_PARCELA_CIAP_BEM"));
    const core::Decimal credito = dec("VALOR_BASE_CIAP_BEM");
    if (!credito.IsZero() && parcelas.AsInteger() == 0)
        parcelas.SetValue(kParcelasCiap);
    if (credito.IsZero())
        parcelas.SetValue(QVariant());
    valorBaseCiapNew = credito;
    if (parcelas.AsInteger() == kParcelasCiap)
        item().FieldByName(QStringLiteral("VALOR_ORIGINAL_CIAP_BEM")).SetAsBCD(credito);
    // The combo must show the row's count before cbParcelasCiapChange runs below, because that
    // method takes the count from the combo and writes it back to the row.
    mostraParcelasCiap();
    if (valorBaseCiapOld != valorBaseCiapNew) {
        edtValorParcelaCiap->setText(QStringLiteral("0"));
        Base_Depreciacao_Bem();
        if (vOperacaoControlePatrimonial == u"T")
            cbParcelasCiapChange();
    }
    // Updated last, since the comparison above needs the previous credit. Leaving the field again
    // without a change then recalculates nothing.
    valorBaseCiapOld = credito;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraParcelasCiap() {
    const int parcelas = item().Active() && !item().IsEmpty()
                             ? item().FieldByName(QStringLiteral("NUMERO_PARCELA_CIAP_BEM")).AsInteger()
                             : 0;
    // A count outside 0 to 48 shows the empty entry: 60 selects index 0. The value in the row is
    // not changed.
    cbParcelasCiap->setCurrentIndex(parcelas >= 0 && parcelas <= kParcelasCiap ? parcelas : 0);
}

// Stores the chosen count when the row is in edit. The value of one instalment is shown in either
// case, worked out from the row's credit.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbParcelasCiapChange() {
    const int parcelas = cbParcelasCiap->currentIndex();
    if (emEdicao())
        item().FieldByName(QStringLiteral("NUMERO_PARCELA_CIAP_BEM")).SetValue(parcelas);
    // Every digit of the quotient, with the decimal comma the clerk types.
    edtValorParcelaCiap->setText(
        text::DecimalToStrBR(ValorParcelaCiap(dec("VALOR_BASE_CIAP_BEM"), parcelas)));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::cbParcelasCiapExit() {
    // With fewer instalments than 48 the original credit is typed and must exceed the credit; with
    // 48 it is the credit.
    const bool todas = cbParcelasCiap->currentIndex() == kParcelasCiap;
    dbeValorOriginalCiap->setEnabled(!todas);
    if (!emEdicao())
        return;
    db::Field& original = item().FieldByName(QStringLiteral("VALOR_ORIGINAL_CIAP_BEM"));
    // An original credit equal to the credit is taken as left over from the 48 instalment case and
    // set to zero. With a credit of 1200, going from 48 to 24 turns an original of 1200 into 0,
    // while one of 2400 is kept.
    if (todas)
        original.SetAsBCD(dec("VALOR_BASE_CIAP_BEM"));
    else if (!original.IsNull() && original.AsBCD() == dec("VALOR_BASE_CIAP_BEM"))
        original.SetAsBCD(core::Decimal());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnGerarParcelasClick() {
    const ControlePatrimonial controle{controle_patrimonial, vOperacaoControlePatrimonial};
    if (!controle.GeraBens())
        return;
    // Index 0 is the empty entry and -1 means no selection, so both are refused before anything is
    // saved.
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
    // The item is saved with its count before the instalments are generated. If the generation is
    // refused below, this save remains.
    gravaItemSemEventos();
    // The value edit is shown only for a transfer. In the other case its text is ignored and zero
    // is passed.
    const core::Decimal valorParcela = edtValorParcelaCiap->isVisible()
                                           ? text::StrToDecimalBR(edtValorParcelaCiap->text())
                                           : core::Decimal();
    if (const auto recusa = GerarParcelasCiap(item(), valorParcela)) {
        ui::MessageDlg(*recusa, ui::mtError, ui::mbOK);
        core::Abort();
    }
    // The item row was handed to GerarParcelasCiap, so it is saved once more before the grid is
    // reopened on the generated instalments.
    gravaItemSemEventos();
    AbreCiapBem(*Q_CiapBem, campo("SEQUENCIAL_ITEM_ENTRADA"), cabecalhoCampo("DATA_ENTRADA").toDateTime());
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::validaSomaParcelaCIAPBem() {
    db::Query& it = item();
    // With no current item there are no instalments to add up, and the check passes.
    if (!it.Active() || it.IsEmpty())
        return true;
    return invoice_items::validaSomaParcelaCIAPBem(it, {controle_patrimonial, vOperacaoControlePatrimonial},
                                                   *Q_CiapBem, cabecalhoCampo("DATA_ENTRADA").toDateTime());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::excluirCiapItem(const QVariant& sequencial_item_entrada) {
    // The namespace is required: the plain name would find this member and call itself without
    // end.
    invoice_items::excluirCiapItem(sequencial_item_entrada);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::geraCiapTag0() {}

} // namespace invoice_items
