#pragma once
// Dialog bases of the small OK/Cancel windows: TFilter and TFilter5.
//
// TFilter's OK closes the dialog with the Cancel result; a heir calls it first, then validates its
// inputs (on failure: its own message, focus on the faulty field, ui::Abort()) and sets the OK
// result itself. The result is taken when the handler ends: a handler that aborts leaves the
// dialog open.

#include "framework/BaseForm.h"
#include "ui_BarraOKCancela.h"
#include "ui_C_Filter_Filter5.h"

class QToolButton;

namespace xelpa {

// A fixed-size dialog whose tool bar holds B_OK and B_Cancela: TFilter and the filter builders.
// No Q_OBJECT here: the heirs carry the meta-object.
class OKCancelaForm : public BaseForm, public Ui::BarraOKCancela {
public:
protected:
    OKCancelaForm(QWidget* parent, const QString& name);
};

class TFilter : public OKCancelaForm {
    Q_OBJECT
public:
    explicit TFilter(QWidget* parent = nullptr);

    // The modal result: inside a button handler it is taken when the handler ends normally.
    void SetModalResult(int result);

    // Closes the dialog (Cancel result).
    virtual void B_OKClick();
    virtual void B_CancelaClick();

private:
    void runButton(void (TFilter::*handler)());
    bool m_inHandler = false;
    int m_pending = 0;
};

class TFilter5 : public BaseForm, public Ui::TFilter5_ToolBar {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* parent = nullptr);

    // Every control of the tool bar's .ui is a member of the generated class this form inherits:
    // SpeedButton2 is OK, SpeedButton1 Cancela.

    // OK: the focused editor writes its value and runs its exit rule, then the OK result.
    virtual void SpeedButton2Click();
    // Cancela: the same, then the Cancel result.
    virtual void SpeedButton1Click();
};

} // namespace xelpa
