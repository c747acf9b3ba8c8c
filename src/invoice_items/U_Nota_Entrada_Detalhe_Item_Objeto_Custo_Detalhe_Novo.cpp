/*
 * Enters or changes one financial distribution row of an invoice item: account code, cost object,
 * asset and service order. The owner supplies Contexto and MainTable; FormShow then reads the
 * configuration and the entry category and decides which panels appear. The search buttons write a
 * choice to the row through pesquisa and then call the exit handler of the edit, which checks the
 * code and fetches its description. ContaContabil, filled by verifica_conta_contabil, controls
 * whether a cost object can be entered and which ones are offered. Grava runs the exit handlers
 * and checks the whole row before the base class saves it.
 */
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "invoice_items/ConsultasItem.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"

#include <QGroupBox>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

namespace invoice_items {

// Points to the first living instance; later ones do not replace it while it exists.
TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo*
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = nullptr;

namespace {

// Thrown by pesquisa when the global search form does not exist.
const QString kRecursoIndisponivel = QStringLiteral("Recurso ainda não disponível nesta versão.");

// The header's company, its branches, the companies it is a branch of and their other branches.
const char* const kEmpresasRelacionadas =
    "(SELECT CAST(:EMPRESA AS numeric) UNION SELECT f.codigo_empresa_filial FROM xelpa_fis.filial f "
    "WHERE f.codigo_empresa = :EMPRESA UNION SELECT f.codigo_empresa FROM xelpa_fis.filial f "
    "WHERE f.codigo_empresa_filial = :EMPRESA UNION SELECT f2.codigo_empresa_filial FROM xelpa_fis.filial f1 "
    "JOIN xelpa_fis.filial f2 ON f2.codigo_empresa = f1.codigo_empresa WHERE f1.codigo_empresa_filial = "
    ":EMPRESA)";

// Sets or removes the locked look together with the enabled state. Both directions set every
// property, so a control locked for one row returns to normal for the next.
void Aparencia(QWidget* w, bool travado) {
    w->setEnabled(!travado);
    QFont f = w->font();
    f.setBold(travado);
    w->setFont(f);
    w->setStyleSheet(travado ? QStringLiteral("color: navy; background-color: palette(window);") : QString());
}

} // namespace

// Condition that the cost object in `coluna` is assigned to the employee whose user name equals
// the database session user, ignoring case. `coluna` is put into the SQL as text, so it has to be
// a column expression of the surrounding query and not a typed value.
QString CondicaoObjetoDoUsuario(const QString& coluna) {
    return QStringLiteral(
               "EXISTS (SELECT 1 FROM xelpa_ger.objeto_custo_funcionario ocf JOIN xelpa_rh.funcionario f "
               "ON f.codigo_funcionario = ocf.codigo_funcionario WHERE ocf.codigo_objeto_custo = %1 "
               "AND upper(f.username) = upper(session_user))")
        .arg(coluna);
}

// The shortcut works only while this edit has the focus, so several edits of one form can each
// have their own F3. It does nothing while the button is disabled, which keeps a locked row locked
// for the keyboard too.
void LigaF3(QWidget* edit, QToolButton* botao) {
    auto* atalho = new QShortcut(QKeySequence(Qt::Key_F3), edit, nullptr, nullptr, Qt::WidgetShortcut);
    ui::Connect(atalho, &QShortcut::activated, edit, [botao] {
        if (botao->isEnabled())
            botao->click();
    });
}

// Builds the account code query for two uses: the search by words in the description and the check
// of one code. Sharing the conditions keeps what can be typed close to what the search offers. The
// description comes first and the code second, and b_empenhoClick relies on that when it asks for
// column 2. The parameters differ by form: MATERIAL appears only for TipoAplicacao, EMPRESA in the
// unified plan and the user form.
QString SqlEmpenhos(FormaEmpenho forma, bool porCodigo) {
    const QString condicao = porCodigo ? QStringLiteral("p.codigo_empenho = CAST(:CODIGO AS numeric)")
                                       : QStringLiteral("upper(p.descricao) LIKE :wordsearch");
    // Limits the codes to groups of type D or I. The unified plan and the user form apply it in
    // both uses; TipoAplicacao applies it only in the search, not when one code is checked.
    const QString grupoDI = QStringLiteral("JOIN xelpa_ger.grupo_empenho ge ON ge.codigo_grupo_empenho = "
                                           "p.codigo_grupo_empenho AND ge.tipo IN ('D', 'I') ");
    switch (forma) {
    case FormaEmpenho::TipoAplicacao:
        // The material group's own commitment, else those linked to its family and group, or any
        // when the group allows every consumption account.
        return QStringLiteral(
                   "SELECT p.descricao \"Descrição\", p.codigo_empenho \"Conta Contábil\" FROM "
                   "xelpa_ger.empenho p %1"
                   "JOIN xelpa_mat.material m ON m.codigo_material = CAST(:MATERIAL AS numeric) "
                   "JOIN xelpa_mat.grupo g ON g.codigo_familia = m.codigo_familia AND g.codigo_grupo = "
                   "m.codigo_grupo "
                   "WHERE p.ativo = 1 AND %2 AND ((coalesce(g.permite_todas_contas_consumo, 0) = 0 "
                   "AND g.codigo_empenho = p.codigo_empenho) OR (coalesce(g.permite_todas_contas_consumo, 0) "
                   "= 0 "
                   "AND g.codigo_empenho IS NULL AND EXISTS (SELECT 1 FROM xelpa_mat.grupo_objeto_empenho x "
                   "WHERE x.codigo_familia = g.codigo_familia AND x.codigo_grupo = g.codigo_grupo "
                   "AND x.codigo_empenho = p.codigo_empenho)) OR g.permite_todas_contas_consumo = 1) AND %3 "
                   "ORDER BY 1")
            .arg(porCodigo ? QString() : grupoDI, condicao,
                 FiltroContaReferenciada(QStringLiteral("p.codigo_conta_contabil")));
    // The code has to match the number of an account of the company, or of a company it is a
    // branch of. The account must have no child accounts, so only the lowest level of the plan can
    // be chosen.
    case FormaEmpenho::PlanoUnificado:
        return QStringLiteral(
                   "SELECT p.descricao \"Descrição\", p.codigo_empenho \"Conta Contábil\" "
                   "FROM xelpa_ger.empenho p %1"
                   "WHERE p.ativo = 1 AND p.tipo_empenho_financeiro = '1' AND %2 AND EXISTS (SELECT 1 "
                   "FROM xelpa_fis.conta_contabil c WHERE c.conta = CAST(p.codigo_empenho AS varchar) "
                   "AND (c.codigo_empresa = :EMPRESA OR c.codigo_empresa IN (SELECT f.codigo_empresa "
                   "FROM xelpa_fis.filial f WHERE f.codigo_empresa_filial = :EMPRESA)) "
                   "AND xelpa_fis_pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) = 0 AND %3) "
                   "ORDER BY 1")
            .arg(grupoDI, condicao, FiltroContaReferenciada(QStringLiteral("c.codigo_conta_contabil")));
    // Leaves the switch for the statement below, which is the user form.
    case FormaEmpenho::Usuario:
        break;
    }
    // The code must be linked, for this company, to at least one cost object assigned to the
    // session user.
    return QStringLiteral("SELECT p.descricao \"Descrição\", p.codigo_empenho \"Código Empenho\" "
                          "FROM xelpa_ger.empenho p %1"
                          "WHERE p.ativo = 1 AND p.tipo_empenho_financeiro = '1' AND %2 AND EXISTS (SELECT 1 "
                          "FROM xelpa_ger.empenho_conta ec WHERE ec.codigo_empenho = p.codigo_empenho "
                          "AND ec.codigo_empresa = :EMPRESA AND %3) ORDER BY 1")
        .arg(grupoDI, condicao, CondicaoObjetoDoUsuario(QStringLiteral("ec.codigo_objeto_custo")));
}

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(QWidget* parent)
    : TF_DetailGrid2(parent) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo&>(*this));
    setWindowTitle(QStringLiteral("Detalhes da Distribuição Financeira"));

    DS_Objeto_Custo_Empenho = new db::DataSource(this);
    DS_Objeto_Custo_Empenho->setObjectName(QStringLiteral("DS_Objeto_Custo_Empenho"));
    DS_Total_Custo = new db::DataSource(this);
    DS_Total_Custo->setObjectName(QStringLiteral("DS_Total_Custo"));
    Q_INFORMAR_EQUIPAMENTO = new db::Query(this);
    Q_INFORMAR_EQUIPAMENTO->setObjectName(QStringLiteral("Q_INFORMAR_EQUIPAMENTO"));
    Q_INFORMAR_EQUIPAMENTO->SetFetchBlockSize(0);
    Q_INFORMAR_EQUIPAMENTO->SQL().SetText(QStringLiteral(
        "SELECT coalesce(c.informar_equipamento_item, 0) informar_equipamento, "
        "c.exige_os_mnt_aplicacao_direta, "
        "c.tipo_os_aplicacao_direta FROM xelpa_mat.nota_entrada n JOIN xelpa_mat.categoria_nota_entrada c "
        "ON c.sequencial_categoria_entrada = n.sequencial_categoria_entrada "
        "WHERE n.sequencial_nota_entrada = :SEQUENCIAL_NOTA_ENTRADA"));
    // The data sources are created and named before this call, which receives nothing but the form
    // itself.
    ui::BindDataControls(this);

    FirstTabField = DBEdit3;
    ui::Connect(b_empenho, &QToolButton::clicked, this, [this] { b_empenhoClick(); });
    ui::Connect(b_objeto_custo, &QToolButton::clicked, this, [this] { b_objeto_custoClick(); });
    ui::Connect(b_equipamento, &QToolButton::clicked, this, [this] { b_equipamentoClick(); });
    ui::Connect(b_pesquisaOrdemServicoFrotas, &QToolButton::clicked, this,
                [this] { b_pesquisaOrdemServicoFrotasClick(); });
    ui::Connect(b_OrdemServicoFrotas, &QToolButton::clicked, this, [this] { b_OrdemServicoFrotasClick(); });
    LigaF3(DBEdit2, b_empenho);
    LigaF3(DBEdit1, b_objeto_custo);
    LigaF3(DBEdit4, b_equipamento);
    LigaF3(DBEditNROS, b_pesquisaOrdemServicoFrotas);
    LigaF3(DBEdit6, b_OrdemServicoFrotas);
    // The exit handlers carry the checks and description lookups; the search buttons call the same
    // methods directly after a choice.
    xelpa::SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
    xelpa::SetOnExit(DBEdit1, [this](QObject*) { DBEdit1Exit(); });
    xelpa::SetOnExit(DBEdit4, [this](QObject*) { DBEdit4Exit(); });
    xelpa::SetOnExit(DBEditNROS, [this](QObject*) { DBEditNROSExit(); });
    xelpa::SetOnExit(DBEdit6, [this](QObject*) { DBEdit6Exit(); });
    // These edits need no lookup of their own, so leaving any of them only refreshes the totals.
    for (QWidget* e : {static_cast<QWidget*>(DBEdit3), static_cast<QWidget*>(DBEditQuantidade),
                       static_cast<QWidget*>(DBEditKm), static_cast<QWidget*>(DBEditQtdeOS),
                       static_cast<QWidget*>(DBEditQtdeOSFrotas)})
        xelpa::SetOnExit(e, [this](QObject*) { DBEdit3Exit(); });
    if (!F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo)
        F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = this;
}

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::
    ~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo() {
    // Another instance may be the registered one, so only the owner clears the pointer.
    if (F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = nullptr;
}

// The row being edited is the current row of MainTable, so this follows a change of MainTable, as
// ExcluiLinha makes.
db::DataSet& TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::linha() const {
    return xelpa::TabelaDefinida(MainTable);
}

// The application type takes precedence: with it set, the unified plan setting does not affect
// which account codes are allowed.
FormaEmpenho TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::formaEmpenho() const {
    if (Contexto.tipoAplicacao)
        return FormaEmpenho::TipoAplicacao;
    return plano_contas_unificado != 0 ? FormaEmpenho::PlanoUnificado : FormaEmpenho::Usuario;
}

// Tells the row check which fields the user was asked for, judged by the visible panels.
// isVisibleTo is used because it gives the panel's own state even while the dialog is not on
// screen. The account data is not filled here; Grava adds it.
ContextoLinhaDistribuicao TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::contextoLinha() const {
    ContextoLinhaDistribuicao ctx;
    ctx.pedeBem = pnBem->isVisibleTo(this);
    ctx.planoContasUnificado = plano_contas_unificado == 1;
    ctx.pedeCombustivel = gbFrotas->isVisibleTo(this);
    ctx.pedeOrdemManutencao = gbManutencaoIndustrial->isVisibleTo(this);
    ctx.situacaoNota = Contexto.situacao;
    ctx.empresa = Contexto.empresa;
    ctx.nota = Contexto.nota;
    ctx.referenciada = Contexto.referenciada;
    return ctx;
}

// Reads the item's distribution totals again; without an item or a totals dataset it does nothing.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Atualiza_Valores() {
    if (Contexto.totalCusto && Contexto.item)
        AbreTotalCusto(*Contexto.totalCusto, *Contexto.item);
}

