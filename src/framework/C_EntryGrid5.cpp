/*
 * Browses the rows of a main query that the form creates and owns, with buttons that follow the
 * rights and the rows present. FormShow opens the stored criteria, reads the rights and opens the
 * list; the query's open, post and delete events then lead back to Ativa_Desativa_Botoes.
 * Filtering passes the criteria through a short-lived dialog, while sorting replaces the order
 * clause at the end of the SQL. Captions come from the interface language.
 */
#include "framework/C_EntryGrid5.h"

#include "framework/C_Global_Form.h"
#include "framework/U_FiltroGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/LangDispatcher.h"

#include <QApplication>
#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>

namespace xelpa {

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent)
    : EntryGridBase(parent, QStringLiteral("F_EntryGrid5")) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    criaMenu();

    MainTable = new db::Query(this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->SetDatabaseName(QStringLiteral("Data_Base"));
    UPD_MainTable = new db::UpdateSql(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->SetCachedUpdates(true);
    MainTable->SetUpdateObject(UPD_MainTable);
    // The three handlers keep the buttons in step with the rows: deleting the last row, for
    // example, turns off change, delete and print.
    MainTable->AfterOpen += [this](db::DataSet&) {
        MainTableAfterOpen();
    };
    MainTable->AfterPost += [this](db::DataSet&) {
        MainTableAfterPost();
    };
    MainTable->AfterDelete += [this](db::DataSet&) {
        MainTableAfterDelete();
    };
    DS_MainTable = new db::DataSource(this, MainTable);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));
    Q_Criterio_Filtro2 = new db::Query(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    Upd_Criterio = new db::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    PreparaConsultaCriterios(*Q_Criterio_Filtro2, *Upd_Criterio);

    Template_Panel1 = new QWidget(this);
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
    auto* holder = new QVBoxLayout(Template_Panel1);
    holder->setContentsMargins(0, 0, 0, 0);
    // The swap must come before addWidget: replaceWidget has to find the tool-bar frame still in
    // the form's layout, and adding it to the holder takes it out of there.
    layout()->replaceWidget(Panel_ToolBar, Template_Panel1);
    holder->addWidget(Panel_ToolBar);
    SetupToolBar(static_cast<Ui::TF_EntryGrid5_ToolBar&>(*this));
    B_Pesquisa_Principal->hide();

    ligaComandos();
    ui::Connect(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    // Key preview is off on this form: Enter is left to the focused control.
    aplicaIdioma();

    // FormCreate
    AuditoriaHabilitada = true;
    FormCriado = true;
}

TF_EntryGrid5::~TF_EntryGrid5() {
    // A heir's close handler that refuses must not escape the destructor.
    try {
        // The query is a child of the form, and children are deleted only after this body, so it
        // still exists here.
        MainTable->Close();
    } catch (...) {
    }
}

QString TF_EntryGrid5::IDS_0() {
    return ui::Translated(QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report"));
}

void TF_EntryGrid5::aplicaIdioma() {
    // Gives a button and its menu item the same caption; a null pointer is skipped, as for
    // B_Localiza, which is passed without a menu item.
    auto par = [](QToolButton* b, QAction* a, const QString& pt, const QString& es, const QString& en) {
        const QString t = ui::Translated(pt, es, en);
        if (b)
            b->setText(t);
        if (a)
            a->setText(t);
    };
    par(B_Novo, Novo1, QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
    par(B_Altera, Altera1, QStringLiteral("&Altera"), QStringLiteral("&Edita"), QStringLiteral("&Edit"));
    par(B_Exclui, Exclui1, QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete"));
    par(B_Filtro, Filtro1, QStringLiteral("&Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filter"));
    par(B_Localiza, nullptr, QStringLiteral("&Localiza"), QStringLiteral("En&contra"),
        QStringLiteral("&Find"));
    par(B_Print, Imprime1, QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print"));
    par(B_Sair, Sair1, QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
}

void TF_EntryGrid5::done(int result) {
    // Called from Qt's event handlers: a failure is shown, not thrown.
    ui::Run([this] { Q_Criterio_Filtro2->Close(); });
    QDialog::done(result);
}

void TF_EntryGrid5::FormShow() {
    FormAtual = objectName();
    Q_Criterio_Filtro2->Open();
    QCoreApplication::processEvents();
    // The rights must be stored before MainTable is opened, because its AfterOpen handler already
    // sets the buttons from them.
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    MainTable->Open();
    Ativa_Desativa_Botoes();
}

// An empty list leaves only B_Novo on, if inserting is allowed. With one row and NO_Delete true,
// change and print are on and delete is off. NO_Update has no part in this choice.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    auto define = [](QToolButton* b, bool on) {
        // isHidden tells whether the button was hidden on purpose; isVisible would also be false
        // for every button while the window itself is not on screen yet.
        if (!b->isHidden())
            b->setEnabled(on);
    };
    define(B_Novo, !NO_Insert);
    const bool linhas = MainTable->Active() && !MainTable->IsEmpty();
    define(B_Altera, linhas);
    define(B_Print, linhas);
    define(B_Exclui, linhas && !NO_Delete);
    // Read back from the buttons after they are set, so this block has to stay last.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

void TF_EntryGrid5::MainTableAfterOpen() {
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterPost() {
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterDelete() {
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::B_LocalizaClick() {
    ClearActiveControl(this);
}

void TF_EntryGrid5::B_FiltroClick() {
    // The dialog lives for this run only; the criteria survive in Q_Criterio_Filtro2.
    auto* dialog = new TF_FiltroGlobal2(this);
    F_FiltroGlobal2 = dialog;
    // Deletes the dialog on every way out, including an exception from Filtro.
    struct Libera {
        TF_FiltroGlobal2* dialog;
        ~Libera() { delete dialog; }
    } libera{dialog};
    // The criteria go in before the run and come back only after OK, so a cancelled dialog leaves
    // the stored ones unchanged.
    CopiaCriterios(*Q_Criterio_Filtro2, *dialog->Q_Criterio);
    dialog->Filtro(*MainTable);
    if (dialog->OK)
        CopiaCriterios(*dialog->Q_Criterio, *Q_Criterio_Filtro2);
}

void TF_EntryGrid5::ordena(ui::DBGrid& grid, const QString& fieldName, const QString& direcao) {
    auto* q = qobject_cast<db::Query*>(grid.DataSet());
    if (!q)
        return;
    ui::HourGlass wait;
    // Without this cut a second sort would add a second ORDER BY to the statement.
    CortaClausulaOrderBy(q->SQL());
    // The WHERE marker has to stand before the order clause, so it is added between the cut and
    // the new order. A sort by NOME descending ends the text with the WHERE marker, the order
    // marker and "ORDER BY NOME DESC".
    if (!q->SQL().Text().contains(QStringLiteral("/* Clausula WHERE */")))
        q->SQL().Add(QStringLiteral("/* Clausula WHERE */"));
    q->SQL().Add(kClausulaOrderBy);
    q->SQL().Add(QStringLiteral("ORDER BY ") + CampoSQL(fieldName) + direcao);
    q->Open();
}

void TF_EntryGrid5::CliqueTitulo(ui::DBGrid& grid, int column) {
    if (column < 0 || column >= grid.ColumnCount())
        return;
    // No direction is written, which SQL takes as ascending, so repeated clicks do not reverse the
    // list.
    ordena(grid, grid.Column(column).fieldName, QString());
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::DBGrid& pGrid, int /*column*/) {
    // The sort follows the view's focused column, not the clicked one.
    const int focused = pGrid.SelectedColumn();
    if (focused < 0 || focused >= pGrid.ColumnCount())
        return;
    QHeaderView* header = pGrid.horizontalHeader();
    // The header's arrow serves as the memory of the direction. With column 2 focused and an
    // ascending arrow on 2, the sort is DESC and the arrow turns; with the arrow hidden,
    // descending or on another column, it is ASC.
    const bool ascendente = header->isSortIndicatorShown() && header->sortIndicatorSection() == focused &&
                            header->sortIndicatorOrder() == Qt::AscendingOrder;
    const QString direcao = ascendente ? QStringLiteral("DESC") : QStringLiteral("ASC");
    ordena(pGrid, pGrid.Column(focused).fieldName, QLatin1Char(' ') + direcao);
    // Set after the sort, so a query that fails to open leaves the arrow as it was.
    header->setSortIndicatorShown(true);
    header->setSortIndicator(focused, ascendente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace xelpa
