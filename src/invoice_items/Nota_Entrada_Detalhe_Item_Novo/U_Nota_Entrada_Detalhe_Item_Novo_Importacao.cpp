// The item editor: the import declaration tab (declaration, values, intermediary, additions).
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "invoice_items/EstadoEdicao.h"
#include "invoice_items/ImportacaoItem.h"
#include "invoice_items/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/LookupKey.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace invoice_items {

namespace {

// Builds the import declaration tab and links its edits, radio groups and additions grid to the
// item row. A choice made in a search goes through pesquisaParaCampo() and gravaEscolha(), which
// store it and then run the edit's own exit handler, so found and typed codes are followed up
// alike. Clicking a radio group updates the row first and then decides which panels show. The
// additions live in their own query, keyed by the item, and are changed through one dialog that
// buttons, menu and double click share.
QStringList numeros(int de, int ate) {
    QStringList n;
    // Both ends are included: numeros(1, 3) gives "1", "2", "3". A start above the end gives an
    // empty list.
    for (int i = de; i <= ate; ++i)
        n << QString::number(i);
    return n;
}

} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaImportacao() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Importacao::setupUi(TS_Importacao);

    // Captions and stored values pair up by position, so the full declaration is stored as "0" and
    // the simplified one as "1".
    rgTipoDI->SetItems(
        {QStringLiteral("Declaração de Importação"), QStringLiteral("Declaração Simplificada de Importação")},
        {QStringLiteral("0"), QStringLiteral("1")});
    // The thirteen captions must keep this order, because their stored values are just their
    // places from 1: the seventh, "Rodoviária", is stored as "7". Inserting one in the middle
    // would change the meaning of rows already stored.
    rgViaTransporteIntermediador->SetItems(
        {QStringLiteral("Marítima"), QStringLiteral("Fluvial"), QStringLiteral("Lacustre"),
         QStringLiteral("Aérea"), QStringLiteral("Postar"), QStringLiteral("Ferroviária"),
         QStringLiteral("Rodoviária"), QStringLiteral("Conduto / Rede Transmissão"),
         QStringLiteral("Meios Próprios"), QStringLiteral("Entrada / Saída Ficta"), QStringLiteral("Courier"),
         QStringLiteral("Em mãos"), QStringLiteral("Por reboque")},
        numeros(1, 13));
    rgViaTransporteIntermediador->SetColumns(2);
    rgTipoIntermediador->SetItems({QStringLiteral("Importação por conta própria"),
                                   QStringLiteral("Importação por conta e ordem"),
                                   QStringLiteral("Importação por encomenda")},
                                  numeros(1, 3));
    DBEdit66->SetCharCase(ui::CharCase::UpperCase);

    // The additions of the item and their dialog.
    Q_Adicao = new db::Query(this);
    Q_Adicao->setObjectName(QStringLiteral("Q_Adicao"));
    Upd_Adiciao = new db::UpdateSql(this);
    Upd_Adiciao->setObjectName(QStringLiteral("Upd_Adiciao"));
    DS_Adicao = new db::DataSource(this, Q_Adicao);
    DS_Adicao->setObjectName(QStringLiteral("DS_Adicao"));
    // The dialog takes a reference to the query, so Q_Adicao must be created before it. The global
    // pointer set next names the same dialog.
    m_adicao = new TF_NotaEntradaDetalheItemAdicao_Novo(*Q_Adicao, this);
    F_NotaEntradaDetalheItemAdicao_Novo = m_adicao;
    // The key is fetched by a callback when it is needed, not copied here, since the tab is built
    // once and the current item changes later.
    PreparaAdicoes(
        *Q_Adicao, *Upd_Adiciao, [this] { return campo("SEQUENCIAL_ITEM_ENTRADA"); },
        [this] { m_adicao->activateWindow(); });
    // Additions are changed through the dialog, not by typing in the grid.
    DBGridAdicao->SetReadOnly(true);
    DBGridAdicao->SetRowSelect(true);
    DBGridAdicao->AddColumn({.fieldName = QStringLiteral("NUMERO_ADICAO"),
                             .caption = QStringLiteral("Número Adição"),
                             .width = 100});
    DBGridAdicao->AddColumn({.fieldName = QStringLiteral("CODIGO_FORNECEDOR"),
                             .caption = QStringLiteral("Código Fabricante"),
                             .width = 120});
    DBGridAdicao->AddColumn({.fieldName = QStringLiteral("DESCONTO"),
                             .caption = QStringLiteral("Desconto"),
                             .width = 110,
                             .displayFormat = QStringLiteral("###,###,##0.00")});
    // The menu entries call the same handlers as the three buttons, which brings Insert, Return
    // and Ctrl+Delete to the grid.
    auto* menu = xelpa::CriaPopupMenu(DBGridAdicao, QStringLiteral("PopupMenuAdicao"), false);
    auto* adiciona = xelpa::CriaItemMenu(menu, this, QStringLiteral("Adiciona4"), QStringLiteral("Adiciona"),
                                         QKeySequence(Qt::Key_Insert));
    auto* modifica = xelpa::CriaItemMenu(menu, this, QStringLiteral("Modifica4"), QStringLiteral("Modifica"),
                                         QKeySequence(Qt::Key_Return));
    auto* exclui = xelpa::CriaItemMenu(menu, this, QStringLiteral("Exclui4"), QStringLiteral("Exclui"),
                                       QKeySequence(Qt::CTRL | Qt::Key_Delete));

    ui::SetLookupButton(DBEdit66, B_UF_Desembaracao);
    ui::SetLookupButton(DBEdtExportador, B_exportador);
    ui::SetLookupButton(DBIntermediador, b_Intermediador);
    ui::Connect(B_UF_Desembaracao, &QToolButton::clicked, this, [this] { B_UF_DesembaracaoClick(); });
    ui::Connect(B_exportador, &QToolButton::clicked, this, [this] { B_exportadorClick(); });
    ui::Connect(b_Intermediador, &QToolButton::clicked, this, [this] { b_IntermediadorClick(); });
    xelpa::SetOnExit(DBEdit66, [this](QObject*) { DBEdit66Exit(); });
    xelpa::SetOnExit(DBEdtExportador, [this](QObject*) { DBEdtExportadorExit(); });
    xelpa::SetOnExit(DBIntermediador, [this](QObject*) { DBIntermediadorExit(); });
    ui::Connect(rgTipoIntermediador, &ui::DBRadioGroup::itemClicked, this,
                [this](int) { rgTipoIntermediadorClick(); });
    ui::Connect(rgViaTransporteIntermediador, &ui::DBRadioGroup::itemClicked, this,
                [this](int) { rgViaTransporteIntermediadorClick(); });
    ui::Connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
    ui::Connect(SpeedButton13, &QToolButton::clicked, this, [this] { SpeedButton13Click(); });
    ui::Connect(SpeedButton14, &QToolButton::clicked, this, [this] { SpeedButton14Click(); });
    ui::Connect(adiciona, &QAction::triggered, this, [this] { SpeedButton12Click(); });
    ui::Connect(modifica, &QAction::triggered, this, [this] { SpeedButton13Click(); });
    ui::Connect(exclui, &QAction::triggered, this, [this] { SpeedButton14Click(); });
    ui::Connect(DBGridAdicao, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton13Click(); });
}