// Loads the account behind the code and fits the cost object to it. With cost centre 1 and exactly
// one cost object, that object is filled in and locked. With a cost centre and another count, say
// 3, the user chooses. Without a cost centre the field is cleared and locked. DBEdit1 becomes
// read-only and is not disabled here, and DBEdit4Exit relies on that flag.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::verifica_conta_contabil(
    const QVariant& codigo_empenho) {
    ContaContabil = LeContaContabil(codigo_empenho, Contexto.empresa);
    db::DataSet& l = linha();
    // Fields can be written only in edit or insert state, so a row that is merely shown is put
    // into edit state first.
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    db::Field& objeto = l.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    db::Field& descricao = l.FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO"));
    if (ContaContabil.possuiCentroCusto == 1 && ContaContabil.possuiObjetoCusto == 1) {
        objeto.SetValue(ContaContabil.objetoCustoUnico);
        descricao.SetAsString(ContaContabil.descricaoObjetoCusto);
        DBEdit1->setReadOnly(true);
        b_objeto_custo->setEnabled(false);
    } else if (ContaContabil.possuiCentroCusto != 0) {
        DBEdit1->setReadOnly(false);
        b_objeto_custo->setEnabled(true);
    } else {
        objeto.Clear();
        descricao.Clear();
        DBEdit1->setReadOnly(true);
        b_objeto_custo->setEnabled(false);
    }
}

