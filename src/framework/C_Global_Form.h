#pragma once
// Base form shells: a white tool bar across the top, a leave command bound to Esc, Enter as next
// field, and the module-wide FormAtual / FormCriado kept up to date. TF_Global_Form /
// TF_Single_Form and their twins TF_Global_Form5 / TF_Single_Form5.
//
// The unit also holds what every base form of the framework shares besides BaseForm: menu items
// built the same way, the exit rule of a control (its OnExit), the clearing of the active
// control, the rights of the current program and the SQL name of a field.

#include "framework/BaseForm.h"
#include "platform/core/Event.h"

#include "ui_C_Global_Form_Global5.h"
#include "ui_C_Global_Form_Single.h"
#include "ui_C_Global_Form_Single5.h"
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QToolButton;

namespace db {
class Query;
class SqlLines;
} // namespace db

namespace ui {
class DBGrid;
}

namespace xelpa {

// Name of the base-derived window shown last; emptied when such a window is destroyed.
extern QString FormAtual;
// Becomes true when the first base-derived window is created; never reset.
extern bool FormCriado;

// ------------------------------------------------------------------ shared building blocks

// A menu item of a pop-up menu; its short-cut works anywhere in the form.
QAction* CriaItemMenu(QMenu* menu, QWidget* form, const QString& name, const QString& caption,
                      const QKeySequence& shortcut = {});
QAction* CriaSeparadorMenu(QMenu* menu, QWidget* form, const QString& name);
// A pop-up menu owned by the form and shown on its context-menu request.
QMenu* CriaPopupMenu(QWidget* form, const QString& name, bool formMenu);

// Whether the control can take the focus now (visible, enabled, accepts focus).
bool PodeReceberFoco(const QWidget* control);

// ------------------------------------------------------------------ exit rules

// The exit rules of a control (its OnExit): they run when the focus leaves the control for
// another control of the window, after a data-aware control has written its value into its
// field. They do not run when the field refused the value or a numeric edit is out of range.
// Exit rules compose like dataset events (core::Event): SetOnExit adds a rule after the ones the
// control has, never replaces one, and they run in the order they were added, so a base form's
// rule (added in its constructor) runs before its heir's. A rule's refusal or error (an
// exception, the silent abort included) ends the exit: the later rules do not run, and the error
// goes to the application's exception handler. The returned handle takes the rule out again.
using ExitHandler = std::function<void(QObject* sender)>;
core::EventHandle SetOnExit(QWidget* control, ExitHandler handler);
bool HasOnExit(const QWidget* control);
// The entry rule of a control (its OnEnter): runs, through the handler wrapper, when the control
// takes the focus other than back from a pop-up.
void SetOnEnter(QWidget* control, std::function<void()> rule);

// Takes the focus away from the control, so that it writes its pending value, then runs its exit
// rules once, here: an error of a rule propagates to the caller (a value the field refused ends
// with the silent abort, its message already shown).
void SaiDoControle(QWidget* control);
// SaiDoControle on the form's focused control; returns that control, or null.
QWidget* ClearActiveControl(QWidget* form);

// The guarded action of a print dialog's View or Print: the form's focused control is left first
// (its exit rules validate what was typed), then `action` runs unless one of the form's actions
// is still running (`running`, kept by the form): a running preview or print lets the event loop
// run, and with it a second click, which is dropped. The flag is released also when the action
// fails; the failure passes on.
void AcaoProtegida(QWidget* form, bool& running, const std::function<void()>& action);

// Runs `action` with the exit rules of `control` detached (its focus-out does not run them).
void SemOnExit(QWidget* control, const std::function<void()>& action);
// Runs the control's exit rules in order, with the control as sender (nothing when it has none);
// a rule's exception ends the run and propagates to the caller.
void ExecutaOnExitDe(QWidget* control);

// ------------------------------------------------------------------ rights and SQL names

// The current user's three rights for the current program, read from the database each time.
struct Direitos {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
Direitos LeDireitos();

// A field name as the server knows the column, in double quotes. The dataset reports unquoted
// columns in upper case, the server keeps them in lower case; mixed-case names are kept. Anything
// but a plain name (db::SqlNameKind::Plain) is refused.
QString CampoSQL(const QString& fieldName);

// The title-click sort's marker line. Removes the last line that holds it, and every line after
// it, when that line is not the first; returns whether it did.
inline const QString kClausulaOrderBy = QStringLiteral("/* Clausula ORDER BY */");
bool CortaClausulaOrderBy(db::SqlLines& sql);
// The title-click sort of the detail and consultation grids: the grid's query (a db::Query) is
// ordered by the column's field, always ascending, after its WHERE marker.
void OrdenaPelaColuna(ui::DBGrid& grid, int column);

// ------------------------------------------------------------------ the shells

// What TF_Global_Form and its twin TF_Global_Form5 share: the fixed-size window titled
// "<Inserir um Título>", FormAtual kept up to date, and the leave command.
// No Q_OBJECT here: the twins carry the meta-object.
class GlobalFormBase : public BaseForm {
public:
    ~GlobalFormBase() override;

    // Closes the form.
    virtual void B_SairClick();

protected:
    GlobalFormBase(QWidget* parent, const QString& name);

    // Stores the form's name in FormAtual. Heirs call it first.
    void FormShow() override;
};

class TF_Global_Form : public GlobalFormBase {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget* parent = nullptr);
};

class TF_Single_Form : public TF_Global_Form, public Ui::TF_Single_Form_ToolBar {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget* parent = nullptr);

    QMenu* PopupMenu3;
    QAction* Sair1;

    void B_SairClick() override;
    // Esc: clicks B_Sair, so whatever a heir binds to it runs too.
    void Sair1Click();
};

class TF_Global_Form5 : public GlobalFormBase, public Ui::TF_Global_Form5_ToolBar {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);
};

class TF_Single_Form5 : public TF_Global_Form5, public Ui::TF_Single_Form5_ToolBar {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QMenu* PopupMenu3;
    QAction* Sair1;

    void B_SairClick() override;
    void Sair1Click();
};

} // namespace xelpa
