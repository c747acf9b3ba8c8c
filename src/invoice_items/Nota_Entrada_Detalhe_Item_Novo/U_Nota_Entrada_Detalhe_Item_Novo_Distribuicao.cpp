// The item editor: the cost distribution tab and the trip expenses.
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/CiapItemEntrada.h"
#include "invoice_items/ConsultasItem.h"
#include "invoice_items/DistribuicaoItemEntrada.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

namespace invoice_items {

// Shows how the item's cost is split over cost objects and commitments, and runs the dialogs that
// change the split and the trip expenses. The handlers that add or modify a row, apply an
// apportionment table or open the expenses first save the item through gravaItemAntes(), so the
// queries and dialogs work from stored values. The row dialog gets its facts from
// contextoDistribuicao(). Afterwards mostraAbaDistribuicao() reopens the three queries, and where
// rows may have appeared or gone liberaProdutoSemDistribuicao() sets again whether product and
// supplier can be changed.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaDistribuicao() {
    Q_Objeto_Custo_Empenho = CriaObjetoCustoEmpenho(this);
    Q_Total_Custo = CriaTotalCusto(this);
    Q_Viagem_Despesa = CriaViagemDespesa(this);
    auto* ds = new db::DataSource(this, Q_Objeto_Custo_Empenho);
    ds->setObjectName(QStringLiteral("DS_Objeto_Custo_Empenho"));
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Distribuicao::setupUi(TabSheet2);
    // The grid is for viewing and picking a whole row; changes go through the row dialog.
    cxGridDistribuicao->SetReadOnly(true);
    cxGridDistribuicao->SetRowSelect(true);
    // The fuel and service-order columns show where the tab's set-up asks for them.
    const auto soma = ui::SummaryKind::Sum;
    ColunasGrade(*cxGridDistribuicao,
                 {{"CODIGO_OBJETO_CUSTO", "Objeto Custo", 80},
                  {"DESCRICAO_OBJETO_CUSTO", "Descrição", 220},
                  {"CODIGO_EMPENHO", "Empenho", 90},
                  {"DESCRICAO_EMPENHO", "Descrição", 220},
                  {"CODIGO_BEM", "Bem", 70},
                  {"VALOR", "Valor", 100, ",0.00", true, true, soma, ",0.00"},
                  {"QUANTIDADE_COMBUSTIVEL", "Qtde. Comb", 80, "##,###,##0.00", true, false},
                  {"KM_ATUAL", "Km Atual", 80, "##,###,##0", true, false},
                  {"NUM_OS_SERVICO", "OS", 70, "", true, false},
                  {"QUANTIDADE_OS_MANUTENCAO", "Qtde. OS", 80, "###,###,##0.00", true, false}});
    ui::Connect(b_add_obj_custo_empenho, &QToolButton::clicked, this,
                [this] { b_add_obj_custo_empenhoClick(); });
    ui::Connect(b_modify_obj_custo_empenho, &QToolButton::clicked, this,
                [this] { b_modify_obj_custo_empenhoClick(); });
    ui::Connect(b_exc_obj_custo_empenho, &QToolButton::clicked, this,
                [this] { b_exc_obj_custo_empenhoClick(); });
    ui::Connect(btnDespesa, &QToolButton::clicked, this, [this] { btnDespesaClick(); });
    ui::Connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    ui::Connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    xelpa::SetOnExit(Edit2, [this](QObject*) { Edit2Exit(); });
    LigaF3(Edit2, SpeedButton1);
    // A double click takes the route of the modify button, so a disabled button blocks it as well.
    connect(cxGridDistribuicao, &QAbstractItemView::doubleClicked, this, [this] {
        if (b_modify_obj_custo_empenho->isEnabled())
            b_modify_obj_custo_empenho->click();
    });
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaDistribuicao() {
    // With no item row there is no key to open the queries with, so the tab keeps what it showed.
    db::Query& it = item();
    if (!it.Active() || it.IsEmpty())
        return;
    // Fuel quantity and odometer for a fuel material where the category asks for the equipment;
    // the service order where the invoice demands one.
    const bool combustivel =
        categoriaCampo(QStringLiteral("NVL(INFORMAR_EQUIPAMENTO_ITEM, 0)")).toInt() == 1 &&
        MaterialFamiliaCombustivel();
    const bool ordemServico = cabecalhoCampo("EXIGE_OS_MNT_APLICACAO_DIRETA").toInt() == 1;
    for (const char* c : {"QUANTIDADE_COMBUSTIVEL", "KM_ATUAL"})
        cxGridDistribuicao->SetColumnVisible(cxGridDistribuicao->ColumnByField(QLatin1String(c)),
                                             combustivel);
    for (const char* c : {"NUM_OS_SERVICO", "QUANTIDADE_OS_MANUTENCAO"})
        cxGridDistribuicao->SetColumnVisible(cxGridDistribuicao->ColumnByField(QLatin1String(c)),
                                             ordemServico);
    // The cost-object query opens first because the trip expenses are keyed by its current row.
    // With no rows the key passed is a null variant.
    AbreObjetoCustoEmpenho(*Q_Objeto_Custo_Empenho, it);
    AbreTotalCusto(*Q_Total_Custo, it);
    AbreViagemDespesa(
        *Q_Viagem_Despesa,
        Q_Objeto_Custo_Empenho->IsEmpty()
            ? QVariant()
            : Q_Objeto_Custo_Empenho->FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).Value());
}