// Locks or frees account code, cost object, asset and the quantity fields. The service order
// controls are not in the list, so they stay usable on a locked row.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::travaDestino(bool travado) {
    for (QWidget* w :
         {static_cast<QWidget*>(b_empenho), static_cast<QWidget*>(b_objeto_custo),
          static_cast<QWidget*>(b_equipamento), static_cast<QWidget*>(DBEdit2),
          static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit3), static_cast<QWidget*>(DBEdit4),
          static_cast<QWidget*>(DBEditQuantidade), static_cast<QWidget*>(DBEditKm)})
        Aparencia(w, travado);
}

// Fits the height to the visible panels: 276, or 352 with the fuel panel, plus the height hint of
// each visible service order box. A box with a hint of 80 and no fuel panel gives 356. The width
// grows to 560 if it is smaller and is kept otherwise.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::ajustaAltura() {
    int altura = gbFrotas->isVisibleTo(this) ? 352 : 276;
    for (QGroupBox* g : {gbManutencaoIndustrial, gbOrdemServicoFrotas})
        if (g->isVisibleTo(this))
            altura += g->sizeHint().height();
    resize(width() < 560 ? 560 : width(), altura);
}

// Prepares the dialog for the current row. The datasets are attached and the plan setting is read
// first, because the account checks further down depend on them. The panels are decided next, then
// the height, and the lock and the account check come last.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::FormShow() {
    db::DataSet& l = linha();
    DS_Objeto_Custo_Empenho->SetDataSet(&l);
    DS_Total_Custo->SetDataSet(Contexto.totalCusto);
    plano_contas_unificado = xelpa::BuscaConfig(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    FirstTabField = DBEdit3;
    TF_DetailGrid2::FormShow();
    Atualiza_Valores();

    // The category settings belong to the row's invoice, so the query is opened again at each
    // showing.
    Q_INFORMAR_EQUIPAMENTO->Close();
    Q_INFORMAR_EQUIPAMENTO->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .SetValue(l.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value());
    Q_INFORMAR_EQUIPAMENTO->Open();
    m_informarEquipamento =
        Q_INFORMAR_EQUIPAMENTO->FieldByName(QStringLiteral("INFORMAR_EQUIPAMENTO")).AsInteger();
    // The asset line shows above the cost object only when the category asks for equipment.
    pnBem->setVisible(m_informarEquipamento == 1);
    // Only an existing row already has an account to load here.
    if (l.State() == db::DataSetState::Edit && plano_contas_unificado == 1)
        verifica_conta_contabil(l.FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value());
    // The fuel panel needs both a fuel material and a category that asks for equipment.
    gbFrotas->setVisible(Contexto.materialCombustivel && m_informarEquipamento == 1);
    // Removes a lock left by a row shown before; the trip expense test below sets it again where
    // needed.
    travaDestino(false);
    b_pesquisaOrdemServicoFrotas->setEnabled(true);
    b_OrdemServicoFrotas->setEnabled(true);

    // Both boxes start hidden, so at most the one matching the order type appears and a box from
    // an earlier row does not remain.
    gbManutencaoIndustrial->hide();
    gbOrdemServicoFrotas->hide();
    if (Q_INFORMAR_EQUIPAMENTO->FieldByName(QStringLiteral("EXIGE_OS_MNT_APLICACAO_DIRETA")).AsInteger() ==
        1) {
        const QString tipo =
            Q_INFORMAR_EQUIPAMENTO->FieldByName(QStringLiteral("TIPO_OS_APLICACAO_DIRETA")).AsString();
        if (tipo == u"M") {
            gbManutencaoIndustrial->show();
            // Only a new row gets a proposal; an existing row keeps the order it was saved with.
            if (l.State() == db::DataSetState::Insert) {
                // The first service order the invoice's purchase orders carry is proposed.
                auto os = xelpa::AbreConsultaDoContexto(
                    QStringLiteral(
                        "SELECT s.sequencial_ordem_servico FROM xelpa_mat.ordem_compra_entregue e "
                        "JOIN xelpa_mat.ordem_compra oc ON oc.ano_ordem_compra = e.ano_ordem_compra "
                        "AND oc.numero_ordem_compra = e.numero_ordem_compra "
                        "JOIN xelpa_mat.solicitacao_compra s ON s.ano_processo = oc.ano_processo "
                        "AND s.numero_processo = oc.numero_processo "
                        "WHERE e.sequencial_nota_entrada = :NOTA AND s.sequencial_ordem_servico IS NOT NULL "
                        "ORDER BY s.sequencial_ordem_servico LIMIT 1"),
                    {{QStringLiteral("NOTA"), Contexto.nota}});
                // Proposes the whole converted quantity of the item along with the order. The exit
                // handler then fetches the description, or clears the number if the order cannot
                // be found.
                if (!os->IsEmpty()) {
                    if (Contexto.item)
                        l.FieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO"))
                            .SetValue(
                                Contexto.item->FieldByName(QStringLiteral("QUANTIDADE_CONVERSAO")).Value());
                    l.FieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL"))
                        .SetValue(os->FieldByName(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO")).Value());
                    DBEditNROSExit();
                }
            }
        } else if (tipo == u"F") {
            gbOrdemServicoFrotas->show();
        }
    }
    // Has to come after all panels have been shown or hidden, since it measures the visible ones.
    ajustaAltura();
    // A row that carries trip expenses keeps its destination.
    if (Contexto.viagemDespesa && Contexto.viagemDespesa->Active() && !Contexto.viagemDespesa->IsEmpty())
        travaDestino(true);
    // Checks the account code last. travaDestino(false) has enabled the cost object button again,
    // and under the unified plan this call puts it back into the state the account requires. On a
    // row locked for trip expenses it returns at once, because DBEdit2 is disabled.
    DBEdit2Exit();
}

// The base class creates the new row; only then can it be filled from the item and the totals.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Novo() {
    TF_DetailGrid2::Novo();
    if (Contexto.item && Contexto.totalCusto)
        NovaLinhaDistribuicao(linha(), *Contexto.item, *Contexto.totalCusto);
}

// Refuses before a row is created when the totals show nothing left to distribute, so no empty row
// has to be cancelled.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::B_NovoClick() {
    if (Contexto.totalCusto && SemSaldoParaDistribuir(*Contexto.totalCusto)) {
        ui::MessageDlg(kSemSaldoDistribuir, ui::mtWarning, ui::mbOK);
        core::Abort();
    }
    TF_DetailGrid2::B_NovoClick();
}

