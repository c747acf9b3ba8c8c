// The item editor's values: quantities, units, discounts, goods value, total and the stock unit
// cost. The arithmetic is in CustoItemEntrada; the handlers read and write the item row.
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/CustoItemEntrada.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QEvent>

namespace invoice_items {

using core::Decimal;

// Connects both halves of the value handling. Entering an edit goes through the event filter and
// stores the old value; leaving it goes through SetOnExit and compares. An edit added here needs
// both, or its comparison uses a stale old value.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaValores() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{DBEdit3, DBEdit12, DBEdit13, DBEdit14, DBEdit15, DBEdit17, DBEdit46})
        w->installEventFilter(this);
    xelpa::SetOnExit(DBEdit3, [this](QObject*) { DBEdit3Exit(); });
    xelpa::SetOnExit(DBEdit12, [this](QObject*) { DBEdit12Exit(); });
    xelpa::SetOnExit(DBEdit13, [this](QObject*) { DBEdit13Exit(); });
    xelpa::SetOnExit(DBEdit14, [this](QObject*) { DBEdit14Exit(); });
    xelpa::SetOnExit(DBEdit17, [this](QObject*) { DBEdit17Exit(); });
    xelpa::SetOnExit(DBEdit46, [this](QObject*) { DBEdit46Exit(); });
    xelpa::SetOnExit(DBEdit15, [this](QObject*) { DBEdit15Exit(); });
    // The unit combo recomputes the stock quantity on leaving, on choosing and on every key.
    xelpa::SetOnExit(DBLookupComboBox1, [this](QObject*) { DBEdit13Exit(); });
    // The quantity's exit handler is reused because the conversion factor depends on the unit as
    // well as on the material.
    ui::Connect(DBLookupComboBox1, &ui::DBLookupComboBox::keyValueChanged, this, [this] { DBEdit13Exit(); });
    ui::Connect(cbNaoConsideraDesconto, &QCheckBox::clicked, this, [this] { cbNaoConsideraDescontoClick(); });
}

// Dispatches FocusIn to the enter handler of the edit concerned. The event is then passed to the
// base class, so the edit still receives its focus normally.
bool TF_Nota_Entrada_Detalhe_Item_Novo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        ui::Run([&] {
            if (watched == DBEdit3)
                DBEdit3Enter();
            else if (watched == DBEdit12)
                DBEdit12Enter();
            else if (watched == DBEdit13)
                DBEdit13Enter();
            else if (watched == DBEdit14)
                DBEdit14Enter();
            else if (watched == DBEdit17)
                DBEdit17Enter();
            else if (watched == DBEdit46)
                DBEdit46Enter();
            else if (watched == DBEdit15)
                DBEdit15Enter();
        });
    }
    return TF_DetailGrid2::eventFilter(watched, event);
}

// Goes through MainTable and gives a writable field, though the method is const; both dec() and
// the assignments below use it.
db::Field& TF_Nota_Entrada_Detalhe_Item_Novo::valor(const char* nome) const {
    return xelpa::TabelaDefinida(MainTable).FieldByName(QLatin1String(nome));
}

Decimal TF_Nota_Entrada_Detalhe_Item_Novo::dec(const char* nome) const {
    return valor(nome).AsBCD();
}

// A widget that is not a DBEdit has no read-only flag to ask and is judged by its enabled state
// alone. The exit handlers test this first, so leaving a closed edit recalculates nothing.
bool editavel(const QWidget* edit) {
    const auto* e = qobject_cast<const ui::DBEdit*>(edit);
    return edit->isEnabled() && !(e && e->ReadOnly());
}

