// The cancellation dialog in the invoicing context: why the sale is undone ("Desistência da
// Venda" or "Novo Faturamento"), the closed physical reception the first asks for, the destination
// order the second asks for and the transfer of the invoice's shipped boxes to it; one document
// in the panels' fields, several in the grid, one row per document.

#include "edocs/eDoc/U_ExportacaoProdutosExpedidos.h"
#include "edocs/eDoc/U_eDocCancelamento.h"
#include "edocs/expedidos/RegrasCancelamento.h"
#include "framework/U_PesquisaGlobal5.h"

#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include <functional>

namespace edocs {

namespace {

// The order must match the header labels and the column count of 5 in montaGrade. The last column
// holds a button widget, not an item.
enum ColunaDocumentos { kDocumento, kRecepcao, kDestino, kTransferencia, kBotao };

// Unfinished on purpose: each use appends the quoted name of the control to click.
const QString kRestaramNaOrigem = QStringLiteral("Não é possível prosseguir com o Cancelamento porque "
                                                 "restaram itens da expedição pra serem transferidos para "
                                                 "o Pedido de Destino! Por favor, clique novamente em ");

// Looks the default connection up on each call and raises when there is none, so callers can use
// the reference without a test of their own.
db::Connection& conexaoCancelamento() {
    db::Connection* c = db::Connection::Default();
    if (!c)
        throw core::Exception(QStringLiteral("Sem conexão com o banco de dados."));
    return *c;
}

// Blank, non-numeric and out-of-range text all give 0, which the callers read as "no number": " 12
// " gives 12, "12a" gives 0.
qint64 numeroDoCampo(const QString& texto) {
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

void avisoCancelamento(const QString& texto) {
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
}

// Qt reports the main key and the keypad key under different codes, so both are tested.
bool teclaEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int tecla = static_cast<const QKeyEvent*>(event)->key();
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

// The editor of the grid's reception and destination cells: the number and a "..." button that
// opens the column's search, whose choice goes into the cell. Enter is the dialog's.
class EditorComPesquisa : public QStyledItemDelegate {
public:
    using Pesquisa = std::function<QVariant(int coluna)>;
    using Enter = std::function<void(QWidget* editor, const QModelIndex& indice)>;

    EditorComPesquisa(QObject* parent, Pesquisa pesquisa, Enter enter)
        : QStyledItemDelegate(parent)
        , m_pesquisa(std::move(pesquisa))
        , m_enter(std::move(enter)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& indice) const override {
        // Remembered for eventFilter, which is handed the editor widget but not the cell it
        // belongs to. The index is persistent, so it turns invalid if the row is removed.
        m_editando = indice;
        auto* editor = new QWidget(parent);
        auto* campo = new QLineEdit(editor);
        auto* botao = new QToolButton(editor);
        botao->setText(QStringLiteral("..."));
        // Without focus of its own, the button leaves the cursor in the number field when it is
        // clicked.
        botao->setFocusPolicy(Qt::NoFocus);
        auto* linha = new QHBoxLayout(editor);
        linha->setContentsMargins(0, 0, 0, 0);
        linha->setSpacing(0);
        linha->addWidget(campo);
        linha->addWidget(botao);
        // The view gives the focus to the outer widget, and the proxy passes it on to the number
        // field. The filled background below keeps the cell's own text from showing through.
        editor->setFocusProxy(campo);
        editor->setAutoFillBackground(true);
        // The cell is held as a persistent index because the grid may be rebuilt while the search
        // is open; a row that is gone makes it invalid and the choice is dropped. A null choice
        // leaves the editor open with its text unchanged.
        ui::Connect(botao, &QToolButton::clicked, editor,
                    [this, editor, celula = QPersistentModelIndex(indice)] {
                        const QVariant escolha = m_pesquisa(celula.column());
                        if (db::IsNull(escolha) || !celula.isValid())
                            return;
                        // The editor goes first: taking the value may build the grid again.
                        emit const_cast<EditorComPesquisa*>(this)->closeEditor(editor);
                        // Writing through the model makes the table emit cellChanged, so a
                        // searched number goes through celulaEditada just like a typed one.
                        const_cast<QAbstractItemModel*>(celula.model())->setData(celula, escolha.toString());
                    });
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override {
        // createEditor puts a single QLineEdit in the widget, so findChild needs no name to find
        // it, here and in setModelData.
        editor->findChild<QLineEdit*>()->setText(indice.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& indice) const override {
        model->setData(indice, editor->findChild<QLineEdit*>()->text());
    }

protected:
    // Enter is consumed here, so the base delegate does not commit and close by its own rule; the
    // callback given in ligaPesquisas does both. Other keys and events, such as Tab and Esc, keep
    // the base behaviour.
    bool eventFilter(QObject* objeto, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(objeto);
        if (!editor || !teclaEnter(event))
            return QStyledItemDelegate::eventFilter(objeto, event);
        if (m_editando.isValid())
            m_enter(editor, m_editando);
        return true;
    }

private:
    Pesquisa m_pesquisa;
    Enter m_enter;
    // The cell of the open editor (one at a time).
    mutable QPersistentModelIndex m_editando;
};

// Enter on the grid itself (no cell being edited).
class EnterNaGrade : public QObject {
public:
    // Parented to the grid, so the filter does not outlive the widget it points to.
    EnterNaGrade(QTableWidget* grade, std::function<bool(int, int)> enter)
        : QObject(grade)
        , m_grade(grade)
        , m_enter(std::move(enter)) {}

protected:
    // A true result stops the grid's own handling of the key. enterNaGrade answers false for a
    // column it does not watch and for row -1 (no current cell), and the grid then gets the key as
    // usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (!teclaEnter(event))
            return false;
        bool tratado = false;
        ui::Run([&] { tratado = m_enter(m_grade->currentRow(), m_grade->currentColumn()); });
        return tratado;
    }

private:
    QTableWidget* m_grade;
    std::function<bool(int, int)> m_enter;
};

} // namespace

// Reads the selection's current row, so the caller must be on the right record. A closed or empty
// selection, a missing field and a null all give 0; code that must tell null from a stored 0 has
// to test the field itself, as confirmaFaturamento does.
qint64 TF_eDocCancelamento::valorDaLinha(const char* campo) const {
    if (!selecao || !selecao->Active() || selecao->IsEmpty())
        return 0;
    const db::Field* f = selecao->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsLargeInt() : 0;
}

// Writes to the current row and posts at once, so each call is a complete edit. A missing field is
// skipped silently, and callers pass an empty QVariant to clear a value.
void TF_eDocCancelamento::gravaNaLinha(const char* campo, const QVariant& valor) {
    db::Field* f = selecao ? selecao->FindField(QString::fromLatin1(campo)) : nullptr;
    if (!f)
        return;
    if (selecao->State() == db::DataSetState::Browse)
        selecao->Edit();
    f->SetValue(valor);
    selecao->Post();
}

// isHidden() reports whether the panel itself was hidden. isVisible() would also be false while
// the dialog is not yet on screen, and FormShow needs the answer by then.
bool TF_eDocCancelamento::painelDocumentos() const {
    return !pnlDocumentosItensLeitor->isHidden();
}

// Grid row n is the n-th record counted from First() under the current filter: row 2 means First()
// and two Next() calls. The caller must have checked that the selection exists and is open.
void TF_eDocCancelamento::irParaLinha(int linha) {
    selecao->First();
    for (int i = 0; i < linha && !selecao->Eof(); ++i)
        selecao->Next();
}

// Stops at the first row with items read and leaves the cursor there; contaDocumentosComLeitor,
// which FormShow calls next, starts again from the first row.
void TF_eDocCancelamento::verificaItensLeitor() {
    vExistePedidoItensLeitor = false;
    if (!selecao || !selecao->Active())
        return;
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        if (valorDaLinha("QTD_ITENS_LEITOR") >= 1) {
            vExistePedidoItensLeitor = true;
            break;
        }
}

// Clears the reception and destination of every row, since the selection belongs to the caller and
// may carry numbers from an earlier use. Rows with 3, 0 and null items read give a count of 1; a
// count of 1 leads to the panels' fields, a higher one to the grid.
void TF_eDocCancelamento::contaDocumentosComLeitor() {
    vQtdNfeSelecComLeitor = 0;
    if (!selecao || !selecao->Active())
        return;
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        gravaNaLinha("ID_RECEPCAO_PRODUTO", QVariant());
        gravaNaLinha("SEQUENCIAL_PEDIDO_DESTINO", QVariant());
        if (valorDaLinha("QTD_ITENS_LEITOR") > 0)
            ++vQtdNfeSelecComLeitor;
    }
    selecao->First();
}

// The flags go to false first, so that without an open selection the early return leaves a plain
// dialog: no reason, reception, destination or grid panel, and no invoicing checks on
// confirmation.
void TF_eDocCancelamento::carregaParametrosCancelamento() {
    vNotaFaturamento = false;
    vExigeRecepcaoFisicaDesistencia = false;
    vRecepcaoAutomatica = false;
    vVariosDocumentosComLeitor = false;
    const auto esconde = [this] {
        for (QWidget* w : std::initializer_list<QWidget*>{pnlMotivoCancelamento, pnlRecepcaoFisica,
                                                          pnlPedidoDestino, pnlDocumentosItensLeitor})
            w->setVisible(false);
    };
    if (!selecao || !selecao->Active()) {
        esconde();
        return;
    }
    db::Query parametros(nullptr, &conexaoCancelamento());
    parametros.SQL().SetText(QStringLiteral("SELECT EXIGE_RECEPCAO_CANCELAMENTO, REALIZA_RECEPCAO_AUTO FROM "
                                            "XELPA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
    // The company comes from the selection's current row, which is the first one after
    // contaDocumentosComLeitor.
    parametros.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(valorDaLinha("CODIGO_EMPRESA"));
    parametros.Open();
    // A parameter counts as on only when it is exactly 1; a company without a parameter row, or a
    // null value, counts as off.
    const auto um = [&parametros](const char* campo) {
        const db::Field& f = parametros.FieldByName(QString::fromLatin1(campo));
        return !parametros.IsEmpty() && !f.IsNull() && f.AsInteger() == 1;
    };
    vNotaFaturamento = notaFaturamento;
    vExigeRecepcaoFisicaDesistencia = um("EXIGE_RECEPCAO_CANCELAMENTO");
    vRecepcaoAutomatica = um("REALIZA_RECEPCAO_AUTO");
    // Counts documents read by the label reader, not documents selected: three selected rows with
    // one read still use the single-document fields.
    const bool umDocumento = vExistePedidoItensLeitor && vQtdNfeSelecComLeitor == 1;
    const bool s = vExigeRecepcaoFisicaDesistencia && umDocumento;
    pnlRecepcaoFisica->setVisible(s);
    pnlRecepcaoFisica->setEnabled(s);
    edtRecepcaoFisica->setEnabled(s);
    spBtnPesquisaRecepFisica->setEnabled(edtRecepcaoFisica->isEnabled());
    pnlPedidoDestino->setVisible(umDocumento);
    pnlMotivoCancelamento->setVisible(vExistePedidoItensLeitor);
    // Needs both the reception requirement and at least two read documents. It also tells the
    // validations to take their numbers from the row instead of the panels' fields.
    vVariosDocumentosComLeitor = vExigeRecepcaoFisicaDesistencia && vQtdNfeSelecComLeitor > 1;
    pnlDocumentosItensLeitor->setVisible(vVariosDocumentosComLeitor);
    // Outside the load manifest the four panels are hidden again, but vVariosDocumentosComLeitor
    // keeps its value, which PerguntaCancelamento hands to its caller.
    if (!vNotaFaturamento)
        esconde();
}

// Disables the four entry controls first and then enables those of the chosen reason, so a change
// of reason cannot leave the other reason's field open for typing.
void TF_eDocCancelamento::ajustaControlesMotivo() {
    for (QWidget* w : std::initializer_list<QWidget*>{edtRecepcaoFisica, spBtnPesquisaRecepFisica,
                                                      edtPedidoDestino, spBtnPesquisaPedidoDestino})
        w->setEnabled(false);
    if (!vNotaFaturamento || !vExistePedidoItensLeitor)
        return;
    const bool desistencia = rdbDesistenciaVenda->isChecked();
    const bool novo = rdbNovoFaturamento->isChecked();
    if (vQtdNfeSelecComLeitor == 1) {
        if (desistencia) {
            // The destination belongs to the other reason, so it goes together with its transfer
            // mark; the reception is cleared in the same way in the opposite case.
            if (!edtPedidoDestino->text().isEmpty()) {
                edtPedidoDestino->clear();
                ckbRealizaTransferencia->setChecked(false);
            }
            pnlRecepcaoFisica->setVisible(true);
            edtRecepcaoFisica->setEnabled(vExigeRecepcaoFisicaDesistencia);
            spBtnPesquisaRecepFisica->setEnabled(vExigeRecepcaoFisicaDesistencia);
        } else if (novo) {
            if (!edtRecepcaoFisica->text().isEmpty())
                edtRecepcaoFisica->clear();
            edtPedidoDestino->setEnabled(true);
            spBtnPesquisaPedidoDestino->setEnabled(true);
        }
        return;
    }
    // Only two or more read documents get this far. The later tests override the earlier ones:
    // with automatic reception the grid shows whatever the reason; without it and without the
    // reception requirement, the grid shows for "Novo Faturamento" and is hidden for "Desistência
    // da Venda".
    if (desistencia)
        pnlDocumentosItensLeitor->setVisible(vQtdNfeSelecComLeitor > 1 &&
                                             (vExigeRecepcaoFisicaDesistencia || vRecepcaoAutomatica));
    else if (novo)
        pnlDocumentosItensLeitor->setVisible(vQtdNfeSelecComLeitor > 1);
    else
        pnlDocumentosItensLeitor->setVisible(false);
    // Each reason shows only the column it needs, which is also the column that colunaDoEnter
    // watches.
    grdDocumentosItensLeitor->setColumnHidden(kRecepcao, !desistencia);
    grdDocumentosItensLeitor->setColumnHidden(kDestino, !novo);
    if (vRecepcaoAutomatica)
        pnlDocumentosItensLeitor->setVisible(true);
    else if (!vExigeRecepcaoFisicaDesistencia)
        pnlDocumentosItensLeitor->setVisible(novo);
    montaGrade();
}

// Must run after ajustaControlesMotivo, which decides whether the grid's panel shows. With "Novo
// Faturamento" the transfer is offered in one place: the button and its mark for a single
// document, or the last two columns when the grid is in use. Any other reason hides both.
void TF_eDocCancelamento::ajustaControlesTransferencia() {
    const bool novo = rdbNovoFaturamento->isChecked();
    btnTranferenciaExpedicao->setVisible(!painelDocumentos() && novo);
    pnlRealizouTransferencia->setVisible(!painelDocumentos() && novo);
    grdDocumentosItensLeitor->setColumnHidden(kTransferencia, !(painelDocumentos() && novo));
    grdDocumentosItensLeitor->setColumnHidden(kBotao, !(painelDocumentos() && novo));
    ajustaLarguraGrade();
}

void TF_eDocCancelamento::motivoClick(bool novoFaturamento) {
    // When the undo is refused the choice returns to "Novo Faturamento", so the reason still fits
    // the boxes already moved. setChecked() does not emit clicked, so this method is not entered
    // again.
    if (!novoFaturamento && !desfazTransferencias()) {
        rdbNovoFaturamento->setChecked(true);
        return;
    }
    ajustaControlesMotivo();
    ajustaControlesTransferencia();
}

// Rebuilds the rows from the selection. It leaves the cursor on the first record, so a caller that
// still needs its own row must go back to it, as transfereLinha does.
void TF_eDocCancelamento::montaGrade() {
    if (!selecao || !selecao->Active() || vQtdNfeSelecComLeitor <= 1)
        return;
    // Filling the cells makes the table emit cellChanged; while this flag is set celulaEditada
    // ignores it, so the rebuild is not taken for typing.
    m_montandoGrade = true;
    QTableWidget* g = grdDocumentosItensLeitor;
    g->setColumnCount(5);
    g->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Recepção Física"),
                                  QStringLiteral("Pedido Destino"), QStringLiteral("Transferência Expedição"),
                                  QString()});
    g->setRowCount(0);
    int linha = 0;
    for (selecao->First(); !selecao->Eof(); selecao->Next(), ++linha) {
        g->insertRow(linha);
        const auto celula = [](const QString& texto, bool editavel) {
            auto* item = new QTableWidgetItem(texto);
            if (!editavel)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            return item;
        };
        // Null and 0 both show as a blank cell.
        const auto texto = [this](const char* campo) {
            const qint64 v = valorDaLinha(campo);
            return v ? QString::number(v) : QString();
        };
        g->setItem(linha, kDocumento,
                   celula(selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString(), false));
        // With automatic reception the number is not typed by the user, so the cell is read-only.
        g->setItem(linha, kRecepcao, celula(texto("ID_RECEPCAO_PRODUTO"), !vRecepcaoAutomatica));
        g->setItem(linha, kDestino, celula(texto("SEQUENCIAL_PEDIDO_DESTINO"), true));
        g->setItem(linha, kTransferencia,
                   celula(valorDaLinha("FINALIZADA_TRANFERENCIA_PEDIDO") > 0 ? QStringLiteral("Marcado")
                                                                             : QStringLiteral("Desmarcado"),
                          false));
        auto* botao = new QPushButton(QStringLiteral("Transferir"), g);
        // The row number is captured by value and stays right until the next rebuild, which
        // creates new buttons.
        ui::Connect(botao, &QPushButton::clicked, this, [this, linha] { transfereLinha(linha); });
        g->setCellWidget(linha, kBotao, botao);
    }
    selecao->First();
    g->resizeColumnsToContents();
    if (g->rowCount() > 0)
        g->setColumnWidth(kBotao, g->cellWidget(0, kBotao)->sizeHint().width());
    m_montandoGrade = false;
    ajustaLarguraGrade();
}

void TF_eDocCancelamento::ajustaLarguraGrade() {
    // The dialog widens until every visible column of the grid shows.
    QTableWidget* g = grdDocumentosItensLeitor;
    int largura = 0;
    for (int c = 0; c < g->columnCount(); ++c)
        if (!g->isColumnHidden(c))
            largura += g->columnWidth(c);
    // With visible columns adding up to 500 and a viewport of 380, the dialog grows by 120. It is
    // never made narrower here.
    if (const int falta = largura - g->viewport()->width(); falta > 0 && g->isVisible())
        resize(width() + falta, height());
}

void TF_eDocCancelamento::ligaPesquisas() {
    ui::Connect(spBtnPesquisaRecepFisica, &QToolButton::clicked, this,
                [this] { spBtnPesquisaRecepFisicaClick(); });
    ui::Connect(spBtnPesquisaPedidoDestino, &QToolButton::clicked, this,
                [this] { spBtnPesquisaPedidoDestinoClick(); });
    ui::SetLookupButton(edtRecepcaoFisica, spBtnPesquisaRecepFisica);
    QTableWidget* g = grdDocumentosItensLeitor;
    ui::Connect(g, &QTableWidget::cellChanged, this,
                [this](int linha, int coluna) { celulaEditada(linha, coluna); });
    // One delegate serves both searchable columns. The second callback is its Enter: it commits
    // the text, closes the editor and only then runs enterNaGrade, because taking the value may
    // rebuild the grid under an open editor.
    auto* editor = new EditorComPesquisa(
        g,
        // The cells' searches: the reception's on its number, the destination's on its order.
        [this](int coluna) { return pesquisa(coluna, 1); },
        [this, g](QWidget* campo, const QModelIndex& indice) {
            auto* delegate = static_cast<QStyledItemDelegate*>(g->itemDelegateForColumn(indice.column()));
            // In the watched column the commit only puts the text in the cell, and enterNaGrade
            // applies it. In the other column the commit is applied through celulaEditada, and
            // Enter goes no further.
            const bool vigiada = indice.column() == colunaDoEnter();
            // The watched column's value is taken by Enter's own rule, once.
            m_celulaNoEnter = vigiada;
            emit delegate->commitData(campo);
            m_celulaNoEnter = false;
            emit delegate->closeEditor(campo);
            if (vigiada)
                ui::Run([&] { enterNaGrade(indice.row(), indice.column()); });
        });
    // setItemDelegateForColumn does not take ownership; the delegate is freed with the grid, its
    // parent.
    g->setItemDelegateForColumn(kRecepcao, editor);
    g->setItemDelegateForColumn(kDestino, editor);
    g->installEventFilter(
        new EnterNaGrade(g, [this](int linha, int coluna) { return enterNaGrade(linha, coluna); }));
}

int TF_eDocCancelamento::colunaDoEnter() const {
    return rdbDesistenciaVenda->isChecked() ? kRecepcao : kDestino;
}

bool TF_eDocCancelamento::enterNaGrade(int linha, int coluna) {
    // False lets the key go on to the grid's own handling; a negative row means there is no
    // current cell.
    if (linha < 0 || coluna != colunaDoEnter())
        return false;
    if (selecao && selecao->Active()) {
        irParaLinha(linha);
        const QTableWidgetItem* celula = grdDocumentosItensLeitor->item(linha, coluna);
        // The cell and the row can differ here because celulaEditada skips the commit made by
        // Enter. A reception cell showing 57 over a stored 40 is applied; 40 over 40 just moves
        // on.
        const qint64 naCelula = celula ? numeroDoCampo(celula->text()) : 0;
        const qint64 naLinha =
            valorDaLinha(coluna == kRecepcao ? "ID_RECEPCAO_PRODUTO" : "SEQUENCIAL_PEDIDO_DESTINO");
        // The destination is checked on every Enter; a reception only when it changed.
        if (coluna == kDestino || naCelula != naLinha)
            aplicaCelula(linha, coluna);
    }
    // Not reached when a check refuses the number: the abort leaves from inside aplicaCelula, and
    // the current cell stays on the refused value.
    if (linha + 1 < grdDocumentosItensLeitor->rowCount())
        grdDocumentosItensLeitor->setCurrentCell(linha + 1, coluna);
    return true;
}

// Binds the search to the company of the selection's current row and, for a reception, also to its
// invoice. The callers treat a null result as no choice made.
QVariant TF_eDocCancelamento::pesquisa(int coluna, int campoPadrao) {
    // "Contendo" is the third operator of the search dialog.
    constexpr int kContendo = 3;
    if (coluna == kRecepcao)
        return xelpa::PesquisaGlobal5(expedidos::SqlPesquisaRecepcaoFisica(),
                                      {{QStringLiteral("CODIGO_EMPRESA"), valorDaLinha("CODIGO_EMPRESA")},
                                       {QStringLiteral("SEQUENCIAL_NOTA"), valorDaLinha("SEQUENCIAL_NOTA")}},
                                      1, QString(), campoPadrao, kContendo);
    return xelpa::PesquisaGlobal5(expedidos::SqlPesquisaPedidoDestino(),
                                  {{QStringLiteral("CODIGO_EMPRESA"), valorDaLinha("CODIGO_EMPRESA")}}, 1,
                                  QString(), campoPadrao, kContendo);
}

void TF_eDocCancelamento::spBtnPesquisaRecepFisicaClick() {
    edtRecepcaoFisica->setFocus();
    const QVariant escolha = pesquisa(kRecepcao, 1);
    if (db::IsNull(escolha))
        return;
    edtRecepcaoFisica->setText(escolha.toString());
    // Setting the text from code does not count as leaving the field, so the check is called
    // directly; the destination search does the same with edtPedidoDestinoExit.
    ValidarRecepcaoFisica();
}

void TF_eDocCancelamento::spBtnPesquisaPedidoDestinoClick() {
    edtPedidoDestino->setFocus();
    const QVariant escolha = pesquisa(kDestino, 2);
    if (db::IsNull(escolha))
        return;
    edtPedidoDestino->setText(escolha.toString());
    edtPedidoDestinoExit();
}

void TF_eDocCancelamento::celulaEditada(int linha, int coluna) {
    // Two changes are not for this method: cells filled by the program itself, and the commit made
    // by Enter, which enterNaGrade applies once.
    if (m_montandoGrade || m_celulaNoEnter)
        return;
    aplicaCelula(linha, coluna);
}

void TF_eDocCancelamento::aplicaCelula(int linha, int coluna) {
    if (!selecao || !selecao->Active() || (coluna != kRecepcao && coluna != kDestino))
        return;
    // Everything below reads and writes the current record, so the cursor must be on the edited
    // row first.
    irParaLinha(linha);
    const qint64 novo = numeroDoCampo(grdDocumentosItensLeitor->item(linha, coluna)->text());
    if (coluna == kRecepcao) {
        // A cleared cell is stored as null, not 0, because confirmaFaturamento looks for null to
        // find a missing number. The value is written before the check, which reads it back from
        // the row.
        gravaNaLinha("ID_RECEPCAO_PRODUTO", novo ? QVariant(novo) : QVariant());
        if (rdbDesistenciaVenda->isChecked())
            ValidarRecepcaoFisica();
        return;
    }
    // The old destination is needed before it is overwritten. Changing 300 to 450 first undoes the
    // transfer to 300; if that is refused, the cell goes back to 300 and the row stays untouched.
    const qint64 anterior = valorDaLinha("SEQUENCIAL_PEDIDO_DESTINO");
    if (anterior > 0 && anterior != novo &&
        !desfazTransferenciaPedido(core::Chave(anterior), chaveDaLinha("SEQUENCIAL_PEDIDO"))) {
        // Raised so that putting the old number back is not taken for a new edit.
        m_montandoGrade = true;
        grdDocumentosItensLeitor->item(linha, coluna)->setText(QString::number(anterior));
        m_montandoGrade = false;
        return;
    }
    gravaNaLinha("SEQUENCIAL_PEDIDO_DESTINO", novo ? QVariant(novo) : QVariant());
    // The transfer mark belonged to the former destination, so a changed one starts as not
    // transferred.
    if (anterior != novo)
        gravaNaLinha("FINALIZADA_TRANFERENCIA_PEDIDO", 0);
    // Reads the number just written to the row, hence the order. A refusal aborts here and skips
    // the rebuild below.
    ValidaPedidoDestino();
    montaGrade();
}

void TF_eDocCancelamento::ValidarRecepcaoFisica() {
    if (!selecao || !selecao->Active())
        return;
    // Starts from the row's number; the field replaces it only when a single document is handled
    // and something was typed. Text that is not a whole number raises a conversion error instead
    // of passing as 0.
    qint64 r = valorDaLinha("ID_RECEPCAO_PRODUTO");
    if (!vVariosDocumentosComLeitor && !edtRecepcaoFisica->text().isEmpty()) {
        bool ok = false;
        r = edtRecepcaoFisica->text().trimmed().toLongLong(&ok);
        if (!ok)
            throw core::EConvertError(
                QStringLiteral("'%1' não é um valor inteiro válido").arg(edtRecepcaoFisica->text()));
    }
    expedidos::DocumentoCancelado doc;
    doc.numero_documento = selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString();
    doc.codigo_empresa = valorDaLinha("CODIGO_EMPRESA");
    doc.sequencial_nota = valorDaLinha("SEQUENCIAL_NOTA");
    // An empty result means accepted; otherwise it is the text to show. The abort that follows
    // also stops whatever called this check. ValidaPedidoDestino works the same way.
    const QString recusa =
        expedidos::ValidarRecepcaoFisica(conexaoCancelamento(), doc, r, vVariosDocumentosComLeitor);
    if (recusa.isEmpty())
        return;
    avisoCancelamento(recusa);
    core::Abort();
}

void TF_eDocCancelamento::ValidaPedidoDestino() {
    if (!selecao || !selecao->Active())
        return;
    // The field is used for a single document when it is filled in; otherwise the number comes
    // from the current row.
    const bool doCampo = !vVariosDocumentosComLeitor && !edtPedidoDestino->text().isEmpty();
    const qint64 d =
        doCampo ? numeroDoCampo(edtPedidoDestino->text()) : valorDaLinha("SEQUENCIAL_PEDIDO_DESTINO");
    const bool novo = !pnlMotivoCancelamento->isHidden() && rdbNovoFaturamento->isChecked();
    // A transfer already marked as finished, by the check box or in the row, exempts the order
    // from being checked again; so does having no number at all.
    const bool feita =
        novo && ((!pnlRealizouTransferencia->isHidden() && ckbRealizaTransferencia->isChecked()) ||
                 (painelDocumentos() && valorDaLinha("FINALIZADA_TRANFERENCIA_PEDIDO") > 0));
    if (d == 0 || feita)
        return;
    expedidos::DocumentoCancelado doc;
    doc.codigo_empresa = valorDaLinha("CODIGO_EMPRESA");
    bool remove = false;
    const QString recusa = expedidos::ValidaPedidoDestino(conexaoCancelamento(), doc, d, &remove);
    if (recusa.isEmpty())
        return;
    avisoCancelamento(recusa);
    // The rule can ask for the refused number to be dropped. It is cleared from the field when
    // that is in use, with its transfer mark, and otherwise from the row, all before the abort
    // ends the action.
    if (remove) {
        if (!edtPedidoDestino->isHidden() && edtPedidoDestino->isEnabled() &&
            !edtPedidoDestino->text().isEmpty()) {
            edtPedidoDestino->clear();
            ckbRealizaTransferencia->setChecked(false);
        } else if (valorDaLinha("SEQUENCIAL_PEDIDO_DESTINO") != 0) {
            gravaNaLinha("SEQUENCIAL_PEDIDO_DESTINO", QVariant());
        }
    }
    core::Abort();
}

// Warns and returns false instead of aborting, so that edtPedidoDestinoExit can go on and fall
// back to the former destination.
bool TF_eDocCancelamento::ValidaPedido(core::Chave vOrigem, core::Chave vDestino, core::Chave vOldDestino) {
    const QString recusa = expedidos::ValidaPedido(conexaoCancelamento(), valorDaLinha("CODIGO_EMPRESA"),
                                                   vOrigem.valor(), vDestino.valor(), vOldDestino.valor());
    if (recusa.isEmpty())
        return true;
    avisoCancelamento(recusa);
    return false;
}

void TF_eDocCancelamento::edtPedidoDestinoExit() {
    ValidaPedidoDestino();
    newPedido = core::Chave(numeroDoCampo(edtPedidoDestino->text()));
    if (newPedido.valor() > 0 && !ValidaPedido(chaveDaLinha("SEQUENCIAL_PEDIDO"), newPedido, oldPedido))
        newPedido = oldPedido;
    // oldPedido is the destination accepted last. With 300 accepted and 450 typed, the transfer is
    // undone before 450 takes its place; if the undo is refused, 300 returns to the field and the
    // transfer mark is kept.
    if (oldPedido.valor() > 0 && oldPedido != newPedido && !desfazTransferencias()) {
        edtPedidoDestino->setText(oldPedido.texto());
        newPedido = oldPedido;
    }
    if (newPedido != oldPedido)
        ckbRealizaTransferencia->setChecked(false);
    oldPedido = newPedido;
}

// Creates the transfer screen just for this undo and returns its verdict; false means the transfer
// still stands.
bool TF_eDocCancelamento::desfazUma(core::Chave origem, core::Chave destino) {
    TF_ExportacaoProdutosExpedidos tela(this);
    return tela.DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
}

// True means nothing stands in the way of going on, including when there was nothing to undo.
// After a confirmation it returns at once, because the moved boxes must then stay with the
// destination order.
bool TF_eDocCancelamento::desfazTransferencias() {
    if (!vNotaFaturamento || !selecao || !selecao->Active() || vConfirma)
        return true;
    // Only a transfer that was started is undone: the order merely typed in the field moved nothing.
    if (!pnlPedidoDestino->isHidden() && m_pedidoTransferido > 0) {
        if (!desfazUma(chaveDaLinha("SEQUENCIAL_PEDIDO"), core::Chave(m_pedidoTransferido)))
            return false;
        // The mark and the remembered order are cleared only after a successful undo, so a refused
        // one can be tried again.
        ckbRealizaTransferencia->setChecked(false);
        m_pedidoTransferido = 0;
        return true;
    }
    if (!painelDocumentos())
        return true;
    // After the first refusal the walk goes on but undoes nothing more. If the second of three
    // transferred rows refuses, the first has its mark at 0, the other two keep theirs, and the
    // result is false.
    bool ok = true;
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        const qint64 destino =
            rdbNovoFaturamento->isChecked() ? valorDaLinha("SEQUENCIAL_PEDIDO_DESTINO") : 0;
        if (destino > 0 && ok && valorDaLinha("FINALIZADA_TRANFERENCIA_PEDIDO") > 0) {
            ok = desfazUma(chaveDaLinha("SEQUENCIAL_PEDIDO"), core::Chave(destino));
            if (ok)
                gravaNaLinha("FINALIZADA_TRANFERENCIA_PEDIDO", 0);
        }
    }
    selecao->First();
    montaGrade();
    return ok;
}

// Takes the destination first, while desfazUma takes the origin first. Missing numbers, a
// confirmed dialog or no invoicing context count as nothing to undo and give true.
bool TF_eDocCancelamento::desfazTransferenciaPedido(core::Chave destino, core::Chave origem) {
    if (!vNotaFaturamento || !selecao || !selecao->Active() || vConfirma || destino.valor() <= 0 ||
        origem.valor() <= 0)
        return true;
    return desfazUma(origem, destino);
}

void TF_eDocCancelamento::btnTranferenciaExpedicaoClick() {
    atribuiDadosCancelamento();
    if (vPedidoDestino < 1 || !selecao || !selecao->Active())
        return;
    bool finalizada = false;
    {
        TF_ExportacaoProdutosExpedidos tela(this);
        // Remembered before the transfer starts, because one left incomplete may already have
        // moved boxes that desfazTransferencias must bring back.
        m_pedidoTransferido = vPedidoDestino;
        tela.SetarPedidoOrigemDestino(chaveDaLinha("SEQUENCIAL_PEDIDO"), core::Chave(vPedidoDestino));
        // The result is read while the screen still exists; the block then destroys it before any
        // message appears.
        finalizada = tela.vFinalizadaTransferencia;
    }
    ckbRealizaTransferencia->setChecked(finalizada);
    // Makes this the accepted destination, so that a different number typed later triggers the
    // undo in edtPedidoDestinoExit.
    oldPedido = core::Chave(vPedidoDestino);
    if (finalizada)
        ui::MessageDlg(QStringLiteral("Transferência Concluída"), ui::mtInformation, ui::mbOK);
    else
        avisoCancelamento(kRestaramNaOrigem + QStringLiteral("\"Transferência Expedição\""));
}

void TF_eDocCancelamento::transfereLinha(int linha) {
    if (!selecao || !selecao->Active())
        return;
    // The button knows only its grid row, so the cursor is moved to that record before its orders
    // are read.
    irParaLinha(linha);
    vPedidoDestino = rdbNovoFaturamento->isChecked() ? int(valorDaLinha("SEQUENCIAL_PEDIDO_DESTINO")) : 0;
    if (vPedidoDestino <= 0)
        return;
    bool finalizada = false;
    {
        TF_ExportacaoProdutosExpedidos tela(this);
        tela.SetarPedidoOrigemDestino(chaveDaLinha("SEQUENCIAL_PEDIDO"), core::Chave(vPedidoDestino));
        finalizada = tela.vFinalizadaTransferencia;
    }
    if (finalizada)
        ui::MessageDlg(QStringLiteral("Transferência Concluída"), ui::mtInformation, ui::mbOK);
    // An incomplete transfer is written as 0, which keeps the confirmation blocked. The rebuild
    // shows the new mark but leaves the cursor on the first record, hence the return to the row
    // afterwards.
    gravaNaLinha("FINALIZADA_TRANFERENCIA_PEDIDO", finalizada ? 1 : 0);
    montaGrade();
    irParaLinha(linha);
}

// For a single document the check box decides. In the grid every row walked must hold exactly 1,
// so one pending document makes the whole answer false. Where neither applies there is no transfer
// to wait for, and the answer is true.
bool TF_eDocCancelamento::validaTransferenciaConcluida() {
    if (!pnlRealizouTransferencia->isHidden())
        return ckbRealizaTransferencia->isChecked();
    if (painelDocumentos() && rdbNovoFaturamento->isChecked() && selecao && selecao->Active()) {
        bool feita = true;
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            feita = feita && valorDaLinha("FINALIZADA_TRANFERENCIA_PEDIDO") == 1;
        selecao->First();
        return feita;
    }
    return true;
}

// Refuses in two ways, by returning false or by core::Abort(); either one stops B_SairClick before
// an answer is handed back. Outside the invoicing context nothing is checked.
bool TF_eDocCancelamento::confirmaFaturamento() {
    if (!vNotaFaturamento)
        return true;
    const bool desistencia = rdbDesistenciaVenda->isChecked();
    const bool novo = rdbNovoFaturamento->isChecked();
    if (!desistencia && !novo) {
        avisoCancelamento(QStringLiteral("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!"));
        core::Abort();
    }
    if (painelDocumentos() && selecao && selecao->Active()) {
        // Stops at the first document that lacks its number and names it in the warning, so
        // several gaps are reported one confirmation at a time.
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const QString numero = selecao->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString();
            // Tests the field itself because valorDaLinha turns null into 0; a field the selection
            // does not have counts as missing too.
            const auto nulo = [this](const char* campo) {
                const db::Field* f = selecao->FindField(QString::fromLatin1(campo));
                return !f || f->IsNull();
            };
            if (desistencia && vExigeRecepcaoFisicaDesistencia && nulo("ID_RECEPCAO_PRODUTO")) {
                avisoCancelamento(
                    QStringLiteral(
                        "ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma "
                        "Recepção Física encerrada para Documento Nº ") +
                    numero +
                    QStringLiteral(",\r e a mesma se encontra sem preenchimento! Por favor, verifique!"));
                return false;
            }
            if (novo && nulo("SEQUENCIAL_PEDIDO_DESTINO")) {
                avisoCancelamento(
                    QStringLiteral(
                        "ATENÇÃO!\rPara o motivo \"Novo Faturamento\" é obrigatório informar um Pedido de "
                        "Destino para Documento Nº ") +
                    numero +
                    QStringLiteral(",\r e o mesmo se encontra sem preenchimento! Por favor, verifique!"));
                return false;
            }
        }
        selecao->First();
    } else {
        // The reception is demanded only when the company's parameter asks for it and some
        // selected document was read by the label reader. The focus goes to the empty field before
        // the abort, so the user can type at once.
        if (desistencia && vExistePedidoItensLeitor && vExigeRecepcaoFisicaDesistencia &&
            edtRecepcaoFisica->text().trimmed().isEmpty()) {
            avisoCancelamento(QStringLiteral(
                "ATENÇÃO! Para o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção "
                "Física encerrada e a mesma se encontra sem preenchimento! Por favor, verifique!"));
            edtRecepcaoFisica->setFocus();
            core::Abort();
        }
        // A hidden destination panel means the number cannot be typed, so it is not demanded.
        if (novo && !pnlPedidoDestino->isHidden() && edtPedidoDestino->text().trimmed().isEmpty()) {
            avisoCancelamento(QStringLiteral(
                "ATENÇÃO! Para o motivo \"Novo Faturamento\" é obrigatório informar uma Pedido de "
                "Destino e o mesmo se encontra sem preenchimento! Por favor, verifique!"));
            edtPedidoDestino->setFocus();
            core::Abort();
        }
    }
    // Comes after the number checks, so a missing destination is reported before an unfinished
    // transfer. With "Desistência da Venda" it passes, because the transfer panel is hidden and
    // the rows are walked only for "Novo Faturamento".
    if (!validaTransferenciaConcluida()) {
        avisoCancelamento(QStringLiteral("ATENÇÃO!\r") + kRestaramNaOrigem +
                          QStringLiteral("\"Transferência Expedição."));
        return false;
    }
    return true;
}

} // namespace edocs