// Saves in a fixed order: exit handlers, account data, check of the row, the base class save,
// totals. A refusal aborts before the base class is reached, so the row stays open for correction.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Grava() {
    // Runs first because the exit handlers can still write fields, such as descriptions and the
    // cost object, which the check below reads.
    ExecutaOnExit();
    db::DataSet& l = linha();
    if ((l.State() == db::DataSetState::Edit || l.State() == db::DataSetState::Insert) && Contexto.item) {
        // Loads the account again, so that the check works with the data of the code now in the
        // row.
        if (plano_contas_unificado == 1)
            verifica_conta_contabil(l.FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value());
        ContextoLinhaDistribuicao ctx = contextoLinha();
        ctx.conta = ContaContabil;
        if (const auto recusa = VerificaLinhaDistribuicao(l, *Contexto.item, ctx)) {
            ui::MessageDlg(recusa->mensagem, recusa->tipo, ui::mbOK);
            // Only a refusal about the asset moves the focus, to the asset edit.
            if (recusa->campo == u"CODIGO_BEM")
                xelpa::FocaControle(DBEdit4);
            core::Abort();
        }
    }
    TF_DetailGrid2::Grava();
    Atualiza_Valores();
}

// Deletes the current row of `linhas` and releases the trip expenses linked to it. The id is read
// first and captured by value, because the row is gone when the callback runs. MainTable stays set
// to `linhas` afterwards.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::ExcluiLinha(db::DataSet& linhas) {
    const QVariant id = linhas.FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).Value();
    const auto anterior = OnCommit;
    // Takes the place of the former callback for this deletion, so the former one does not run
    // meanwhile. The expenses are released only when the callback reports a deletion.
    OnCommit = [id](bool exclusao) {
        if (exclusao)
            DesvinculaDespesasViagem(id);
    };
    // Puts the former callback back on every way out, also when the deletion is cancelled by an
    // exception. Otherwise the next commit would release the expenses of this old id.
    struct Restaura {
        TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* f;
        std::function<void(bool)> anterior;
        ~Restaura() { f->OnCommit = anterior; }
    } restaura{this, anterior};
    MainTable = &linhas;
    ExcluiRegistro(linhas);
}

