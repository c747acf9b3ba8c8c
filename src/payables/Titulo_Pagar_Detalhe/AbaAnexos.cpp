/*
 * Shows the payable's attachments in a grid and sends the buttons, the context menu, the shortcuts
 * and the double click to three shared handlers. The rows live in the query of AnexosTituloPagar,
 * which the dialog edits too, so tab and dialog see the same current row. Before opening the
 * dialog, a handler gives it the callback that stores a new payable. After acting, the handlers
 * call habilita so that the buttons match the rows left.
 */
#include "payables/Titulo_Pagar_Detalhe/AbaAnexos.h"

#include "framework/AnexoArquivo.h"
#include "framework/Perguntador.h"
#include "payables/TituloPagarComum.h"
#include "payables/Titulo_Pagar_Anexos/AnexosTituloPagar.h"
#include "payables/Titulo_Pagar_Anexos/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/Titulo_Pagar_Detalhe/RecarregaTituloPagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace payables {

AbaAnexos::AbaAnexos(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto)
    , m_perguntador(std::make_unique<xelpa::PerguntadorTela>())
    , m_anexos(std::make_unique<AnexosTituloPagar>(contexto)) {
    setupUi(this);
    Abridor = std::make_unique<xelpa::AnexoArquivo>(*m_perguntador);
    DS_TituloPagarAnexos = new db::DataSource(this, m_anexos->Q_TituloPagarAnexos);
    DS_TituloPagarAnexos->setObjectName(QStringLiteral("DS_TituloPagarAnexos"));
    ui::BindDataControls(this);

    cxGridAnexos->SetReadOnly(true);
    cxGridAnexos->SetRowSelect(true);
    cxGridAnexos->AddColumn({QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 420});
    m_colunaArquivo =
        cxGridAnexos->AddColumn({QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"), 260});
    // The file name is a link.
    cxGridAnexos->SetOnCustomDraw([this](int, int coluna, ui::CellStyle& estilo) {
        if (coluna == m_colunaArquivo)
            estilo.foreground = QColor(Qt::blue);
    });
    B_AdicionaAnexos->setToolTip(QStringLiteral("Adiciona Anexo"));
    B_ModificaAnexos->setToolTip(QStringLiteral("Modifica Anexo"));
    B_ExcluiAnexos->setToolTip(QStringLiteral("Exclui Anexo"));

    PopupMenu6 = new QMenu(this);
    Adiciona3 = PopupMenu6->addAction(QStringLiteral("&Adiciona"));
    Modifica3 = PopupMenu6->addAction(QStringLiteral("&Modifica"));
    Exclui3 = PopupMenu6->addAction(QStringLiteral("&Exclui"));
    Adiciona3->setShortcut(QKeySequence(Qt::Key_Insert));
    Modifica3->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* a : {Adiciona3, Modifica3, Exclui3}) {
        // The keys act only while the grid or a child of it has the focus, so Insert or
        // Ctrl+Delete pressed in another field of the editor does not touch attachments. This
        // needs the actions added to the grid itself, not just to the menu.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        cxGridAnexos->addAction(a);
    }
    cxGridAnexos->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives this point in viewport coordinates, so it is mapped through the
    // viewport; mapping it through the grid would shift the menu by the header's size.
    ui::Connect(cxGridAnexos, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu6->popup(cxGridAnexos->viewport()->mapToGlobal(p)); });

    ui::Connect(B_AdicionaAnexos, &QToolButton::clicked, this, [this] { B_AdicionaAnexosClick(); });
    ui::Connect(B_ModificaAnexos, &QToolButton::clicked, this, [this] { B_ModificaAnexosClick(); });
    ui::Connect(B_ExcluiAnexos, &QToolButton::clicked, this, [this] { B_ExcluiAnexosClick(); });
    // A menu action, a shortcut or a double click does not depend on the button being enabled,
    // which is why the handlers test that themselves.
    ui::Connect(Adiciona3, &QAction::triggered, this, [this] { B_AdicionaAnexosClick(); });
    ui::Connect(Modifica3, &QAction::triggered, this, [this] { B_ModificaAnexosClick(); });
    ui::Connect(Exclui3, &QAction::triggered, this, [this] { B_ExcluiAnexosClick(); });
    ui::Connect(cxGridAnexos, &QAbstractItemView::doubleClicked, this, [this] { B_ModificaAnexosClick(); });
    ui::Connect(cxGridAnexos, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == m_colunaArquivo)
            AbreArquivo(i.row());
    });

    // One dialog is created here and reused for every add and modify. Its parent is the editor
    // when the context has one, otherwise this tab.
    m_dialogo = new TF_Titulo_Pagar_Detalhe_Anexos(*m_anexos, contexto.editor ? contexto.editor : this);
}

