/*
 * Wires a small print dialog so that a click on View or Print passes through a private wrapper and
 * xelpa::AcaoProtegida before it reaches a virtual handler. Both wrappers hand over the same
 * BotaoClicado flag, so the two actions share one guard, and Running() reads that flag.
 */
#include "C_Print_Form.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/report/PrinterChoice.h"
#include "platform/ui/Application.h"
#include "platform/ui/EnterAsTab.h"

#include "ui_C_Print_Form.h"

#include <QMenu>
#include <QToolButton>

namespace printing {

TF_Print_Form::TF_Print_Form(QWidget* parent)
    : BaseForm(parent, QStringLiteral("F_Print_Form")) {
    setWindowFlags(xelpa::kJanelaFixa);
    setWindowTitle(QStringLiteral("Relatorio"));
    PrintDialog1.setPrintRange(QPrinter::AllPages);

    PopupMenu1 = xelpa::CriaPopupMenu(this, QStringLiteral("PopupMenu1"), true);
    Visualiza1 = xelpa::CriaItemMenu(PopupMenu1, this, QStringLiteral("Visualiza1"),
                                     QStringLiteral("&Visualiza"), QKeySequence(Qt::CTRL | Qt::Key_L));
    Imprime1 = xelpa::CriaItemMenu(PopupMenu1, this, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = xelpa::CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N1"));
    Sair1 = xelpa::CriaItemMenu(PopupMenu1, this, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                QKeySequence(Qt::Key_Escape));

    SetupToolBar(static_cast<Ui::TF_Print_Form_ToolBar&>(*this));
    // Connected to the wrapper, not to B_VisualizaClick: a direct connection would bypass the
    // guard.
    ui::Connect(B_Visualiza, &QToolButton::clicked, this, [this] { VisualizaProtegido(); });
    ui::Connect(B_Imprime, &QToolButton::clicked, this, [this] { ImprimeProtegido(); });
    ui::Connect(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
    // Enter moves to the next field; in a grid to the next column. A memo gets no new line.
    ui::EnterAsTab::Install(this, ui::EnterRule{.gridColumns = true, .memoKeepsEnter = false});
}

void TF_Print_Form::FormShow() {
    // The permission is looked up under objectName(), so a form with another object name is
    // checked under that name. Both buttons ask for the same "print" permission.
    B_Imprime->setEnabled(xelpa::VerificaPermissao(QStringLiteral("print"), objectName()));
    B_Visualiza->setEnabled(xelpa::VerificaPermissao(QStringLiteral("print"), objectName()));
}

// Empty rather than pure virtual, so an heir may override just one of the two handlers.
void TF_Print_Form::B_VisualizaClick(QObject*) {}

void TF_Print_Form::B_ImprimeClick(QObject*) {}

void TF_Print_Form::VisualizaProtegido() {
    // The virtual call inside the lambda reaches the heir's override, with the button as its
    // Sender.
    xelpa::AcaoProtegida(this, BotaoClicado, [this] { B_VisualizaClick(B_Visualiza); });
}

void TF_Print_Form::ImprimeProtegido() {
    xelpa::AcaoProtegida(this, BotaoClicado, [this] { B_ImprimeClick(B_Imprime); });
}

void TF_Print_Form::B_SairClick() {
    close();
}

bool TF_Print_Form::B_ConfiguraClick() {
    // The choice is stored in PrintDialog1 itself, so it stays for later prints while this form
    // exists.
    return report::ChoosePrinter(PrintDialog1, 0, this);
}

} // namespace printing