// Opens the global search with `sql` and writes the chosen value to `campo`. `coluna` is the
// result column to take, counted from 1: the code searches pass 2, after the description, and the
// service order searches pass 1. Returns false when nothing was chosen, and the row is then
// unchanged. The caller has to run the exit handler itself.
bool TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::pesquisa(const QString& sql, int coluna,
                                                                      const QString& campo) {
    if (!xelpa::F_PesquisaGlobal)
        throw core::Exception(kRecursoIndisponivel);
    xelpa::TF_PesquisaGlobal& f = *xelpa::F_PesquisaGlobal;
    f.Query->Close();
    f.Query->SQL().SetText(sql);
    db::DataSet& l = linha();
    // One set of values serves all the searches, although each statement uses only some of them. A
    // new parameter in a search also needs its value here.
    QVariantMap valores{
        {QStringLiteral("MATERIAL"),
         Contexto.item ? Contexto.item->FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value() : QVariant()},
        {QStringLiteral("EMPRESA"), Contexto.empresa},
        {QStringLiteral("NOTA"), Contexto.nota},
        {QStringLiteral("REFERENCIADA"), Contexto.referenciada},
        {QStringLiteral("EMPENHO"), l.FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value()},
        {QStringLiteral("CONTA"), ContaContabil.codigoContaContabil},
        {QStringLiteral("BEM"), l.FieldByName(QStringLiteral("CODIGO_BEM")).Value()}};
    xelpa::DefineParametrosDoContexto(*f.Query, valores);
    f.ResultField = coluna;
    // The statements filter by :wordsearch, so the word search has to be on.
    f.WordSearch = true;
    const QVariant escolha = f.Open();
    if (escolha.isNull() || !escolha.isValid())
        return false;
    // Done only after a choice, so a cancelled search does not put the row into edit state.
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    l.FieldByName(campo).SetValue(escolha);
    return true;
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_empenhoClick() {
    xelpa::FocaControle(DBEdit2);
    // Writing the field does not count as leaving the edit, so the check and the description
    // lookup are called directly.
    if (pesquisa(SqlEmpenhos(formaEmpenho(), false), 2, QStringLiteral("CODIGO_EMPENHO")))
        DBEdit2Exit();
}

// Checks the account code in the row and fetches its description. A disabled edit or an empty code
// is skipped. With the unified plan the account is loaded first, which may fill or clear the cost
// object even if the code is then refused. A refused code shows a message, returns the focus and
// aborts, so a calling Grava stops too.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit2Exit() {
    const QVariant codigo = linha().FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value();
    if (!DBEdit2->isEnabled() || Vazio(codigo))
        return;
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(codigo);
    // Uses the query of the search with a code in place of the words, so a typed code has to meet
    // the conditions of its form. The form decides which of the values are used.
    auto q = xelpa::AbreConsultaDoContexto(
        SqlEmpenhos(formaEmpenho(), true),
        {{QStringLiteral("CODIGO"), codigo},
         {QStringLiteral("MATERIAL"),
          Contexto.item ? Contexto.item->FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value() : QVariant()},
         {QStringLiteral("EMPRESA"), Contexto.empresa},
         {QStringLiteral("NOTA"), Contexto.nota},
         {QStringLiteral("REFERENCIADA"), Contexto.referenciada}});
    if (q->IsEmpty()) {
        QString mensagem;
        // The message follows the same choice of form as the query, so it names the conditions
        // that were applied.
        switch (formaEmpenho()) {
        case FormaEmpenho::TipoAplicacao:
            mensagem = QStringLiteral(
                "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou pode não "
                "estar no grupo famila deste material! Verifique o cadastro de Conta Contábil!");
            break;
        case FormaEmpenho::PlanoUnificado:
            mensagem = QStringLiteral(
                "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar "
                "marcada como visível para o módulo financeiro! Verifique o cadastro de Conta "
                "Contábil!");
            break;
        case FormaEmpenho::Usuario:
            mensagem = QStringLiteral(
                "Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode "
                "não estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!");
            break;
        }
        ui::MessageDlg(mensagem, ui::mtWarning, ui::mbOK);
        xelpa::FocaControle(DBEdit2);
        core::Abort();
    }
    db::DataSet& l = linha();
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    l.FieldByName(QStringLiteral("DESCRICAO_EMPENHO"))
        .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_GER.EMPENHO"), QStringLiteral("DESCRICAO"),
                                    QStringLiteral("CODIGO_EMPENHO"), {}, codigo));
}

