/*
 * Runs the cancellation dialog from its inputs to its answer. PerguntaCancelamento sets the inputs
 * and a callback, then shows the dialog modally; the callback runs just before the dialog closes
 * and fills the answer. FormShow clears the old state and derives flags, panels and grid in a
 * fixed order, since later steps read what earlier ones set. Confirming and leaving both gather
 * the widgets' values through devolve, and done() is the common closing point where transfers are
 * undone and the selection's filter is lifted.
 */
#include "edocs/eDoc/U_eDocCancelamento.h"

#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace edocs {

namespace {

constexpr int kMinimoJustificativa = 15;
const QString kItensLeitor = QStringLiteral("QTD_ITENS_LEITOR");

} // namespace

// A refusal leaves by core::Abort(), so the caller's next lines run only for an accepted text: 15
// characters pass, 14 do not.
void validaJustificativa(const QString& justificativa) {
    if (justificativa.size() >= kMinimoJustificativa)
        return;
    ui::MessageDlg(QStringLiteral("A justificativa deve conter mais de 15 caracteres!"), ui::mtError,
                   ui::mbOK);
    core::Abort();
}

TF_eDocCancelamento::TF_eDocCancelamento(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_eDocCancelamento"));
    SetupClient(static_cast<Ui::TF_eDocCancelamento&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    B_Sair->setText(QStringLiteral("&OK"));
    B_Sair->setToolTip(QStringLiteral("Confirma os dados"));
    resize(420, 260);
    ui::Connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    ui::Connect(rdbNovoFaturamento, &QRadioButton::clicked, this, [this] { motivoClick(true); });
    ui::Connect(rdbDesistenciaVenda, &QRadioButton::clicked, this, [this] { motivoClick(false); });
    ui::Connect(btnTranferenciaExpedicao, &QPushButton::clicked, this,
                [this] { btnTranferenciaExpedicaoClick(); });
    xelpa::SetOnExit(edtRecepcaoFisica, [this](QObject*) { ValidarRecepcaoFisica(); });
    xelpa::SetOnExit(edtPedidoDestino, [this](QObject*) { edtPedidoDestinoExit(); });
    ligaPesquisas();
}

void TF_eDocCancelamento::validaReimpressao(const QString&) {}

void TF_eDocCancelamento::FormShow() {
    TF_Single_Form5::FormShow();
    oldPedido = core::Chave();
    newPedido = core::Chave();
    edtRecepcaoFisica->clear();
    edtPedidoDestino->clear();
    ckbRealizaTransferencia->setChecked(false);
    // The selection is walked before the filter goes on, because contaDocumentosComLeitor must
    // clear the reception and destination of the rows the filter would hide too. Its count and the
    // flag set here decide the panels in carregaParametrosCancelamento.
    verificaItensLeitor();
    contaDocumentosComLeitor();
    carregaParametrosCancelamento();
    ajustaControlesMotivo();
    filtraSelecao(true);
    ajustaControlesTransferencia();
    // Built again once the filter is on, so that the grid holds one row per record still in view,
    // which is what irParaLinha counts by.
    montaGrade();
    MemoJustificativaCancelamento->setFocus();
}

// QDialog's accept() and reject() both end here. After a confirmation desfazTransferencias returns
// true at once because vConfirma is set; after SpeedButton3Click the flag skips a second undo.
void TF_eDocCancelamento::done(int r) {
    // Without a confirmation every transfer is undone; a refused undo keeps the dialog open.
    if (!m_transferenciasDesfeitas && !desfazTransferencias())
        return;
    filtraSelecao(false);
    TF_Single_Form5::done(r);
}

// The previous handler is removed first, so repeated calls never stack filters. A selection
// without the QTD_ITENS_LEITOR field is left as it is.
void TF_eDocCancelamento::filtraSelecao(bool ligado) {
    m_filtro.Remove();
    if (!selecao || !selecao->Active() || !selecao->FindField(kItensLeitor))
        return;
    if (ligado)
        m_filtro = selecao->OnFilterRecord += [](db::DataSet& d) {
            const db::Field& f = d.FieldByName(kItensLeitor);
            return !f.IsNull() && f.AsInteger() >= 1;
        };
    selecao->SetFiltered(ligado);
}

// Only the number that belongs to the chosen reason survives: with "Desistência da Venda",
// reception 120 and a leftover order 45 give 120 and 0. Blank or non-numeric text also becomes 0.
void TF_eDocCancelamento::atribuiDadosCancelamento() {
    vMotivoCancelamento = rdbDesistenciaVenda->isChecked() ? QStringLiteral("D") : QStringLiteral("N");
    const auto numero = [](const QLineEdit* edit) {
        bool ok = false;
        const int n = edit->text().trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    vRecepcaoFisica = rdbDesistenciaVenda->isChecked() ? numero(edtRecepcaoFisica) : 0;
    vPedidoDestino = rdbNovoFaturamento->isChecked() ? numero(edtPedidoDestino) : 0;
}

void TF_eDocCancelamento::devolve(int reimprime, bool confirmada) {
    atribuiDadosCancelamento();
    if (!dadosCancelamento)
        return;
    DadosCancelamento d;
    d.justificativa = MemoJustificativaCancelamento->toPlainText();
    d.motivo = vMotivoCancelamento;
    d.reimprime = reimprime;
    d.id_recepcao_produto = vRecepcaoFisica;
    d.sequencial_pedido_destino = vPedidoDestino;
    d.cancelamento_nota = confirmada;
    dadosCancelamento(d);
}

void TF_eDocCancelamento::B_SairClick() {
    validaJustificativa(MemoJustificativaCancelamento->toPlainText());
    if (!confirmaFaturamento())
        return;
    if (utilizaNFe)
        imprime = 0;
    devolve(imprime, true);
    // Must be set before accept(): done() calls desfazTransferencias, which would otherwise move
    // the boxes back.
    vConfirma = true;
    accept();
}

void TF_eDocCancelamento::SpeedButton3Click() {
    atribuiDadosCancelamento();
    // The transfers are undone before anything is handed back: a refused undo leaves the dialog
    // open and the console as it was.
    if (!desfazTransferencias())
        return;
    m_transferenciasDesfeitas = true;
    // The typed justification, reason and numbers still travel in this answer; the false flag is
    // what marks it as not confirmed.
    devolve(0, false);
    filtraSelecao(false);
    reject();
}

DadosCancelamento PerguntaCancelamento(QWidget* dono, const PedidoCancelamento& pedido,
                                       bool* variosDocumentosComLeitor) {
    DadosCancelamento resposta;
    TF_eDocCancelamento dialogo(dono);
    dialogo.selecao = pedido.selecao;
    dialogo.utilizaNFe = pedido.utilizaNFe;
    dialogo.imprime = pedido.imprime;
    dialogo.notaFaturamento = pedido.notaFaturamento;
    dialogo.dadosCancelamento = [&resposta](const DadosCancelamento& d) {
        resposta = d;
    };
    dialogo.MemoJustificativaCancelamento->clear();
    dialogo.validaReimpressao(pedido.tipoReimpressao);
    ui::ShowModal(&dialogo);
    // Read after the dialog has run, because the flag is worked out in FormShow.
    if (variosDocumentosComLeitor)
        *variosDocumentosComLeitor = dialogo.vVariosDocumentosComLeitor;
    return resposta;
}

} // namespace edocs
