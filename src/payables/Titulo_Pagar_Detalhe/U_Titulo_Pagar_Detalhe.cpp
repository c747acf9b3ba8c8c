// The payable editor's frame: its creation, its tabs, its show, its save and its close.

#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "framework/U_XELPA_SQL.h"
#include "payables/PortaEditorNota.h"
#include "payables/Titulo_Pagar_Detalhe/AbaAnexos.h"
#include "payables/Titulo_Pagar_Detalhe/AbaCustoTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/AbaFavorecido.h"
#include "payables/Titulo_Pagar_Detalhe/AbaHistoricoPagamento.h"
#include "payables/Titulo_Pagar_Detalhe/AbaModalidade.h"
#include "payables/Titulo_Pagar_Detalhe/AbaOcorrencias.h"
#include "payables/Titulo_Pagar_Detalhe/AbasTitulosRelacionados.h"
#include "payables/Titulo_Pagar_Detalhe/ControlesTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QBoxLayout>
#include <QToolButton>

namespace payables {

using xelpa::BuscaConfig;

// The editor keeps a reference to `lista` and works on its query, so the list must outlive the
// editor.
EditorTituloPagar* CriaEditorTitulo(TF_Titulo_Pagar& lista) {
    return new TF_Titulo_Pagar_Detalhe(lista);
}

// The order of the steps matters. The frame creates Panel1 and TabSheet1, which the next two
// layouts fill; the data controls are bound once all of them exist; and the context gets its list
// and editor before any tab is built, because each tab receives that context in its constructor.
TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(TF_Titulo_Pagar& lista)
    : EditorTituloPagar(&lista)
    , m_lista(lista) {
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe"));
    // Editor and list share one query, so what is typed here changes the list's current row
    // directly and not a copy of it.
    MainTable = lista.Q_TituloPagar;
    // The editor's controls show the list's payable: a source of the editor over the list's query.
    DS_TituloPagar = new db::DataSource(this, lista.Q_TituloPagar);
    DS_TituloPagar->setObjectName(QStringLiteral("DS_TituloPagar"));

    // The frame, then the header and the "Documento" tab into their places.
    SetupClient(static_cast<Ui::TF_Titulo_Pagar_Detalhe&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    Ui::TF_Titulo_Pagar_Detalhe_Cabecalho::setupUi(Panel1);
    Ui::TF_Titulo_Pagar_Detalhe_Documento::setupUi(TabSheet1);
    setWindowTitle(QStringLiteral("Título Pagar Detalhe"));
    // The tabs take the spare height only when the parent uses a box layout; with another kind of
    // layout the cast gives null and nothing is stretched.
    if (auto* coluna = qobject_cast<QBoxLayout*>(PageControl1->parentWidget()->layout()))
        coluna->setStretchFactor(PageControl1, 1);
    ui::BindDataControls(this);

    DBComboBox1->SetItems({QStringLiteral("%"), QStringLiteral("$")});
    edmObservacao->setProperty("maxLength", 1024);
    edmObservacaoPagEletronico->setProperty("maxLength", 40);
    // Room for three lines of text plus 12 pixels: a line spacing of 16 gives a minimum height of
    // 60.
    for (QWidget* memo :
         {static_cast<QWidget*>(edmObservacao), static_cast<QWidget*>(edmObservacaoPagEletronico)})
        memo->setMinimumHeight(3 * memo->fontMetrics().lineSpacing() + 12);
    RG_Origem->SetColumns(4);
    // Fits a 1366×768 screen with the taskbar.
    resize(1220, 690);
    preencheOrigens();
    FirstTabField = DBEdit15;
    ligaEventos();
    ui::Connect(b_parcela, &QToolButton::clicked, this, [this] { b_parcelaClick(); });

    m_contexto.lista = &lista;
    m_contexto.editor = this;
    nao_gravou = false;

    // The tabs, in the order their datasets open at the show.
    poeAba<AbaHistoricoPagamento>(TabSheet3);
    poeAba<AbaCustoTituloPagar>(TabSheet2);
    poeAba<AbaModalidade>(TabSheet4);
    poeAba<AbaFavorecido>(tbFavorecido);
    poeAba<AbaCancelamentoPagFor>(TabSheet7);
    poeAba<AbaHistoricoAprovacao>(tbsHistoricoAprovacao);
    poeAba<AbaNotaEntrada>(TabSheet6);
    poeAba<AbaConversao>(tbs_Conversao);
    poeAba<AbaTitulosAdiantamento>(tabTitulosAdiantamento);
    poeAba<AbaCancelamentoBaixa>(tbHistoricoCancelamentoBaixa);
    poeAba<AbaOcorrencias>(TabSheet5);
    poeAba<AbaAnexos>(tabAnexos);

    // The history tab is looked up at each call, so the result follows the current values. With a
    // calculated net value of 1,000 and 300 returned by TotalBaixadoSemModalidade, it gives 700.
    // Without a history tab the net value is returned whole.
    m_contexto.ValorAtualSemModalidade = [this] {
        for (Aba& a : m_abas)
            if (auto* historico = dynamic_cast<AbaHistoricoPagamento*>(a.aba.get()))
                return ValorLiquidoCalculado() - historico->TotalBaixadoSemModalidade();
        return ValorLiquidoCalculado();
    };
    m_contexto.RecalculaValorLiquido = [this] {
        Calcula_Valor_Liquido();
    };
}

// `pagina` must already have a layout. Adding the tab to it also makes the page the widget's Qt
// parent, but the list's unique_ptr is what deletes it; a destroyed widget removes itself from its
// parent, so the page doesn't delete it again.
template <class T> void TF_Titulo_Pagar_Detalhe::poeAba(QWidget* pagina) {
    // The tab is owned by the editor's list of tabs and shown inside its page.
    auto aba = std::make_unique<T>(m_contexto, pagina);
    pagina->layout()->addWidget(aba.get());
    AdicionaAba(pagina->objectName(), std::move(aba));
}

TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe() = default;

db::DataSet& TF_Titulo_Pagar_Detalhe::titulo() const {
    return xelpa::TabelaDefinida(MainTable);
}

db::Field& TF_Titulo_Pagar_Detalhe::campo(const char* nome) const {
    return titulo().FieldByName(QLatin1String(nome));
}

// A new row counts as being edited too, so emEdicao leaves an insertion alone and calls Edit only
// from the other states.
bool TF_Titulo_Pagar_Detalhe::editando() const {
    const db::DataSetState s = titulo().State();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

void TF_Titulo_Pagar_Detalhe::emEdicao() {
    if (!editando())
        titulo().Edit();
}

// Items and values are parallel lists: the text at a position is shown and the letter at the same
// position is its value. Any change to one needs the same change to the other.
void TF_Titulo_Pagar_Detalhe::preencheOrigens() {
    QStringList itens{QStringLiteral("Notas de Entradas"), QStringLiteral("Contratos"),
                      QStringLiteral("Adiantamento"), QStringLiteral("Outras Despesas"),
                      QStringLiteral("Previsões")};
    QStringList valores{QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("D"),
                        QStringLiteral("P")};
    // The academic origin goes in after the first five, so the advance stays at index 2, which is
    // disabled below by number. The later ones do move: "Conversão" is index 5 without the
    // academic origin and 6 with it.
    if (BuscaConfig(QStringLiteral("UTILIZA_ACADEMICO")).toInt() == 1) {
        itens << QStringLiteral("Acadêmico");
        valores << QStringLiteral("C");
    }
    itens << QStringLiteral("Conversão") << QStringLiteral("Folha Pagamento");
    valores << QStringLiteral("O") << QStringLiteral("L");
    RG_Origem->SetItems(itens, valores);
    // An advance is raised by its own process, never chosen here.
    RG_Origem->Button(2)->setEnabled(false);
}

// The namespace qualifier is needed, because inside this class the bare name finds this member,
// which takes no arguments, and hides the free function.
void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle() {
    // The enabling rules of the controls by the payable's state are a function of their own,
    // applied to this form by the controls' names.
    payables::AtivaDesativaControle(*this, m_contexto);
}

// ------------------------------------------------------------------ tabs

void TF_Titulo_Pagar_Detalhe::AdicionaAba(const QString& pagina, std::unique_ptr<AbaTituloPagar> aba) {
    // The page is searched by object name among all descendants, so indexOf then rejects a widget
    // that merely sits inside a page. A wrong name or a null tab throws and nothing is added.
    auto* page = PageControl1->findChild<QWidget*>(pagina);
    if (!page || PageControl1->indexOf(page) < 0 || !aba)
        throw core::Exception(QStringLiteral("Aba inexistente no editor do título: ") + pagina);
    // The order of this list is also the order in which the tabs are opened, saved and cancelled.
    m_abas.push_back({page, std::move(aba)});
}

// The loop doesn't stop at the first match, so several tabs on one page would all be told. A page
// with no registered tab, such as the "Documento" one, notifies nobody.
void TF_Titulo_Pagar_Detalhe::PageControl1Change() {
    QWidget* atual = PageControl1->currentWidget();
    for (Aba& a : m_abas)
        if (a.pagina == atual)
            a.aba->Ativada();
}

// FormClose passes this result to the save question, so that changes made only in a tab's own rows
// count as well.
bool TF_Titulo_Pagar_Detalhe::alteradoNasAbas() const {
    for (const Aba& a : m_abas)
        if (a.aba->Alterada())
            return true;
    return false;
}

void TF_Titulo_Pagar_Detalhe::cancelaAbas() {
    for (Aba& a : m_abas)
        a.aba->Cancela();
}

// ------------------------------------------------------------------ show

void TF_Titulo_Pagar_Detalhe::FormShow() {
    MainTable = m_lista.Q_TituloPagar;
    pgcObservacao->setTabText(pgcObservacao->indexOf(tsObservacao), QStringLiteral("Observação"));
    pgcObservacao->setCurrentWidget(tsObservacao);
    // An advance lists its compensations where another payable lists its invoices.
    const bool adiantamento = campo("ORIGEM").AsString() == QLatin1String("A");
    PageControl1->setTabText(PageControl1->indexOf(TabSheet6),
                             adiantamento ? QStringLiteral("Compensação") : QStringLiteral("Nota Entrada"));
    if (BuscaConfig(QStringLiteral("CALCULO_FATURAMENTO")).toString() == QLatin1String("METODO_C"))
        Label6->setText(QStringLiteral("Movimento"));

    // The first enabled control of the three wins, with DBEdit15 as the fallback. If RG_Origem is
    // disabled and DBEdit13 is enabled, DBEdit13 is taken. AtivaDesativaControle runs only later
    // in this method, so the test sees the states left from before this show.
    FirstTabField = DBEdit15;
    for (QWidget* w :
         {static_cast<QWidget*>(RG_Origem), static_cast<QWidget*>(DBEdit13), static_cast<QWidget*>(DBEdit20)})
        if (w->isEnabled()) {
            FirstTabField = w;
            break;
        }
    TF_DetailGrid2::FormShow();

    plano_contas_unificado = BuscaConfig(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    // The permission is looked up by the current user's name. No value found, or a null one,
    // counts as not permitted.
    const QVariant altera =
        xelpa::BuscaCampo(QStringLiteral("XELPA_RH.FUNCIONARIO"), QStringLiteral("ALTERAR_DISTRIBUICAO"),
                          QStringLiteral("USERNAME"), {}, xelpa::UsuarioAtual().trimmed());
    altera_distribuicao = !altera.isNull() && altera.toInt() != 0;
    PageControl1->SetActivePage(TabSheet1);
    mascaras();
    CotacaoDoDia(false);

    // The tabs read the payable through the context, then open their datasets in their order.
    m_contexto.AtivaOuDesativa = AtivaOuDesativa;
    m_contexto.v_nota_entrada_fechado = v_nota_entrada_fechado;
    m_contexto.plano_contas_unificado = plano_contas_unificado;
    m_contexto.altera_distribuicao = altera_distribuicao;
    // Visibility is asked after Abre, so a tab can decide it from the rows it has just opened.
    for (Aba& a : m_abas) {
        a.aba->Abre();
        PageControl1->SetTabVisible(a.pagina, a.aba->Visivel());
    }

    // A payable without an origin starts as "M", the first choice in RG_Origem. This is done only
    // while the row is being edited, so merely viewing a payable never changes it, and before the
    // control rules and RG_OrigemChange run below.
    if (editando() && campo("ORIGEM").IsNull())
        campo("ORIGEM").SetAsString(QStringLiteral("M"));
    // The flag is read from the database rather than from the row on screen. The message only
    // informs; the show goes on after it.
    const QVariant cheque = xelpa::BuscaCampo(
        QStringLiteral("XELPA_FIN.TITULO_PAGAR"), QStringLiteral("PEDIDO_CHEQUE"),
        QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), {}, campo("SEQUENCIAL_TITULO_PAGAR").Value());
    if (!cheque.isNull() && cheque.toInt() == 1)
        ui::MessageDlg(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"),
                       ui::mtInformation, ui::mbOK);
    // From here on the enabling rules have the opened tabs and the defaulted origin to work with.
    AtivaDesativaControle();
    gerou_parcela = 0;

    // The invoice editor adding this payable: without a due date of its own the clerk types it.
    if (FlagEditorNota() == QLatin1String("Adiciona")) {
        if (InsereDataVencimentoTituloNota().isEmpty() && editando()) {
            campo("DATA_VENCIMENTO_ORIGINAL").Clear();
            campo("DATA_VENCIMENTO").Clear();
        }
        // The two exit rules are called directly because the user has not been in these fields, so
        // no exit event has run them.
        DBEdit13Exit();
        DBEdit20Exit();
        xelpa::FocaControle(DBDateEdit2);
    }
    // The change rule is run once by hand for the origin the row came with. oldOrigem is set after
    // it and so holds the choice in place when the show ends.
    RG_OrigemChange();
    oldOrigem = RG_Origem->ItemIndex();
    AtualizaFechamentoCambio();
}

// ------------------------------------------------------------------ save

void TF_Titulo_Pagar_Detalhe::B_GravaClick() {
    // The value typed into the focused field reaches the row (and its exit rule runs) first.
    ExecutaOnExit();
    // Text made only of spaces counts as blank. Both checks come before emEdicao and the save, so
    // a refusal here has written nothing and the form stays open.
    if (campo("NUMERO_TITULO").AsString().trimmed().isEmpty()) {
        ui::MessageDlg(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"), ui::mtError, ui::mbOK);
        ui::Abort();
    }
    if (campo("CODIGO_ESPECIE").AsString().trimmed().isEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"),
            ui::mtError, ui::mbOK);
        ui::Abort();
    }
    // The row may only have been viewed so far; it is put in edit before the save posts it.
    emEdicao();
    gravaTituloEAbas();
    // Reached only when the save raised nothing. Closing then goes through FormClose, which still
    // checks the minimum term.
    close();
}

// Saves without closing. Unlike B_GravaClick it neither checks the title number and species nor
// puts the row in edit, so callers must see to both.
void TF_Titulo_Pagar_Detalhe::Grava() {
    ExecutaOnExit();
    gravaTituloEAbas();
}

void TF_Titulo_Pagar_Detalhe::gravaTituloEAbas() {
    // One unit of work: the payable's post (its rules at the post), the invoices the origin choice
    // unlinked, each tab's rows, then the commit. A refusal anywhere writes nothing and leaves the
    // row in edit with what was typed.
    db::DataSet& t = titulo();
    // The key is read before the post and serves both statements that unlink the invoices.
    const QVariant chave = campo("SEQUENCIAL_TITULO_PAGAR").Value();
    db::UnitOfWork unit(t);
    unit.Apply(t);
    // The unlinking comes after the payable's own post, so the NULL set here stands over whatever
    // that post wrote to the column.
    if (m_desvinculaNotas) {
        const QVariantMap p{{QStringLiteral("CHAVE"), chave}};
        xelpa::ExecutaSql(QStringLiteral("UPDATE XELPA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL "
                                         "WHERE SEQUENCIAL_TITULO_PAGAR = CAST(:CHAVE AS numeric)"),
                          p);
        xelpa::ExecutaSql(QStringLiteral("DELETE FROM XELPA_MAT.VENCIMENTOS_NOTA "
                                         "WHERE SEQUENCIAL_TITULO_PAGAR = CAST(:CHAVE AS numeric)"),
                          p);
    }
    // The tabs write after the payable, so rows that refer to it find it already posted within the
    // same unit.
    for (Aba& a : m_abas)
        a.aba->Grava();
    // The hook runs before the commit, so an exception thrown by it keeps the whole save from
    // being committed.
    if (OnCommit)
        OnCommit(false);
    unit.Commit();
    // Both flags change only once the commit has succeeded. After a failed save m_desvinculaNotas
    // is still set, and the next attempt unlinks the invoices again.
    m_desvinculaNotas = false;
    gravou = true;
}

void TF_Titulo_Pagar_Detalhe::HabilitaGeracaoParcelas(bool habilita) {
    b_parcela->setEnabled(habilita);
}

void TF_Titulo_Pagar_Detalhe::Gravar(db::DataSet& tabela) {
    // The payable stored before another dialog works on it; it stays open for change.
    {
        // The inner block ends the unit of work before Edit reopens the row. Only `tabela` is
        // stored: the tabs' rows and a pending unlinking of invoices wait for the full save.
        db::UnitOfWork unit(tabela);
        unit.Apply(tabela);
        unit.Commit();
    }
    tabela.Edit();
}

// The base class prepares the new row; the controls enabled afterwards may have been disabled by
// the rules applied to the payable shown before.
void TF_Titulo_Pagar_Detalhe::B_NovoClick() {
    emEdicao();
    TF_DetailGrid2::B_NovoClick();
    b_parcela->setEnabled(true);
    if (B_Novo->isEnabled())
        xelpa::FocaControle(RG_Origem);
    DBEdit20->setEnabled(true);
    xelpa::HabilitaEdicaoCampo(DBEdit20, true);
    b_Empresa->setEnabled(true);
    for (QWidget* w :
         {static_cast<QWidget*>(TessumDBCalcEdit4), static_cast<QWidget*>(DBDateEdit4),
          static_cast<QWidget*>(edmObservacao), static_cast<QWidget*>(edmObservacaoPagEletronico)})
        w->setEnabled(true);
}

// ------------------------------------------------------------------ close

bool TF_Titulo_Pagar_Detalhe::FormClose() {
    // Returning false keeps the form open. The question is skipped when there is no table, when
    // NO_Update is set or when the table doesn't cache its updates. `resposta` starts as mrNone,
    // so only an explicit "no" discards the changes.
    if (MainTable && !NO_Update && MainTable->CachedUpdates()) {
        int resposta = ui::mrNone;
        if (!perguntaGravar(QStringLiteral("Dados alterados. Deseja gravar o registro?"), alteradoNasAbas(),
                            &resposta))
            return false;
        if (resposta == ui::mrNo) {
            // Leaving without saving leaves the payable, its rows and its invoices as stored.
            cancelaAbas();
            m_desvinculaNotas = false;
            nao_gravou = true;
        }
    }
    if (AtivaOuDesativa) {
        // The 1 means instalments were generated since the last show, which resets the value to 0.
        // The list is reopened before the term check, so this happens even if that check then
        // keeps the form open.
        if (gerou_parcela == 1) {
            // The instalments generated are new payables: the list shows the open ones again.
            FiltroTitulos filtro;
            filtro.liquidado = false;
            filtro.vencido = false;
            m_lista.AbreTitulos(filtro);
        }
        // What the user chose to leave unsaved is not held to the span.
        if (!nao_gravou && !prazoMinimoAtendido())
            return false;
    }
    // The enabling rules of one payable must not carry over to the next, so the controls are all
    // enabled again. FormShow relies on this when it looks for the first enabled field. None of it
    // runs if the close was refused above.
    for (QWidget* w : std::initializer_list<QWidget*>{
             DBEdit13,        B_Local,           DBEdit20,    b_Empresa,     DBEdit15,
             B_Especie,       DBEdit1,           DBEdit2,     b_Fornecedor,  DBEdit18,
             B_Contrato,      dbdtDocumento,     b_Matricula, RG_Origem,     DBEdit10,
             b_Banco,         DBEdit11,          DBEdit4,     b_indice,      DBEdit7,
             dbMultaPerc,     DBEdit8,           dbMoraPerc,  DBEdit9,       DBEdit12,
             dbEdtTaxaBoleto, TessumDBCalcEdit4, DBComboBox1, DBDateEdit2,   DBDateEdit3,
             DBDateEdit4,     DBEdit16,          DBEdit14,    edmObservacao, edmObservacaoPagEletronico})
        w->setEnabled(true);
    semEdicaoPendente();
    return true;
}

// Checks the days between issue and due date against the company's minimum. With a minimum of 5
// and an issue on 10 March, a due date of 15 March passes, since an equal span is enough, while 14
// March gives 4 days and is refused unless an exception below applies.
bool TF_Titulo_Pagar_Detalhe::prazoMinimoAtendido() {
    if (titulo().IsEmpty())
        return true;
    auto parametros =
        xelpa::AbreConsulta(QStringLiteral("SELECT P.DIAS_MINIMO_VENCIMENTO FROM XELPA_FIN.PARAMETROS P "
                                           "WHERE P.CODIGO_EMPRESA = CAST(:EMPRESA AS numeric)"),
                            {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA_LOCAL").Value()}});
    // A company without a parameter row gets 0, which means no minimum. A missing due or issue
    // date also skips the check.
    const int minimo = parametros->IsEmpty()
                           ? 0
                           : parametros->FieldByName(QStringLiteral("DIAS_MINIMO_VENCIMENTO")).AsInteger();
    const db::Field& vencimento = campo("DATA_VENCIMENTO");
    const db::Field& emissao = campo("DATA_EMISSAO");
    if (minimo <= 0 || vencimento.IsNull() || emissao.IsNull())
        return true;
    // Only the date parts are compared, so the time of day can't shorten the span by a day. A due
    // date before the issue gives a negative number and falls below the minimum.
    const qint64 dias = emissao.AsDateTime().date().daysTo(vencimento.AsDateTime().date());
    if (dias >= minimo)
        return true;
    // A payable raised by a conversion keeps the due date of the titles it replaced.
    auto conversao =
        xelpa::AbreConsulta(QStringLiteral("SELECT 1 FROM XELPA_FIN.ITEM_CONVERSAO_PAGAR "
                                           "WHERE SEQUENCIAL_TITULO_DESTINO = CAST(:CHAVE AS numeric)"),
                            {{QStringLiteral("CHAVE"), campo("SEQUENCIAL_TITULO_PAGAR").Value()}});
    // One matching conversion row is enough to waive the minimum, and so is a true result from
    // RegistroAlterado for the current row.
    if (!conversao->IsEmpty() || xelpa::RegistroAlterado(MainTable.data()))
        return true;
    ui::MessageDlg(QStringLiteral("O prazo de vencimento deve ser maior que %1 dias!").arg(minimo),
                   ui::mtInformation, ui::mbOK);
    // The page is brought forward before the focus moves, because a control on a hidden page can't
    // take it.
    PageControl1->SetActivePage(TabSheet1);
    xelpa::FocaControle(DBDateEdit2);
    return false;
}

} // namespace payables
