#include "framework/C_EntryGrid5.h"

#include "framework/C_EntryGrid2.h"
#include "framework/C_Global_Form.h"
#include "framework/U_FiltroGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/LangDispatcher.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace xelpa {

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    PopupMenu1 = CriaPopupMenu(this, QStringLiteral("PopupMenu1"), true);
    Novo1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                         QKeySequence(Qt::Key_Insert));
    Altera1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                           QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                           QKeySequence(Qt::CTRL | Qt::Key_Delete));
    N1 = CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N1"));
    Filtro1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                           QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                            QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N2"));
    Sair1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                         QKeySequence(Qt::ALT | Qt::Key_F4));

    MainTable = new db::Query(this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->SetDatabaseName(QStringLiteral("Data_Base"));
    UPD_MainTable = new db::UpdateSql(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->SetCachedUpdates(true);
    MainTable->SetUpdateObject(UPD_MainTable);
    MainTable->AfterOpen = [this](db::DataSet&) {
        MainTableAfterOpen();
    };
    MainTable->AfterPost = [this](db::DataSet&) {
        MainTableAfterPost();
    };
    MainTable->AfterDelete = [this](db::DataSet&) {
        MainTableAfterDelete();
    };
    DS_MainTable = new db::DataSource(this, MainTable);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));
    Q_Criterio_Filtro2 = new db::Query(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    Upd_Criterio = new db::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    PreparaConsultaCriterios(*Q_Criterio_Filtro2, *Upd_Criterio);

    const ToolBarFrame f = CriaToolBar(this);
    Template_Panel1 = new QWidget(this);
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
    auto* holder = new QVBoxLayout(Template_Panel1);
    holder->setContentsMargins(0, 0, 0, 0);
    layout()->replaceWidget(f.Panel_ToolBar, Template_Panel1);
    holder->addWidget(f.Panel_ToolBar);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;
    m_client = f.Client;
    const QSize size(70, 26);
    Template_Separator1 = CriaDivisor(ToolBar1, QStringLiteral("Template_Separator1"));
    B_Novo = CriaSpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                             QStringLiteral("Cria um novo registro"), size);
    B_Altera = CriaSpeedButton(ToolBar1, QStringLiteral("B_Altera"), QStringLiteral("&Altera"),
                               QStringLiteral("Altera o registro corrente"), size);
    B_Exclui = CriaSpeedButton(ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"),
                               QStringLiteral("Exclui o registro corrente"), size);
    Template_Separator2 = CriaDivisor(ToolBar1, QStringLiteral("Template_Separator2"));
    B_Localiza = CriaSpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                                 QStringLiteral("Localiza um registro"), size);
    B_Pesquisa_Principal = CriaSpeedButton(ToolBar1, QStringLiteral("B_Pesquisa_Principal"),
                                           QStringLiteral("&Pesquisa"), QString(), size);
    // Hidden through the tool bar's action, which owns the button's visibility.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_Pesquisa_Principal)
            a->setVisible(false);
    B_Filtro = CriaSpeedButton(ToolBar1, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"),
                               QStringLiteral("Filtra os dados"), size);
    B_Print = CriaSpeedButton(ToolBar1, QStringLiteral("B_Print"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprime relatório de conferência"), size);
    Template_Separator3 = CriaDivisor(ToolBar1, QStringLiteral("Template_Separator3"));
    B_Sair = CriaSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                             QStringLiteral("Fechar a janela"), size);

    ui::Connect(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    ui::Connect(B_Altera, &QToolButton::clicked, this, [this] { B_AlteraClick(); });
    ui::Connect(B_Exclui, &QToolButton::clicked, this, [this] { B_ExcluiClick(); });
    ui::Connect(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    ui::Connect(B_Filtro, &QToolButton::clicked, this, [this] { B_FiltroClick(); });
    ui::Connect(B_Print, &QToolButton::clicked, this, [this] { B_PrintClick(); });
    ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::Connect(Novo1, &QAction::triggered, this, [this] { Novo1Click(); });
    ui::Connect(Altera1, &QAction::triggered, this, [this] { Altera1Click(); });
    ui::Connect(Exclui1, &QAction::triggered, this, [this] { Exclui1Click(); });
    ui::Connect(Filtro1, &QAction::triggered, this, [this] { Filtro1Click(); });
    ui::Connect(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(); });
    ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    // Key preview is off on this form: Enter is left to the focused control.
    aplicaIdioma();

    // FormCreate
    AuditoriaHabilitada = true;
    FormCriado = true;
}

TF_EntryGrid5::~TF_EntryGrid5() {
    MainTable->Close();
}

QString TF_EntryGrid5::IDS_0() {
    return ui::Translated(QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report"));
}

void TF_EntryGrid5::aplicaIdioma() {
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

void TF_EntryGrid5::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        ui::Run([this] { FormShow(); });
}

void TF_EntryGrid5::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_EntryGrid5::done(int result) {
    Q_Criterio_Filtro2->Close();
    QDialog::done(result);
}

void TF_EntryGrid5::FormShow() {
    FormAtual = objectName();
    Q_Criterio_Filtro2->Open();
    QCoreApplication::processEvents();
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    MainTable->Open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    // A button of the tool bar is visible through its action there.
    auto define = [this](QToolButton* b, bool on) {
        for (QAction* a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == b && !a->isVisible())
                return;
        b->setEnabled(on);
    };
    define(B_Novo, !NO_Insert);
    const bool linhas = MainTable->Active() && !MainTable->IsEmpty();
    define(B_Altera, linhas);
    define(B_Print, linhas);
    define(B_Exclui, linhas && !NO_Delete);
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
    struct Libera {
        TF_FiltroGlobal2* dialog;
        ~Libera() { delete dialog; }
    } libera{dialog};
    CopiaCriterios(*Q_Criterio_Filtro2, *dialog->Q_Criterio);
    dialog->Filtro(*MainTable);
    if (dialog->OK)
        CopiaCriterios(*dialog->Q_Criterio, *Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick() {
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    ui::MessageDlg(kRecursoIndisponivel, ui::mtWarning, ui::mbOK);
}

void TF_EntryGrid5::B_SairClick() {
    close();
}

void TF_EntryGrid5::Novo1Click() {
    B_Novo->click();
}

void TF_EntryGrid5::Altera1Click() {
    B_Altera->click();
}

void TF_EntryGrid5::Exclui1Click() {
    B_Exclui->click();
}

void TF_EntryGrid5::Filtro1Click() {
    B_Filtro->click();
}

void TF_EntryGrid5::Imprime1Click() {
    B_Print->click();
}

void TF_EntryGrid5::Sair1Click() {
    B_Sair->click();
}

void TF_EntryGrid5::ordena(ui::DBGrid& grid, const QString& fieldName, const QString& direcao) {
    auto* q = qobject_cast<db::Query*>(grid.DataSet());
    if (!q)
        return;
    ui::HourGlass wait;
    int marca = -1;
    for (int i = q->SQL().Count() - 1; i >= 0; --i)
        if (q->SQL()[i].contains(QStringLiteral("/* Clausula ORDER BY */"))) {
            marca = i;
            break;
        }
    if (marca > 0)
        while (q->SQL().Count() > marca)
            q->SQL().Delete(q->SQL().Count() - 1);
    if (!q->SQL().Text().contains(QStringLiteral("/* Clausula WHERE */")))
        q->SQL().Add(QStringLiteral("/* Clausula WHERE */"));
    q->SQL().Add(QStringLiteral("/* Clausula ORDER BY */"));
    q->SQL().Add(QStringLiteral("ORDER BY ") + CampoSQL(fieldName) + direcao);
    q->Open();
}

void TF_EntryGrid5::CliqueTitulo(ui::DBGrid& grid, int column) {
    if (column < 0 || column >= grid.ColumnCount())
        return;
    ordena(grid, grid.Column(column).fieldName, QString());
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::DBGrid& pGrid, int column) {
    // The sort follows the view's focused column, not the clicked one.
    const int focused = pGrid.SelectedColumn();
    if (focused < 0 || focused >= pGrid.ColumnCount())
        return;
    QHeaderView* header = pGrid.horizontalHeader();
    const bool ascendente = header->isSortIndicatorShown() && header->sortIndicatorSection() == focused &&
                            header->sortIndicatorOrder() == Qt::AscendingOrder;
    const QString direcao = ascendente ? QStringLiteral("DESC") : QStringLiteral("ASC");
    ordena(pGrid, pGrid.Column(focused).fieldName, QLatin1Char(' ') + direcao);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(focused, ascendente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

} // namespace xelpa