// Tells whether the item has distribution rows by opening the query for it again, so the answer
// does not rest on what the grid last loaded. Callers should expect Q_Objeto_Custo_Empenho to be
// repositioned as a side effect.
bool TF_Nota_Entrada_Detalhe_Item_Novo::possuiDistribuicao() {
    if (!item().Active() || item().IsEmpty())
        return false;
    AbreObjetoCustoEmpenho(*Q_Objeto_Custo_Empenho, item());
    return !Q_Objeto_Custo_Empenho->IsEmpty();
}

// Saves the item before another dialog or query depends on it. A row in browse state is put into
// edit first, so the save has an open record; a row being inserted or edited stays in its state.
// The second callback turns its argument round: events off (false) means
// SuspendeValidacaoItem(true).
void TF_Nota_Entrada_Detalhe_Item_Novo::gravaItemAntes() {
    db::Query& it = item();
    if (it.State() == db::DataSetState::Browse)
        it.Edit();
    // The base form's save: the commit hook runs; the asset's CIAP credit is no concern here.
    GravaItemComEventosSuspensos(
        it, [this] { m_nota.BeforePostItemEntrada(); },
        [this](bool ligados) { m_nota.SuspendeValidacaoItem(!ligados); }, [this] { Grava(); });
}

// Same preparation as gravaItemAntes(), but the form's Grava() is not handed over, so the helper
// does the save without the base form's routine.
void TF_Nota_Entrada_Detalhe_Item_Novo::gravaItemSemEventos() {
    db::Query& it = item();
    if (it.State() == db::DataSetState::Browse)
        it.Edit();
    GravaItemSemEventos(
        it, [this] { m_nota.BeforePostItemEntrada(); },
        [this](bool ligados) { m_nota.SuspendeValidacaoItem(!ligados); });
}

// Collects what the row dialog needs. The item and the two queries go in as pointers, so the
// dialog sees their live rows, while the header values and flags are copies taken now. The context
// is therefore built anew for each dialog call.
ContextoDistribuicao TF_Nota_Entrada_Detalhe_Item_Novo::contextoDistribuicao() {
    ContextoDistribuicao c;
    c.item = &item();
    c.totalCusto = Q_Total_Custo;
    c.viagemDespesa = Q_Viagem_Despesa;
    c.nota = cabecalhoCampo("SEQUENCIAL_NOTA_ENTRADA");
    c.empresa = cabecalhoCampo("CODIGO_EMPRESA");
    c.situacao = cabecalhoCampo("SITUACAO").toString();
    db::Query& referenciadas = m_nota.Q_VerificaNotasReferenciadas();
    // A closed or empty query counts as 0, not referenced.
    c.referenciada = referenciadas.Active() && !referenciadas.IsEmpty()
                         ? referenciadas.FieldByName(QStringLiteral("REFERENCIADA")).AsInteger()
                         : 0;
    c.tipoAplicacao = cbTipoAplicacao->isChecked();
    c.materialCombustivel = MaterialFamiliaCombustivel();
    return c;
}

// Grava() can leave the row in browse state, so it is reopened for the caller, which goes on
// writing to it. Outside edit mode nothing is saved.
void TF_Nota_Entrada_Detalhe_Item_Novo::gravaItemEmEdicao() {
    if (!emEdicao())
        return;
    Grava();
    if (item().State() == db::DataSetState::Browse)
        item().Edit();
}

// Product and supplier button stay locked while distribution rows exist, and open again once the
// last one is gone.
void TF_Nota_Entrada_Detalhe_Item_Novo::liberaProdutoSemDistribuicao() {
    const bool livre = !possuiDistribuicao();
    DBEdit1->setEnabled(livre);
    b_fornecedor->setEnabled(livre);
}

