/*
 * Provides the base windows and the focus, rights and sorting helpers they share. An event filter
 * attached to a control turns its focus-out into an exit: the control writes its value, the value
 * is checked, then the registered rules run. Code that must leave a control from within a command
 * does the same steps directly, with the filter detached, so that a failure reaches the caller as
 * an exception. The window constructors build on one another, the heirs replacing the name and
 * window flags set by their base. The sort helpers rewrite the end of a query's text at a marker
 * line, so that a later sort replaces the earlier one.
 */
#include "framework/C_Global_Form.h"
#include "framework/DetailEditorBase.h"

#include "platform/core/Exception.h"
#include "platform/db/SqlLines.h"

#include "platform/db/Query.h"
#include "platform/db/SqlName.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/TNumEdit.h"

#include "ui_C_Global_Form_Global5.h"
#include "ui_C_Global_Form_Single.h"
#include "ui_C_Global_Form_Single5.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QToolButton>

namespace xelpa {

QString FormAtual;
bool FormCriado = false;

// ------------------------------------------------------------------ shared building blocks

QAction* CriaItemMenu(QMenu* menu, QWidget* form, const QString& name, const QString& caption,
                      const QKeySequence& shortcut) {
    auto* a = new QAction(caption, form);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    menu->addAction(a);
    // The action is added to the form as well because a shortcut held by a closed pop-up menu
    // alone would not fire.
    form->addAction(a);
    return a;
}

QAction* CriaSeparadorMenu(QMenu* menu, QWidget* form, const QString& name) {
    auto* a = new QAction(form);
    a->setObjectName(name);
    a->setSeparator(true);
    menu->addAction(a);
    return a;
}

QMenu* CriaPopupMenu(QWidget* form, const QString& name, bool formMenu) {
    auto* menu = new QMenu(form);
    menu->setObjectName(name);
    if (formMenu) {
        form->setContextMenuPolicy(Qt::CustomContextMenu);
        // The request gives the position in the form's coordinates, while popup() expects screen
        // coordinates. With the menu as context object, the connection ends when the menu is
        // destroyed.
        QObject::connect(form, &QWidget::customContextMenuRequested, menu,
                         [form, menu](const QPoint& pos) { menu->popup(form->mapToGlobal(pos)); });
    }
    return menu;
}

bool PodeReceberFoco(const QWidget* control) {
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

// ------------------------------------------------------------------ exit rules

namespace {

// Watches the control's focus-out: the control handles the event first (a data-aware control
// writes its value), then its exit rules run.
class ExitRule : public QObject {
public:
    // The control is the parent, so the filter is destroyed with it. The object name is what Of()
    // looks it up by.
    explicit ExitRule(QWidget* control)
        : QObject(control)
        , m_class(control->metaObject()) {
        setObjectName(QStringLiteral("qt_exit_rule"));
        control->installEventFilter(this);
    }

    static ExitRule* Of(const QWidget* control) {
        return control
                   ? control->findChild<ExitRule*>(QStringLiteral("qt_exit_rule"), Qt::FindDirectChildrenOnly)
                   : nullptr;
    }

    core::Event<void(QObject*)> Handlers;
    bool Detached = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control's class: a control being destroyed has lost its own class and its focus-out
    // (the window system taking the focus away) is no exit.
    const QMetaObject* m_class;
};

// A data-aware control whose field refused the value it holds.
bool valorRecusado(QWidget* control) {
    // This is meaningful after the control has handled its focus-out: a link still modified then
    // means that the value did not reach the field.
    if (auto* link = control->findChild<ui::DataLink*>(QString(), Qt::FindDirectChildrenOnly))
        return link->Modified();
    return false;
}

bool foraDaFaixa(QWidget* control) {
    auto* num = qobject_cast<ui::TNumEdit*>(control);
    return num && !num->InRange();
}

// This counter grows and is not reset here. A caller can read it before and after a focus change
// to learn whether an exit was refused.
int g_saidasRecusadas = 0;

bool ExitRule::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusOut || Detached || Handlers.IsEmpty() ||
        watched->metaObject() != m_class)
        return false;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // A pop-up opening or the window losing activation is no exit: the focus is expected back in
    // the same control.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return false;
    auto* control = static_cast<QWidget*>(watched);
    // The control's own focus-out first, so the rule sees the field's new value.
    static_cast<QObject*>(control)->event(event);
    if (valorRecusado(control) || foraDaFaixa(control)) {
        ++g_saidasRecusadas;
        // The control has already received the event through the direct call above. Returning true
        // stops Qt from delivering it a second time, here and at the end.
        return true;
    }
    // Run reports a failed rule by returning false, since no exception may pass through Qt's event
    // delivery. The failure is counted like a refused value.
    if (!ui::Run([&] { Handlers(control); }))
        ++g_saidasRecusadas;
    return true;
}

} // namespace