AbaAnexos::~AbaAnexos() {
    // The dialog refers to *m_anexos and may be the editor's child instead of this tab's, so it is
    // deleted before the members are destroyed.
    delete m_dialogo;
}

void AbaAnexos::Abre() {
    m_anexos->Abre();
    habilita();
}

void AbaAnexos::Ativada() {
    // Switching to the tab does not read the rows again; it only brings the buttons up to date.
    habilita();
}

void AbaAnexos::habilita() {
    const db::Query& q = *m_anexos->Q_TituloPagarAnexos;
    // IsEmpty is asked only of an open query. Modify and delete need a current row, while add
    // stays enabled and tests the payable's state when clicked.
    const bool tem = q.Active() && !q.IsEmpty();
    B_AdicionaAnexos->setEnabled(true);
    B_ModificaAnexos->setEnabled(tem);
    B_ExcluiAnexos->setEnabled(tem);
}

void AbaAnexos::emEdicao() {
    db::DataSet& titulo = contexto().Titulo();
    // An empty dataset has no record to edit, and one already in edit or insert is left as it is,
    // so a new payable keeps its insertion.
    if (!contexto().v_nota_entrada_fechado && contexto().AtivaOuDesativa && !titulo.IsEmpty() &&
        !detail::emEdicaoOuInsercao(titulo))
        titulo.Edit();
}

std::function<void()> AbaAnexos::gravaTituloNovo() {
    // A payable not yet stored is stored with its first attachment, in the attachment's unit.
    if (contexto().Titulo().State() != db::DataSetState::Insert)
        return {};
    // The function is called later, from the dialog's save. It captures the context object itself,
    // not this tab, so the context must still exist then.
    ContextoEditorTitulo& c = contexto();
    return [&c] {
        GravaTituloDoEditor(c);
    };
}

void AbaAnexos::B_AdicionaAnexosClick() {
    if (!B_AdicionaAnexos->isEnabled())
        return;
    // Only a payable being edited or inserted takes an attachment.
    if (detail::emEdicaoOuInsercao(contexto().Titulo())) {
        // Set before the dialog opens, because its save takes the callback from there; it is empty
        // for a payable already stored.
        m_dialogo->GravaTitulo = gravaTituloNovo();
        m_dialogo->gravou = false;
        m_dialogo->NovoRegistro(*m_anexos->Q_TituloPagarAnexos);
    }
    // Reached with or without the dialog. For a payable only being browsed, this click just puts
    // it into edit, where emEdicao allows it, and the next click opens the dialog.
    emEdicao();
    // Binds the key again, as the payable may have been stored for the first time by the dialog.
    m_anexos->Abre();
    habilita();
}

void AbaAnexos::B_ModificaAnexosClick() {
    // The button's state dates from the last habilita, so the rows are tested as well.
    if (!B_ModificaAnexos->isEnabled() || m_anexos->Q_TituloPagarAnexos->IsEmpty())
        return;
    m_dialogo->GravaTitulo = gravaTituloNovo();
    m_dialogo->gravou = false;
    // No reload follows: the dialog edits the same query the grid shows.
    m_dialogo->AlteraRegistro(*m_anexos->Q_TituloPagarAnexos);
    habilita();
}

void AbaAnexos::B_ExcluiAnexosClick() {
    if (!B_ExcluiAnexos->isEnabled() || m_anexos->Q_TituloPagarAnexos->IsEmpty())
        return;
    // Any answer but Yes, closing the question included, keeps the row.
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // The deletion is committed at once; cancelling the payable's edit afterwards does not bring
    // the attachment back.
    m_anexos->Exclui();
    m_anexos->Abre();
    habilita();
}

void AbaAnexos::AbreArquivo(int linha) {
    db::Query& q = *m_anexos->Q_TituloPagarAnexos;
    if (!q.Active() || linha < 0 || linha >= q.LoadedRowCount())
        return;
    // The key is read from the clicked row by its number, so the file opened does not depend on
    // which record is current.
    Abridor->Abre(xelpa::TabelaAnexo::TituloPagar,
                  q.RowValue(linha, q.FieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).Index()));
}

} // namespace payables
