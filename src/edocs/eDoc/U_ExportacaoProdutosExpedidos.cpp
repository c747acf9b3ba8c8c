/*
 * Moves boxes between two orders, a source and a destination, in either direction. Leaving an
 * order field looks the order up and remembers which database holds it; leaving an item field then
 * loads that side's boxes into its list and grid. The transfer buttons depend on both lists having
 * been opened, and TransferirCaixas sends the chosen boxes to the service and reloads the open
 * sides. Callers can preset the pair through SetarPedidoOrigemDestino: depending on the service's
 * answer, the form then either moves everything as it is shown and locks its fields, or leaves the
 * choice of boxes to the user. Refusals show a message and abort the running handler.
 */
#include "edocs/eDoc/U_ExportacaoProdutosExpedidos.h"

#include "framework/U_PesquisaGlobal2.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Types.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/ModalRunner.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace edocs {

using expedidos::Banco;
using expedidos::Caixa;

namespace {

// Called from the constructor's initializer list, so a missing default connection raises before
// the service would be bound to a null reference.
db::Connection& conexaoDaTransferencia() {
    db::Connection* c = db::Connection::Default();
    if (!c)
        throw core::Exception(QStringLiteral("Sem conexão com o banco de dados."));
    return *c;
}

// mostraCaixas fills its cells in this same order. The titles, the values there and kColunaChave
// must change together, or the move would read its key from the wrong column.
const QStringList kColunas = {QStringLiteral("Número Caixa"),  QStringLiteral("Produto"),
                              QStringLiteral("Data Produção"), QStringLiteral("Peso"),
                              QStringLiteral("Qtde"),          QStringLiteral("SIF"),
                              QStringLiteral("Seq Item Lote")};
// The move reads the box key from this column.
constexpr int kColunaChave = 6;
// The searches start on "=" (the fourth operator of the search dialog).
constexpr int kOperadorIgual = 4;

// Zero stands for "no order" throughout the form. Empty text, letters and numbers too large for 64
// bits all give it: " 123 " is 123, while "12a" is 0.
qint64 numeroDoPedido(const QLineEdit* edit) {
    bool ok = false;
    const qint64 n = edit->text().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Weights shown as "##,###,##0.0".
QString pesoFormatado(const QString& valor) {
    // Text that isn't a valid decimal is shown as it came instead of being hidden or turned into
    // zero.
    const std::optional<core::Decimal> peso = core::Decimal::Parse(valor.trimmed().toStdString());
    return peso ? text::FormatFloat(QStringLiteral("##,###,##0.0"), *peso) : valor;
}

} // namespace

TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(QWidget* parent)
    : TF_Single_Form(parent)
    , m_servico(conexaoDaTransferencia()) {
    setObjectName(QStringLiteral("F_ExportacaoProdutosExpedidos"));
    // Creates the widgets that the rest of the constructor configures and connects, so it has to
    // come before them.
    SetupClient(static_cast<Ui::TF_ExportacaoProdutosExpedidos&>(*this));
    B_Sair->setToolTip(QStringLiteral("Fechar a tela"));
    for (QTableWidget* g : {DBGridOrigem, DBGridDestino}) {
        g->setColumnCount(int(kColunas.size()));
        g->setHorizontalHeaderLabels(kColunas);
        g->verticalHeader()->hide();
        g->setWordWrap(false);
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
    // The exit handlers do the lookups and the loading. Setting a field's text from code doesn't
    // trigger them, which is why the searches and FormShow call them directly.
    xelpa::SetOnExit(nedtPedOrigem, [this](QObject*) { nedtPedOrigemExit(); });
    xelpa::SetOnExit(nedtPedDestino, [this](QObject*) { nedtPedDestinoExit(); });
    xelpa::SetOnExit(Edt_ItemOrigem, [this](QObject*) { Edt_ItemOrigemExit(); });
    xelpa::SetOnExit(Edt_ItemDestino, [this](QObject*) { Edt_ItemDestinoExit(); });
    ui::Connect(btnOrigemDestino, &QPushButton::clicked, this, [this] { btnOrigemDestinoClick(); });
    ui::Connect(btnOrigemDestinoTodos, &QPushButton::clicked, this, [this] { btnOrigemDestinoTodosClick(); });
    ui::Connect(btnDestinoOrigem, &QPushButton::clicked, this, [this] { btnDestinoOrigemClick(); });
    ui::Connect(btnDestinoOrigemTodos, &QPushButton::clicked, this, [this] { btnDestinoOrigemTodosClick(); });
    ui::Connect(btnPsqPedOrigem, &QToolButton::clicked, this, [this] { pesquisaPedido(false); });
    ui::Connect(btnPsqPedDestino, &QToolButton::clicked, this, [this] { pesquisaPedido(true); });
    ui::Connect(b_item_origem, &QToolButton::clicked, this, [this] { pesquisaItem(false); });
    ui::Connect(b_item_destino, &QToolButton::clicked, this, [this] { pesquisaItem(true); });
    // F3 searches even while the order fields' buttons are disabled.
    ui::SetLookupKey(nedtPedOrigem, [this] { pesquisaPedido(false); });
    ui::SetLookupKey(nedtPedDestino, [this] { pesquisaPedido(true); });
    ui::SetLookupKey(Edt_ItemOrigem, [this] { pesquisaItem(false); });
    ui::SetLookupKey(Edt_ItemDestino, [this] { pesquisaItem(true); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

qint64 TF_ExportacaoProdutosExpedidos::pedidoOrigem() const {
    return numeroDoPedido(nedtPedOrigem);
}

qint64 TF_ExportacaoProdutosExpedidos::pedidoDestino() const {
    return numeroDoPedido(nedtPedDestino);
}

// Shows the error, returns the focus to the field when it can take it, and ends the running
// operation. Callers put no return after it: they rely on core::Abort leaving by an exception, and
// would otherwise go on with the refused value.
void TF_ExportacaoProdutosExpedidos::recusa(const QString& texto, QWidget* foco) {
    ui::MessageDlg(texto, ui::mtError, ui::mbOK);
    if (foco && foco->isVisible() && foco->isEnabled())
        foco->setFocus();
    core::Abort();
}

// Presets both orders with item "0" on each side and shows the form modally; FormShow does the
// lookups. An invalid key on either side makes the call do nothing.
void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(core::Chave AOrigem, core::Chave ADestino) {
    if (!AOrigem.valida() || !ADestino.valida())
        return;
    vSimilarComposicao = false;
    nedtPedOrigem->setText(AOrigem.texto());
    Edt_ItemOrigem->setText(QStringLiteral("0"));
    nedtPedDestino->setText(ADestino.texto());
    Edt_ItemDestino->setText(QStringLiteral("0"));
    // Decides how FormShow behaves: true leaves the transfer to the user, false makes it run on
    // its own.
    vSimilarComposicao = m_servico.ModoManual(AOrigem.valor());
    // Once an undo was requested on this object, the fields are still filled but the dialog stays
    // closed.
    if (!vDesfazerTransferenciaPedido)
        ui::ShowModal(this);
}

// Undoes the transfer through the service without opening the form. True also covers an invalid
// pair, where there is nothing to undo; false means items remained, and the user has already been
// told. The flag set here stays set for the life of the object.
bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(core::Chave AOrigem,
                                                                              core::Chave ADestino) {
    if (!AOrigem.valida() || !ADestino.valida())
        return true;
    vDesfazerTransferenciaPedido = true;
    if (m_servico.DesfazerTransferencia(AOrigem.valor(), ADestino.valor()))
        return true;
    ui::MessageDlg(expedidos::kRestaramItens, ui::mtError, ui::mbOK);
    return false;
}

void TF_ExportacaoProdutosExpedidos::FormShow() {
    TF_Single_Form::FormShow();
    for (QPushButton* b : {btnOrigemDestino, btnOrigemDestinoTodos, btnDestinoOrigem, btnDestinoOrigemTodos})
        b->setEnabled(false);
    // Orders filled in before the form was shown get the lookup that leaving the field would have
    // done, and are then locked.
    if (pedidoOrigem() != 0) {
        nedtPedOrigemExit();
        nedtPedOrigem->setEnabled(false);
    }
    if (pedidoDestino() != 0) {
        nedtPedDestinoExit();
        nedtPedDestino->setEnabled(false);
    }
    if (vDesfazerTransferenciaPedido)
        return;
    // Automatic mode: the source boxes are loaded and all of them moved before the destination is
    // opened, so the destination grid is read after the move and already includes them. An empty
    // source skips the move, which would otherwise be refused with a message.
    if (!vSimilarComposicao) {
        Edt_ItemOrigem->setEnabled(true);
        Edt_ItemOrigemExit();
        btnOrigemDestinoTodos->setEnabled(true);
        if (m_origemAberta && !m_origem.empty())
            btnOrigemDestinoTodosClick();
        Edt_ItemDestino->setEnabled(true);
        Edt_ItemDestinoExit();
    }
    // In manual mode this also unlocks the order fields disabled above; in automatic mode the
    // whole form becomes read-only once the move is done.
    const bool manual = vSimilarComposicao;
    for (QWidget* w : std::initializer_list<QWidget*>{nedtPedOrigem, nedtPedDestino, Edt_ItemOrigem,
                                                      Edt_ItemDestino, pnlTopoOrigem, pnlTopoDestino,
                                                      pnlBotoes, btnDestinoOrigemTodos, btnDestinoOrigem,
                                                      btnOrigemDestinoTodos, b_item_origem, b_item_destino})
        w->setEnabled(manual);
    btnPsqPedOrigem->setEnabled(false);
    btnPsqPedDestino->setEnabled(false);
    // Must follow the loop, which enabled transfer buttons without looking at the lists. This call
    // narrows them to the directions that have boxes to move.
    if (manual)
        HabilitarBotoesTransferencia();
}

// Every way of closing the dialog with a result passes here, so the caller can read
// vFinalizadaTransferencia once the modal call returns. Without a source order it is false and the
// service isn't asked.
void TF_ExportacaoProdutosExpedidos::done(int r) {
    vFinalizadaTransferencia =
        pedidoOrigem() > 0 && m_servico.FinalizadaTransferencia(pedidoOrigem(), vSimilarComposicao);
    TF_Single_Form::done(r);
}

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit() {
    const qint64 pedido = pedidoOrigem();
    if (pedido == 0) {
        lblPedidoOrigem->setText(QStringLiteral("-"));
        return;
    }
    // Leaving the field with the number unchanged keeps the boxes already loaded and saves a
    // lookup.
    if (core::Chave(pedido) == pedidoOrigemAntigo)
        return;
    // The old boxes belong to another order, so the list is emptied and marked as not opened
    // before the lookup. If the new order is then refused, no transfer button stays enabled.
    m_origem.clear();
    m_origemAberta = false;
    mostraCaixas(DBGridOrigem, m_origem);
    link_PedidoOrigem = Banco::Nenhum;
    const expedidos::Pedido p = m_servico.LocalizaPedido(pedido, false);
    if (p.banco == Banco::Nenhum) {
        lblPedidoOrigem->clear();
        recusa(expedidos::kPedidoOrigemInexistente, nedtPedOrigem);
    }
    lblPedidoOrigem->setText(p.razaoSocial);
    link_PedidoOrigem = p.banco;
    // Remembered only after acceptance, so a refused number is looked up again the next time the
    // field is left.
    pedidoOrigemAntigo = core::Chave(pedido);
}

void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit() {
    const qint64 pedido = pedidoDestino();
    if (pedido == 0) {
        lblPedidoDestino->setText(QStringLiteral("-"));
    } else if (core::Chave(pedido) != pedidoDestinoAntigo) {
        m_destino.clear();
        m_destinoAberta = false;
        mostraCaixas(DBGridDestino, m_destino);
        link_PedidoDestino = Banco::Nenhum;
        const expedidos::Pedido p = m_servico.LocalizaPedido(pedido, true);
        if (p.banco == Banco::Nenhum) {
            lblPedidoDestino->clear();
            recusa(expedidos::kPedidoDestinoInexistente, nedtPedDestino);
        }
        lblPedidoDestino->setText(p.razaoSocial);
        link_PedidoDestino = p.banco;
    }
    // Tested on every exit, even when the destination number didn't change, because the source may
    // have been changed to the same order in the meantime.
    if (pedido == pedidoOrigem())
        recusa(expedidos::kPedidosIguais, nedtPedDestino);
    pedidoDestinoAntigo = core::Chave(pedido);
}

// Finds the item in the source order, then loads its boxes and moves the focus on to the
// destination order. Without a source order it does nothing.
void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit() {
    const qint64 pedido = pedidoOrigem();
    if (pedido == 0)
        return;
    const QString codigo = Edt_ItemOrigem->text().trimmed();
    const expedidos::ItemPedido item = m_servico.LocalizaItem(pedido, codigo, false);
    if (item.banco == Banco::Nenhum) {
        lb_ItemOrigem->clear();
        recusa(expedidos::kItemInexistente, Edt_ItemOrigem);
    }
    // Taking the whole order is refused when the service reports a restriction on it, composed or
    // similar; such an order has to be handled item by item. A single item skips this test.
    if (item.descricao == QStringLiteral("<Todos>")) {
        const expedidos::Restricao r = m_servico.RestricaoDoPedido(item.banco, pedido);
        if (r != expedidos::Restricao::Nenhuma) {
            lb_ItemOrigem->clear();
            recusa(r == expedidos::Restricao::Composto ? expedidos::kOrigemComposto
                                                       : expedidos::kOrigemSimilar,
                   Edt_ItemOrigem);
        }
    }
    lb_ItemOrigem->setText(item.descricao);
    // Kept for TransferirCaixas, which passes it as the receiving item when boxes move back to the
    // source.
    nSeqItemPedidoOrigem = item.sequencial_item_pedido;
    m_origem = m_servico.Caixas(item.banco, pedido, codigo);
    m_origemAberta = true;
    mostraCaixas(DBGridOrigem, m_origem);
    if (nedtPedDestino->isVisible() && nedtPedDestino->isEnabled())
        nedtPedDestino->setFocus();
}

// Works like the source side but without the whole-order restriction, which applies only to where
// boxes are taken from. The item found here receives the boxes moved to the destination.
void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit() {
    const qint64 pedido = pedidoDestino();
    if (pedido == 0)
        return;
    const QString codigo = Edt_ItemDestino->text().trimmed();
    const expedidos::ItemPedido item = m_servico.LocalizaItem(pedido, codigo, true);
    if (item.banco == Banco::Nenhum) {
        Lb_ItemDestino->clear();
        recusa(expedidos::kItemInexistente, Edt_ItemDestino);
    }
    Lb_ItemDestino->setText(item.descricao);
    nSeqItemPedidoDestino = item.sequencial_item_pedido;
    m_destino = m_servico.Caixas(item.banco, pedido, codigo);
    m_destinoAberta = true;
    mostraCaixas(DBGridDestino, m_destino);
}

void TF_ExportacaoProdutosExpedidos::pesquisaPedido(bool destino) {
    QLineEdit* campo = destino ? nedtPedDestino : nedtPedOrigem;
    if (isVisible())
        campo->setFocus();
    // The search returns a null value when nothing was chosen, and the field then keeps its text.
    const QVariant escolha =
        xelpa::PesquisaGlobal2(this, expedidos::SqlPesquisaPedidos(destino), {}, 1, 1, kOperadorIgual);
    if (db::IsNull(escolha))
        return;
    campo->setText(escolha.toString());
    // Runs the exit logic at once, so the customer's name and the database are known without
    // waiting for the focus to leave.
    if (destino)
        nedtPedDestinoExit();
    else
        nedtPedOrigemExit();
}

void TF_ExportacaoProdutosExpedidos::pesquisaItem(bool destino) {
    QLineEdit* campo = destino ? Edt_ItemDestino : Edt_ItemOrigem;
    if (isVisible())
        campo->setFocus();
    // The list is limited to the items of the order on the same side, passed as a parameter.
    const QVariant escolha = xelpa::PesquisaGlobal2(
        this, expedidos::SqlPesquisaItens(),
        {{QStringLiteral("SEQUENCIAL_PEDIDO"), destino ? pedidoDestino() : pedidoOrigem()}}, 1, 1,
        kOperadorIgual);
    if (db::IsNull(escolha))
        return;
    campo->setText(escolha.toString());
    if (destino)
        Edt_ItemDestinoExit();
    else
        Edt_ItemOrigemExit();
}

// Redraws one grid from its list and then re-evaluates the buttons, so a caller must update the
// list and its open flag first. The table takes ownership of the new cells and deletes the ones
// they replace.
void TF_ExportacaoProdutosExpedidos::mostraCaixas(QTableWidget* grid, const std::vector<Caixa>& caixas) {
    grid->clearContents();
    grid->setRowCount(int(caixas.size()));
    for (int i = 0; i < int(caixas.size()); ++i) {
        const Caixa& c = caixas[size_t(i)];
        const QStringList valores = {c.numero_caixa,
                                     c.produto,
                                     c.data_producao,
                                     pesoFormatado(c.peso),
                                     c.quantidade,
                                     c.codigo_sif,
                                     QString::number(c.id_item_pedido_lote)};
        for (int col = 0; col < valores.size(); ++col)
            grid->setItem(i, col, new QTableWidgetItem(valores[col]));
    }
    HabilitarBotoesTransferencia();
}

// A direction is allowed when both sides were opened and the giving side has boxes; the receiving
// side may be empty. With three boxes in the source and an opened, empty destination, only the two
// source-to-destination buttons are enabled.
void TF_ExportacaoProdutosExpedidos::HabilitarBotoesTransferencia() {
    const bool origem = m_origemAberta && !m_origem.empty() && m_destinoAberta;
    const bool destino = m_destinoAberta && !m_destino.empty() && m_origemAberta;
    btnOrigemDestino->setEnabled(origem);
    btnOrigemDestinoTodos->setEnabled(origem);
    btnDestinoOrigem->setEnabled(destino);
    btnDestinoOrigemTodos->setEnabled(destino);
}

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick() {
    TransferirCaixas(true, false);
}

// FormShow also calls this for the automatic move, which works because moving everything asks for
// no confirmation.
void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick() {
    TransferirCaixas(true, true);
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick() {
    TransferirCaixas(false, false);
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick() {
    TransferirCaixas(false, true);
}

// Checks the request, collects the chosen boxes, has the service move them and reloads both sides.
// Each check leaves through recusa, so nothing has been moved when one fails.
void TF_ExportacaoProdutosExpedidos::TransferirCaixas(bool paraDestino, bool todas) {
    // Records the kind of move: 1 for all boxes to the destination, 2 for all boxes back to the
    // source, 0 for a selection.
    nTodos = todas ? (paraDestino ? 1 : 2) : 0;
    if (!todas && ui::MessageBox(
                      QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades "
                                     "dos itens de pedido origem/destino ?"),
                      QStringLiteral(".:: Confirmação ::."), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    QTableWidget* grid = paraDestino ? DBGridOrigem : DBGridDestino;
    // Only a reference to the member list, which the reload below replaces. The chosen boxes are
    // therefore copied and not kept as pointers into it.
    const std::vector<Caixa>& lista = paraDestino ? m_origem : m_destino;
    const qint64 de = paraDestino ? pedidoOrigem() : pedidoDestino();
    const qint64 para = paraDestino ? pedidoDestino() : pedidoOrigem();
    if (lista.empty())
        recusa(QStringLiteral("Nenhum Registro encontrado para transferir !"), nullptr);
    // A specific source item needs a specific destination item. With both at zero the whole orders
    // are involved, and the move goes on.
    if (nSeqItemPedidoOrigem != 0 && nSeqItemPedidoDestino == 0)
        recusa(QStringLiteral("Selecione o item de destino!"), nullptr);
    if (todas)
        grid->selectAll();
    // The selected boxes in the order they were selected, by the key of the seventh column.
    std::vector<Caixa> escolhidas;
    // Qt reports only rows selected in full and returns their cell in the key column. A row
    // showing 501 there picks the box whose id_item_pedido_lote is 501, so the match doesn't
    // depend on row positions.
    for (const QModelIndex& linha : grid->selectionModel()->selectedRows(kColunaChave)) {
        const qint64 chave = linha.data().toLongLong();
        for (const Caixa& c : lista)
            if (c.id_item_pedido_lote == chave)
                escolhidas.push_back(c);
    }
    if (escolhidas.empty())
        recusa(
            QStringLiteral("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha "
                           "desejada !"),
            nullptr);
    if (de == 0)
        recusa(QStringLiteral("É necessário selecionar o pedido onde se encontram as etiquetas !"), nullptr);
    if (para == 0)
        recusa(QStringLiteral("É necessário selecionar o pedido para onde serão movidas as etiquetas !"),
               nullptr);
    // Reads again only the sides that were opened, with the item text now in the fields, then
    // redraws both grids and so updates the buttons.
    const auto reabre = [this] {
        if (m_origemAberta)
            m_origem =
                m_servico.Caixas(m_servico.LocalizaItem(pedidoOrigem(), Edt_ItemOrigem->text(), false).banco,
                                 pedidoOrigem(), Edt_ItemOrigem->text());
        if (m_destinoAberta)
            m_destino =
                m_servico.Caixas(m_servico.LocalizaItem(pedidoDestino(), Edt_ItemDestino->text(), true).banco,
                                 pedidoDestino(), Edt_ItemDestino->text());
        mostraCaixas(DBGridOrigem, m_origem);
        mostraCaixas(DBGridDestino, m_destino);
    };
    expedidos::ResultadoTransferencia r;
    try {
        // The item and the order of the databases follow the direction: the item is the receiving
        // side's, and the giving side's database comes first.
        r = m_servico.TransferirCaixas(escolhidas, de, para,
                                       paraDestino ? nSeqItemPedidoDestino : nSeqItemPedidoOrigem,
                                       paraDestino ? link_PedidoOrigem : link_PedidoDestino,
                                       paraDestino ? link_PedidoDestino : link_PedidoOrigem);
    } catch (...) {
        // Even a failed move reloads the lists, so the grids show what the database holds now; the
        // error then continues to the caller.
        reabre();
        throw;
    }
    reabre();
    // Missing products don't count as a failure: they are reported as information, after the grids
    // already show the result.
    if (!r.produtosFaltando.isEmpty())
        ui::MessageDlg(r.produtosFaltando, ui::mtInformation, ui::mbOK);
}

} // namespace edocs
