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
#include "platform/core/Chave.h"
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
    // The console works on a load manifest: the reasons and the box transfers apply.
    bool notaFaturamento = false;
    std::function<void(const DadosCancelamento&)> dadosCancelamento;

    // The answer's parts as the dialog keeps them.
    QString vMotivoCancelamento = QStringLiteral("D");
    int vRecepcaoFisica = 0;
    int vPedidoDestino = 0;
    bool vConfirma = false;
    // Several documents read by the label reader: the per-row values of the selection apply.
    bool vVariosDocumentosComLeitor = false;
    // The invoicing context: the console works on a load manifest.
    bool vNotaFaturamento = false;
    // Selected NF-e rows whose order was shipped by the label reader.
    int vQtdNfeSelecComLeitor = 0;
    bool vExistePedidoItensLeitor = false;
    bool vExigeRecepcaoFisicaDesistencia = false;
    bool vRecepcaoAutomatica = false;
    core::Chave oldPedido;
    core::Chave newPedido;

    // Kept for the callers; the reprint question has no effect here.
    void validaReimpressao(const QString& tipo);

    // "&OK": checks the justification, hands back a confirmed cancellation and closes.
    void B_SairClick() override;
    // "&Sair": moves back the boxes a transfer moved (a refused undo keeps the dialog open and
    // hands nothing back), then hands back a cancellation not confirmed and closes.
    void SpeedButton3Click();
    // "Transferir Expedição": the invoice's boxes to the destination order.
    void btnTranferenciaExpedicaoClick();
    // The grid row's transfer button.
    void transfereLinha(int linha);

protected:
    void FormShow() override;
    // However the dialog closes, the selection's filter is switched off.
    void done(int r) override;

private:
    void atribuiDadosCancelamento();
    void devolve(int reimprime, bool confirmada);
    void filtraSelecao(bool ligado);

    // The invoicing context: reasons, reception, destination order, box transfers, the grid.
    void verificaItensLeitor();
    void contaDocumentosComLeitor();
    void carregaParametrosCancelamento();
    void ajustaControlesMotivo();
    void ajustaControlesTransferencia();
    void motivoClick(bool novoFaturamento);
    void ValidarRecepcaoFisica();
    void ValidaPedidoDestino();
    bool ValidaPedido(core::Chave vOrigem, core::Chave vDestino, core::Chave vOldDestino);
    void edtPedidoDestinoExit();
    bool desfazTransferencias();
    bool desfazTransferenciaPedido(core::Chave destino, core::Chave origem);
    bool desfazUma(core::Chave origem, core::Chave destino);
    bool validaTransferenciaConcluida();
    // False when a check refused: the confirmation ends.
    bool confirmaFaturamento();
    void montaGrade();
    void ajustaLarguraGrade();
    void celulaEditada(int linha, int coluna);
    // A grid cell's value taken into its row: the reception checked (for "Desistência da Venda"),
    // a changed destination's transfer undone and the destination checked.
    void aplicaCelula(int linha, int coluna);
    // The column Enter acts on: "Recepção Física" for "Desistência da Venda", else "Pedido Destino".
    int colunaDoEnter() const;
    // Enter in the grid's watched column: the destination checked (after the undo of a changed
    // one), then the same column of the next row. False when the column is not the watched one.
    bool enterNaGrade(int linha, int coluna);
    // The searches: the reception and the destination order of the document (the fields' buttons,
    // F3 in the reception field while its button is enabled, the grid cells' buttons).
    void spBtnPesquisaRecepFisicaClick();
    void spBtnPesquisaPedidoDestinoClick();
    QVariant pesquisa(int coluna, int campoPadrao);
    // The searches' buttons, F3 and the grid's cell editors and Enter.
    void ligaPesquisas();
    bool m_celulaNoEnter = false;
    void irParaLinha(int linha);
    qint64 valorDaLinha(const char* campo) const;
    core::Chave chaveDaLinha(const char* campo) const { return core::Chave(valorDaLinha(campo)); }
    void gravaNaLinha(const char* campo, const QVariant& valor);
    bool painelDocumentos() const;
    bool m_montandoGrade = false;
    bool m_transferenciasDesfeitas = false;
    // The destination order of the last transfer started from the single-document field.
    int m_pedidoTransferido = 0;

    core::ScopedEventHandle m_filtro;
};

// What a road hands the dialog.
struct PedidoCancelamento {
    db::DataSet* selecao = nullptr;
    bool utilizaNFe = false;
    int imprime = 0;
    QString tipoReimpressao;
    // The console works on a load manifest (its load page's tab is visible).
    bool notaFaturamento = false;
};

// Shows the dialog modally over `dono` and returns its last answer: not confirmed
// (cancelamento_nota false, the rest empty) when the user left or closed it.
// `variosDocumentosComLeitor`, when given, receives the dialog's flag.
DadosCancelamento PerguntaCancelamento(QWidget* dono, const PedidoCancelamento& pedido,
                                       bool* variosDocumentosComLeitor = nullptr);

} // namespace edocs