namespace {

// The row dialog, created once and kept by the item editor, with what it reads of the item.
TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& dialogoLinha(QWidget* dono,
                                                                     const ContextoDistribuicao& contexto) {
    // Later calls reuse the dialog, so `dono` matters just for the first one.
    if (!F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo)
        F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo =
            new TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(dono);
    // Replaced on every call; otherwise a reused dialog would work with the facts of the item it
    // served before.
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo->Contexto = contexto;
    return *F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;
}

} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::b_add_obj_custo_empenhoClick() {
    if (!b_add_obj_custo_empenho->isEnabled())
        return;
    // With a warehouse filled in, an empty answer from ValidaAlmoxarifado() sends the clerk back
    // to the product, unchecks the application type and aborts before anything is saved.
    if (campo("CODIGO_ALMOXARIFADO").toLongLong() > 0 &&
        m_nota
            .ValidaAlmoxarifado(campo("CODIGO_MATERIAL").toLongLong(),
                                cabecalhoCampo("CODIGO_EMPRESA").toLongLong(),
                                campo("CODIGO_ALMOXARIFADO").toLongLong())
            .isEmpty()) {
        if (xelpa::PodeReceberFoco(DBEdit1))
            DBEdit1->setFocus(Qt::OtherFocusReason);
        cbTipoAplicacao->setChecked(false);
        core::Abort();
    }
    gravaItemAntes();
    // Read after the save, so the balance test below sees the item's current amounts.
    AbreTotalCusto(*Q_Total_Custo, item());
    if (SemSaldoParaDistribuir(*Q_Total_Custo)) {
        ui::MessageDlg(kSemSaldoDistribuir, ui::mtWarning, ui::mbOK);
        core::Abort();
    }
    if (!ValidaNotaAlmoxarifado())
        core::Abort();
    dialogoLinha(this, contextoDistribuicao()).NovoRegistro(*Q_Objeto_Custo_Empenho);
    mostraAbaDistribuicao();
    liberaProdutoSemDistribuicao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_modify_obj_custo_empenhoClick() {
    if (!b_modify_obj_custo_empenho->isEnabled() || Q_Objeto_Custo_Empenho->IsEmpty())
        return;
    gravaItemAntes();
    // Tested again because the save may have changed what the tab allows.
    if (!b_modify_obj_custo_empenho->isEnabled())
        return;
    dialogoLinha(this, contextoDistribuicao()).AlteraRegistro(*Q_Objeto_Custo_Empenho);
    mostraAbaDistribuicao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_exc_obj_custo_empenhoClick() {
    if (!b_exc_obj_custo_empenho->isEnabled() || Q_Objeto_Custo_Empenho->IsEmpty())
        return;
    // Unlike adding and modifying, removing a row does not save the item first.
    dialogoLinha(this, contextoDistribuicao()).ExcluiLinha(*Q_Objeto_Custo_Empenho);
    mostraAbaDistribuicao();
    liberaProdutoSemDistribuicao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton1Click() {
    Edit2->setFocus(Qt::OtherFocusReason);
    const QVariant tabela = PesquisaTabelaRateio(this);
    if (tabela.isNull())
        return;
    Edit2->setText(tabela.toString());
    // Setting the text from code does not leave the edit, so the exit handler is called by hand to
    // load the description used in the confirmation of SpeedButton2Click().
    Edit2Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edit2Exit() {
    const QString tabela = Edit2->text().trimmed();
    if (tabela.isEmpty())
        return;
    lblDescricaoTabelaRateio->setText(DescricaoTabelaRateio(tabela));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton2Click() {
    // The save comes before the table is checked, so the item is stored even when no table was
    // chosen or the question is answered with No.
    gravaItemAntes();
    if (Edit2->text().trimmed().isEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") +
                           lblDescricaoTabelaRateio->text() + QStringLiteral("?"),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    IncluiDistribuicaoTabelaRateio(Edit2->text(), item());
    mostraAbaDistribuicao();
    liberaProdutoSemDistribuicao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnDespesaClick() {
    gravaItemAntes();
    // Refreshes the tab on every way out, including an exception from AbreDespesas() or exec().
    // Being declared before the dialog, it is destroyed after it, so the queries reopen once the
    // dialog is gone. The catch is needed because an exception leaving a destructor would end the
    // program.
    struct Reabre {
        TF_Nota_Entrada_Detalhe_Item_Novo* f;
        ~Reabre() {
            try {
                f->mostraAbaDistribuicao();
            } catch (...) {
                // the dialog's own outcome is what the user hears
            }
        }
    } reabre{this};
    // The dialog has the editor as parent, but the unique_ptr deletes it on return instead of
    // letting one pile up per click.
    auto dialogo = std::make_unique<TF_Nota_Entrada_Detalhe_Item_Despesa_Novo>(item(), this);
    dialogo->AbreDespesas(cabecalhoCampo("CODIGO_EMPRESA"), cabecalhoCampo("CODIGO_FORNECEDOR"));
    dialogo->exec();
}

} // namespace invoice_items
