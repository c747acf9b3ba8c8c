// The item editor: the asset tab (serial numbers and plates, depreciation, locations, aggregate).
#include "framework/DetailEditorBase.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Bem.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Bem.h"

namespace invoice_items {

namespace {

// A page holding a row of buttons over a grid of `dados`.
ui::DBGrid* gradeNaPagina(QWidget* pagina, db::Query* dados, const QString& nomeGrade,
                          std::initializer_list<QToolButton*> botoes) {
    // The page owns the data source, the layout and the grid, so they go when the page goes.
    auto* ds = new db::DataSource(pagina, dados);
    auto* layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    if (botoes.size() > 0) {
        auto* linha = new QHBoxLayout;
        for (QToolButton* b : botoes) {
            // The buttons arrive without a parent, and the row layout does not belong to a widget
            // yet; this gives them their owner.
            b->setParent(pagina);
            linha->addWidget(b);
        }
        linha->addStretch();
        layout->addLayout(linha);
    }
    auto* grade = new ui::DBGrid(pagina);
    grade->setObjectName(nomeGrade);
    grade->SetDataSource(ds);
    layout->addWidget(grade);
    return grade;
}

// The button has no parent. The caller has to hand it on to gradeNaPagina, which makes the page
// its owner.
QToolButton* botao(const QString& nome, const QString& texto) {
    auto* b = new QToolButton;
    b->setObjectName(nome);
    b->setText(texto);
    return b;
}

} // namespace

// Builds the asset pages inside TabSheet1. The generated form object is a local, so the widgets
// needed later are copied to members here. It also sets tsCiap, which criaAbaCiap fills, so it has
// to run before that method. Q_SeriePlaca must already exist, while the location query is created
// here.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaAbaBem() {
    Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Bem bem;
    bem.setupUi(TabSheet1);
    pcPatrimonio = bem.pcPatrimonio;
    TabSheet9 = bem.TabSheet9;
    TabSheet7 = bem.TabSheet7;
    tsCiap = bem.tsCiap;
    cxGridSeriePlaca = gradeNaPagina(bem.tsSeriePlaca, Q_SeriePlaca, QStringLiteral("cxGridSeriePlaca"), {});
    Q_Localizacao_Bem = CriaLocalizacaoBem(this);
    b_AdicionaHistorico = botao(QStringLiteral("b_AdicionaHistorico"), QStringLiteral("Adiciona"));
    b_ExcluiHistorico = botao(QStringLiteral("b_ExcluiHistorico"), QStringLiteral("Exclui"));
    cxGridLocalizacao = gradeNaPagina(TabSheet9, Q_Localizacao_Bem, QStringLiteral("cxGridLocalizacao"),
                                      {b_AdicionaHistorico, b_ExcluiHistorico});
    // Each location row is written as soon as it is posted.
    Q_Localizacao_Bem->AfterPost += [this](db::DataSet& q) {
        // The order matters: the row is written in a transaction, then the cached changes are
        // marked as done, and then the sum is taken, because somaLocalizacoes reads the table and
        // not the grid.
        xelpa::EmTransacao([&] { q.ApplyUpdates(); });
        q.CommitUpdates();
        somaLocalizacoes();
    };
    ui::Connect(b_AdicionaHistorico, &QToolButton::clicked, this, [this] { b_AdicionaHistoricoClick(); });
    ui::Connect(b_ExcluiHistorico, &QToolButton::clicked, this, [this] { b_ExcluiHistoricoClick(); });
    // The page pointer is captured by value, since the local form object is gone when the handler
    // runs.
    ui::Connect(pcPatrimonio, &ui::PageControl::Change, this, [this, serie = bem.tsSeriePlaca] {
        if (pcPatrimonio->ActivePage() != serie)
            return;
        ReabreSeriePlaca();
        // An empty list while the item is being edited saves the item first and reads again, so
        // that rows brought by the save appear.
        if (Q_SeriePlaca->IsEmpty() && emEdicao()) {
            gravaItemAntes();
            ReabreSeriePlaca();
        }
        // With situation F the serial and plate grid can only be read.
        cxGridSeriePlaca->SetReadOnly(situacaoNota() == QLatin1String("F"));
    });
}

// Loads the locations only under asset control 1 and with a current item. The quantity check runs
// here too, so its warning can appear as soon as the tab is shown.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAbaBem() {
    if (controle_patrimonial == 1 && item().Active() && !item().IsEmpty()) {
        AbreLocalizacaoBem(*Q_Localizacao_Bem, campo("SEQUENCIAL_ITEM_ENTRADA"));
        somaLocalizacoes();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Base_Depreciacao_Bem() {}

bool TF_Nota_Entrada_Detalhe_Item_Novo::fechaAbaBem() {
    return true;
}

// Without a current item the list is left as it is.
void TF_Nota_Entrada_Detalhe_Item_Novo::ReabreSeriePlaca() {
    if (item().Active() && !item().IsEmpty())
        AbreSeriePlaca(*Q_SeriePlaca, campo("SEQUENCIAL_ITEM_ENTRADA"));
}

// The item is saved first because the new row takes its key. The row gets its id from the sequence
// at once and stays open for typing; the AfterPost handler writes it when it is posted.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_AdicionaHistoricoClick() {
    gravaItemEmEdicao();
    cxGridLocalizacao->setFocus(Qt::OtherFocusReason);
    Q_Localizacao_Bem->Append();
    Q_Localizacao_Bem->FieldByName(QStringLiteral("ID_LOCALIZACAO_BEM"))
        .SetValue(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIS.SQ_LOCALIZACAO_BEM")));
    Q_Localizacao_Bem->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))
        .SetValue(campo("SEQUENCIAL_ITEM_ENTRADA"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ExcluiHistoricoClick() {
    gravaItemEmEdicao();
    if (Q_Localizacao_Bem->IsEmpty() || ui::MessageDlg(QStringLiteral("Deseja excluir registro?"),
                                                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The sum is refreshed by hand here, since the handler that does it otherwise runs after a
    // post and not after a deletion.
    xelpa::ExcluiEmTransacao(*Q_Localizacao_Bem, {});
    somaLocalizacoes();
}

// Adds up the written location rows in the database and compares them with the item's converted
// quantity. An item without locations gives 0 through COALESCE. A refusal only shows its message
// and moves the focus to the grid; the rows that led to it are already written and stay.
void TF_Nota_Entrada_Detalhe_Item_Novo::somaLocalizacoes() {
    const core::Decimal soma =
        xelpa::AbreConsulta(
            QStringLiteral("SELECT COALESCE(SUM(QUANTIDADE), 0) QUANTIDADE "
                           "FROM XELPA_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM"),
            {{QStringLiteral("ITEM"), campo("SEQUENCIAL_ITEM_ENTRADA")}})
            ->FieldByName(QStringLiteral("QUANTIDADE"))
            .AsBCD();
    qtde_objeto = soma.ToString();
    if (const auto recusa = VerificaQuantidadeLocalizacoes(soma, dec("QUANTIDADE_CONVERSAO"))) {
        ui::MessageDlg(*recusa, ui::mtError, ui::mbOK);
        cxGridLocalizacao->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace invoice_items