core::EventHandle SetOnExit(QWidget* control, ExitHandler handler) {
    // Rules compose, so an empty one would clear nothing: a rule leaves through its handle.
    if (!handler)
        throw core::Exception(QStringLiteral("SetOnExit(%1): an empty exit rule; a rule is taken out "
                                             "through the handle SetOnExit returned")
                                  .arg(control ? control->objectName() : QString()));
    // A control has one ExitRule, created with its first rule; later rules join its Handlers,
    // which keeps them in order.
    ExitRule* rule = ExitRule::Of(control);
    if (!rule)
        rule = new ExitRule(control);
    return rule->Handlers += std::move(handler);
}

namespace {

class EntryRule : public QObject {
public:
    EntryRule(QWidget* control, std::function<void()> rule)
        : QObject(control)
        , m_rule(std::move(rule)) {
        // Each SetOnEnter installs a filter of its own. Qt calls the filter installed last first,
        // so several entry rules on one control run in the reverse order of their adding, unlike
        // exit rules.
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            ui::Run(m_rule);
        // The event is not consumed, so the control still handles its focus-in, after the rule has
        // run.
        return false;
    }

private:
    std::function<void()> m_rule;
};

} // namespace

void SetOnEnter(QWidget* control, std::function<void()> rule) {
    new EntryRule(control, std::move(rule));
}

bool HasOnExit(const QWidget* control) {
    ExitRule* rule = ExitRule::Of(control);
    return rule && !rule->Handlers.IsEmpty();
}

void SemOnExit(QWidget* control, const std::function<void()>& action) {
    ExitRule* rule = ExitRule::Of(control);
    if (!rule) {
        action();
        return;
    }
    // Restores the former state rather than false, so a nested call does not reattach the rules
    // too early, and does so even when the action throws. The QPointer covers an action that
    // destroys the control.
    struct Reattach {
        QPointer<ExitRule> rule;
        bool was;
        ~Reattach() {
            if (rule)
                rule->Detached = was;
        }
    } reattach{rule, rule->Detached};
    rule->Detached = true;
    action();
}

// Declared with the base editor's save (DetailEditorBase.h), which reads it.
int SaidasRecusadas() {
    return g_saidasRecusadas;
}

void ExecutaOnExitDe(QWidget* control) {
    // Calls the handlers directly, without looking at Detached and without ui::Run, so exceptions
    // pass to the caller.
    if (ExitRule* rule = ExitRule::Of(control))
        rule->Handlers(control);
}

void SaiDoControle(QWidget* control) {
    if (!control)
        return;
    // With the rules detached, the focus-out just lets the control write its value. Otherwise the
    // filter would run the rules too, and they would run twice, the first time with their errors
    // kept from the caller.
    SemOnExit(control, [control] { control->clearFocus(); });
    // The detached filter skipped these checks, so they are made here, before the rules see the
    // field.
    if (valorRecusado(control) || foraDaFaixa(control))
        ui::Abort();
    ExecutaOnExitDe(control);
}

QWidget* ClearActiveControl(QWidget* form) {
    QWidget* control = form ? form->focusWidget() : nullptr;
    SaiDoControle(control);
    return control;
}

void AcaoProtegida(QWidget* form, bool& running, const std::function<void()>& action) {
    // The control is left before the flag is tested, so a second click that is dropped still
    // validates the input. If a rule throws here, the flag has not been touched.
    ClearActiveControl(form);
    if (running)
        return;
    running = true;
    struct Libera {
        bool& flag;
        ~Libera() { flag = false; }
    } libera{running};
    action();
}

// ------------------------------------------------------------------ rights and SQL names

Direitos LeDireitos() {
    // Created for the purpose and freed also when it fails; the error reaches the caller.
    db::Query q;
    // NVL turns a null answer into 0. A flag below becomes true for exactly 1, so 0 and null both
    // give false.
    q.SQL().Add(QStringLiteral("SELECT NVL(xelpa_pkg_xelpa.get_no_insert(),0) NO_INSERT, "
                               "NVL(xelpa_pkg_xelpa.get_no_update(),0) NO_UPDATE, "
                               "NVL(xelpa_pkg_xelpa.get_no_delete(),0) NO_DELETE from DUAL"));
    q.Open();
    Direitos d;
    d.NO_Insert = q.FieldByName(QStringLiteral("NO_INSERT")).AsInteger() == 1;
    d.NO_Update = q.FieldByName(QStringLiteral("NO_UPDATE")).AsInteger() == 1;
    d.NO_Delete = q.FieldByName(QStringLiteral("NO_DELETE")).AsInteger() == 1;
    q.Close();
    return d;
}

