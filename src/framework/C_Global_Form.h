#pragma once
// Base form shells: a white tool bar across the top, a leave command bound to Esc, Enter as next
// field, and the module-wide FormAtual / FormCriado kept up to date. TF_Global_Form /
// TF_Single_Form and their twins TF_Global_Form5 / TF_Single_Form5.
//
// The unit also holds what every base form of the framework shares: the tool-bar frame, speed
// buttons and menu items built the same way, the exit rule of a control (its OnExit), the
// clearing of the active control, the rights of the current program and the SQL name of a field.

#include <QDialog>
#include <QPointer>
#include <functional>

class QAction;
class QFrame;
class QKeyEvent;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace db {
class Query;
class SqlLines;
} // namespace db

namespace xelpa {

// Name of the base-derived window shown last; emptied when such a window is destroyed.
extern QString FormAtual;
// Becomes true when the first base-derived window is created; never reset.
extern bool FormCriado;

// ------------------------------------------------------------------ shared building blocks

// The tool-bar frame: Panel_ToolBar (white, across the top) holding Panel_TopToolBar (a 5-pixel
// strip), ToolBar1 (30 pixels high) and Bevel_Panel (the line at its bottom). Added to the top of
// the form's layout; the form's content goes into the client layout below it.
struct ToolBarFrame {
    QFrame* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QVBoxLayout* Client = nullptr;
};
ToolBarFrame CriaToolBar(QDialog* form);

// A speed button in the tool bar: caption, hint, fixed size; it never takes the focus.
QToolButton* CriaSpeedButton(QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                             QSize size);
// A divider of the tool bar.
QAction* CriaDivisor(QToolBar* bar, const QString& name);
// A menu item of a pop-up menu; its short-cut works anywhere in the form.
QAction* CriaItemMenu(QMenu* menu, QWidget* form, const QString& name, const QString& caption,
                      const QKeySequence& shortcut = {});
QAction* CriaSeparadorMenu(QMenu* menu, QWidget* form, const QString& name);
// A pop-up menu owned by the form and shown on its context-menu request.
QMenu* CriaPopupMenu(QWidget* form, const QString& name, bool formMenu);

// The window flags of a fixed-size dialog with a title bar, a system menu and a close button.
inline constexpr Qt::WindowFlags kJanelaFixa = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowCloseButtonHint;
// The B_OK and B_Cancela speed buttons of the filter dialogs.
void CriaBotoesOKCancela(QToolBar* bar, QToolButton*& ok, QToolButton*& cancela);
// Esc belongs to the forms' own short-cuts, the dialog's built-in reject on Esc is not used: true
// (and the event ignored) for a plain Esc, which the form's keyPressEvent then leaves alone.
bool IgnoraEsc(QKeyEvent* e);

// Whether the control can take the focus now (visible, enabled, accepts focus).
bool PodeReceberFoco(const QWidget* control);

// ------------------------------------------------------------------ exit rules

// The exit rule of a control (the original's OnExit): runs when the focus leaves the control for
// another control of the window, after a data-aware control has written its value into its
// field. It does not run when the field refused the value or a numeric edit is out of range.
// Its errors (the silent abort included) go to the application's exception handler.
using ExitHandler = std::function<void(QObject* sender)>;
void SetOnExit(QWidget* control, ExitHandler handler);
bool HasOnExit(const QWidget* control);

// Takes the focus away from the control, so that it writes its pending value, then runs its exit
// rule once, here: an error of the rule propagates to the caller (a value the field refused ends
// with the silent abort, its message already shown).
void SaiDoControle(QWidget* control);
// SaiDoControle on the form's focused control; returns that control, or null.
QWidget* ClearActiveControl(QWidget* form);

// Runs `action` with the exit rule of `control` detached (its focus-out does not run it).
void SemOnExit(QWidget* control, const std::function<void()>& action);
// Runs the control's exit rule, with the control as sender (nothing when it has none).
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

// ------------------------------------------------------------------ the shells

// What TF_Global_Form and its twin TF_Global_Form5 share: the fixed-size window titled
// "<Inserir um Título>" with the tool-bar frame, FormAtual kept up to date, and the leave command.
// No Q_OBJECT here: the twins carry the meta-object.
class GlobalFormBase : public QDialog {
public:
    ~GlobalFormBase() override;

    QFrame* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Bevel_Panel;

    // The layout of the form's content, below the tool bar.
    QVBoxLayout* ClientLayout() const { return m_client; }

    // Closes the form.
    virtual void B_SairClick();

protected:
    GlobalFormBase(QWidget* parent, const QString& name);

    // Stores the form's name in FormAtual. Heirs call it first.
    virtual void FormShow();
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QVBoxLayout* m_client = nullptr;
};

class TF_Global_Form : public GlobalFormBase {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget* parent = nullptr);
};

class TF_Single_Form : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget* parent = nullptr);

    QMenu* PopupMenu3;
    QAction* Sair1;
    QToolButton* B_Sair;

    void B_SairClick() override;
    // Esc: clicks B_Sair, so whatever a heir binds to it runs too.
    void Sair1Click();
};

class TF_Global_Form5 : public GlobalFormBase {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QWidget* Panel_Separator_1;
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QToolButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    void B_SairClick() override;
    void Sair1Click();
};

} // namespace xelpa
