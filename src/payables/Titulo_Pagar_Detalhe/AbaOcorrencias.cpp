/*
 * Lists a payable's occurrences and runs their adding and deleting, each followed by a fresh read
 * of the payable. The query and the deletion live in the OcorrenciasTituloPagar object, which the
 * tab owns and shares with its dialog. Buttons, menu items and shortcuts lead to the same two
 * click methods. These decide whether the payable must be stored first, pass that step on as a
 * function, empty when not needed, and finish by reopening the list.
 */
#include "payables/Titulo_Pagar_Detalhe/AbaOcorrencias.h"

#include "payables/TituloPagarComum.h"
#include "payables/Titulo_Pagar_Detalhe/RecarregaTituloPagar.h"
#include "payables/Titulo_Pagar_Ocorrencias/OcorrenciasTituloPagar.h"
#include "payables/Titulo_Pagar_Ocorrencias/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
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

namespace {

// The grid's column whose click shows the observation ("Descrição").
constexpr int kColunaDescricao = 4;

} // namespace

AbaOcorrencias::AbaOcorrencias(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto)
    , m_ocorrencias(std::make_unique<OcorrenciasTituloPagar>(contexto)) {
    setupUi(this);
    DS_HistoricoOcorrencia = new db::DataSource(this, m_ocorrencias->Q_HistoricoOcorrencia);
    DS_HistoricoOcorrencia->setObjectName(QStringLiteral("DS_HistoricoOcorrencia"));
    ui::BindDataControls(this);

    DBGrid4->SetReadOnly(true);
    DBGrid4->SetRowSelect(true);
    // Column order matters: kColunaDescricao is 4, the position of DESCRICAO_OCORRENCIA counting
    // from 0. A column inserted before it moves the click that opens the observation.
    DBGrid4->AddColumn({QStringLiteral("ID_HISTORICO_OCORRENCIA"), QStringLiteral("Id"), 60});
    DBGrid4->AddColumn(
        {QStringLiteral("DATA"), QStringLiteral("Data"), 80, true, {}, QStringLiteral("dd/mm/yyyy")});
    DBGrid4->AddColumn({QStringLiteral("USUARIO"), QStringLiteral("Usuário"), 100});
    DBGrid4->AddColumn({QStringLiteral("ID_OCORRENCIA_PAGAR"), QStringLiteral("Ocorrência"), 70});
    DBGrid4->AddColumn({QStringLiteral("DESCRICAO_OCORRENCIA"), QStringLiteral("Descrição"), 220});
    DBGrid4->AddColumn({QStringLiteral("COMPLEMENTO"), QStringLiteral("Complemento"), 120});
    DBGrid4->AddColumn({QStringLiteral("OBSERVACAO_MOSTRAR"), QStringLiteral("Observação"), 320});

    PopupMenu5 = new QMenu(this);
    Adiciona2 = PopupMenu5->addAction(QStringLiteral("Adiciona"));
    Exclui2 = PopupMenu5->addAction(QStringLiteral("Exclui"));
    Adiciona2->setObjectName(QStringLiteral("Adiciona2"));
    Exclui2->setObjectName(QStringLiteral("Exclui2"));
    Adiciona2->setShortcut(QKeySequence(Qt::Key_Insert));
    Exclui2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* a : {Adiciona2, Exclui2}) {
        // Limits Insert and Ctrl+Delete to when the grid or a child of it has the focus, so these
        // keys keep their usual meaning in the editor's other fields. The actions must also belong
        // to the grid for this to work.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGrid4->addAction(a);
    }
    DBGrid4->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::Connect(DBGrid4, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu5->popup(DBGrid4->viewport()->mapToGlobal(p)); });

    ui::Connect(b_add_ocorrencia, &QToolButton::clicked, this, [this] { b_add_ocorrenciaClick(); });
    ui::Connect(b_del_ocorrencia, &QToolButton::clicked, this, [this] { b_del_ocorrenciaClick(); });
    // The menu's items click the buttons only while they are enabled.
    ui::Connect(Adiciona2, &QAction::triggered, this, [this] {
        if (b_add_ocorrencia->isEnabled())
            b_add_ocorrenciaClick();
    });
    ui::Connect(Exclui2, &QAction::triggered, this, [this] {
        if (b_del_ocorrencia->isEnabled())
            b_del_ocorrenciaClick();
    });
    ui::Connect(DBGrid4, &QAbstractItemView::clicked, this,
                [this](const QModelIndex& i) { DBGrid4CellClick(i.row(), i.column()); });

    m_dialogo = new TF_Titulo_Pagar_Detalhe_Ocorrencia(contexto, *m_ocorrencias,
                                                       contexto.editor ? contexto.editor : this);
}