QString CampoSQL(const QString& fieldName) {
    // The name is checked before it is quoted, because it goes into the SQL text as it is and not
    // as a parameter.
    QString name = db::CheckSqlName(fieldName, db::SqlNameKind::Plain);
    // A name equal to its own upper case counts as unquoted: NOME becomes "nome", while
    // NomeCliente stays "NomeCliente".
    if (name == name.toUpper())
        name = name.toLower();
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// ------------------------------------------------------------------ TF_Global_Form and twin

namespace {

void formCreate() {
    // Pending events are handled while the base constructor is still running, so a heir's
    // constructor body has not started yet and its members must not be relied on by what runs
    // here.
    QCoreApplication::processEvents();
    FormCriado = true;
}

} // namespace

GlobalFormBase::GlobalFormBase(QWidget* parent, const QString& name)
    : BaseForm(parent, name) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(kJanelaFixa);
}

GlobalFormBase::~GlobalFormBase() {
    FormAtual.clear();
}

void GlobalFormBase::B_SairClick() {
    close();
}

void GlobalFormBase::FormShow() {
    FormAtual = objectName();
}

TF_Global_Form::TF_Global_Form(QWidget* parent)
    : GlobalFormBase(parent, QStringLiteral("F_Global_Form")) {
    formCreate();
}

// ------------------------------------------------------------------ TF_Single_Form

TF_Single_Form::TF_Single_Form(QWidget* parent)
    : TF_Global_Form(parent) {
    // FormShow copies the object name into FormAtual, so the name given by the base is replaced
    // here, before the window is shown.
    setObjectName(QStringLiteral("F_Single_Form"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    PopupMenu3 = CriaPopupMenu(this, QStringLiteral("PopupMenu3"), true);
    Sair1 = CriaItemMenu(PopupMenu3, this, QStringLiteral("Sair1"), QStringLiteral("&Salir"),
                         QKeySequence(Qt::Key_Escape));
    SetupToolBar(static_cast<Ui::TF_Single_Form_ToolBar&>(*this));
    ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    ui::EnterAsTab::Install(this, ui::EnterRules::SingleForm);
}

void TF_Single_Form::B_SairClick() {
    TF_Global_Form::B_SairClick();
}

void TF_Single_Form::Sair1Click() {
    // Qt ignores click() on a disabled button, so disabling B_Sair disables this command too.
    B_Sair->click();
}

// ------------------------------------------------------------------ TF_Global_Form5

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : GlobalFormBase(parent, QStringLiteral("F_Global_Form5")) {
    SetupToolBar(static_cast<Ui::TF_Global_Form5_ToolBar&>(*this));
    formCreate();
}

// ------------------------------------------------------------------ TF_Single_Form5

TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetupToolBar(static_cast<Ui::TF_Single_Form5_ToolBar&>(*this));
    PopupMenu3 = CriaPopupMenu(this, QStringLiteral("PopupMenu3"), true);
    Sair1 = CriaItemMenu(PopupMenu3, this, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                         QKeySequence(Qt::Key_Escape));
    ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
    ui::EnterAsTab::Install(this, ui::EnterRules::SingleForm5);
}

void TF_Single_Form5::B_SairClick() {
    TF_Global_Form5::B_SairClick();
}

void TF_Single_Form5::Sair1Click() {
    B_Sair->click();
}

void OrdenaPelaColuna(ui::DBGrid& grid, int column) {
    auto* q = qobject_cast<db::Query*>(grid.DataSet());
    if (!q || column < 0 || column >= grid.ColumnCount())
        return;
    ui::HourGlass wait;
    // Worked out before the SQL is touched, so a refused field name leaves the query as it was.
    const QString campo = CampoSQL(grid.Column(column).fieldName);
    // A two-line query sorted by NOME grows to five lines: its own two, the WHERE marker, the
    // ORDER BY marker and ORDER BY "nome". The next sort cuts it back to three, keeps the WHERE
    // marker and adds two lines again, so the text does not grow.
    if (!CortaClausulaOrderBy(q->SQL()))
        q->SQL().Add(QStringLiteral("/* Clausula WHERE */"));
    q->SQL().Add(kClausulaOrderBy);
    q->SQL().Add(QStringLiteral("ORDER BY ") + campo);
    q->Open();
}

bool CortaClausulaOrderBy(db::SqlLines& sql) {
    int marca = -1;
    for (int i = sql.Count() - 1; i >= 0 && marca < 0; --i)
        if (sql[i].contains(kClausulaOrderBy))
            marca = i;
    // Here -1 means that no marker was found and 0 that it is the first line, where cutting would
    // leave no SQL at all.
    if (marca <= 0)
        return false;
    while (sql.Count() > marca)
        sql.Delete(sql.Count() - 1);
    return true;
}

} // namespace xelpa
