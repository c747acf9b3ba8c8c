#pragma once
// What every base form of the framework shares: the white tool-bar frame across the top
// (Panel_ToolBar holding the 5-pixel strip Panel_TopToolBar, ToolBar1 and the line Bevel_Panel),
// the client area below it, the show step and the rule that Esc belongs to the forms' own
// short-cuts. The frame is declared in BaseForm.ui; each base form declares its tool-bar buttons
// in its own .ui and moves them into ToolBar1.

#include <QDialog>
#include <memory>

class QFrame;
class QKeyEvent;
class QShowEvent;
class QVBoxLayout;

namespace Ui {
class BaseForm;
}

namespace xelpa {

// The window flags of a fixed-size dialog with a title bar, a system menu and a close button.
inline constexpr Qt::WindowFlags kJanelaFixa = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                               Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowCloseButtonHint;

class BaseForm : public QDialog {
    // The frame's generated Ui object, held (not inherited: its layout ClientLayout would hide the
    // function of that name, and its class name the form's in every heir).
    std::unique_ptr<Ui::BaseForm> m_ui;

public:
    ~BaseForm() override;

    // The frame's widgets: names bound to the held Ui object's own members, no copies of them.
    QFrame* const& Panel_ToolBar;
    QWidget* const& Panel_TopToolBar;
    QFrame* const& ToolBar1;
    QFrame* const& Bevel_Panel;

    // The area below the tool bar and its layout, where the form's content goes.
    QWidget* ClientArea() const;
    QVBoxLayout* ClientLayout() const;

protected:
    BaseForm(QWidget* parent, const QString& name);

    // Moves the widgets of `part`'s layout, in their order, to the end of ToolBar1 and deletes
    // `part`: how a form puts the tool-bar buttons its .ui declares into the tool bar. A tool-bar
    // button is flat, shows its caption and never takes the focus, so the focused editor keeps
    // its pending value until the button's handler writes it.
    void MoveToToolBar(QWidget* part);
    // Sets up a tool-bar .ui (a plain widget whose layout holds the buttons) into ToolBar1.
    template <class Part> void SetupToolBar(Part& part) {
        auto* root = new QWidget;
        part.setupUi(root);
        MoveToToolBar(root);
    }
    // Sets up a .ui whose root is a plain widget as the client area's content; returns the root.
    // The root's window title, when the .ui gives one, is the form's caption.
    template <class Content> QWidget* SetupClient(Content& content) {
        auto* root = new QWidget(ClientArea());
        content.setupUi(root);
        addToClient(root);
        return root;
    }

    // The form's show handler. Heirs that add their own call the inherited one first.
    virtual void FormShow() {}
    // The show step, when the form (not the window system) shows it: FormShow, with its errors
    // routed to the application's exception handler.
    virtual void Shown();

    void showEvent(QShowEvent* e) override;
    // A plain Esc is no command of these forms: the dialog's built-in reject is not used; a form
    // binds Esc to a menu item when it has a leave command.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void addToClient(QWidget* content);
};

} // namespace xelpa
