// The attachments tab: the invoice's own files and those of its payables, the add, modify and
// delete actions on the invoice's own through the dialog "Detalhes Anexos", and the file name as a
// link that opens the file. An attachment commits on its own; the header is saved before it.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/AnexoArquivo.h"
#include "framework/Perguntador.h"
#include "inbound_invoice/AnexosNotaEntrada.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

namespace xelpa {

// Creation order matters here: the file opener takes a reference to the prompter, and the dialog
// takes one to m_anexos, so each must exist before the object that uses it.
void TF_Nota_Entrada_Detalhe_Novo::criaAnexos() {
    m_perguntadorAnexos = std::make_unique<PerguntadorTela>();
    AbridorAnexos = std::make_unique<AnexoArquivo>(*m_perguntadorAnexos);
    // The invoice key is passed as a function, not a value, because the editor is reused for one
    // invoice after another and the key has to be that of the invoice now shown.
    m_anexos = std::make_unique<AnexosNotaEntrada>(*Q_NotaEntradaAnexos,
                                                   [this] { return campo("SEQUENCIAL_NOTA_ENTRADA"); });
    Q_NotaEntradaAnexos->AfterScroll += [this](db::DataSet&) {
        Q_NotaEntradaAnexosAfterScroll();
    };
    F_Nota_Entrada_Detalhe_Anexos_Novo =
        new TF_Nota_Entrada_Detalhe_Anexos_Novo(*m_anexos, *Q_NotaEntradaAnexos, this);

    grd_Anexos->SetRowSelect(true);
    const int arquivo = grd_Anexos->ColumnByField(QStringLiteral("NOME_ARQUIVO"));
    // The file name is a link.
    grd_Anexos->SetOnCustomDraw([arquivo](int, int coluna, ui::CellStyle& estilo) {
        if (coluna == arquivo)
            estilo.foreground = QColor(Qt::blue);
    });
    // Clicks in other columns only select the row.
    ui::Connect(grd_Anexos, &QAbstractItemView::clicked, this, [this, arquivo](const QModelIndex& i) {
        if (i.column() == arquivo)
            cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(i.row());
    });
    // A double click reaches the handler even while the button is disabled, which is why the
    // handler checks the button's state itself.
    ui::Connect(grd_Anexos, &QAbstractItemView::doubleClicked, this, [this] { B_ModificaAnexosClick(); });
    ui::Connect(B_AdicionaAnexos, &QToolButton::clicked, this, [this] { B_AdicionaAnexosClick(); });
    ui::Connect(B_ModificaAnexos, &QToolButton::clicked, this, [this] { B_ModificaAnexosClick(); });
    ui::Connect(B_ExcluiAnexos, &QToolButton::clicked, this, [this] { B_ExcluiAnexosClick(); });
    PopupMenu14 = CriaMenuGrade(
        grd_Anexos, "PopupMenu14",
        {{"Adiciona14", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), B_AdicionaAnexos},
         {"Modifica14", QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), B_ModificaAnexos},
         {"Exclui14", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), B_ExcluiAnexos}});
}

// Modify and delete work on the invoice's own rows only, unless the invoice is in one of
// `fechadas`.
void TF_Nota_Entrada_Detalhe_Novo::habilitaAnexos(const QStringList& fechadas) {
    // Returning here leaves both buttons as they were; it does not switch them off.
    if (fechadas.contains(situacao()))
        return;
    const bool propria = AnexosNotaEntrada::Propria(*Q_NotaEntradaAnexos);
    B_ModificaAnexos->setEnabled(propria);
    B_ExcluiAnexos->setEnabled(propria);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaAnexosAfterScroll() {
    habilitaAnexos({QStringLiteral("F"), QStringLiteral("C"), QStringLiteral("R")});
}

// Same rule as on scrolling, with O (awaiting analysis) added to the states that leave the buttons
// untouched.
void TF_Nota_Entrada_Detalhe_Novo::preparaAbaAnexos() {
    habilitaAnexos({QStringLiteral("F"), QStringLiteral("C"), QStringLiteral("R"), QStringLiteral("O")});
}

void TF_Nota_Entrada_Detalhe_Novo::B_AdicionaAnexosClick() {
    if (!B_AdicionaAnexos->isEnabled())
        return;
    gravaCabecalhoAntesDoCusto();
    F_Nota_Entrada_Detalhe_Anexos_Novo->NovoRegistro(*Q_NotaEntradaAnexos);
    // The dialog's outcome is not looked at, so the list is reloaded after a cancel as well.
    reabreDaNota(*Q_NotaEntradaAnexos);
}

void TF_Nota_Entrada_Detalhe_Novo::B_ModificaAnexosClick() {
    // Ownership is tested again on the current row because the list also holds the payables'
    // files, and the button's state is refreshed just on scrolling or when the tab is prepared.
    if (!B_ModificaAnexos->isEnabled() || !AnexosNotaEntrada::Propria(*Q_NotaEntradaAnexos))
        return;
    gravaCabecalhoAntesDoCusto();
    F_Nota_Entrada_Detalhe_Anexos_Novo->AlteraRegistro(*Q_NotaEntradaAnexos);
    reabreDaNota(*Q_NotaEntradaAnexos);
}

void TF_Nota_Entrada_Detalhe_Novo::B_ExcluiAnexosClick() {
    if (!B_ExcluiAnexos->isEnabled() || !AnexosNotaEntrada::Propria(*Q_NotaEntradaAnexos))
        return;
    // The header is saved before the question, so it stays saved even if the user then answers no.
    gravaCabecalhoAntesDoCusto();
    if (ui::MessageDlg(TF_DetailGrid5::IDS_0(), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    m_anexos->Exclui();
    reabreDaNota(*Q_NotaEntradaAnexos);
}

// Returns an empty text for a closed query or a row outside the loaded ones, such as -1 from an
// invalid index. The grid's click handler ignores the result.
QString TF_Nota_Entrada_Detalhe_Novo::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(int linha) {
    db::Query& q = *Q_NotaEntradaAnexos;
    if (!q.Active() || linha < 0 || linha >= q.LoadedRowCount())
        return {};
    // Grid rows count from 0 and records from 1, so row 4 is record 5. The move is needed because
    // Abre is given no row.
    q.SetRecNo(linha + 1);
    return m_anexos->Abre(*AbridorAnexos);
}

} // namespace xelpa
