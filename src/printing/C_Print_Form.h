#pragma once
// The base of the printing subsystem's small print-parameter dialogs (the single-invoice report
// dialog): a white tool bar with View, Print and Leave, the print permission checked when the
// dialog shows, View and Print guarded against a second click while one of them runs, and Enter
// as a move to the next field (in a grid: to the next column, wrapping to the first).
//
// Heirs put their action behind B_VisualizaClick and B_ImprimeClick; each receives the button
// that was clicked, so that one handler can serve both.

#include "framework/BaseForm.h"

#include "ui_C_Print_Form.h"
#include <QPrinter>

class QAction;
class QMenu;
class QToolButton;

namespace printing {

class TF_Print_Form : public xelpa::BaseForm, public Ui::TF_Print_Form_ToolBar {
    Q_OBJECT
public:
    explicit TF_Print_Form(QWidget* parent = nullptr);

    // The printer the heirs print on: the printer dialog (B_ConfiguraClick, or the heir's own
    // print) sets its queue, copies and page range.
    QPrinter PrintDialog1{QPrinter::HighResolution};
    // The form's pop-up menu; its entries have no action of their own.
    QMenu* PopupMenu1;
    QAction* Visualiza1;
    QAction* Imprime1;
    QAction* N1;
    QAction* Sair1;

    // What the heirs put behind the two buttons; empty in the base. They run guarded.
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    void B_SairClick();
    // The printer dialog; false when cancelled.
    bool B_ConfiguraClick();

    // A View or Print is running.
    bool Running() const { return BotaoClicado; }

protected:
    // The print permission of the form enables both buttons. Heirs with a show handler of their
    // own call this one first.
    void FormShow() override;

private:
    void VisualizaProtegido();
    void ImprimeProtegido();

    bool BotaoClicado = false;
};

} // namespace printing