// Builds the cost object query for the search and for the check of one code. In both uses the
// object must be assigned to the session user. Column 1 is the description and column 2 the code,
// as pesquisa is told.
QString SqlObjetosCusto(bool porCodigo, bool unificado, int objetosDaConta, bool soAtivos) {
    QString sql = QStringLiteral("SELECT o.descricao \"Objeto Custo\", o.codigo_objeto_custo \"Código\" "
                                 "FROM xelpa_ger.objeto_custo o WHERE %1 AND %2%3")
                      .arg(porCodigo ? QStringLiteral("o.codigo_objeto_custo = CAST(:CODIGO AS numeric)")
                                     : QStringLiteral("upper(o.descricao) LIKE :wordsearch"),
                           CondicaoObjetoDoUsuario(QStringLiteral("o.codigo_objeto_custo")),
                           soAtivos ? QStringLiteral(" AND o.ativo = 1") : QString());
    // Outside the unified plan the object must be linked to the row's account code in this
    // company. In the unified plan the account's own list applies only if it has more than one
    // object: 3 limits the choice to those three, 0 or 1 adds no condition.
    if (!unificado)
        sql += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM xelpa_ger.empenho_conta ec WHERE ec.codigo_objeto_custo = "
            "o.codigo_objeto_custo AND ec.codigo_empenho = CAST(:EMPENHO AS numeric) "
            "AND ec.codigo_empresa = CAST(:EMPRESA AS numeric))");
    else if (objetosDaConta > 1)
        sql += QStringLiteral(" AND o.codigo_objeto_custo IN (SELECT k.codigo_objeto_custo FROM "
                              "xelpa_fis.conta_contabil_objeto_custo k WHERE k.codigo_conta_contabil = "
                              "CAST(:CONTA AS numeric))");
    return sql + QStringLiteral(" ORDER BY 1");
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_objeto_custoClick() {
    // Loads the account first, because its number of cost objects shapes the statement built
    // below.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(linha().FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value());
    xelpa::FocaControle(DBEdit1);
    if (pesquisa(SqlObjetosCusto(false, plano_contas_unificado == 1, ContaContabil.possuiObjetoCusto), 2,
                 QStringLiteral("CODIGO_OBJETO_CUSTO")))
        DBEdit1Exit();
}

