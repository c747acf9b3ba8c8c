#pragma once
// "Gerar Parcelas Contas Pagar": turns the payable open in the payable editor into a series of
// further payables (instalments) through GeracaoParcelas. The editor creates it once, prepares it
// (Prepara) and shows it modally from its "G&erar Parcelas"; afterwards it reads v_new_sequencial,
// the key of the last instalment generated (0 when none was).
//
// The OK asks first, then stores the source payable (when it is being edited) and generates every
// instalment in one unit of work: a refusal or a failure leaves neither the store nor any
// instalment, and the editor's row as it was typed.

#include "framework/C_Global_Form.h"
#include "payables/Titulo_Pagar_Parcelas/GeracaoParcelas.h"
#include "platform/core/Decimal.h"

#include "ui_U_GerarParcelasContasPagar.h"

#include <QDate>
#include <functional>

namespace db {
class DataSet;
class UnitOfWork;
} // namespace db

namespace payables {

// What the generator asks of the payable editor that opens it.
struct EditorDasParcelas {
    // The payable shown (the list form's Q_TituloPagar): the source of the instalments.
    db::DataSet* titulo = nullptr;
    // The editor may change the payable (AtivaOuDesativa).
    bool ativaOuDesativa = false;
    // Stores the payable being edited, inside `unit` (the generation's); refuses by raising.
    std::function<void(db::UnitOfWork& unit)> grava;
    // The cost lines add up to the payable's value; refuses by raising.
    std::function<void()> verificaRateio;
};

class TF_GerarParcelasContasPagar : public xelpa::TF_Single_Form, public Ui::TF_GerarParcelasContasPagar {
    Q_OBJECT
public:
    explicit TF_GerarParcelasContasPagar(QWidget* parent = nullptr);
    ~TF_GerarParcelasContasPagar() override;

    EditorDasParcelas editor;
    // The number of the last instalment generated, and its key (0: none in this show).
    QString v_numero_titulo;
    core::Chave v_new_sequencial;

    // Before the show: one instalment, the payable's value in the value label, the first due date
    // as the start, the due dates by "Projeção Dias".
    void Prepara(const core::Decimal& valor, const QDate& primeiroVencimento);
    // The request the controls make; refuses a count, step or day that is not a whole number.
    PedidoParcelas Pedido() const;

    void B_OKClick();
    void Edit1Exit();
    void TessumRadioGroup1Click();
    void cxRadioGroup1Click();
    void EditEmpresaLocalExit();
    void B_LocalClick();

protected:
    void FormShow() override;

private:
    QDate m_primeiroVencimento;
};

} // namespace payables
