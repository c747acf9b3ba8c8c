// The payable editor's tab "Modalidade Pagamento": the modality grid, the wallet value and the
// add, change and remove buttons, which open the modality editor.

#include "payables/Titulo_Pagar_Detalhe/AbaModalidade.h"
#include "payables/TituloPagarComum.h"

#include "framework/C_DetailGrid2.h"
#include "framework/U_XELPA_SQL.h"
#include "payables/PortaEditorModalidade.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <optional>

namespace payables {

AbaModalidade::AbaModalidade(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto)
    , m_modalidades(contexto) {
    setupUi(this);
    // The query already exists here: m_modalidades is built in the initializer list, before this
    // body runs.
    DS_Titulo_Modalidade = new db::DataSource(this, m_modalidades.Q_Titulo_Modalidade);
    DS_Titulo_Modalidade->setObjectName(QStringLiteral("DS_Titulo_Modalidade"));
    ui::BindDataControls(this);

    DBGrid3->SetReadOnly(true);
    DBGrid3->SetRowSelect(true);
    DBGrid3->AddColumn({QStringLiteral("CODIGO_BANCO_MODALIDADE"), QStringLiteral("Banco"), 60});
    DBGrid3->AddColumn({QStringLiteral("MODALIDADE_PAGAMENTO"), QStringLiteral("Modalidade"), 80});
    DBGrid3->AddColumn({QStringLiteral("DESCRICAO_MODALIDADE"), QStringLiteral("Descrição"), 300});
    DBGrid3->AddColumn({QStringLiteral("VALOR"), QStringLiteral("Valor"), 110});
    DBGrid3->AddColumn({QStringLiteral("CODIGO_BANCO_FORNECEDOR"), QStringLiteral("Banco Fornecedor"), 110});
    DBGrid3->AddColumn(
        {QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"), QStringLiteral("Agencia Fornecedor"), 120});
    DBGrid3->AddColumn({QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("Dígito"), 50});
    DBGrid3->AddColumn({QStringLiteral("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("CC Fornecedor"), 110});
    DBGrid3->AddColumn({QStringLiteral("DIGITO_CONTA_FORNECEDOR"), QStringLiteral("Dígito"), 50});

    PopupMenu3 = new QMenu(this);
    Adiciona2 = PopupMenu3->addAction(QStringLiteral("Ad&iciona"));
    Modifica2 = PopupMenu3->addAction(QStringLiteral("&Modifica"));
    Exclui2 = PopupMenu3->addAction(QStringLiteral("Excl&ui"));
    Adiciona2->setObjectName(QStringLiteral("Adiciona2"));
    Modifica2->setObjectName(QStringLiteral("Modifica2"));
    Exclui2->setObjectName(QStringLiteral("Exclui2"));
    Adiciona2->setShortcut(QKeySequence(Qt::Key_Insert));
    Modifica2->setShortcut(QKeySequence(Qt::Key_Return));
    Exclui2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The actions are added to the grid as well as to the menu. With this shortcut context,
    // Insert, Return and Ctrl+Delete act only while the grid or a child of it has the focus, so
    // Return keeps its usual meaning in the other controls.
    for (QAction* a : {Adiciona2, Modifica2, Exclui2}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGrid3->addAction(a);
    }
    DBGrid3->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::Connect(DBGrid3, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu3->popup(DBGrid3->viewport()->mapToGlobal(p)); });

    ui::Connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    ui::Connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    ui::Connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    // The menu actions share the buttons' methods but stay enabled when a button is disabled,
    // which is why the add and remove methods test their button themselves.
    ui::Connect(Adiciona2, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    ui::Connect(Modifica2, &QAction::triggered, this, [this] { SpeedButton2Click(); });
    ui::Connect(Exclui2, &QAction::triggered, this, [this] { SpeedButton3Click(); });
    ui::Connect(DBGrid3, &QAbstractItemView::doubleClicked, this, [this] { DBGrid3DblClick(); });

    // The modality editor lives as long as the payable editor (or the tab, standing alone).
    if (const auto& cria = PortaDoEditorModalidade().cria)
        m_editor = cria(contexto, *DS_Titulo_Modalidade, contexto.editor ? contexto.editor : this);
    // The cast gives null when there is no editor or when it does not implement EditorModalidade;
    // the row checks then run without writing back its fields or moving the focus.
    m_modalidades.editor = dynamic_cast<EditorModalidade*>(m_editor);
}

AbaModalidade::~AbaModalidade() = default;

// Binds the wallet text to the list's data source, skipping this when it is already bound, then
// loads the rows before working out what depends on them.
void AbaModalidade::Abre() {
    TF_Titulo_Pagar& lista = *contexto().lista;
    if (DBText_ValorCarteira->DataSource() != lista.DS_TituloPagar) {
        DBText_ValorCarteira->SetDataSource(lista.DS_TituloPagar);
        DBText_ValorCarteira->SetDataField(QStringLiteral("VALOR_CARTEIRA"));
    }
    m_modalidades.Abre();
    Q_Titulo_ModalidadeAfterOpen();
}

// Works from the current value without modalities less the rows launched and not rejected. With
// 1000 current, 700 launched and 200 of that rejected, 500 is covered and 500 remains: the add
// button may be enabled and the wallet becomes 500. With 1200 launched and none rejected, -200
// remains: the button is disabled and the wallet becomes 0.
void AbaModalidade::Q_Titulo_ModalidadeAfterOpen() {
    if (!contexto().ValorAtualSemModalidade)
        return;
    const core::Decimal atual = contexto().ValorAtualSemModalidade();
    db::Query& q = *m_modalidades.Q_Titulo_Modalidade;
    core::Decimal cobertos;
    // The query repeats the payable's sums on each of its rows, so whichever row is current gives
    // the same figures. Without rows there is no field value to read and the covered amount stays
    // zero.
    if (!q.IsEmpty())
        cobertos = q.FieldByName(QStringLiteral("VALOR_TOTAL_LANCADO")).AsBCD() -
                   q.FieldByName(QStringLiteral("VALOR_TOTAL_REJEITADO")).AsBCD();
    const core::Decimal restante = atual - cobertos;
    const core::Decimal zero;
    // Nothing left to cover disables the button in every case. When something is left but the
    // entry note is closed, the button keeps the state it had.
    if (!(zero < restante))
        SpeedButton1->setEnabled(false);
    else if (!contexto().v_nota_entrada_fechado)
        SpeedButton1->setEnabled(true);

    db::DataSet& t = titulo();
    if (!t.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull())
        return;
    // Stays without a value when there are rows and the current value is zero or negative;
    // VALOR_CARTEIRA is then left as it is. Without rows the wallet is the whole current value,
    // with a negative one taken as zero.
    std::optional<core::Decimal> carteira;
    if (q.IsEmpty())
        carteira = atual < zero ? zero : atual;
    else if (zero < atual)
        carteira = restante < zero ? zero : restante;
    db::Field& valorCarteira = t.FieldByName(QStringLiteral("VALOR_CARTEIRA"));
    // A payable shown for reading only, or already holding the value, is left alone; so is one
    // nobody has changed: the wallet goes with a save the user makes, and opening alone never
    // stores the payable nor turns it into a changed one.
    const bool alterado =
        t.State() == db::DataSetState::Insert || t.UpdatesPending() || xelpa::RegistroAlterado(&t);
    // The null test comes before the comparison, so a wallet that is null is written even when the
    // new value is zero.
    if (!carteira || !contexto().AtivaOuDesativa || !alterado ||
        (!valorCarteira.IsNull() && valorCarteira.AsBCD() == *carteira))
        return;
    emEdicao();
    valorCarteira.SetAsBCD(*carteira);
    if (contexto().RecalculaValorLiquido)
        contexto().RecalculaValorLiquido();
}

void AbaModalidade::emEdicao() {
    if (!detail::emEdicaoOuInsercao(titulo()))
        titulo().Edit();
}

// The query's own AfterOpen hook only sets display formats, so each reopening needs this second
// call to bring the button and the wallet up to date.
void AbaModalidade::reabre() {
    m_modalidades.Abre();
    Q_Titulo_ModalidadeAfterOpen();
}

// The final dereference relies on ui::Abort not returning, since m_editor is null on that path.
xelpa::TF_DetailGrid2& AbaModalidade::editor() {
    if (!m_editor) {
        ui::MessageDlg(QStringLiteral("Recurso ainda não disponível nesta versão."), ui::mtInformation,
                       ui::mbOK);
        ui::Abort();
    }
    return *m_editor;
}

// The editor is fetched first, so a missing one aborts before the hook is replaced or a unit is
// opened. Two saved rows leave gravadas at 2 and the unit commits; closing the modality editor
// without saving leaves it at 0 and the payable's store is rolled back too.
void AbaModalidade::naUnidadeDoTitulo(bool gravaTitulo, const std::function<void()>& acao) {
    xelpa::TF_DetailGrid2& modalidade = editor();
    // The modality editor's saves inside this action, counted by its commit hook.
    int gravadas = 0;
    // The earlier hook is kept and still called. Restaura puts it back on an exception as well,
    // because the temporary hook refers to the local counter and must not outlive this call.
    const std::function<void(bool)> anterior = modalidade.OnCommit;
    modalidade.OnCommit = [&gravadas, anterior](bool excluido) {
        if (anterior)
            anterior(excluido);
        ++gravadas;
    };
    struct Restaura {
        xelpa::TF_DetailGrid2& editor;
        std::function<void(bool)> hook;
        ~Restaura() { editor.OnCommit = hook; }
    } restaura{modalidade, anterior};

    // The payable's store is a savepoint of this unit, and so is each save of the modality
    // editor: the modality rows reach the database with their payable, or nothing does.
    db::DataSet& t = titulo();
    db::UnitOfWork unit(t);
    if (gravaTitulo)
        contexto().lista->F_Titulo_Pagar_Detalhe->Gravar(t);
    acao();
    if (gravadas > 0)
        unit.Commit();
    else
        unit.Rollback();
}

void AbaModalidade::SpeedButton1Click() {
    const bool fechada = contexto().v_nota_entrada_fechado;
    if (SpeedButton1->isEnabled()) {
        if (detail::emEdicaoOuInsercao(titulo()))
            naUnidadeDoTitulo(true, [this] { m_editor->NovoRegistro(*m_modalidades.Q_Titulo_Modalidade); });
        if (!fechada)
            emEdicao();
    }
    // If the payable is out of edit by now, it returns to edit before reabre works out the wallet.
    if (!fechada)
        emEdicao();
    reabre();
}

void AbaModalidade::SpeedButton2Click() {
    if (m_modalidades.Q_Titulo_Modalidade->IsEmpty())
        return;
    // Only a payable still being inserted has to be stored first. One being edited is already in
    // the database, so its pending changes stay in its buffer while the modality row is changed.
    const bool novo = titulo().State() == db::DataSetState::Insert;
    naUnidadeDoTitulo(novo, [this] { m_editor->AlteraRegistro(*m_modalidades.Q_Titulo_Modalidade); });
    reabre();
}

void AbaModalidade::SpeedButton3Click() {
    if (SpeedButton3->isEnabled() && !m_modalidades.Q_Titulo_Modalidade->IsEmpty()) {
        // Asks "Deseja excluir registro?", then deletes and commits in a unit of its own.
        editor().ExcluiRegistro(*m_modalidades.Q_Titulo_Modalidade);
        // Runs whether or not the user confirmed the deletion, so the freed amount shows up in the
        // add button and the wallet.
        reabre();
    }
    m_modalidades.AbreTotais();
}

// A double click on the grid does not depend on the button, and SpeedButton2Click does not test
// it, so the test is made here.
void AbaModalidade::DBGrid3DblClick() {
    if (SpeedButton2->isEnabled())
        SpeedButton2Click();
}

} // namespace payables
