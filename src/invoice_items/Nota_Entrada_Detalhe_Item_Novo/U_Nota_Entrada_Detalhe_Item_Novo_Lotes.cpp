// The item editor: the lots and expiry tab.
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ConsultasItem.h"
#include "invoice_items/LotesItemEntrada.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QToolButton>
#include <memory>

namespace invoice_items {

// The two lot queries and their data sources are created and named before setupUi builds the tab,
// so they already exist when its widgets are made. The handlers connected here lead to the other
// lot methods: the buttons to the three click methods, and a change of grid column to
// DBGrid2ColExit.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaLotes() {
    Q_LoteValidade = CriaLoteValidade(this);
    Q_TotalLote = CriaTotalLote(this);
    auto* lotes = new db::DataSource(this, Q_LoteValidade);
    lotes->setObjectName(QStringLiteral("DS_LoteValidade"));
    auto* total = new db::DataSource(this, Q_TotalLote);
    total->setObjectName(QStringLiteral("DS_TotalLote"));
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Lotes::setupUi(TabLoteValidade);
    // The column order is the one the column-exit rules number (kColunaQtde...).
    ColunasGrade(*DBGrid2, {{"ID_LOTE_VALIDADE", "Nº Lote", 70},
                            {"CODIGO_PRODUTO", "Código", 70},
                            {"DESCRICAO", "Produto", 240},
                            {"DESCRICAO_UNIDADE_MEDIDA", "Unidade", 80},
                            {"QUANTIDADE", "Qtde", 90, "###,###,##0.000", false},
                            {"DATA_VALIDADE", "Validade", 85, "dd/mm/yyyy", false},
                            {"NUMERO_LOTE_FABRICA", "N° Lote Fábrica", 120, "", false},
                            {"DOCUMENTO", "At./Cert.", 90, "", false},
                            {"REFERENCIA", "Pureza", 80, "", false},
                            {"REFERENCIA2", "Germinação", 80, "", false}});
    ui::Connect(b_AdicionaLote, &QToolButton::clicked, this, [this] { b_AdicionaLoteClick(); });
    ui::Connect(b_ModificaLote, &QToolButton::clicked, this, [this] { b_ModificaLoteClick(); });
    ui::Connect(b_ExcluiLote, &QToolButton::clicked, this, [this] { b_ExcluiLoteClick(); });
    // Leaving a column may write the lot; a refused move puts the cursor back (or where the
    // refusal points).
    auto voltando = std::make_shared<bool>(false);
    // The flag is shared by pointer because the lambda outlives this method. It is set while a
    // move is being judged, so that putting the cursor back, which changes the current cell again,
    // does not start a second check.
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, voltando](const QModelIndex& atual, const QModelIndex& anterior) {
                // A move between rows in the same column is not a column exit, and neither is the
                // first cell to become current, which has no valid previous index.
                if (*voltando || !anterior.isValid() || !atual.isValid() ||
                    atual.column() == anterior.column())
                    return;
                *voltando = true;
                // It starts as refused, so an exit that ends before giving an answer counts as a
                // refusal.
                bool aceito = false;
                ui::Run([&] { aceito = DBGrid2ColExit(anterior.column()); });
                // The cursor goes back only when it still stands on the column the user moved to.
                // If GravaLoteAtual has already sent it to the column at fault, for example the
                // factory lot after a move from quantity to expiry, it stays there.
                if (!aceito && DBGrid2->SelectedColumn() == atual.column())
                    DBGrid2->SetSelectedColumn(anterior.column());
                *voltando = false;
            });
}

// Returns whether the cursor may leave the column. SaidaColuna judges the current lot and this
// method carries out its verdict, so an exit can cancel, delete or write a row.
bool TF_Nota_Entrada_Detalhe_Item_Novo::DBGrid2ColExit(int coluna) {
    switch (SaidaColuna(*Q_LoteValidade, coluna)) {
    case SaidaColunaLote::Livre:
        return true;
    case SaidaColunaLote::Recusa:
        return false;
    case SaidaColunaLote::DescartaSemProduto:
        // A lot still being inserted has no stored row, so cancelling is enough; otherwise the row
        // is deleted. Both ways answer false, as the row the cursor was leaving is gone.
        if (Q_LoteValidade->State() == db::DataSetState::Insert)
            Q_LoteValidade->Cancel();
        else
            ExcluiLote(*Q_LoteValidade);
        return false;
    case SaidaColunaLote::Grava:
        return GravaLoteAtual();
    }
    return true;
}

