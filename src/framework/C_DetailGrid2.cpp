#include "framework/C_DetailGrid2.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace xelpa {

// ------------------------------------------------------------------ shared with TF_DetailGrid5

namespace {

const QString kSpeedButton = QStringLiteral("TSpeedButton");
const QString kMenuItem = QStringLiteral("TMenuItem");
const QString kDBGrid = QStringLiteral("TDBGrid");

// The original class a component stands for, by its exact class; empty for any other.
QString classeOriginal(const QObject* o) {
    const QMetaObject* mo = o->metaObject();
    if (mo == &QToolButton::staticMetaObject)
        return kSpeedButton;
    if (mo == &QAction::staticMetaObject)
        return kMenuItem;
    if (mo == &ui::DBGrid::staticMetaObject)
        return kDBGrid;
    return {};
}

db::Connection& conexao(db::DataSet& table) {
    db::Connection* c = table.Database();
    if (!c)
        c = db::Connection::Default();
    if (!c)
        throw core::Exception(QStringLiteral("%1: no database").arg(table.objectName()));
    return *c;
}

// Undoes the transaction after a failure, keeping the first error as the one that propagates.
void desfaz(db::Connection& c) {
    try {
        if (c.InTransaction())
            c.Rollback();
    } catch (...) {
    }
}

} // namespace

