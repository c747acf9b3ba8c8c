#pragma once
// The cancellation reason dialog "Cancelamento": the justification that goes with every
// cancellation of an electronic document (at least 15 characters), and the reason of the
// cancellation ("D" the customer gave the sale up, "N" the goods are invoiced again). It writes
// nothing; it hands its answer back through `dadosCancelamento` when the user confirms ("&OK", or
// Esc) or leaves ("&Sair"), and a close by the window's own control hands nothing back.
//
// Any road calls it through PerguntaCancelamento, with or without the console's NF-e selection.

#include "edocs/manager/Cancelamento.h"
#include "framework/C_Global_Form.h"
#include "platform/core/Event.h"

#include "ui_U_eDocCancelamento.h"

#include <functional>

namespace db {
class DataSet;
}

namespace edocs {

// Refuses a justification of fewer than 15 characters (blanks count) with "A justificativa deve
// conter mais de 15 caracteres!" and ends the action with the silent abort.
void validaJustificativa(const QString& justificativa);

class TF_eDocCancelamento : public xelpa::TF_Single_Form5, public Ui::TF_eDocCancelamento {
    Q_OBJECT
public:
    explicit TF_eDocCancelamento(QWidget* parent = nullptr);

    // What the caller hands in before the show: the selected NF-e (the console's Q_NFeSelecionada,
    // or none), whether the company's UTILIZA_NFE is 1, the reprint choice, and the receiver of the
    // answer.
    db::DataSet* selecao = nullptr;
    bool utilizaNFe = false;
    int imprime = 0;
    std::function<void(const DadosCancelamento&)> dadosCancelamento;

    // The answer's parts as the dialog keeps them.
    QString vMotivoCancelamento = QStringLiteral("D");
    int vRecepcaoFisica = 0;
    int vPedidoDestino = 0;
    bool vConfirma = false;
    // Several documents read by the label reader: the per-row values of the selection apply.
    bool vVariosDocumentosComLeitor = false;

    // Kept for the callers; the reprint question has no effect here.
    void validaReimpressao(const QString& tipo);

    // "&OK": checks the justification, hands back a confirmed cancellation and closes.
    void B_SairClick() override;
    // "&Sair": hands back a cancellation not confirmed and closes.
    void SpeedButton3Click();

protected:
    void FormShow() override;
    // However the dialog closes, the selection's filter is switched off.
    void done(int r) override;

private:
    void atribuiDadosCancelamento();
    void devolve(int reimprime, bool confirmada);
    void filtraSelecao(bool ligado);

    core::ScopedEventHandle m_filtro;
};

// What a road hands the dialog.
struct PedidoCancelamento {
    db::DataSet* selecao = nullptr;
    bool utilizaNFe = false;
    int imprime = 0;
    QString tipoReimpressao;
};

// Shows the dialog modally over `dono` and returns its last answer: not confirmed
// (cancelamento_nota false, the rest empty) when the user left or closed it.
// `variosDocumentosComLeitor`, when given, receives the dialog's flag.
DadosCancelamento PerguntaCancelamento(QWidget* dono, const PedidoCancelamento& pedido,
                                       bool* variosDocumentosComLeitor = nullptr);

} // namespace edocs
