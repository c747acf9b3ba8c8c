#include "framework/C_DetailGrid5.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace xelpa {

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_DetailGrid5"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    PopupMenu1 = CriaPopupMenu(this, QStringLiteral("PopupMenu1"), true);
    Novo1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                         QKeySequence(Qt::Key_Insert));
    Grava1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                          QKeySequence(Qt::CTRL | Qt::Key_S));
    N1 = CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N1"));
    Sair1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                         QKeySequence(Qt::Key_Escape));
    PopupMenu2 = CriaPopupMenu(this, QStringLiteral("PopupMenu2"), false);
    Adiciona1 = CriaItemMenu(PopupMenu2, this, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                             QKeySequence(Qt::Key_Insert));
    Modifica1 = CriaItemMenu(PopupMenu2, this, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                             QKeySequence(Qt::Key_Return));
    Exclui1 = CriaItemMenu(PopupMenu2, this, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                           QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* a : {Adiciona1, Modifica1, Exclui1}) {
        removeAction(a);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }

    const ToolBarFrame f = CriaToolBar(this);
    Panel_ToolBar = f.Panel_ToolBar;
    Panel_TopToolBar = f.Panel_TopToolBar;
    ToolBar1 = f.ToolBar1;
    Bevel_Panel = f.Bevel_Panel;
    m_client = f.Client;
    const QSize size(70, 26);
    Template_Separator1 = CriaDivisor(ToolBar1, QStringLiteral("Template_Separator1"));
    B_Novo = CriaSpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                             QStringLiteral("Gravar e inserir um registro"), size);
    B_Grava = CriaSpeedButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                              QStringLiteral("Gravar e fechar a tela"), size);
    Template_Separator2 = CriaDivisor(ToolBar1, QStringLiteral("Template_Separator2"));
    B_Sair = CriaSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                             QStringLiteral("Fechar a janela"), size);

    ui::Connect(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    ui::Connect(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::Connect(Novo1, &QAction::triggered, this, [this] { Novo1Click(); });
    ui::Connect(Grava1, &QAction::triggered, this, [this] { Grava1Click(); });
    ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    ui::EnterAsTab::Install(this, ui::EnterRules::DetailGrid);
    aplicaIdioma();

    // FormCreate
    OnCommit = [](bool) {
    };
    OnCancel = [] {
    };
    FirstTabField = focusWidget();
    FormCriado = true;
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

QString TF_DetailGrid5::IDS_0() {
    return ui::Translated(QStringLiteral("Deseja excluir registro?"),
                          QStringLiteral("Desea borrar el registro?"),
                          QStringLiteral("Do you delete record?"));
}

QString TF_DetailGrid5::IDS_1() {
    return ui::Translated(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                          QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
}

void TF_DetailGrid5::aplicaIdioma() {
    const QString novo =
        ui::Translated(QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
    const QString sair =
        ui::Translated(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
    B_Novo->setText(novo);
    Novo1->setText(novo);
    B_Sair->setText(sair);
    Sair1->setText(sair);
    Adiciona1->setText(
        ui::Translated(QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")));
    Exclui1->setText(
        ui::Translated(QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")));
}

void TF_DetailGrid5::leDireitos() {
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TF_DetailGrid5::semEdicaoPendente() {
    if (MainTable &&
        (MainTable->State() == db::DataSetState::Edit || MainTable->State() == db::DataSetState::Insert))
        MainTable->Cancel();
}

void TF_DetailGrid5::NovoRegistro(db::DataSet& MTable) {
    leDireitos();
    RestauraEstados(SavedObjects, m_savedCount, m_showHandler);
    MainTable = &MTable;
    SaveObjectsNow = false;
    Novo();
    ui::ShowModal(this);
    semEdicaoPendente();
}

void TF_DetailGrid5::AlteraRegistro(db::DataSet& MTable) {
    MainTable = &MTable;
    leDireitos();
    if (!m_showHandler && !SavedObjects.isEmpty())
        m_showHandler = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    ui::ShowModal(this);
    semEdicaoPendente();
}

void TF_DetailGrid5::ExcluiRegistro(db::DataSet& MTable, bool Pergunta, int Retorno) {
    const int answer = Pergunta ? ui::MessageDlg(IDS_0(), ui::mtConfirmation, ui::mbYesNo) : Retorno;
    if (answer != ui::mrYes)
        return;
    MainTable = &MTable;
    ExcluiEmTransacao(MTable, OnCommit);
}

void TF_DetailGrid5::ConsultaRegistro(db::DataSet& MTable) {
    MainTable = &MTable;
    const bool grava = Grava1->isEnabled();
    const bool novo = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    ui::ShowModal(this);
    B_Grava->setEnabled(grava);
    Grava1->setEnabled(grava);
    B_Novo->setEnabled(novo);
    Novo1->setEnabled(novo);
}

void TF_DetailGrid5::Novo() {
    TabelaDefinida(MainTable).Insert();
}

void TF_DetailGrid5::Altera() {
    TabelaDefinida(MainTable).Edit();
}

void TF_DetailGrid5::Grava() {
    GravaEmTransacao(TabelaDefinida(MainTable), OnCommit, [this] { Altera(); });
}

void TF_DetailGrid5::Cancela() {
    TabelaDefinida(MainTable).CancelUpdates();
}

void TF_DetailGrid5::ExecutaOnExit() {
    QWidget* control = focusWidget();
    if (!control)
        return;
    struct Refoca {
        QPointer<QWidget> control;
        ~Refoca() {
            if (control && PodeReceberFoco(control))
                control->setFocus(Qt::OtherFocusReason);
        }
    } refoca{control};
    SaiDoControle(control);
}

void TF_DetailGrid5::B_NovoClick() {
    ExecutaOnExit();
    Grava();
    Novo();
    if (m_showHandler)
        FormShow();
}

void TF_DetailGrid5::B_GravaClick() {
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::B_SairClick() {
    close();
}

void TF_DetailGrid5::Novo1Click() {
    B_Novo->click();
}

void TF_DetailGrid5::Grava1Click() {
    B_Grava->click();
}

void TF_DetailGrid5::Sair1Click() {
    B_Sair->click();
}

void TF_DetailGrid5::CliqueTitulo(ui::DBGrid& grid, int column) {
    auto* q = qobject_cast<db::Query*>(grid.DataSet());
    if (!q || column < 0 || column >= grid.ColumnCount())
        return;
    ui::HourGlass wait;
    const QString campo = CampoSQL(grid.Column(column).fieldName);
    int marca = -1;
    for (int i = q->SQL().Count() - 1; i >= 0; --i)
        if (q->SQL()[i].contains(QStringLiteral("/* Clausula ORDER BY */"))) {
            marca = i;
            break;
        }
    if (marca > 0) {
        while (q->SQL().Count() > marca)
            q->SQL().Delete(q->SQL().Count() - 1);
    } else {
        q->SQL().Add(QStringLiteral("/* Clausula WHERE */"));
    }
    q->SQL().Add(QStringLiteral("/* Clausula ORDER BY */"));
    q->SQL().Add(QStringLiteral("ORDER BY ") + campo);
    q->Open();
}

void TF_DetailGrid5::FormShow() {
    if (FirstTabField && PodeReceberFoco(FirstTabField))
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid5::FormActivate() {
    if (!SaveObjectsNow)
        return;
    raise();
    SalvaEstadosSomenteLeitura(this, B_Sair, Sair1, SavedObjects, m_savedCount, m_showHandler);
    SaveObjectsNow = false;
}

bool TF_DetailGrid5::FormClose() {
    if (!MainTable || NO_Update)
        return true;
    if (MainTable->State() == db::DataSetState::Edit || MainTable->State() == db::DataSetState::Insert)
        ExecutaOnExit();
    if (!MainTable->UpdatesPending() && !RegistroAlterado(MainTable))
        return true;
    const int answer = ui::MessageDlg(IDS_1(), ui::mtConfirmation, ui::mbYesNoCancel);
    if (answer == ui::mrYes)
        Grava();
    else if (answer == ui::mrNo)
        Cancela();
    else
        return false;
    return true;
}

void TF_DetailGrid5::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    if (m_showHandler)
        ui::Run([this] { FormShow(); });
    ui::Run([this] { FormActivate(); });
}

void TF_DetailGrid5::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        ui::Run([this] { FormActivate(); });
}

void TF_DetailGrid5::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_DetailGrid5::done(int result) {
    bool podeFechar = false;
    if (!ui::Run([&] { podeFechar = FormClose(); }) || !podeFechar)
        return;
    QDialog::done(result);
}

} // namespace xelpa