// Checks the cost object and fetches its description; a disabled edit or an empty code is skipped.
// It uses the ContaContabil loaded last, so under the unified plan the account has to be loaded
// before this runs.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit1Exit() {
    db::DataSet& l = linha();
    const QVariant codigo = l.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value();
    if (!DBEdit1->isEnabled() || Vazio(codigo))
        return;
    auto q = xelpa::AbreConsultaDoContexto(
        SqlObjetosCusto(true, plano_contas_unificado == 1, ContaContabil.possuiObjetoCusto),
        {{QStringLiteral("CODIGO"), codigo},
         {QStringLiteral("EMPENHO"), l.FieldByName(QStringLiteral("CODIGO_EMPENHO")).Value()},
         {QStringLiteral("EMPRESA"), Contexto.empresa},
         {QStringLiteral("CONTA"), ContaContabil.codigoContaContabil}});
    if (q->IsEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário ou não está Ativo!"),
            ui::mtWarning, ui::mbOK);
        // A read-only cost object cannot be corrected by the user, so the focus goes to the asset
        // instead.
        xelpa::FocaControle(DBEdit1->isReadOnly() ? static_cast<QWidget*>(DBEdit4) : DBEdit1);
        core::Abort();
    }
    l.FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO"))
        .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                    QStringLiteral("CODIGO_OBJETO_CUSTO"), {}, codigo));
}

// Offers active fleet equipment with its plate and industrial objects with an empty plate. Both
// halves of the union use the same search words, and the asset code is column 2 for pesquisa.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_equipamentoClick() {
    xelpa::FocaControle(DBEdit4);
    const QString sql = QStringLiteral(
        "SELECT * FROM (SELECT substr(b.descricao, 1, 40) \"Descrição\", b.codigo_bem \"Código\", e.placa "
        "\"Placa\" "
        "FROM xelpa_fis.bem b JOIN xelpa_fro.equipamento e ON e.id_bem = b.id_bem AND e.ativo_inativo = 'A' "
        "WHERE upper(b.descricao) LIKE :wordsearch UNION SELECT substr(b.descricao, 1, 40), b.codigo_bem, '' "
        "FROM xelpa_fis.bem b JOIN xelpa_man.objeto_industria oi ON oi.id_bem = b.id_bem "
        "WHERE upper(b.descricao) LIKE :wordsearch) x ORDER BY 1");
    if (pesquisa(sql, 2, QStringLiteral("CODIGO_BEM")))
        DBEdit4Exit();
}

