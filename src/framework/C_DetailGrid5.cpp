/*
 * Edits one record of the caller's dataset, with captions and questions chosen by the interface
 * language. The button handlers first make the focused control give up its value, then save, and
 * then either start a new record or close. MainTable carries the dataset between these steps, and
 * FormClose asks about saving when the window is left.
 */
#include "framework/C_DetailGrid5.h"

#include "framework/C_Global_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QToolButton>

namespace xelpa {

TF_DetailGrid5::TF_DetailGrid5(QWidget* parent)
    : DetailEditorBase(parent, QStringLiteral("F_DetailGrid5")) {
    setWindowFlags(kJanelaFixa);

    criaMenus(QKeySequence(Qt::Key_Return));
    SetupToolBar(static_cast<Ui::TF_DetailGrid5_ToolBar&>(*this));
    ligaComandos();
    // Writes into the buttons and the menu items, so it must follow the calls that create them.
    aplicaIdioma();

    // FormCreate
    FirstTabField = focusWidget();
    FormCriado = true;
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

QString TF_DetailGrid5::IDS_0() {
    return ui::Translated(QStringLiteral("Deseja excluir registro?"),
                          QStringLiteral("Desea borrar el registro?"),
                          QStringLiteral("Do you delete record?"));
}

QString TF_DetailGrid5::IDS_1() {
    return ui::Translated(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                          QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
}

void TF_DetailGrid5::aplicaIdioma() {
    const QString novo =
        ui::Translated(QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"));
    const QString sair =
        ui::Translated(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
    B_Novo->setText(novo);
    Novo1->setText(novo);
    B_Sair->setText(sair);
    Sair1->setText(sair);
    Adiciona1->setText(
        ui::Translated(QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")));
    Exclui1->setText(
        ui::Translated(QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")));
}

void TF_DetailGrid5::ExcluiRegistro(db::DataSet& MTable, bool Pergunta, int Retorno) {
    // With Pergunta false no dialog appears: Retorno 6 deletes at once, while 7 returns before
    // MainTable is touched.
    const int answer = Pergunta ? ui::MessageDlg(IDS_0(), ui::mtConfirmation, ui::mbYesNo) : Retorno;
    if (answer != ui::mrYes)
        return;
    MainTable = &MTable;
    ExcluiRegistroAtual(MTable, OnCommit);
}

void TF_DetailGrid5::ConsultaRegistro(db::DataSet& MTable) {
    consultaComandosDesligados(MTable, true);
}

void TF_DetailGrid5::Novo() {
    TabelaDefinida(MainTable).Insert();
}

void TF_DetailGrid5::Grava() {
    // Does not leave the focused control by itself; a caller that may have a value still being
    // typed runs ExecutaOnExit first, as the click handlers do.
    GravaRegistro(TabelaDefinida(MainTable), OnCommit);
}

void TF_DetailGrid5::ExecutaOnExit() {
    SaiMantendoFoco(focusWidget());
}

void TF_DetailGrid5::B_NovoClick() {
    ExecutaOnExit();
    // An exception here skips Novo, so the unsaved record stays the current one.
    Grava();
    Novo();
    if (ShowHandlerAtivo())
        FormShow();
}

void TF_DetailGrid5::B_GravaClick() {
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::CliqueTitulo(ui::DBGrid& grid, int column) {
    OrdenaPelaColuna(grid, column);
}

void TF_DetailGrid5::FormShow() {
    if (FirstTabField && PodeReceberFoco(FirstTabField))
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

bool TF_DetailGrid5::FormClose() {
    if (!MainTable || NO_Update)
        return true;
    // Only a record being edited or inserted can have a pending value. It must be written before
    // the question, so that a save answered with Yes includes it.
    if (MainTable->State() == db::DataSetState::Edit || MainTable->State() == db::DataSetState::Insert)
        ExecutaOnExit();
    return perguntaGravar(IDS_1());
}

} // namespace xelpa
