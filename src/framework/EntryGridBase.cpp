/*
 * Builds the pop-up menu of a browse form, connects it and the tool bar to their handlers, and
 * prints the form's grid. A menu item clicks the matching tool-bar button, found through
 * BotaoDoComando, and the button calls the virtual B_ handler, so both roads end in the same code.
 * criaMenu has to run before ligaComandos, which connects the items it creates. Printing picks a
 * grid, builds a listing from it and hands that to Preview.
 */
#include "framework/EntryGridBase.h"

#include "framework/C_Global_Form.h"
#include "framework/U_Listagem.h"
#include "framework/U_Listagem5.h"
#include "framework/U_Preview.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace xelpa {

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header is what lets other sources link to this one.
const QString kRecursoIndisponivel = QStringLiteral("Recurso ainda não disponível nesta versão.");

EntryGridBase::EntryGridBase(QWidget* parent, const QString& name)
    : BaseForm(parent, name) {}

void EntryGridBase::criaMenu() {
    PopupMenu1 = CriaPopupMenu(this, QStringLiteral("PopupMenu1"), true);
    Novo1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Novo1"), QStringLiteral("&Novo"),
                         QKeySequence(Qt::Key_Insert));
    Altera1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
                           QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                           QKeySequence(Qt::CTRL | Qt::Key_Delete));
    N1 = CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N1"));
    Filtro1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
                           QKeySequence(Qt::CTRL | Qt::Key_F));
    Imprime1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                            QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N2"));
    Sair1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                         QKeySequence(Qt::ALT | Qt::Key_F4));
}

void EntryGridBase::ligaComandos() {
    // The handlers are called through `this`, so a heir's override of a B_ method runs without
    // being connected again.
    ui::Connect(BotaoDoComando(ComandoBarra::Novo), &QToolButton::clicked, this, [this] { B_NovoClick(); });
    ui::Connect(BotaoDoComando(ComandoBarra::Altera), &QToolButton::clicked, this,
                [this] { B_AlteraClick(); });
    ui::Connect(BotaoDoComando(ComandoBarra::Exclui), &QToolButton::clicked, this,
                [this] { B_ExcluiClick(); });
    ui::Connect(BotaoDoComando(ComandoBarra::Filtro), &QToolButton::clicked, this,
                [this] { B_FiltroClick(); });
    ui::Connect(BotaoDoComando(ComandoBarra::Print), &QToolButton::clicked, this, [this] { B_PrintClick(); });
    ui::Connect(BotaoDoComando(ComandoBarra::Sair), &QToolButton::clicked, this, [this] { B_SairClick(); });
    ui::Connect(Novo1, &QAction::triggered, this, [this] { Novo1Click(); });
    ui::Connect(Altera1, &QAction::triggered, this, [this] { Altera1Click(); });
    ui::Connect(Exclui1, &QAction::triggered, this, [this] { Exclui1Click(); });
    ui::Connect(Filtro1, &QAction::triggered, this, [this] { Filtro1Click(); });
    ui::Connect(Imprime1, &QAction::triggered, this, [this] { Imprime1Click(); });
    ui::Connect(Sair1, &QAction::triggered, this, [this] { Sair1Click(); });
}

void EntryGridBase::B_PrintClick() {
    // The first grid that is set; a data grid goes to the older listing unless the twin always
    // uses the newer one.
    ui::DBGrid* grade = Grid ? Grid.data() : cxGridTV ? cxGridTV.data() : cxGridBandTV.data();
    if (!grade)
        return;
    std::unique_ptr<ReportFrameBase> listagem;
    if (Grid && !listagemSempre5()) {
        // Kept in a variable of its own type until CriaRelatorio has run, since the two listings
        // take different arguments; only then does it become the common base.
        auto l = std::make_unique<TF_Listagem>();
        l->CriaRelatorio(*grade);
        listagem = std::move(l);
    } else {
        auto l = std::make_unique<TF_Listagem5>();
        // Tests the pointers in the same order as the choice of `grade` and must change with it:
        // with Grid null and cxGridTV set, the view is Tabela.
        l->CriaRelatorio(*grade, Grid       ? VisaoGrade::Grade
                                 : cxGridTV ? VisaoGrade::Tabela
                                            : VisaoGrade::TabelaBandas);
        listagem = std::move(l);
    }
    // With the default title, a form captioned "Clientes" prints as "Listagem Clientes".
    listagem->QRLabel1.Caption = tituloListagem() + windowTitle();
    Preview(*listagem);
}

void EntryGridBase::B_SairClick() {
    close();
}

void EntryGridBase::Novo1Click() {
    // click() does nothing on a disabled button, so disabling the button is enough to stop the
    // menu item as well.
    BotaoDoComando(ComandoBarra::Novo)->click();
}

void EntryGridBase::Altera1Click() {
    BotaoDoComando(ComandoBarra::Altera)->click();
}

void EntryGridBase::Exclui1Click() {
    BotaoDoComando(ComandoBarra::Exclui)->click();
}

void EntryGridBase::Filtro1Click() {
    BotaoDoComando(ComandoBarra::Filtro)->click();
}

void EntryGridBase::Imprime1Click() {
    BotaoDoComando(ComandoBarra::Print)->click();
}

void EntryGridBase::Sair1Click() {
    BotaoDoComando(ComandoBarra::Sair)->click();
}

} // namespace xelpa
