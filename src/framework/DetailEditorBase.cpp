/*
 * Runs a modal editor over one record of a data set its caller hands in: an entry point stores the
 * data set in MainTable, starts the insert or edit, blocks in ui::ShowModal and afterwards cancels
 * an edit left open. The free functions do the work that needs no editor object: putting control
 * states aside and back, saving or deleting inside a unit of work, moving the focus so that a
 * typed value is written first. AlteraRegistro only arms the read-only view through
 * SaveObjectsNow; FormActivate carries it out once the form shows. criaMenus has to run before
 * ligaComandos, which connects the items it creates.
 */
#include "framework/DetailEditorBase.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

namespace xelpa {

// ------------------------------------------------------------------ saved states and transactions

namespace {

const QString kSpeedButton = QStringLiteral("QToolButton");
const QString kMenuItem = QStringLiteral("QAction");
const QString kDBGrid = QStringLiteral("ui::DBGrid");

// The class a saved component is recorded under, by its exact class; empty for any other.
QString classeOriginal(const QObject* o) {
    // Meta-object addresses are compared, so a subclass with its own Q_OBJECT gets the empty name
    // and the read-only view leaves it alone; qobject_cast would let it in.
    const QMetaObject* mo = o->metaObject();
    if (mo == &QToolButton::staticMetaObject)
        return kSpeedButton;
    if (mo == &QAction::staticMetaObject)
        return kMenuItem;
    if (mo == &ui::DBGrid::staticMetaObject)
        return kDBGrid;
    return {};
}

bool emEdicao(const db::DataSet& table) {
    return table.State() == db::DataSetState::Edit || table.State() == db::DataSetState::Insert;
}

} // namespace

void SalvaEstadosSomenteLeitura(QWidget* form, const QObject* sair, const QObject* sair1,
                                QVector<TSavedObject>& saved, int& count, bool& showHandler) {
    // Entry 0 is taken by the show handler, so count is one more than the controls recorded: two
    // buttons and a grid give 4.
    saved.resize(1);
    saved[0] = TSavedObject{};
    saved[0].OnShow = showHandler;
    // Switched off only after the copy above. A second call without a restore between would record
    // false here and lose the handler's real state.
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
        // The `sair` button fails this test and is neither an action nor a grid, so it ends in the
        // last branch: not disabled and not recorded.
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
    // The limit is count, not the size of the list: after a restore count is 0 while the entries
    // remain, so a repeated call changes nothing.
    for (int i = 0; i < count && i < saved.size(); ++i) {
        const TSavedObject& e = saved[i];
        if (i == 0) {
            showHandler = e.OnShow;
            continue;
        }
        // The QPointer turns null when its control was destroyed since the save.
        if (!e.SavedObject)
            continue;
        if (e.SavedClass == kSpeedButton)
            static_cast<QToolButton*>(e.SavedObject.data())->setEnabled(e.Enabled);
        else if (e.SavedClass == kMenuItem)
            static_cast<QAction*>(e.SavedObject.data())->setEnabled(e.Enabled);
        else if (e.SavedClass == kDBGrid)
            static_cast<ui::DBGrid*>(e.SavedObject.data())->SetReadOnly(e.ReadOnly);
    }
    // The entries themselves stay, because AlteraRegistro may still read the show handler's state
    // from entry 0.
    count = 0;
}

db::DataSet& TabelaDefinida(db::DataSet* mainTable) {
    if (!mainTable)
        throw db::DataSetError(QStringLiteral("MainTable not assigned"));
    return *mainTable;
}

void GravaRegistro(db::DataSet& table, const std::function<void(bool)>& onCommit) {
    db::UnitOfWork unit(table);
    unit.Apply(table);
    // Called between Apply and Commit, so an exception raised here skips the commit and the rows
    // already applied are undone with the unit.
    if (onCommit)
        onCommit(false);
    unit.Commit();
}

void ExcluiRegistroAtual(db::DataSet& table, const std::function<void(bool)>& onCommit) {
    db::UnitOfWork unit(table);
    // The unit gets the table before Delete changes it, so that a failure in any later step can
    // bring the record back.
    unit.Keep(table);
    table.Delete();
    unit.Apply(table);
    if (onCommit)
        onCommit(true);
    unit.Commit();
}

void SaiMantendoFoco(QWidget* control) {
    if (!control)
        return;
    // The destructor gives the focus back even when the exit rule raises, and the QPointer covers
    // a control destroyed by that rule.
    struct Refoca {
        QPointer<QWidget> control;
        ~Refoca() {
            if (control && PodeReceberFoco(control))
                control->setFocus(Qt::OtherFocusReason);
        }
    } refoca{control};
    SaiDoControle(control);
}

void FocaParaGravar(QWidget* form, QWidget* destino) {
    QWidget* anterior = form ? form->focusWidget() : nullptr;
    // focusWidget() also names a control that merely would get the focus once the window is
    // active; hasFocus() tells whether one really loses it now.
    const bool saiu = anterior && anterior != destino && anterior->hasFocus();
    // A refusal during setFocus shows only in this counter: 3 before and 4 after means the control
    // being left refused its value.
    const int recusadas = SaidasRecusadas();
    destino->setFocus(Qt::OtherFocusReason);
    // A data-aware control without an exit rule that refused its value keeps it pending.
    auto* link = saiu ? anterior->findChild<ui::DataLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (SaidasRecusadas() == recusadas && !(link && link->Modified()))
        return;
    // Going back takes the focus away from `destino` in turn, hence SemOnExit. A control that
    // cannot take the focus any more is skipped, but the save is aborted all the same.
    if (anterior && anterior != destino && PodeReceberFoco(anterior))
        SemOnExit(destino, [anterior] { anterior->setFocus(Qt::OtherFocusReason); });
    ui::Abort();
}

// ------------------------------------------------------------------ DetailEditorBase

DetailEditorBase::DetailEditorBase(QWidget* parent, const QString& name)
    : BaseForm(parent, name) {}

void DetailEditorBase::criaMenus(const QKeySequence& modifica) {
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
    Modifica1 =
        CriaItemMenu(PopupMenu2, this, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), modifica);
    Exclui1 = CriaItemMenu(PopupMenu2, this, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                           QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* a : {Adiciona1, Modifica1, Exclui1}) {
        // Adiciona1 shares the Insert key with Novo1. Two actions active in one window on the same
        // key are ambiguous to Qt and neither triggers, so these are taken off the form and work
        // only inside the widget they are added to.
        removeAction(a);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
}

void DetailEditorBase::ligaComandos() {
    ui::Connect(BotaoDoComando(ComandoBarra::Novo), &QToolButton::clicked, this, [this] { B_NovoClick(); });
    ui::Connect(BotaoDoComando(ComandoBarra::Grava), &QToolButton::clicked, this, [this] { B_GravaClick(); });
    ui::Connect(BotaoDoComando(ComandoBarra::Sair), &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::Connect(Novo1, &QAction::triggered, this, [this] { Novo1Click(); });
    ui::Connect(Grava1, &QAction::triggered, this, [this] { Grava1Click(); });
    ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    ui::EnterAsTab::Install(this, ui::EnterRules::DetailGrid);
}

void DetailEditorBase::leDireitos() {
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void DetailEditorBase::semEdicaoPendente() {
    // MainTable is null if the data set was destroyed while the form was open.
    if (MainTable && emEdicao(*MainTable))
        MainTable->Cancel();
}

void DetailEditorBase::consultaComandosDesligados(db::DataSet& MTable, bool restauraAnteriores) {
    MainTable = &MTable;
    // Read before anything is disabled below, or both would come out false. The state is the menu
    // item's and is later given to the button as well.
    const bool grava = !restauraAnteriores || Grava1->isEnabled();
    const bool novo = !restauraAnteriores || Novo1->isEnabled();
    QToolButton* const botaoGrava = BotaoDoComando(ComandoBarra::Grava);
    QToolButton* const botaoNovo = BotaoDoComando(ComandoBarra::Novo);
    botaoGrava->setEnabled(false);
    botaoNovo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    ui::ShowModal(this);
    // Nothing typed into a view stays behind in the master's record.
    semEdicaoPendente();
    botaoGrava->setEnabled(grava);
    Grava1->setEnabled(grava);
    botaoNovo->setEnabled(novo);
    Novo1->setEnabled(novo);
}

void DetailEditorBase::NovoRegistro(db::DataSet& MTable) {
    leDireitos();
    // The same form object may still carry the read-only view of an earlier AlteraRegistro;
    // without this the new record would open with its commands disabled.
    RestauraEstados(SavedObjects, m_savedCount, m_showHandler);
    MainTable = &MTable;
    SaveObjectsNow = false;
    novoRegistro();
    ui::ShowModal(this);
    semEdicaoPendente();
}

void DetailEditorBase::AlteraRegistro(db::DataSet& MTable) {
    MainTable = &MTable;
    leDireitos();
    // A read-only view still in force has the show handler off. It is taken back from entry 0
    // before ShowModal, because Shown tests it to decide whether FormShow runs.
    if (!m_showHandler && !SavedObjects.isEmpty())
        m_showHandler = SavedObjects[0].OnShow;
    // Only a request: the controls are disabled by the first FormActivate, after FormShow has set
    // them up.
    SaveObjectsNow = NO_Update;
    Altera();
    ui::ShowModal(this);
    semEdicaoPendente();
}

void DetailEditorBase::Altera() {
    TabelaDefinida(MainTable).Edit();
}

void DetailEditorBase::Cancela() {
    TabelaDefinida(MainTable).CancelUpdates();
}

void DetailEditorBase::B_SairClick() {
    close();
}

void DetailEditorBase::Novo1Click() {
    // The menu items go through the buttons because click() does nothing on a disabled button. An
    // item therefore never runs a command whose button is off, and both roads share one handler.
    BotaoDoComando(ComandoBarra::Novo)->click();
}

void DetailEditorBase::Grava1Click() {
    BotaoDoComando(ComandoBarra::Grava)->click();
}

void DetailEditorBase::Sair1Click() {
    BotaoDoComando(ComandoBarra::Sair)->click();
}

void DetailEditorBase::FormActivate() {
    // Activation comes again each time the window regains the focus, for instance after a message
    // box; the flag lets the states be saved once for each AlteraRegistro.
    if (!SaveObjectsNow)
        return;
    raise();
    // A read-only view still in force gives its states back first: the ones put aside are the
    // ones the next new record restores.
    if (m_savedCount > 0)
        RestauraEstados(SavedObjects, m_savedCount, m_showHandler);
    SalvaEstadosSomenteLeitura(this, BotaoDoComando(ComandoBarra::Sair), Sair1, SavedObjects, m_savedCount,
                               m_showHandler);
    SaveObjectsNow = false;
}

bool DetailEditorBase::perguntaGravar(const QString& pergunta, bool alteradoFora, int* resposta) {
    if (resposta)
        *resposta = ui::mrNone;
    // A value typed into the focused control and not yet written into the record's field (a tool-bar
    // button takes no focus, and a refused save leaves the refused text there) is a change too.
    QWidget* foco = focusWidget();
    ui::DataLink* pendente =
        foco ? foco->findChild<ui::DataLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // Text pending for another data set, or a link with nothing modified, is no change of this
    // record: it neither raises the question nor gets reset by a No.
    if (pendente && (!pendente->Modified() || pendente->DataSet() != MainTable.data()))
        pendente = nullptr;
    if (!MainTable->UpdatesPending() && !RegistroAlterado(MainTable) && !pendente && !alteradoFora)
        return true;
    const int answer = ui::MessageDlg(pergunta, ui::mtConfirmation, ui::mbYesNoCancel);
    if (resposta)
        *resposta = answer;
    if (answer == ui::mrYes) {
        // If the save raises, the exception leaves this function before it can return true, so the
        // form is not allowed to close.
        gravaRegistro();
    } else if (answer == ui::mrNo) {
        // The typed text is still in the control and not in the record, so cancelling the data set
        // alone would leave it there.
        if (pendente)
            pendente->Reset();
        Cancela();
    } else {
        // Cancel, like any answer other than Yes and No, keeps the form open with the changes
        // untouched.
        return false;
    }
    return true;
}

void DetailEditorBase::Shown() {
    // FormShow goes first because FormActivate may switch m_showHandler off and disable the
    // controls.
    if (m_showHandler)
        ui::Run([this] { FormShow(); });
    ui::Run([this] { FormActivate(); });
}

void DetailEditorBase::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Qt sends ActivationChange when the window loses activation too; only gaining it counts.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        ui::Run([this] { FormActivate(); });
}

void DetailEditorBase::done(int result) {
    // Starts as false so that an exception in FormClose also keeps the form open. QDialog routes
    // accept, reject and the title bar's close through done, which makes this the one place to
    // refuse.
    bool podeFechar = false;
    if (!ui::Run([&] { podeFechar = FormClose(); }) || !podeFechar)
        return;
    QDialog::done(result);
}

} // namespace xelpa