AbaOcorrencias::~AbaOcorrencias() {
    // The dialog was given a reference to *m_ocorrencias, so it goes here, before the members are
    // destroyed.
    delete m_dialogo;
}

void AbaOcorrencias::Abre() {
    m_ocorrencias->Abre();
}

bool AbaOcorrencias::guardaTituloAntes() const {
    const db::DataSet& titulo = contexto().Titulo();
    return titulo.State() == db::DataSetState::Insert ||
           (titulo.State() == db::DataSetState::Edit &&
            titulo.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull());
}

void AbaOcorrencias::recarrega() {
    RecarregaTituloPagar(contexto());
    db::DataSet& titulo = contexto().Titulo();
    // The reload can leave the record out of edit; editing resumes only if there is a record and
    // the editor is not view only.
    if (!titulo.IsEmpty() && !detail::emEdicaoOuInsercao(titulo) && contexto().AtivaOuDesativa)
        titulo.Edit();
    m_ocorrencias->Abre();
}

void AbaOcorrencias::b_add_ocorrenciaClick() {
    ContextoEditorTitulo& c = contexto();
    // The dialog is reused, so both fields are set on every call: an old GravaTitulo would store a
    // payable that needs no storing, and an old gravou would make a cancelled entry look written.
    m_dialogo->GravaTitulo = guardaTituloAntes() ? std::function<void()>([&c] { GravaTituloDoEditor(c); })
                                                 : std::function<void()>();
    m_dialogo->gravou = false;
    m_dialogo->NovoRegistro(*m_ocorrencias->Q_HistoricoOcorrencia);
    if (m_dialogo->gravou)
        recarrega();
    else
        m_ocorrencias->Abre();
}

void AbaOcorrencias::b_del_ocorrenciaClick() {
    db::Query& q = *m_ocorrencias->Q_HistoricoOcorrencia;
    if (!q.Active() || q.IsEmpty())
        return;
    // No result is tested here, so a refusal can stop the deletion only by throwing. It comes
    // before the question, so the user is not asked in vain.
    m_ocorrencias->VerificaPermissaoExclusao();
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    ContextoEditorTitulo& c = contexto();
    // Unlike adding, only a payable in edit and not settled is stored first; an insert in progress
    // is not.
    const bool grava = contexto().Titulo().State() == db::DataSetState::Edit &&
                       contexto().Titulo().FieldByName(QStringLiteral("DATA_BAIXA")).IsNull();
    m_ocorrencias->Exclui(grava ? std::function<void()>([&c] { GravaTituloDoEditor(c); })
                                : std::function<void()>());
    recarrega();
}

void AbaOcorrencias::DBGrid4CellClick(int linha, int coluna) {
    db::Query& q = *m_ocorrencias->Q_HistoricoOcorrencia;
    // Clicks outside the description column or the loaded rows are ignored. The text shown is
    // OBSERVACAO_MOSTRAR of the clicked row, not the description itself.
    if (coluna != kColunaDescricao || !q.Active() || linha < 0 || linha >= q.LoadedRowCount())
        return;
    const QString observacao =
        q.RowValue(linha, q.FieldByName(QStringLiteral("OBSERVACAO_MOSTRAR")).Index()).toString();
    if (!observacao.isEmpty())
        MostraObservacaoOcorrencia(contexto().editor ? contexto().editor : this, observacao);
}

} // namespace payables