// Checks the asset, then takes its cost object over into the row. Leaving the asset edit therefore
// replaces a cost object entered before, unless the account has made that field read-only.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit4Exit() {
    db::DataSet& l = linha();
    const QVariant codigo = l.FieldByName(QStringLiteral("CODIGO_BEM")).Value();
    if (!DBEdit4->isEnabled() || codigo.isNull() || !codigo.isValid())
        return;
    // Code 0 is not looked up, so it raises no message and leaves the asset description as it is.
    // The cost object step below still runs for it.
    if (codigo.toString().trimmed() != u"0") {
        // Accepts assets of the company and those related to it through branches, in either
        // direction. Fleet equipment brings its own active flag, while industrial objects count as
        // active. An unknown asset and an inactive one thus get different messages.
        auto q = xelpa::AbreConsultaDoContexto(
            QStringLiteral("SELECT b.descricao, CASE WHEN e.ativo_inativo = 'A' THEN 1 ELSE 0 END ativo "
                           "FROM xelpa_fis.bem b JOIN xelpa_fro.equipamento e ON e.id_bem = b.id_bem "
                           "WHERE b.codigo_bem = CAST(:CODIGO AS numeric) AND e.codigo_empresa IN %1 "
                           "UNION ALL SELECT b.descricao, 1 FROM xelpa_fis.bem b "
                           "JOIN xelpa_man.objeto_industria oi ON oi.id_bem = b.id_bem "
                           "WHERE b.codigo_bem = CAST(:CODIGO AS numeric) AND oi.codigo_empresa IN %1")
                .arg(QLatin1String(kEmpresasRelacionadas)),
            {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("EMPRESA"), Contexto.empresa}});
        if (q->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("ATENÇÃO: O Bem não foi localizado !"), ui::mtError, ui::mbOK);
            xelpa::FocaControle(DBEdit4);
            core::Abort();
        }
        if (q->FieldByName(QStringLiteral("ATIVO")).AsInteger() != 1) {
            ui::MessageDlg(QStringLiteral("ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!"),
                           ui::mtError, ui::mbOK);
            xelpa::FocaControle(DBEdit4);
            core::Abort();
        }
        l.FieldByName(QStringLiteral("DESCRICAO_BEM"))
            .SetValue(q->FieldByName(QStringLiteral("DESCRICAO")).Value());
    }
    // Proposes the asset's cost object. Several assets can match the code, and the one with the
    // lowest id_bem is used. A missing asset or an empty cost object writes 0. The exit handler
    // then checks the result like a typed code.
    if (!DBEdit1->isReadOnly()) {
        auto q = xelpa::AbreConsultaDoContexto(
            QStringLiteral("SELECT codigo_objeto_custo FROM xelpa_fis.bem WHERE codigo_bem = CAST(:CODIGO AS "
                           "numeric) ORDER BY id_bem LIMIT 1"),
            {{QStringLiteral("CODIGO"), codigo}});
        const QVariant objeto =
            q->IsEmpty() ? QVariant() : q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value();
        l.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(objeto.isNull() ? QVariant(0) : objeto);
        DBEdit1Exit();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_pesquisaOrdemServicoFrotasClick() {
    // Lists maintenance orders without a closing date, the newest first. The search words are
    // compared with the order number as text, and the number is column 1 of the result.
    if (pesquisa(QStringLiteral(
                     "SELECT o.sequencial_ordem_servico \"Ordem Serviço\", oi.descricao \"Descrição\", "
                     "o.data_abertura \"Data Abertura\" FROM xelpa_man.ordem_servico o "
                     "LEFT JOIN xelpa_man.objeto_industria oi ON oi.id_bem = o.id_bem "
                     "WHERE o.data_encerramento IS NULL AND CAST(o.sequencial_ordem_servico AS varchar) "
                     "LIKE :wordsearch ORDER BY o.data_abertura DESC"),
                 1, QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")))
        DBEditNROSExit();
}

// Fetches the description of the maintenance order. An empty or unknown number clears both number
// and description without a message and without aborting, so a save can go on. The closing date is
// not tested here, unlike in the search.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEditNROSExit() {
    db::DataSet& l = linha();
    auto q = xelpa::AbreConsultaDoContexto(
        QStringLiteral("SELECT descricao_ordem_servico FROM xelpa_man.ordem_servico "
                       "WHERE sequencial_ordem_servico = CAST(:OS AS numeric)"),
        {{QStringLiteral("OS"), l.FieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).Value()}});
    if (q->IsEmpty()) {
        l.FieldByName(QStringLiteral("DESC_ORDEM_SERVICO")).Clear();
        l.FieldByName(QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL")).Clear();
        return;
    }
    l.FieldByName(QStringLiteral("DESC_ORDEM_SERVICO"))
        .SetValue(q->FieldByName(QStringLiteral("DESCRICAO_ORDEM_SERVICO")).Value());
}

// The list holds only orders of the row's asset, so the asset has to be entered first.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_OrdemServicoFrotasClick() {
    if (Vazio(linha().FieldByName(QStringLiteral("CODIGO_BEM")).Value())) {
        ui::MessageDlg(QStringLiteral("É Necessário Infromar o Bem!"), ui::mtWarning, ui::mbOK);
        core::Abort();
    }
    if (pesquisa(
            QStringLiteral(
                "SELECT o.sequencial_ordem_servico \"Ordem Serviço\", o.data_abertura \"Data Abertura\" "
                "FROM xelpa_fro.ordem_servico o JOIN xelpa_fro.equipamento e "
                "ON e.codigo_equipamento = o.codigo_equipamento JOIN xelpa_fis.bem b ON b.id_bem = e.id_bem "
                "WHERE coalesce(o.situacao, 'A') <> 'F' AND b.codigo_bem = CAST(:BEM AS numeric) "
                "AND CAST(o.sequencial_ordem_servico AS varchar) LIKE :wordsearch "
                "ORDER BY o.data_abertura DESC"),
            1, QStringLiteral("NUM_OS_FROTAS")))
        DBEdit6Exit();
}

// Checks that the fleet order exists, belongs to the row's asset and is not in situation F; an
// empty situation counts as A. An empty number or 0 is accepted without a check. Any other number
// needs an asset first.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit6Exit() {
    db::DataSet& l = linha();
    const QVariant ordem = l.FieldByName(QStringLiteral("NUM_OS_FROTAS")).Value();
    if (Vazio(ordem) || ordem.toString().trimmed() == u"0")
        return;
    const QVariant bem = l.FieldByName(QStringLiteral("CODIGO_BEM")).Value();
    if (Vazio(bem)) {
        ui::MessageDlg(QStringLiteral("É Necessário Infromar o Bem!"), ui::mtWarning, ui::mbOK);
        core::Abort();
    }
    auto q = xelpa::AbreConsultaDoContexto(
        QStringLiteral(
            "SELECT to_char(o.data_abertura, 'DD/MM/YYYY HH24:MI:SS') abertura "
            "FROM xelpa_fro.ordem_servico o JOIN xelpa_fro.equipamento e "
            "ON e.codigo_equipamento = o.codigo_equipamento JOIN xelpa_fis.bem b ON b.id_bem = e.id_bem "
            "WHERE o.sequencial_ordem_servico = CAST(:OS AS numeric) "
            "AND b.codigo_bem = CAST(:BEM AS numeric) AND coalesce(o.situacao, 'A') <> 'F'"),
        {{QStringLiteral("OS"), ordem}, {QStringLiteral("BEM"), bem}});
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("ATENÇÃO! Ordem de Serviço não localizado. Por favor verifique."),
                       ui::mtWarning, ui::mbOK);
        // The refused number is removed before the abort, so the same number does not fail again
        // at the next exit.
        l.FieldByName(QStringLiteral("NUM_OS_FROTAS")).Clear();
        core::Abort();
    }
    // For a fleet order the description field receives the opening date and time as text.
    // Maintenance orders use the same field for their description.
    l.FieldByName(QStringLiteral("DESC_ORDEM_SERVICO"))
        .SetValue(q->FieldByName(QStringLiteral("ABERTURA")).Value());
}

// Refreshes the totals only while DBEdit3 can take the focus, so nothing is read again when that
// edit cannot be used.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit3Exit() {
    if (xelpa::PodeReceberFoco(DBEdit3))
        Atualiza_Valores();
}

} // namespace invoice_items