// Derives the goods value from quantity, unit price and the two discounts. The result is optional:
// when there is none, VALOR_MERCADORIA keeps what it had.
void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Total_Item() {
    const TotalItem r = CalculaTotalItem(dec("QUANTIDADE_CONVERSAO"), dec("VALOR_UNITARIO_ITEM"),
                                         dec("PERCENTUAL_DESCONTO_ITEM"), dec("VALOR_DESCONTO_ITEM"));
    // For example, a discount of 60 on 10 units at 5 exceeds the 50 of products. It is reset to 0
    // and the focus returns to its edit, so that another value can be typed.
    if (r.descontoMaiorQueBruto) {
        ui::MessageDlg(
            QStringLiteral("O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços."),
            ui::mtWarning, ui::mbOK);
        valor("VALOR_DESCONTO_ITEM").SetAsBCD(Decimal());
        if (xelpa::PodeReceberFoco(DBEdit17))
            DBEdit17->setFocus(Qt::OtherFocusReason);
    }
    if (r.mercadoria)
        valor("VALOR_MERCADORIA").SetAsBCD(*r.mercadoria);
}

// Goods of 100, IPI of 10 and ICMS ST of 5 give 115; freight is not an addend. It reads the goods
// value from the row, so a handler that recomputes the goods must call Valor_Total_Item() first.
void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Total() {
    valor("VALOR_TOTAL").SetAsBCD(dec("VALOR_MERCADORIA") + dec("VALOR_IPI") + dec("VALOR_ICMS_ST"));
}

// Works in the opposite direction to Valor_Total_Item(): the goods value is given and the unit
// price follows from it. Without a result the unit price is left alone.
void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Unitario_Item() {
    db::Query& it = item();
    auto d = [&](const char* c) {
        return it.FieldByName(QLatin1String(c)).AsBCD();
    };
    if (auto unitario = CalculaValorUnitarioItem(d("VALOR_MERCADORIA"), d("VALOR_UNITARIO_ITEM"),
                                                 d("PERCENTUAL_DESCONTO_ITEM"), d("VALOR_DESCONTO_ITEM"),
                                                 d("QUANTIDADE_CONVERSAO")))
        it.FieldByName(QStringLiteral("VALOR_UNITARIO_ITEM")).SetAsBCD(*unitario);
}

Decimal TF_Nota_Entrada_Detalhe_Item_Novo::RedondaValores(const Decimal& Vr, int Casas) {
    // Qualified so that the free function is called and not this member again.
    return invoice_items::RedondaValores(Vr, Casas);
}

// Does nothing unless the table is open and in edit or insert. The header's figures are copied
// onto the item before the cost is computed, because the cost line is built from that same row.
void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Unitario() {
    if (!MainTable || !MainTable->Active())
        return;
    const auto estado = MainTable->State();
    if (estado != db::DataSetState::Edit && estado != db::DataSetState::Insert)
        return;
    // The edited invoice and its party.
    NotaCadeia atual{cabecalhoCampo("SEQUENCIAL_NOTA_ENTRADA"), cabecalhoCampo("CODIGO_EMPRESA"), QVariant(),
                     0};
    // Without an invoice key the return flag keeps its initial 0 and the category is not read.
    if (atual.nota.toLongLong() != 0)
        atual.devolucao = categoriaCampo(QStringLiteral("NVL(DEVOLUCAO, 0)")).toInt();
    // The category's DEVOLUCAO flag selects the party: the client for a return, the supplier
    // otherwise.
    atual.parte =
        atual.devolucao.toInt() != 0 ? cabecalhoCampo("CODIGO_CLIENTE") : cabecalhoCampo("CODIGO_FORNECEDOR");
    // The invoice's figures the apportionment reads, copied onto the item.
    CopiaTotaisDaNota(*MainTable, [this](const char* coluna) { return cabecalhoCampo(coluna); });
    // Placed before LinhaCustoDe reads the row, so that anything it writes there is taken into the
    // cost.
    recalculaDifal();
    const CustoCadeia custo =
        CustoMedioUnitario(atual, valor("CODIGO_MATERIAL").Value(), LinhaCustoDe(*MainTable));
    // The previous cost must be read before the next statement overwrites it.
    Custo_medio_unit_old = dec("VALOR_UNITARIO");
    valor("VALOR_UNITARIO").SetAsBCD(custo.unitario);
    Custo_medio_unit_new = custo.unitario;
    // A cost of 0 or less leaves the depreciation base untouched.
    if (custo.unitario > Decimal())
        Base_Depreciacao_Bem();
}