void SalvaEstadosSomenteLeitura(QWidget* form, const QObject* sair, const QObject* sair1,
                                QVector<TSavedObject>& saved, int& count, bool& showHandler) {
    saved.resize(1);
    saved[0] = TSavedObject{};
    saved[0].OnShow = showHandler;
    showHandler = false;
    count = 1;
    // The form's named components, in creation order.
    for (QObject* o : form->findChildren<QObject*>()) {
        if (o->objectName().isEmpty() || o->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QString cls = classeOriginal(o);
        if (cls.isEmpty())
            continue;
        TSavedObject entry;
        entry.SavedObject = o;
        entry.SavedClass = cls;
        if (cls == kSpeedButton && o != sair) {
            auto* b = static_cast<QToolButton*>(o);
            entry.Enabled = b->isEnabled();
            b->setEnabled(false);
        } else if (cls == kMenuItem && o != sair1) {
            auto* a = static_cast<QAction*>(o);
            entry.Enabled = a->isEnabled();
            a->setEnabled(false);
        } else if (cls == kDBGrid) {
            auto* g = static_cast<ui::DBGrid*>(o);
            entry.ReadOnly = g->ReadOnly();
            g->SetReadOnly(true);
        } else {
            continue;
        }
        saved.append(entry);
        ++count;
    }
}

void RestauraEstados(QVector<TSavedObject>& saved, int& count, bool& showHandler) {
    for (int i = 0; i < count && i < saved.size(); ++i) {
        const TSavedObject& e = saved[i];
        if (i == 0) {
            showHandler = e.OnShow;
            continue;
        }
        if (!e.SavedObject)
            continue;
        if (e.SavedClass == kSpeedButton)
            static_cast<QToolButton*>(e.SavedObject.data())->setEnabled(e.Enabled);
        else if (e.SavedClass == kMenuItem)
            static_cast<QAction*>(e.SavedObject.data())->setEnabled(e.Enabled);
        else if (e.SavedClass == kDBGrid)
            static_cast<ui::DBGrid*>(e.SavedObject.data())->SetReadOnly(e.ReadOnly);
    }
    count = 0;
}

db::DataSet& TabelaDefinida(db::DataSet* mainTable) {
    if (!mainTable)
        throw db::DataSetError(QStringLiteral("MainTable not assigned"));
    return *mainTable;
}

void GravaEmTransacao(db::DataSet& table, const std::function<void(bool)>& onCommit,
                      const std::function<void()>& altera) {
    db::Connection& c = conexao(table);
    if (!c.InTransaction())
        c.StartTransaction();
    try {
        table.Post();
        table.ApplyUpdates();
        if (onCommit)
            onCommit(false);
        if (c.InTransaction())
            c.Commit();
    } catch (...) {
        desfaz(c);
        // Back to editing with the user's values, so the form stays open for correction.
        try {
            altera();
        } catch (...) {
        }
        throw;
    }
    table.CommitUpdates();
}

void ExcluiEmTransacao(db::DataSet& table, const std::function<void(bool)>& onCommit) {
    db::Connection& c = conexao(table);
    if (!c.InTransaction())
        c.StartTransaction();
    try {
        table.Delete();
        table.ApplyUpdates();
        if (onCommit)
            onCommit(true);
        if (c.InTransaction())
            c.Commit();
    } catch (...) {
        desfaz(c);
        table.CancelUpdates();
        throw;
    }
    table.CommitUpdates();
}

// ------------------------------------------------------------------ TF_DetailGrid2

TF_DetailGrid2::TF_DetailGrid2(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_DetailGrid2"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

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
                             QKeySequence(Qt::ALT | Qt::Key_Return));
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
    const QSize size(67, 26);
    B_Novo = CriaSpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                             QStringLiteral("Grava e insere um novo registro"), size);
    B_Grava = CriaSpeedButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                              QStringLiteral("Grava e fecha a tela"), size);
    B_Sair = CriaSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                             QStringLiteral("Fechar a tela"), size);

    ui::Connect(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    ui::Connect(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::Connect(Novo1, &QAction::triggered, this, [this] { Novo1Click(); });
    ui::Connect(Grava1, &QAction::triggered, this, [this] { Grava1Click(); });
    ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    ui::EnterAsTab::Install(this, ui::EnterRules::DetailGrid);

    // FormCreate
    OnCommit = [](bool) {
    };
    OnCancel = [] {
    };
    m_savedCount = 0;
    FormCriado = true;
}

TF_DetailGrid2::~TF_DetailGrid2() = default;

void TF_DetailGrid2::leDireitos() {
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TF_DetailGrid2::semEdicaoPendente() {
    if (MainTable &&
        (MainTable->State() == db::DataSetState::Edit || MainTable->State() == db::DataSetState::Insert))
        MainTable->Cancel();
}

void TF_DetailGrid2::NovoRegistro(db::DataSet& MTable) {
    leDireitos();
    RestauraEstados(SavedObjects, m_savedCount, m_showHandler);
    MainTable = &MTable;
    SaveObjectsNow = false;
    Novo();
    ui::ShowModal(this);
    semEdicaoPendente();
}

void TF_DetailGrid2::AlteraRegistro(db::DataSet& MTable) {
    MainTable = &MTable;
    leDireitos();
    if (!m_showHandler && !SavedObjects.isEmpty())
        m_showHandler = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    ui::ShowModal(this);
    semEdicaoPendente();
}

void TF_DetailGrid2::ExcluiRegistro(db::DataSet& MTable) {
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    MainTable = &MTable;
    ExcluiEmTransacao(MTable, OnCommit);
}

void TF_DetailGrid2::ConsultaRegistro(db::DataSet& MTable) {
    MainTable = &MTable;
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    ui::ShowModal(this);
    B_Grava->setEnabled(true);
    B_Novo->setEnabled(true);
    Grava1->setEnabled(true);
    Novo1->setEnabled(true);
}

void TF_DetailGrid2::Novo() {
    TabelaDefinida(MainTable).Insert();
}

void TF_DetailGrid2::Altera() {
    TabelaDefinida(MainTable).Edit();
}

void TF_DetailGrid2::Grava() {
    ExecutaOnExit();
    GravaEmTransacao(TabelaDefinida(MainTable), OnCommit, [this] { Altera(); });
}

void TF_DetailGrid2::Cancela() {
    TabelaDefinida(MainTable).CancelUpdates();
}

void TF_DetailGrid2::ExecutaOnExit() {
    QWidget* edit = focusWidget();
    if (!qobject_cast<ui::DBEdit*>(edit))
        return;
    struct Refoca {
        QPointer<QWidget> edit;
        ~Refoca() {
            if (edit && PodeReceberFoco(edit))
                edit->setFocus(Qt::OtherFocusReason);
        }
    } refoca{edit};
    SaiDoControle(edit);
}

void TF_DetailGrid2::B_NovoClick() {
    Grava();
    Novo();
    if (m_showHandler)
        FormShow();
}

void TF_DetailGrid2::B_GravaClick() {
    Grava();
    close();
}

void TF_DetailGrid2::B_SairClick() {
    close();
}

void TF_DetailGrid2::Novo1Click() {
    B_Novo->click();
}

void TF_DetailGrid2::Grava1Click() {
    B_Grava->click();
}

void TF_DetailGrid2::Sair1Click() {
    B_Sair->click();
}

void TF_DetailGrid2::FormShow() {
    try {
        if (FirstTabField && FirstTabField->isEnabled() && PodeReceberFoco(FirstTabField))
            FirstTabField->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

void TF_DetailGrid2::FormActivate() {
    if (!SaveObjectsNow)
        return;
    raise();
    SalvaEstadosSomenteLeitura(this, B_Sair, Sair1, SavedObjects, m_savedCount, m_showHandler);
    SaveObjectsNow = false;
}

bool TF_DetailGrid2::FormClose() {
    if (!MainTable || NO_Update || !MainTable->CachedUpdates())
        return true;
    if (!MainTable->UpdatesPending() && !RegistroAlterado(MainTable))
        return true;
    const int answer = ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                      ui::mtConfirmation, ui::mbYesNoCancel);
    if (answer == ui::mrYes)
        Grava();
    else if (answer == ui::mrNo)
        Cancela();
    else
        return false;
    return true;
}

void TF_DetailGrid2::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    if (m_showHandler)
        ui::Run([this] { FormShow(); });
    // A modal editor is activated as soon as it is shown.
    ui::Run([this] { FormActivate(); });
}

void TF_DetailGrid2::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        ui::Run([this] { FormActivate(); });
}

void TF_DetailGrid2::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_DetailGrid2::done(int result) {
    bool podeFechar = false;
    if (!ui::Run([&] { podeFechar = FormClose(); }) || !podeFechar)
        return;
    QDialog::done(result);
}

} // namespace xelpa