// The additions are reloaded for the current item, then the panels are set from the radio groups
// as they now stand.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaImportacao() {
    AbreAdicoes(*Q_Adicao, campo("SEQUENCIAL_ITEM_ENTRADA"));
    aplicaVisibilidadeImportacao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::aplicaVisibilidadeImportacao() {
    // The names must match object names on the tab, because the widget found is used without a
    // null check. A control renamed on the form has to be renamed here too.
    auto controle = [this](const char* nome) {
        return TS_Importacao->findChild<QWidget*>(QString::fromLatin1(nome));
    };
    controle("pnlValorAdicionalRenovacao")
        ->setVisible(ViaComValorAdicional(rgViaTransporteIntermediador->ItemIndex()));
    // Label and panel belong together and follow the same answer.
    const bool intermediador = TipoComIntermediador(rgTipoIntermediador->ItemIndex());
    controle("lblIntermediador")->setVisible(intermediador);
    controle("pnlIntermediador")->setVisible(intermediador);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_UF_DesembaracaoClick() {
    // The edit takes the focus before the search opens, so the clerk returns to the field that was
    // searched.
    DBEdit66->setFocus();
    pesquisaParaCampo(SqlPesquisaEstadoDesembaraco(), "UF_DESEMBARACO", DBEdit66);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit66Exit() {
    SaiUfDesembaraco(item());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_exportadorClick() {
    DBEdtExportador->setFocus();
    pesquisaParaCampo(SqlPesquisaFornecedorAtivo(), "CODIGO_FORNECEDOR_EXPORTADOR", DBEdtExportador);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdtExportadorExit() {
    SaiExportador(item());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_IntermediadorClick() {
    DBIntermediador->setFocus();
    pesquisaParaCampo(SqlPesquisaEntidade(), "IMPORT_ID_ENTIDADE_INTER", DBIntermediador);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBIntermediadorExit() {
    SaiIntermediador(item());
}

// Runs the search and hands its answer to gravaEscolha(), which also deals with a search that gave
// nothing.
void TF_Nota_Entrada_Detalhe_Item_Novo::pesquisaParaCampo(const QString& sql, const char* nomeCampo,
                                                          QWidget* controle) {
    gravaEscolha(xelpa::PesquisaGlobal2(this, sql, {}, 1, 2), nomeCampo, controle);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::gravaEscolha(const QVariant& escolhido, const char* nomeCampo,
                                                     QWidget* controle) {
    // A null choice leaves the row as it is and does not open it for editing.
    if (db::IsNull(escolhido))
        return;
    // The row must be in edit or insert state before a field is written.
    if (!EmEdicao(item()))
        item().Edit();
    item().FieldByName(QString::fromLatin1(nomeCampo)).SetValue(escolhido);
    // Writing the field from code does not leave the control, so its registered exit handler is
    // run here to do what typing the code would have done.
    xelpa::ExecutaOnExitDe(controle);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::rgTipoIntermediadorClick() {
    // The row is updated before the panels, so fields and visible controls agree when the handler
    // ends.
    AplicaTipoIntermediador(item(), rgTipoIntermediador->ItemIndex());
    aplicaVisibilidadeImportacao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::rgViaTransporteIntermediadorClick() {
    AplicaViaTransporte(item(), rgViaTransporteIntermediador->ItemIndex());
    aplicaVisibilidadeImportacao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton12Click() {
    // Pending changes are saved before an addition is created under the item's key, and the row is
    // then reopened so the clerk can go on editing.
    if (EmEdicao(item())) {
        Grava();
        item().Edit();
    }
    // The menu reaches this handler too, so the button's enabled state is what permits the change,
    // whichever way it was asked for. It is read after the save, which may have altered it.
    if (SpeedButton12->isEnabled())
        m_adicao->NovoRegistro(*Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton13Click() {
    // Double click and menu also arrive here, hence the test for an empty grid as well as for the
    // button.
    if (SpeedButton13->isEnabled() && !Q_Adicao->IsEmpty())
        m_adicao->AlteraRegistro(*Q_Adicao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton14Click() {
    if (SpeedButton14->isEnabled() && !Q_Adicao->IsEmpty())
        m_adicao->ExcluiRegistro(*Q_Adicao, true, 0);
}

} // namespace invoice_items