// Sets the update mode, the buttons and the column locks from the invoice's origin and situation,
// then reopens the lots and their total for the current item. It can be called again after a
// change to the lots, as paginaInferiorMudou and b_AdicionaLoteClick do.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaLotes() {
    db::Query& it = item();
    if (!it.Active() || it.IsEmpty())
        return;
    const QVariant chave = campo("SEQUENCIAL_ITEM_ENTRADA");
    // An invoice from a reception keeps its lots; only their expiry dates are typed.
    const bool recepcao = cabecalhoCampo("ORIGEM").toString() == QLatin1String("R");
    // The update mode is set before AbreLoteValidade opens the query below.
    DefineAtualizacaoLote(*Q_LoteValidade, recepcao);
    // Lots of a reception are neither added nor deleted; their expiry dates are still typed. A closed
    // invoice or one under analysis changes none.
    const bool somenteLeitura = situacaoNota() == QLatin1String("F") || situacaoNota() == QLatin1String("O");
    b_AdicionaLote->setEnabled(!recepcao && !somenteLeitura);
    b_ExcluiLote->setEnabled(!recepcao && !somenteLeitura);
    b_ModificaLote->setEnabled(!somenteLeitura);
    // Columns before the quantity are not touched. From there on a reception leaves just the
    // expiry date open, and another origin opens them again, since the flags remain from the item
    // shown before.
    for (int c = kColunaQtde; c < DBGrid2->ColumnCount(); ++c)
        DBGrid2->EditColumn(c).readOnly = recepcao && c != kColunaValidade;
    DBGrid2->ApplyColumns();
    AbreLoteValidade(*Q_LoteValidade, chave);
    AbreTotalLote(*Q_TotalLote, chave);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::paginaInferiorMudou() {
    if (PageControl1->ActivePage() != TabLoteValidade)
        return;
    // The lots are loaded first because the test below asks whether this item's list is empty.
    mostraAbaLotes();
    // A stored item of an invoice still being typed that has no lots gets its first ones.
    const QString situacao = situacaoNota();
    if (!usaLotes(true) || inserindo() || situacao == QLatin1String("F") || !Q_LoteValidade->IsEmpty())
        return;
    GeraLoteValidade(campo("SEQUENCIAL_ITEM_ENTRADA"), campo("CODIGO_MATERIAL"));
    // Opened again to show the rows GeraLoteValidade has just created.
    mostraAbaLotes();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_AdicionaLoteClick() {
    if (!b_AdicionaLote->isEnabled())
        return;
    // Tells an addition from a change: b_ModificaLoteClick sets the same flag to false. It is set
    // even when the item is not being edited and nothing is added.
    ClickAdiciona = true;
    if (!emEdicao())
        return;
    {
        // The lots are about to change: this save does not compare them with the quantity yet.
        const QScopedValueRollback<bool> gravando(m_gravandoParaLote, true);
        // The item is saved before it receives a lot. The rollback object restores the flag at the
        // end of the block, also when the save raises an exception.
        gravaItemEmEdicao();
    }
    mostraAbaLotes();
    const QVariant material = campo("CODIGO_MATERIAL");
    const QVariant codigo = xelpa::PesquisaGlobal2(
        this, SqlPesquisaProdutoLote(ContaProdutoCaixaUnitaria(material)),
        // The dialog filters by its own typed words: the statement's word
        // filter takes every product.
        {{QStringLiteral("MATERIAL"), material}, {QStringLiteral("wordsearch"), QStringLiteral("%")}}, 1, 2);
    // Giving up the search adds no lot, but the item saved above stays saved.
    if (codigo.isNull())
        return;
    // The search gives the product's code, while the lot is added by the product's sequence
    // number.
    const QVariant produto =
        xelpa::BuscaCampo(QStringLiteral("XELPA_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                          QStringLiteral("CODIGO_PRODUTO"), QString(), codigo);
    AdicionaLote(*Q_LoteValidade, campo("SEQUENCIAL_ITEM_ENTRADA"), produto);
    if (!Q_LoteValidade->IsEmpty()) {
        DBGrid2->SetSelectedColumn(kColunaQtde);
        DBGrid2->setFocus(Qt::OtherFocusReason);
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ModificaLoteClick() {
    ClickAdiciona = false;
    if (!Q_LoteValidade->IsEmpty())
        Q_LoteValidade->Edit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ExcluiLoteClick() {
    if (!b_ExcluiLote->isEnabled())
        return;
    if (Q_LoteValidade->IsEmpty() || ui::MessageDlg(QStringLiteral("Deseja excluir registro?"),
                                                    ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The total is a separate query, so it is reopened after the deletion to leave the removed lot
    // out.
    ExcluiLote(*Q_LoteValidade);
    AbreTotalLote(*Q_TotalLote, campo("SEQUENCIAL_ITEM_ENTRADA"));
}

// Writes the lot being edited, checked by GravaLote against the total and the item's
// QUANTIDADE_UND. The answer goes back through DBGrid2ColExit, where false keeps the cursor from
// leaving.
bool TF_Nota_Entrada_Detalhe_Item_Novo::GravaLoteAtual() {
    const auto estado = Q_LoteValidade->State();
    // A row that is merely being browsed has nothing to write and does not hold the cursor.
    if (estado != db::DataSetState::Edit && estado != db::DataSetState::Insert)
        return true;
    if (const auto recusa = GravaLote(*Q_LoteValidade, *Q_TotalLote, dec("QUANTIDADE_UND"))) {
        // A lot without product is dropped without a message.
        if (!recusa->mensagem.isEmpty())
            ui::MessageDlg(recusa->mensagem, ui::mtError, ui::mbOK);
        // A negative column means the refusal points at no column; the caller then returns the
        // cursor to the one it left.
        if (recusa->coluna >= 0)
            DBGrid2->SetSelectedColumn(recusa->coluna);
        return false;
    }
    return true;
}

} // namespace invoice_items
