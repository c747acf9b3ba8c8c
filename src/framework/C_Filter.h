#pragma once
// Dialog bases of the small OK/Cancel windows: TFilter and TFilter5.
//
// TFilter's OK closes the dialog with the Cancel result; a heir calls it first, then validates its
// inputs (on failure: its own message, focus on the faulty field, ui::Abort()) and sets the OK
// result itself. The result is taken when the handler ends: a handler that aborts leaves the
// dialog open.

#include <QDialog>

class QAction;
class QFrame;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace xelpa {

class TFilter : public QDialog {
    Q_OBJECT
public:
    explicit TFilter(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QToolButton* B_OK;
    QToolButton* B_Cancela;
    QFrame* Bevel_Panel;

    QVBoxLayout* ClientLayout() const { return m_client; }

    // The modal result: inside a button handler it is taken when the handler ends normally.
    void SetModalResult(int result);

    // Closes the dialog (Cancel result).
    virtual void B_OKClick();
    virtual void B_CancelaClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void runButton(void (TFilter::*handler)());
    QVBoxLayout* m_client = nullptr;
    bool m_inHandler = false;
    int m_pending = 0;
};

class TFilter5 : public QDialog {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Bevel_Panel;
    QWidget* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QToolButton* SpeedButton2; // OK
    QToolButton* SpeedButton1; // Cancela

    QVBoxLayout* ClientLayout() const { return m_client; }

    // OK: the focused editor writes its value and runs its exit rule, then the OK result.
    virtual void SpeedButton2Click();
    // Cancela: the same, then the Cancel result.
    virtual void SpeedButton1Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QVBoxLayout* m_client = nullptr;
};

} // namespace xelpa