// Keeps the header's discount in step with the items. If the sum gives 30 and 20 has just been
// typed, the total of 50 closes the header's discount edit and, with "S", is written to DESCONTOS;
// a total of 0 opens the edit. The typed value is added separately because the row may not be
// saved yet. The result is true in all cases.
bool TF_Nota_Entrada_Detalhe_Item_Novo::configurarCampoDesconto(core::Chave sequencial_item_entrada,
                                                                const Decimal& desconto_item,
                                                                const QString& gravar_valor) {
    const Decimal total = SomaDescontosItens(cabecalhoCampo("SEQUENCIAL_NOTA_ENTRADA"),
                                             QVariant(sequencial_item_entrada.valor())) +
                          desconto_item;
    m_nota.HabilitaDescontoCabecalho(total.IsZero());
    if (gravar_valor == QLatin1String("S")) {
        db::DataSet& cab = cabecalho();
        // A header already in edit or insert is used as it is; calling Edit() is needed only from
        // the browse state.
        if (cab.State() == db::DataSetState::Browse)
            cab.Edit();
        cab.FieldByName(QStringLiteral("DESCONTOS")).SetAsBCD(total);
    }
    return true;
}

// Runs on entering the quantity, the unit price or the goods value. A linked row disables all
// three edits, and the exit handlers then stop at editavel(); without one they are enabled again.
// Categories that do not ask for the report leave the edits as they are.
void TF_Nota_Entrada_Detalhe_Item_Novo::verificaBoletimNotaEntrada() {
    if (categoriaCampo(QStringLiteral("NVL(SOLICITAR_BOLETIM_OCORRENCIA, 0)")).toInt() != 1)
        return;
    db::Query& bo = m_nota.Q_BO();
    const bool vinculado = bo.Active() && !bo.IsEmpty();
    if (vinculado)
        ui::MessageDlg(
            QStringLiteral("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia "
                           "vinculado na Nota de Entrada "),
            ui::mtWarning, ui::mbOK);
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit13, DBEdit3, DBEdit14})
        w->setEnabled(!vinculado);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Enter() {
    verificaBoletimNotaEntrada();
    // Empty text gives an old quantity of 0, so a first quantity other than 0 counts as a change.
    quantidade_Old = DBEdit13->text().isEmpty() ? Decimal() : dec("QUANTIDADE_CONVERSAO");
}

// Also called when the unit is left or chosen. The stock quantity and the goods value come before
// the unit cost, which is computed from the row.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Exit() {
    if (!editavel(DBEdit13) || !emEdicao())
        return;
    // Skipped when the stock quantity is typed by hand, or the user's figure would be overwritten.
    if (vCalculaQtdeEstoque) {
        auto q = xelpa::AbreConsulta(
            QStringLiteral(
                "SELECT XELPA_MAT.F_FATOR_CONVERSAO_COMPRA(:COD_MATERIAL, :UNIDADE) FATOR_CONVERSAO"),
            {{QStringLiteral("COD_MATERIAL"), valor("CODIGO_MATERIAL").Value().toLongLong()},
             {QStringLiteral("UNIDADE"), valor("CODIGO_UNIDADE_MEDIDA").AsString()}});
        // A factor of 12 for the chosen unit and a quantity of 3 give a stock quantity of 36.
        valor("QUANTIDADE_UND")
            .SetAsBCD(q->FieldByName(QStringLiteral("FATOR_CONVERSAO")).AsBCD() *
                      dec("QUANTIDADE_CONVERSAO"));
    }
    Valor_Total_Item();
    Valor_Unitario();
    Valor_Total();
    quantidade_new = dec("QUANTIDADE_CONVERSAO");
    impostosAposValor(quantidade_new != quantidade_Old, false);
    // A single unit of an aggregating asset operation may be aggregated.
    pcPatrimonio->SetTabVisible(TabSheet7, quantidade_new == Decimal(1) &&
                                               vOperacaoControlePatrimonial == QLatin1String("A"));
    // The handler can run again from the unit combo without DBEdit13Enter in between; unless the
    // old value moves along, the same change would be reported to the taxes twice.
    quantidade_Old = quantidade_new;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit3Enter() {
    verificaBoletimNotaEntrada();
    valor_unitario_Old = dec("VALOR_UNITARIO_ITEM");
}

