/*
 * Edits one record of a dataset that belongs to the caller, and saves it, deletes it or starts
 * another. Both button handlers go through Grava, which first leaves the focused edit and then
 * hands the record and OnCommit to GravaRegistro. MainTable is the state they share: Novo and
 * Grava act on it, and ExcluiRegistro points it at the caller's dataset.
 */
#include "framework/C_DetailGrid2.h"

#include "framework/C_Global_Form.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QToolButton>

namespace xelpa {

TF_DetailGrid2::TF_DetailGrid2(QWidget* parent)
    : DetailEditorBase(parent, QStringLiteral("F_DetailGrid2")) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    criaMenus(QKeySequence(Qt::ALT | Qt::Key_Return));
    SetupToolBar(static_cast<Ui::TF_DetailGrid2_ToolBar&>(*this));
    ligaComandos();

    // FormCreate
    FormCriado = true;
}

TF_DetailGrid2::~TF_DetailGrid2() = default;

void TF_DetailGrid2::ExcluiRegistro(db::DataSet& MTable) {
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    MainTable = &MTable;
    ExcluiRegistroAtual(MTable, OnCommit);
}

void TF_DetailGrid2::ConsultaRegistro(db::DataSet& MTable) {
    consultaComandosDesligados(MTable, false);
}

void TF_DetailGrid2::Novo() {
    TabelaDefinida(MainTable).Insert();
}

void TF_DetailGrid2::Grava() {
    // Comes first so that the value still being typed is in the record when it is saved.
    ExecutaOnExit();
    GravaRegistro(TabelaDefinida(MainTable), OnCommit);
}

void TF_DetailGrid2::ExecutaOnExit() {
    QWidget* edit = focusWidget();
    if (qobject_cast<ui::DBEdit*>(edit))
        SaiMantendoFoco(edit);
}

void TF_DetailGrid2::B_NovoClick() {
    // When Grava throws, Novo is skipped and no new record is started over the unsaved one.
    Grava();
    Novo();
    if (ShowHandlerAtivo())
        FormShow();
}

void TF_DetailGrid2::B_GravaClick() {
    Grava();
    close();
}

void TF_DetailGrid2::FormShow() {
    try {
        if (FirstTabField && FirstTabField->isEnabled() && PodeReceberFoco(FirstTabField))
            FirstTabField->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
}

bool TF_DetailGrid2::FormClose() {
    // Without a table, without the update right or without cached updates the window closes
    // unasked.
    if (!MainTable || NO_Update || !MainTable->CachedUpdates())
        return true;
    return perguntaGravar(QStringLiteral("Dados alterados. Deseja gravar o registro?"));
}

} // namespace xelpa
