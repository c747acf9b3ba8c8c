/*
 * Shows a payable's cost lines in a grid with their distributed and remaining totals, and lets the
 * user add, change, delete or generate them. The lines and their rules belong to the distribution
 * object; the handlers here call it or the line dialog and then refresh the totals labels. Abre
 * comes first, because it binds the tab to the list form, installs the list's hooks and loads the
 * lines. Changes stay pending in the distribution object until Grava writes them or Cancela drops
 * them.
 */
#include "payables/Titulo_Pagar_Detalhe/AbaCustoTituloPagar.h"

#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Banco.h"
#include "payables/TituloPagarComum.h"
#include "payables/Titulo_Pagar_Detalhe/DistribuicaoTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace payables {

using detail::campo;


AbaCustoTituloPagar::AbaCustoTituloPagar(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto)
    , m_distribuicao(std::make_unique<DistribuicaoTituloPagar>(contexto, true)) {
    setupUi(this);
    // Both sources are created and named before BindDataControls runs, so they exist when the
    // form's controls are bound.
    DS_Custo_Titulo_Pagar = new db::DataSource(this, m_distribuicao->Q_Custo_Titulo_Pagar);
    DS_Custo_Titulo_Pagar->setObjectName(QStringLiteral("DS_Custo_Titulo_Pagar"));
    DS_Total_Custo = new db::DataSource(this, m_distribuicao->Q_Total_Custo);
    DS_Total_Custo->setObjectName(QStringLiteral("DS_Total_Custo"));
    ui::BindDataControls(this);

    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    DBGrid1->AddColumn({QStringLiteral("VALOR"), QStringLiteral("Valor"), 110});
    DBGrid1->AddColumn({QStringLiteral("DESCRICAO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), 330});
    DBGrid1->AddColumn({QStringLiteral("DESCRICAO_EMPENHO"), QStringLiteral("Empenho"), 420});

    PopupMenu2 = new QMenu(this);
    Adiciona1 = PopupMenu2->addAction(QStringLiteral("A&diciona"));
    Modifica1 = PopupMenu2->addAction(QStringLiteral("M&odifica"));
    Exclui1 = PopupMenu2->addAction(QStringLiteral("E&xclui"));
    Adiciona1->setObjectName(QStringLiteral("Adiciona1"));
    Modifica1->setObjectName(QStringLiteral("Modifica1"));
    Exclui1->setObjectName(QStringLiteral("Exclui1"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::Connect(DBGrid1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& p) { PopupMenu2->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    // Buttons, menu actions and the grid's double click share one handler per operation, so the
    // permission check and the totals refresh apply whichever way the user starts it.
    ui::Connect(b_adiciona, &QToolButton::clicked, this, [this] { b_adicionaClick(); });
    ui::Connect(b_modifica, &QToolButton::clicked, this, [this] { b_modificaClick(); });
    ui::Connect(b_exclui, &QToolButton::clicked, this, [this] { b_excluiClick(); });
    ui::Connect(Adiciona1, &QAction::triggered, this, [this] { b_adicionaClick(); });
    ui::Connect(Modifica1, &QAction::triggered, this, [this] { b_modificaClick(); });
    ui::Connect(Exclui1, &QAction::triggered, this, [this] { b_excluiClick(); });
    ui::Connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { b_modificaClick(); });
    ui::Connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    ui::Connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    ui::Connect(Edit2, &QLineEdit::editingFinished, this, [this] { Edit2Exit(); });
    ui::SetLookupButton(Edit2, SpeedButton4);

    // With an editor in the context the dialog becomes the editor's child, not the tab's, so
    // destroying the tab would not free it; the destructor does that itself.
    m_dialogo = new TF_Titulo_Pagar_Detalhe_Custo(contexto, *m_distribuicao,
                                                  contexto.editor ? contexto.editor : this);

    // The engine asks the editor for its cost lines and their regeneration after a post.
}

AbaCustoTituloPagar::~AbaCustoTituloPagar() {
    // The destructor body runs before the members are destroyed, so the dialog goes while the
    // distribution object it was given by reference still exists.
    delete m_dialogo;
}

void AbaCustoTituloPagar::ligaAoTitulo() {
    TF_Titulo_Pagar& lista = *contexto().lista;
    // Abre can run again for another payable; the value text is bound only when its source
    // differs.
    if (DBText_ValorTitulo->DataSource() != lista.DS_TituloPagar) {
        DBText_ValorTitulo->SetDataSource(lista.DS_TituloPagar);
        DBText_ValorTitulo->SetDataField(QStringLiteral("VALOR"));
    }
    // The engine asks the editor for its cost lines and their regeneration after a post; a tab
    // gone (its editor freed before the list) answers nothing.
    QPointer<AbaCustoTituloPagar> aba(this);
    // Lines are reported only when the query is open and has rows, so a tab that never loaded its
    // lines counts as having none. Each Abre replaces both hooks, so the list calls the tab opened
    // last.
    lista.editor.temDistribuicao = [aba] {
        return aba && aba->m_distribuicao->Q_Custo_Titulo_Pagar->Active() &&
               !aba->m_distribuicao->Q_Custo_Titulo_Pagar->IsEmpty();
    };
    lista.editor.geraCustoTituloPagar = [aba] {
        if (aba)
            aba->GeraCustoTituloPagar();
    };
}

void AbaCustoTituloPagar::Abre() {
    ligaAoTitulo();
    m_distribuicao->Abre();
    // The apportionment tables and the account column belong to the unified chart.
    const bool unificado = contexto().plano_contas_unificado == 1;
    Panel12->setVisible(unificado);
    // Index 2 is the third column added in the constructor, DESCRICAO_EMPENHO. Only its caption
    // follows the chart; the field shown stays the same, so inserting a column before it would
    // retitle the wrong one.
    DBGrid1->SetColumnCaption(2, unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    mostraTotais();
}

void AbaCustoTituloPagar::Ativada() {
    // The lines are regenerated on every activation, so they follow changes made to the payable on
    // other tabs; the totals are refreshed by the same call.
    GeraCustoTituloPagar();
}

bool AbaCustoTituloPagar::Alterada() const {
    return m_distribuicao->Alterada();
}

void AbaCustoTituloPagar::Grava() {
    m_distribuicao->Grava();
}

void AbaCustoTituloPagar::Cancela() {
    m_distribuicao->Cancela();
    // Without this the labels would keep the figures of the lines just dropped.
    mostraTotais();
}

// Reopens the totals before reading them, so it must run after each change to the lines. The
// distributed amount is blank when there is no totals row. The remaining amount comes from
// ADistribuir but takes the display mask of the A_DISTRIBUIR field.
void AbaCustoTituloPagar::mostraTotais() {
    m_distribuicao->AbreTotais();
    db::MemDataSet& t = *m_distribuicao->Q_Total_Custo;
    const QString mascara = campo(t, "A_DISTRIBUIR").DisplayFormat.Text();
    L_Distribuido->setText(t.IsEmpty() ? QString() : campo(t, "VALOR_DISTRIBUIDO").DisplayText());
    L_ADistribuir->setText(text::FormatFloat(mascara, m_distribuicao->ADistribuir()));
}

void AbaCustoTituloPagar::emEdicao() {
    db::DataSet& titulo = contexto().Titulo();
    if (!detail::emEdicaoOuInsercao(titulo))
        titulo.Edit();
}

void AbaCustoTituloPagar::b_adicionaClick() {
    m_distribuicao->VerificaPermissaoDistribuicao(AcaoDistribuicao::Adicionar);
    db::DataSet& titulo = contexto().Titulo();
    db::Field& valor = campo(titulo, "VALOR");
    // Compares the value loaded with the value now in the field: 100 loaded and 100 now gives
    // true, 100 changed to 120 gives false.
    const bool valorGuardado = core::DecimalFromVariant(valor.OldValue()) == valor.AsBCD();
    // A payable only shown, its value as stored, takes no line.
    if (detail::emEdicaoOuInsercao(titulo) || !valorGuardado) {
        emEdicao();
        m_dialogo->NovoRegistro(*m_distribuicao->Q_Custo_Titulo_Pagar);
    }
    // Runs even when the dialog was not opened. A click on a payable only shown therefore puts it
    // in edit mode, and the next click passes the test above and opens the dialog.
    emEdicao();
    mostraTotais();
}

void AbaCustoTituloPagar::b_modificaClick() {
    // The menu and the double click also arrive here, so testing the button's state makes a
    // disabled button block them as well.
    if (!b_modifica->isEnabled() || m_distribuicao->Q_Custo_Titulo_Pagar->IsEmpty())
        return;
    m_distribuicao->VerificaPermissaoDistribuicao(AcaoDistribuicao::Alterar);
    m_dialogo->AlteraRegistro(*m_distribuicao->Q_Custo_Titulo_Pagar);
    mostraTotais();
}

void AbaCustoTituloPagar::b_excluiClick() {
    // The permission check comes before the test for an empty grid, unlike in b_modificaClick.
    m_distribuicao->VerificaPermissaoDistribuicao(AcaoDistribuicao::Excluir);
    db::Query& q = *m_distribuicao->Q_Custo_Titulo_Pagar;
    if (q.IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // The line leaves the pending lines; the editor's save deletes it.
    q.Delete();
    mostraTotais();
    const db::MemDataSet& t = *m_distribuicao->Q_Total_Custo;
    // Read after mostraTotais has reopened the totals, so it reflects the deletion. If 400 is left
    // to distribute the warning names 400; at zero or below it is skipped, unless there is no
    // totals row at all.
    const core::Decimal falta = m_distribuicao->ADistribuir();
    if (t.IsEmpty() || falta > core::Decimal())
        ui::MessageDlg(QStringLiteral("Atenção! Faltam ") + text::DecimalToStrBR(falta) +
                           QStringLiteral(" a serem distribuídos na apuração dos custos!!!"),
                       ui::mtWarning, ui::mbOK);
}

void AbaCustoTituloPagar::Edit2Exit() {
    const QString id = Edit2->text().trimmed();
    bool numero = false;
    // Text such as "12a" sets numero to false, and the label is then cleared without querying the
    // table.
    const qlonglong chave = id.toLongLong(&numero);
    L_TabelaRateio->setText(id.isEmpty() || !numero
                                ? QString()
                                : xelpa::BuscaCampo(QStringLiteral("XELPA_GER.TABELA_RATEIO"),
                                                    QStringLiteral("DESCRICAO"),
                                                    QStringLiteral("ID_TABELA_RATEIO"), {}, chave)
                                      .toString());
}

void AbaCustoTituloPagar::SpeedButton4Click() {
    Edit2->setFocus();
    const QVariant escolha = xelpa::PesquisaGlobal5(
        QStringLiteral(
            "SELECT id_tabela_rateio \"Tabela\", descricao \"Descrição\" FROM xelpa_ger.tabela_rateio"),
        {}, 1, {}, 2);
    if (db::IsNull(escolha))
        return;
    Edit2->setText(escolha.toString());
    // Setting the text from code does not emit editingFinished, so the description has to be
    // refreshed by a direct call.
    Edit2Exit();
}

void AbaCustoTituloPagar::SpeedButton5Click() {
    const QString id = Edit2->text().trimmed();
    if (id.isEmpty())
        return;
    bool numero = false;
    const core::Chave chave(id.toLongLong(&numero));
    if (!numero)
        return;
    // Refreshes the description first, so the question names the table of the code now in the
    // edit.
    Edit2Exit();
    if (ui::MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") +
                           L_TabelaRateio->text() + QStringLiteral("?"),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    m_distribuicao->IncluiTabelaRateio(chave);
    // Reached only after the user confirmed and the table's lines were included; answering no
    // leaves the payable's state as it was.
    emEdicao();
    mostraTotais();
}

void AbaCustoTituloPagar::Verifica_Rateio() {
    m_distribuicao->Verifica_Rateio();
}

// Ativada and the list's geraCustoTituloPagar hook both come through here, so the labels are
// refreshed after either one.
void AbaCustoTituloPagar::GeraCustoTituloPagar() {
    m_distribuicao->GeraCustoTituloPagar();
    mostraTotais();
}

} // namespace payables