// The totals are recomputed even if the price did not change; the comparison only tells the tax
// step whether it did.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit3Exit() {
    if (!editavel(DBEdit3) || !emEdicao())
        return;
    valor_unitario_new = dec("VALOR_UNITARIO_ITEM");
    Valor_Total_Item();
    Valor_Total();
    Valor_Unitario();
    impostosAposValor(valor_unitario_new != valor_unitario_Old, true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit12Enter() {
    desconto_Old = dec("PERCENTUAL_DESCONTO_ITEM");
}

// A new percentage changes the goods value, so that is computed first; the total and the unit cost
// then read it from the row.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit12Exit() {
    if (!editavel(DBEdit12) || !emEdicao())
        return;
    Valor_Total_Item();
    Valor_Total();
    Valor_Unitario();
    desconto_New = dec("PERCENTUAL_DESCONTO_ITEM");
    impostosAposValor(desconto_New != desconto_Old, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit14Enter() {
    verificaBoletimNotaEntrada();
    valor_total_Old = dec("VALOR_MERCADORIA");
}

// The goods value is the typed figure here, so Valor_Total_Item() is not called: it would replace
// it with quantity times price.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit14Exit() {
    if (!editavel(DBEdit14) || !emEdicao())
        return;
    Valor_Total();
    // With Estoque() at 1 the unit price is derived back from the typed goods value; otherwise the
    // price stays as it was.
    if (m_nota.Estoque() == 1) {
        Valor_Unitario();
        Valor_Unitario_Item();
    }
    valor_total_New = dec("VALOR_MERCADORIA");
    impostosAposValor(valor_total_New != valor_total_Old, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit17Enter() {
    // An empty discount value counts as 0.
    valorDescontoOld = dec("VALOR_DESCONTO_ITEM");
}

// Unlike the percentage, an unchanged amount skips the sums and the header's discount. The tax
// step is still called and receives false.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit17Exit() {
    if (!editavel(DBEdit17) || !emEdicao())
        return;
    valorDescontoNew = dec("VALOR_DESCONTO_ITEM");
    const bool alterado = valorDescontoNew != valorDescontoOld;
    if (alterado) {
        configurarCampoDesconto(valor("SEQUENCIAL_ITEM_ENTRADA").AsChave(), valorDescontoNew,
                                QStringLiteral("S"));
        Valor_Total_Item();
        Valor_Total();
        Valor_Unitario();
    }
    impostosAposValor(alterado, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Enter() {
    valor_frete_Old = dec("VALOR_FRETE");
}

// Freight is no part of the goods value, so Valor_Total_Item() is not needed; the unit cost is
// computed again.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Exit() {
    if (!editavel(DBEdit46) || !emEdicao())
        return;
    Valor_Total();
    Valor_Unitario();
    valor_frete_New = dec("VALOR_FRETE");
    impostosAposValor(valor_frete_New != valor_frete_Old, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit15Enter() {
    valor_ipi_Old = dec("VALOR_IPI");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit15Exit() {
    // The IPI amount of the supplier's document: the totals, the unit cost and the bases follow it.
    if (!editavel(DBEdit15) || !emEdicao())
        return;
    Valor_Total();
    Valor_Unitario();
    valor_ipi_New = dec("VALOR_IPI");
    impostosAposValorIpi(valor_ipi_New != valor_ipi_Old);
    // Leaving the edit once more then compares equal values, and the same change is not reported
    // again.
    valor_ipi_Old = valor_ipi_New;
}

// Ignored while the form is hidden or the row is not in edit or insert, as the tax step would have
// no row being typed to work on.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbNaoConsideraDescontoClick() {
    if (isVisible() && emEdicao())
        impostosNaoConsideraDesconto();
}

} // namespace invoice_items
