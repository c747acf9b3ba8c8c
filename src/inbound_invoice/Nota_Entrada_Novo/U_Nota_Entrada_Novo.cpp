/*
 * Runs the inbound invoice register: a window whose tabs (invoices, XML inbox, Multi CT-e) share
 * one company combo and one search bar. CondicaoDaBarra turns the bar into one SQL condition with
 * a bound value. The invoices tab writes that condition into a statement built from the full text
 * kept in SQLOriginalNotaEntrada, while PreparaPesquisaDaAba does the same for a text its caller
 * hands in. The list's query, Q_Nota_Entrada, is also what the editor and the print commands work
 * on, so a search changes the row they see. The constructor builds the parts, and FormShow then
 * reads captions, dates and parameters and sets up the first list. A register switched off by
 * configuration has no editor, which is why the new, change and delete commands test that pointer
 * first.
 */
#include "framework/ColunasGrade.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo_p.h"
#include "inbound_invoice/PortaEDoc.h"
#include "inbound_invoice/U_HistoricoManifesto.h"

#include "framework/C_Global_Form.h"
#include "framework/Rotinas.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "framework/U_XELPA_SQL.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/PageControl.h"
#include "printing/ImpressaoDaLista.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"
#include "printing/U_Relatorio_Recibo_Nota.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <vector>

namespace xelpa {

// The constructor points this at the newest register, and the destructor clears it only while it
// still points at the one being destroyed.
TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo = nullptr;

namespace {

const QString kTodas = QStringLiteral("<Todas>");
// These names are compared with ComboCampo's current text, so they must match the combo's items
// letter for letter. A name that matches none of the first four tests in colunaPesquisa is
// searched as the issuer's name.
const QString kCampoDocumento = QStringLiteral("Documento");
const QString kCampoChave = QStringLiteral("Chave de Acesso");
const QString kCampoCodigoEmitente = QStringLiteral("Código Emitente");
const QString kCampoCnpjEmitente = QStringLiteral("CPF/CNPJ Emitente");
const QString kCampoNomeEmitente = QStringLiteral("Nome Emitente");

// The column a search field compares on the invoices tab.
QString colunaPesquisa(const QString& campo) {
    if (campo == kCampoDocumento)
        return QStringLiteral("N.NOTA_ENTRADA");
    if (campo == kCampoChave)
        return QStringLiteral("N.CHAVE_ACESSO_NFE");
    // The issuer is a customer when the joined supplier has no CGC, and the code is then the
    // customer's. The name below is chosen by the same test, so code and name speak of the same
    // party.
    if (campo == kCampoCodigoEmitente)
        return QStringLiteral("CASE WHEN F.CGC IS NULL THEN N.CODIGO_CLIENTE ELSE N.CODIGO_FORNECEDOR END");
    if (campo == kCampoCnpjEmitente)
        return QStringLiteral("NVL(F.CGC, C.CGC)");
    // The search text is upper case: names are compared in upper case too.
    return QStringLiteral("UPPER(CASE WHEN F.CGC IS NULL THEN C.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END)");
}

// The register's full text cut at the conditions a search's shape writes (formaDaPesquisa): the
// pieces between them, each followed by the condition that stands after it in the text.
struct PartesDaPesquisa {
    // Fim marks the last piece, after which formaDaPesquisa writes nothing. The other values name
    // the condition to be written after their piece.
    enum Condicao { Empresa, Periodo, Situacoes, Filtro, Fim };
    QString original;
    std::vector<std::pair<QString, Condicao>> pecas;
};

// The cut of `sql`, worked out once per text: the register's stays the same while it exists.
const PartesDaPesquisa& partesDaPesquisa(const QString& sql) {
    // One cut is kept per thread. The reference handed out stays good only until the same thread
    // asks for a different text, so callers use it at once and don't store it.
    static thread_local PartesDaPesquisa ultima;
    // Cheap test first: two strings sharing one buffer are equal without comparing a character.
    // The full comparison below is needed only when the same text arrives in another buffer.
    if (ultima.original.isSharedWith(sql))
        return ultima;
    if (!ultima.pecas.empty() && ultima.original == sql) {
        // Takes over the caller's buffer, so that the next call with this string passes the cheap
        // test above.
        ultima.original = sql;
        return ultima;
    }
    struct Corte {
        // Positions in the full text: `de` is the first character of the condition and `ate` the
        // one just after its last.
        qsizetype de, ate;
        PartesDaPesquisa::Condicao condicao;
    };
    std::vector<Corte> cortes;
    // Finds a condition by its exact wording and throws when it isn't there. Changing even a space
    // of it in the register's SQL therefore stops every search with this message, instead of
    // quietly running without the filter. Only the first occurrence is cut; a second one would
    // stay in the text as written.
    const auto condicao = [&](QLatin1String texto, PartesDaPesquisa::Condicao c) {
        const qsizetype at = sql.indexOf(texto);
        if (at < 0)
            throw core::Exception(
                QStringLiteral("Pesquisa de notas: condição \"%1\" não encontrada").arg(texto));
        cortes.push_back({at, at + texto.size(), c});
    };
    condicao(QLatin1String("(:CODIGO_EMPRESA = 0 OR N.CODIGO_EMPRESA = :CODIGO_EMPRESA)"),
             PartesDaPesquisa::Empresa);
    condicao(QLatin1String(
                 "((N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL) OR (:ELIMINAR_FILTRO_DATA = 1))"),
             PartesDaPesquisa::Periodo);
    // The states' condition is long, so it is found by its first and last words, and all between
    // them is cut. The end is looked for from the start onwards, so the same words earlier in the
    // text don't count.
    const QLatin1String inicio("((:ABERTA = 'S'");
    const QLatin1String fim("N.DATA_BAIXA_DIVERGENCIA IS NOT NULL)))");
    const qsizetype de = sql.indexOf(inicio);
    const qsizetype ate = de < 0 ? -1 : sql.indexOf(fim, de);
    if (ate < 0)
        throw core::Exception(QStringLiteral("Pesquisa de notas: condição das situações não encontrada"));
    cortes.push_back({de, ate + fim.size(), PartesDaPesquisa::Situacoes});
    const QLatin1String filtro("/*FILTRO*/");
    // The marker may stand in several places, and each becomes a cut of its own. Unlike the three
    // conditions above, a text without it is accepted.
    for (qsizetype at = sql.indexOf(filtro); at >= 0; at = sql.indexOf(filtro, at + filtro.size()))
        cortes.push_back({at, at + filtro.size(), PartesDaPesquisa::Filtro});
    // The cuts were gathered by kind, but the pieces must follow the order of the text, since each
    // begins where the cut before it ended.
    std::sort(cortes.begin(), cortes.end(), [](const Corte& a, const Corte& b) { return a.de < b.de; });
    PartesDaPesquisa partes{sql, {}};
    qsizetype desde = 0;
    for (const Corte& c : cortes) {
        // A search bar's marker inside a condition the shape writes is not the list's own.
        if (c.de < desde)
            continue;
        // The piece is the text from the end of the last cut up to this one. With cuts at 100-160
        // and 200-210 the pieces are 0-100, 160-200 and, added after the loop, 210 to the end.
        partes.pecas.emplace_back(sql.sliced(desde, c.de - desde), c.condicao);
        desde = c.ate;
    }
    partes.pecas.emplace_back(sql.sliced(desde), PartesDaPesquisa::Fim);
    // The kept cut is replaced only here, after all conditions were found. When one is missing the
    // exception leaves the earlier cut intact.
    ultima = std::move(partes);
    return ultima;
}

// The list's statement for one filter shape, from the register's full text: the company, state and
// period conditions in force are written out and the others left out, so that the statement, kept
// prepared, runs on one plan for every search of that shape. The values stay bound: the company, the
// period and the states shown as one list (:SITUACOES, their letters); closed invoices are also those
// whose divergence was settled. The search bar's condition, if any, goes where /*FILTRO*/ is.
QString formaDaPesquisa(const QString& sql, bool empresa, bool fechadas, bool periodo,
                        const QString& condicao = {}) {
    // The pieces come from the full text, never from a statement already shaped: there the
    // conditions have been replaced and the cut would throw.
    const PartesDaPesquisa& partes = partesDaPesquisa(sql);
    const QLatin1String situacoes("N.SITUACAO = ANY (CAST(:SITUACOES AS VARCHAR[]))");
    QString texto;
    texto.reserve(sql.size() + condicao.size() + 64);
    for (const auto& [peca, depois] : partes.pecas) {
        texto += peca;
        switch (depois) {
        case PartesDaPesquisa::Empresa:
            // TRUE keeps the surrounding expression valid when the condition is left out. The
            // condition's parameter goes with it, so callers bind :CODIGO_EMPRESA only when they
            // asked for the company.
            texto += empresa ? QLatin1String("N.CODIGO_EMPRESA = :CODIGO_EMPRESA") : QLatin1String("TRUE");
            break;
        case PartesDaPesquisa::Periodo:
            texto += periodo ? QLatin1String("N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL")
                             : QLatin1String("TRUE");
            break;
        case PartesDaPesquisa::Situacoes:
            // The parentheses matter: without them the OR would escape from the conditions joined
            // around it and let in settled invoices of other companies or periods.
            if (fechadas)
                texto +=
                    QLatin1Char('(') + situacoes + QLatin1String(" OR N.DATA_BAIXA_DIVERGENCIA IS NOT NULL)");
            else
                texto += situacoes;
            break;
        case PartesDaPesquisa::Filtro:
            // Without a condition the marker is written back; to the server it is only an SQL
            // comment. All searches with an empty bar and the same flags thus give the same text.
            if (condicao.isEmpty())
                texto += QLatin1String("/*FILTRO*/");
            else
                texto += QLatin1String(" AND ") + condicao;
            // The condition's own text is part of the shape: another field or operator gives
            // another statement, while another value for the same ones does not, as the value is
            // bound.
            break;
        case PartesDaPesquisa::Fim:
            break;
        }
    }
    return texto;
}

// The letters of the states shown, as the list's :SITUACOES.
QString listaSituacoes(const std::vector<std::pair<char, bool>>& caixas) {
    // Builds the text form of a server array. With A and F shown and D hidden the result is {A,F};
    // with nothing shown it is {}, which = ANY matches to no row.
    QString lista;
    for (const auto& [letra, mostra] : caixas)
        if (mostra)
            lista += (lista.isEmpty() ? QString() : QStringLiteral(",")) + QLatin1Char(letra);
    return QLatin1Char('{') + lista + QLatin1Char('}');
}

} // namespace

// The visible columns, kept in a function of their own so that another grid can take the same set.
// The captions are what the user reads; the field names must exist in the register's query.
void ColunasNotasDoRegistro(ui::DBGrid& grade) {
    ColunasGrade(grade, {
                            {"CODIGO_EMPRESA", "Emp.", 40},
                            {"CODIGO_MODELO_DOCUMENTO", "Mod.", 40},
                            {"ESPECIE", "Esp.", 45},
                            {"SERIE", "Série", 40},
                            {"NOTA_ENTRADA", "Documento", 75},
                            {"DESC_SITUACAO", "Situação", 110},
                            {"DESC_FORMA_EMISSAO", "Modo", 60},
                            {"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria", 60},
                            {"CODIGO_CLIENTE_FORNECEDOR", "Remetente", 70},
                            {"NOME_CLIENTE_FORNECEDOR", "Razão Social", 240},
                            {"DATA_EMISSAO", "Emissão", 80, "dd/mm/yyyy"},
                            {"DATA_ENTRADA", "Entrada", 80, "dd/mm/yyyy"},
                            {"VALOR_TOTAL", "Valor Total", 100, "###,###,##0.00"},
                            {"CHAVE_ACESSO_NFE", "Chave de Acesso", 300},
                            {"IMPORTADA_D", "Importada", 65},
                            {"CRIACAO", "Criação", 170},
                            {"ULTIMO_EVENTO", "MDe", 150},
                        });
}

// The queries and data sources are created before the widgets are set up and bound. The signals
// are connected next, and the configuration that may switch the register off is read near the end.
TF_Nota_Entrada_Novo::TF_Nota_Entrada_Novo(QWidget* parent)
    : TF_EntryGrid2(parent) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Novo"));

    Q_Nota_Entrada = new db::Query(this);
    Q_Nota_Entrada->setObjectName(QStringLiteral("Q_Nota_Entrada"));
    Upd_Nota_Entrada = new db::UpdateSql(this);
    Upd_Nota_Entrada->setObjectName(QStringLiteral("Upd_Nota_Entrada"));
    Q_Nota_Entrada->SetCachedUpdates(true);
    Q_Nota_Entrada->SetUpdateObject(Upd_Nota_Entrada);
    // One kept statement per filter shape (formaDaPesquisa).
    Q_Nota_Entrada->Prepare();
    DS_Nota_Entrada = new db::DataSource(this, Q_Nota_Entrada);
    DS_Nota_Entrada->setObjectName(QStringLiteral("DS_Nota_Entrada"));
    Q_Empresa = new db::Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    // Only the text is set here. The list of companies is opened at the end of the constructor and
    // read again each time FormShow runs on an enabled register.
    Q_Empresa->SQL().SetText(SqlEmpresasDaLista());
    DS_Empresa = new db::DataSource(this, Q_Empresa);
    DS_Empresa->setObjectName(QStringLiteral("DS_Empresa"));
    Q_ConfigXelpa = new db::Query(this);
    Q_ConfigXelpa->setObjectName(QStringLiteral("Q_ConfigXelpa"));
    Q_ConfigXelpa->SQL().SetText(
        QStringLiteral("SELECT CODIGO_PAIS_EMPRESA, CALCULO_FATURAMENTO FROM XELPA.CONFIG_XELPA"));
    Q_NotaEntradaParametro = new db::Query(this);
    Q_NotaEntradaParametro->setObjectName(QStringLiteral("Q_NotaEntradaParametro"));
    Q_NotaEntradaParametro->SQL().SetText(QStringLiteral(
        "SELECT MASCARA_NUMERO_DOCUMENTO, PERMITE_VARIAS_ORDENS_COMPRA, UTILIZA_CONSOLE_DIVERGENCIA\n"
        "  FROM XELPA_MAT.NOTA_ENTRADA_PARAMETROS\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    // Read again after every search: by its statement kept prepared and read whole, one round trip
    // without a cursor or a read transaction. The server's own plan choice: the generic plan from
    // the first run on costs two more round trips a run (the session's plan mode set and put back),
    // more than this one-table read by its key costs to plan.
    Q_NotaEntradaParametro->SetFetchBlockSize(0);
    Q_NotaEntradaParametro->Prepare();
    qryFluxoEntrada = new db::Query(this);
    qryFluxoEntrada->setObjectName(QStringLiteral("qryFluxoEntrada"));
    qryFluxoEntrada->SQL().SetText(QStringLiteral(
        "SELECT p.fluxo_entrada FROM xelpa_ven.parametros p WHERE p.codigo_empresa = :p_codigo_empresa"));
    Q_BuscaNFOrigem = new db::Query(this);
    Q_BuscaNFOrigem->setObjectName(QStringLiteral("Q_BuscaNFOrigem"));
    SP_DESCRICAO_SITUACAO_TELAS = new db::StoredProc(this);
    SP_DESCRICAO_SITUACAO_TELAS->setObjectName(QStringLiteral("SP_DESCRICAO_SITUACAO_TELAS"));
    SP_DESCRICAO_SITUACAO_TELAS->SetStoredProcName(QStringLiteral("XELPA_NFE.DESCRICAO_SITUACAO_TELAS"));
    criaRegistro();

    SetupClient(static_cast<Ui::TF_Nota_Entrada_Novo&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    // Runs after both the data sources and the widgets exist, since it joins the one to the other.
    ui::BindDataControls(this);

    B_Print->setText(QStringLiteral("&Imprimir"));
    B_Print->setVisible(false);
    Imprime1->setVisible(false);
    Permisses1->setVisible(false);
    ExecutaConsulta1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("ExecutaConsulta1"),
                                    QStringLiteral("Executa Consulta"), QKeySequence(Qt::Key_F9));
    eDoc1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("eDoc1"), QStringLiteral("eDoc"));
    ImportaXML1 =
        CriaItemMenu(PopupMenu1, this, QStringLiteral("ImportaXML1"), QStringLiteral("Importa XML"));
    ComboOperador->setCurrentText(QStringLiteral("="));

    // The invoices' grid: read only, one row selected at a time, coloured by state.
    view_NotasEntrada->SetReadOnly(true);
    view_NotasEntrada->SetRowSelect(true);
    ColunasNotasDoRegistro(*view_NotasEntrada);
    // The hidden columns carry values that code reads by row: SITUACAO gives the row's colour and
    // MDE takes part in the history button's test. Removing them as unused would break both.
    ColunasGrade(*view_NotasEntrada, {
                                         {"MULTICTE", "Multi Cte", 60},
                                         {.campo = "SITUACAO", .visivel = false},
                                         {.campo = "SEQUENCIAL_NOTA_ENTRADA", .visivel = false},
                                         {.campo = "MDE", .visivel = false},
                                     });
    // A row takes the text colour of the check box of its state, so the boxes serve as the legend
    // of the list. The colours are those carregaSituacoes put in the palettes; a state with no box
    // is drawn in black.
    view_NotasEntrada->SetOnCustomDraw([this](int row, int, ui::CellStyle& style) {
        const QCheckBox* origem =
            caixaDaSituacao(view_NotasEntrada->Value(row, QStringLiteral("SITUACAO")).toString());
        style.foreground = origem ? origem->palette().color(QPalette::WindowText) : QColor(Qt::black);
    });
    Grid = view_NotasEntrada;

    ui::Connect(btnLocaliza, &QToolButton::clicked, this, [this] { btnLocalizaClick(); });
    ui::Connect(BtneDoc, &QToolButton::clicked, this, [this] { BtneDocClick(); });
    ui::Connect(ExecutaConsulta1, &QAction::triggered, this, [this] { btnLocalizaClick(); });
    ui::Connect(eDoc1, &QAction::triggered, this, [this] { BtneDocClick(); });
    ui::Connect(ImportaXML1, &QAction::triggered, this, [this] { btnLocalizaClick(); });
    ui::Connect(pgPrincipal, &QTabWidget::currentChanged, this, [this] { pgPrincipalChange(); });
    // QComboBox::activated is sent only for a choice made by the user. Setting the company, field
    // or operator from code, as FormShow does, therefore starts no search and clears no text.
    ui::Connect(Combo_Empresa, &QComboBox::activated, this, [this] { Combo_EmpresaCloseUp(); });
    ui::Connect(ComboCampo, &QComboBox::activated, this, [this] { ComboCampoCloseUp(); });
    ui::Connect(ComboOperador, &QComboBox::activated, this, [this] { ComboOperadorCloseUp(); });
    // Unlike activated, textChanged is also sent when code sets or clears the text.
    // Word_SearchChange relies on ending its own recursion, and ComboCampoCloseUp on the filters
    // being refreshed when it clears the field.
    ui::Connect(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    // Enter obeys the search button: while the button is disabled the key does nothing.
    ui::Connect(Word_Search, &QLineEdit::returnPressed, this, [this] {
        if (btnLocaliza->isEnabled())
            btnLocalizaClick();
    });
    SetOnExit(Word_Search, [this](QObject*) { Word_SearchExit(); });
    ui::Connect(btnPesquisaEmitente, &QToolButton::clicked, this, [this] { btnPesquisaEmitenteClick(); });
    ui::Connect(view_NotasEntrada, &QAbstractItemView::doubleClicked, this,
                [this] { view_NotasEntradaDblClick(); });
    ui::Connect(view_NotasEntrada, &ui::DBGrid::titleClicked, this,
                [this](int c) { OnCliqueTitulo(*view_NotasEntrada, c); });
    ui::Connect(btn_ExportaExcelNotaEntrada, &QToolButton::clicked, this,
                [this] { btn_ExportaExcelNotaEntradaClick(); });
    // The list's page printer: 80 columns of 66 lines at 6 lines an inch, through the spooler.
    RDprint = new pageprinter::TRDprint(this);
    RDprint->setObjectName(QStringLiteral("RDprint"));
    RDprint->UsaGerenciadorImpr = true;
    RDprint->SetJanela(this);
    // The printing code shares the list's query rather than one of its own, so what it prints is
    // the list's current invoice.
    m_notaImpressa.Q_Nota_Entrada = Q_Nota_Entrada;
    ui::Connect(b_imprime_nota, &QToolButton::clicked, this, [this] { b_imprime_notaClick(); });
    ui::Connect(BtnImprime1, &QToolButton::clicked, this, [this] { BtnImprime1Click(); });
    ui::Connect(b_recibo, &QToolButton::clicked, this, [this] { b_reciboClick(); });
    // The register prints nothing of its own: the host prints an invoice through the print
    // exports. Its print, report and receipt handlers stay the list's published road, hidden
    // like the inherited print button.
    for (QToolButton* b : {b_imprime_nota, BtnImprime1, b_recibo})
        b->setVisible(false);
    // Both tab helpers are made even for a register switched off, because FormShow uses the inbox
    // helper outside its test of vAtivaCadNotaEntrada.
    m_importacaoXml = new TF_Nota_Entrada_Novo_ImportacaoXml(*this, tsImportacaoXML);
    m_multiCte = new TF_Nota_Entrada_Novo_MultiCte(*this, tsMultiCTe);
    // A row qualifies when it was imported or when its MDE value tells of a manifest event. The
    // click goes to the same handler whatever the row, and that handler reads the current record.
    LigaBotaoHistorico(
        *view_NotasEntrada, QStringLiteral("ULTIMO_EVENTO"),
        [this](int row) {
            return view_NotasEntrada->Value(row, QStringLiteral("IMPORTADA_D")).toString() == u"Sim" ||
                   TemManifesto(view_NotasEntrada->Value(row, QStringLiteral("MDE")));
        },
        [this] { cxEditRepository1ButtonItem1PropertiesButtonClick(); });

    // FormCreate
    F_Nota_Entrada_Novo = this;
    // The screen is switched off only by a 0; Null leaves it on.
    const QVariant ativa = BuscaConfig(QStringLiteral("ATIVA_NOTA_ENTRADA_UNIFICADA"));
    // Null gives true, 1 gives true and 0 gives false. Text that isn't a number converts to 0 and
    // so switches the screen off as well.
    vAtivaCadNotaEntrada = ativa.isNull() || ativa.toInt() != 0;
    if (!vAtivaCadNotaEntrada) {
        ui::MessageDlg(
            QStringLiteral("É necessário configurar o sistema para ativar a utilização da tela! Ative "
                           "o parâmetro \"Ativa Nota de Entrada Unificada\" nas Configurações do "
                           "Sistema!"),
            ui::mtError, ui::mbOK);
        // Shuts as soon as it is shown.
        QTimer::singleShot(0, this, &QWidget::close);
    } else {
        // Must be taken before the first search writes a shaped statement into the query. Every
        // later shape, and the opening of an imported invoice, starts from this copy.
        SQLOriginalNotaEntrada = Q_Nota_Entrada->SQL().Text();
        telaChamadaNotaEntrada = false;
        MainTable = Q_Nota_Entrada;
        // Made only on this branch and deleted by the destructor under the same condition.
        // Elsewhere a null pointer is the sign that the register is switched off.
        F_Nota_Entrada_Detalhe_Novo = CriaEditorNota(*this);
    }
    Q_Empresa->Open();
    Combo_Empresa->SetKeyValue(EmpresaAtual());
    leParametrosConsole(EmpresaOuAtual());
    resize(1280, 720);
}

TF_Nota_Entrada_Novo::~TF_Nota_Entrada_Novo() {
    // FormDestroy
    if (vAtivaCadNotaEntrada) {
        // A destructor must not let an exception out, or the program ends. A failure to reset the
        // session's mark, for instance on a lost connection, is reported and the rest of the
        // teardown goes on.
        try {
            marcaSessaoSuprimento(0);
        } catch (const std::exception& e) {
            ui::HandleException(e);
        }
    }
    // The editor exists only for an enabled register.
    if (vAtivaCadNotaEntrada)
        delete F_Nota_Entrada_Detalhe_Novo;
    // A second register may have been opened meanwhile and taken the global pointer. Clearing it
    // without this test would cut off the one still alive.
    if (F_Nota_Entrada_Novo == this)
        F_Nota_Entrada_Novo = nullptr;
}

// Gives key 0 when there is no combo or nothing is chosen in it. Callers test valida() to tell
// this from a real company.
core::Chave TF_Nota_Entrada_Novo::EmpresaSelecionada() const {
    const QVariant key = Combo_Empresa ? Combo_Empresa->KeyValue() : QVariant();
    return core::Chave(key.isValid() ? key.toLongLong() : 0);
}

core::Chave TF_Nota_Entrada_Novo::EmpresaOuAtual() const {
    // The qualifier is needed: inside the class the plain name means this method, which would hide
    // the free function of the same name.
    return xelpa::EmpresaOuAtual(EmpresaSelecionada());
}

// Closes and binds without opening, so that the caller chooses how to read: leParametrosConsole
// opens the query alone, and localizaNotas opens it together with the list. Closing first makes
// the next opening read the new company's row.
void TF_Nota_Entrada_Novo::ligaParametros(core::Chave empresa) {
    Q_NotaEntradaParametro->Close();
    Q_NotaEntradaParametro->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(empresa);
}

void TF_Nota_Entrada_Novo::leParametrosConsole(core::Chave empresa) {
    ligaParametros(empresa);
    Q_NotaEntradaParametro->Open();
    const bool console =
        Q_NotaEntradaParametro->FieldByName(QStringLiteral("UTILIZA_CONSOLE_DIVERGENCIA")).AsInteger() == 1;
    // Only the visibility changes. The boxes keep their check marks, and localizaNotas reads them
    // whether they are seen or not.
    ChkAgAnalise->setVisible(console);
    ChkAnalisado->setVisible(console);
    Q_NotaEntradaParametro->Close();
}

// Sets a mark through a server function: FormShow passes 1 and the destructor 0. The function is
// called by a SELECT, so opening the query is what runs it, and its result is not read.
void TF_Nota_Entrada_Novo::marcaSessaoSuprimento(int valor) {
    db::Query q;
    q.SQL().SetText(QStringLiteral("SELECT xelpa_mat_pkg_nota_entrada.set_nota_suprimento(:VALOR)"));
    q.ParamByName(QStringLiteral("VALOR")).SetAsInteger(valor);
    db::UnitOfWork::Run(*q.Database(), [&](db::UnitOfWork&) {
        q.Open();
        q.Close();
    });
}

void TF_Nota_Entrada_Novo::carregaSituacoes() {
    // These are the letters the procedure expects, not those of the invoices' SITUACAO. Here D
    // stands for CkbAbertas, while in caixaDaSituacao it stands for CkbDivergentes, so the two
    // tables can't be merged.
    const std::pair<QCheckBox*, const char*> caixas[] = {
        {CkbAbertas, "D"},   {CkbAdvertencia, "V"}, {CkbDivergentes, "I"}, {CkbCanceladas, "C"},
        {CkbDenegadas, "R"}, {CkbFechadas, "F"},    {ChkAgAnalise, "O"},   {ChkAnalisado, "L"},
    };
    db::Params& params = SP_DESCRICAO_SITUACAO_TELAS->GetParams();
    for (const auto& [caixa, codigo] : caixas) {
        // SITUACAO goes in as a letter and comes back as the caption, in the same parameter. The
        // parameters are rebuilt for each box so that the last caption isn't sent as the next
        // letter.
        params.Clear();
        params.CreateParam(db::ParamType::String, QStringLiteral("SITUACAO"), db::ParamDirection::InputOutput)
            .SetAsString(QLatin1String(codigo));
        params.CreateParam(db::ParamType::String, QStringLiteral("COR_LABEL"), db::ParamDirection::Output);
        SP_DESCRICAO_SITUACAO_TELAS->ExecProc();
        caixa->setText(SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("SITUACAO")).AsString());
        QPalette pal = caixa->palette();
        QColor cor = QColor::fromString(
            SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("COR_LABEL")).AsString());
        // A colour text Qt can't read gives black, the same colour a grid row gets when its state
        // has no box.
        pal.setColor(QPalette::WindowText, cor.isValid() ? cor : QColor(Qt::black));
        caixa->setPalette(pal);
    }
}

// Puts the filters back to their starting values and prepares the first list, then reads what
// depends on the company. The order counts: captions and colours before the list is drawn, and the
// statement with its values before the base class shows the form.
void TF_Nota_Entrada_Novo::FormShow() {
    if (vAtivaCadNotaEntrada) {
        vLimpaMemo = true;
        OrganizaBarraFerramentas(ToolBar1);
        pgPrincipal->setCurrentIndex(0);
        lbEmitente->hide();
        btnPesquisaEmitente->hide();
        Word_Search->setFixedWidth(280);
        // The server's date, so that a workstation with a wrong clock still starts on the right
        // period. The list begins 60 days back: on 31 March of a common year that is 30 January.
        const QDate hoje = DataHoraServidor().date();
        DataInicialEd->setDate(hoje.addDays(-60));
        for (QDateEdit* d : {DataFinalEd, m_importacaoXml->cxDataInicial, m_importacaoXml->cxDataFinal,
                             m_multiCte->cxDataInicialMultiCTE, m_multiCte->cxDataFinalMultiCTE})
            d->setDate(hoje);
        ComboCampo->setCurrentText(kCampoDocumento);
        Q_ConfigXelpa->Close();
        Q_ConfigXelpa->Open();
        vCalculoFaturamento = Q_ConfigXelpa->FieldByName(QStringLiteral("CALCULO_FATURAMENTO")).AsString();
        carregaSituacoes();
        v_ExibeMensagem = true;
        Q_Empresa->Close();
        Q_Empresa->Open();
        // The combo's list is refreshed between reading the companies and setting the key, so the
        // current company is looked for among the rows just read.
        Combo_Empresa->RefreshList();
        Combo_Empresa->SetKeyValue(EmpresaAtual());
        DataInicialEd->setDate(hoje.addDays(-60));
        DataFinalEd->setDate(hoje);

        db::Query& q = *Q_Nota_Entrada;
        q.Close();
        // Every open state but the closed, cancelled and denied ones.
        const bool empresa = EmpresaSelecionada().valida();
        // The text comes first and the values after it, since the parameters are those of the
        // text. The flags ask for the period and leave out the settled divergences that go with
        // closed invoices.
        q.SQL().SetText(formaDaPesquisa(SQLOriginalNotaEntrada, empresa, false, true));
        if (empresa)
            q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(EmpresaSelecionada());
        // The first list uses this fixed set and not the check boxes; they count from the first
        // call of localizaNotas on.
        q.ParamByName(QStringLiteral("SITUACOES")).SetAsString(QStringLiteral("{A,D,V,O,L}"));
        q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(0);
        q.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDate(DataInicialEd->date());
        q.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDate(DataFinalEd->date());
        // The statement and its values have to be complete by now: the lines after this call
        // already read the list's current row.
        TF_EntryGrid2::FormShow();

        marcaSessaoSuprimento(1);
        // The entry flow is that of the company of the list's current row. An empty list has no
        // row to ask, so the current company is used.
        const QVariant empresaLinha =
            q.IsEmpty() ? QVariant(EmpresaAtual()) : q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value();
        qryFluxoEntrada->Close();
        qryFluxoEntrada->ParamByName(QStringLiteral("p_codigo_empresa")).SetAsFloat(empresaLinha.toDouble());
        qryFluxoEntrada->Open();
        vFluxoEntrada = qryFluxoEntrada->FieldByName(QStringLiteral("FLUXO_ENTRADA")).AsString();
        qryFluxoEntrada->Close();
        v_AprovacaoTituloPagar = false;

        db::Query parametros;
        parametros.SQL().SetText(
            QStringLiteral("SELECT UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR,\n"
                           "       NVL(ATIVAR_INTEGRACAO_MULTI_CTE, 0) ATIVAR_INTEGRACAO_MULTI_CTE\n"
                           "  FROM XELPA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
        // These settings follow the company the user works in, not the one chosen in the combo.
        // Choosing another company there doesn't read them again.
        parametros.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(ChaveEmpresaAtual());
        parametros.Open();
        utiliza_nfe = parametros.FieldByName(QStringLiteral("UTILIZA_NFE")).AsInteger();
        tipo_ambiente = parametros.FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE")).AsInteger();
        tipo_emissor = parametros.FieldByName(QStringLiteral("TIPO_EMISSOR")).AsInteger();
        // Only the value 1 shows the tab; NVL has already turned a Null setting into 0.
        pgPrincipal->setTabVisible(
            pgPrincipal->indexOf(tsMultiCTe),
            parametros.FieldByName(QStringLiteral("ATIVAR_INTEGRACAO_MULTI_CTE")).AsInteger() == 1);
    }
    m_importacaoXml->MostraBotoesIgnorar();
}

// Guard for commands that need one company. With none chosen it puts the current company in the
// combo and still aborts, so the user sees which company was set and must give the command again.
void ExigeEmpresa(TF_Nota_Entrada_Novo& registro) {
    if (registro.EmpresaSelecionada().valida())
        return;
    ui::MessageBox(QStringLiteral("Empresa não foi selecionada."), QStringLiteral("Informação"),
                   ui::MB_OK | ui::MB_ICONINFORMATION);
    registro.Combo_Empresa->SetKeyValue(EmpresaAtual());
    registro.Combo_Empresa->setFocus();
    ui::Abort();
}

TF_Nota_Entrada_Novo_ImportacaoXml& TF_Nota_Entrada_Novo::ImportacaoXml() const {
    return *m_importacaoXml;
}

TF_Nota_Entrada_Novo_MultiCte& TF_Nota_Entrada_Novo::MultiCte() const {
    return *m_multiCte;
}

void TF_Nota_Entrada_Novo::B_NovoClick() {
    // A register switched off has no editor: its commands do nothing until it closes.
    if (!F_Nota_Entrada_Detalhe_Novo)
        return;
    ExigeEmpresa(*this);
    EditorNotaEntrada& editor = *F_Nota_Entrada_Detalhe_Novo;
    // A new invoice chooses its company and dates.
    for (QWidget* campo :
         std::initializer_list<QWidget*>{editor.DBEdit5, editor.DBDateEdit1, editor.dbDataEmissao}) {
        // The editor is one object reused for every invoice, and alteraNotaAtual locks its company
        // and entry date. Without this unlocking, a new invoice begun after a change would find
        // those fields closed.
        campo->setEnabled(true);
        HabilitaEdicaoCampo(campo, true);
    }
    editor.b_empresa->setEnabled(true);
    // The editor adds the new invoice through the list's own query, not through a copy of it.
    editor.NovoRegistro(*Q_Nota_Entrada);
}

void TF_Nota_Entrada_Novo::B_AlteraClick() {
    if (!F_Nota_Entrada_Detalhe_Novo)
        return;
    // The inherited handler runs before the test for a current row, so what it does applies to an
    // empty list too. Double-clicking a row comes through here as well.
    TF_EntryGrid2::B_AlteraClick();
    if (!Q_Nota_Entrada->Active() || Q_Nota_Entrada->IsEmpty())
        return;
    alteraNotaAtual(false, false);
}

// Common road for a change asked by the user and for an invoice just imported. It expects an
// editor and a query standing on a row; both callers check this beforehand.
void TF_Nota_Entrada_Novo::alteraNotaAtual(bool importada, bool divergencia) {
    EditorNotaEntrada& editor = *F_Nota_Entrada_Detalhe_Novo;
    // A saved invoice keeps its company and entry date; the editor opens on its items.
    HabilitaEdicaoCampo(editor.DBEdit5, false);
    editor.b_empresa->setEnabled(false);
    HabilitaEdicaoCampo(editor.DBDateEdit1, false);
    editor.PageControl1->setCurrentWidget(editor.TabSheetItens);
    if (!importada)
        EsqueceImportacao();
    // Has to come after EsqueceImportacao, which resets this flag to false.
    encontrouDivergencia = divergencia;
    geraCustoMedio = false;
    // The return flag decides whether the editor works with a supplier or a customer, and is
    // passed on before the record is opened for change.
    editor.HabilitaFornecedorOuCliente(Q_Nota_Entrada->FieldByName(QStringLiteral("DEVOLUCAO")).AsInteger());
    editor.AlteraRegistro(*Q_Nota_Entrada);
}

// Opens the editor on one imported invoice and then brings the user's search back. The query is
// lent to that single invoice in between, which is why the search must be run again afterwards.
void TF_Nota_Entrada_Novo::AbreNotaImportada(core::Chave empresa, core::Chave nota, bool divergencia) {
    if (!F_Nota_Entrada_Detalhe_Novo)
        return;
    db::Query& q = *Q_Nota_Entrada;
    q.Close();
    // The last search may have left a shape without :CODIGO_EMPRESA, which the next line binds.
    // The full text always has it.
    if (!SQLOriginalNotaEntrada.isEmpty())
        q.SQL().SetText(SQLOriginalNotaEntrada);
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(empresa);
    q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(0);
    AbreCabecalhoNota(q, nota.valor());
    // An invoice that isn't found opens no editor, and the search on the screen is not run again.
    if (q.IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Novo->SequenceNotaEntradaImportacao = nota.valor();
    // The import ends when the editor on its invoice is left, however it is left.
    const auto fim = qScopeGuard([this] { EsqueceImportacao(); });
    alteraNotaAtual(true, divergencia);
    // Once the editor closes the list is the search the screen holds again, on the new invoice; a
    // state the filters hide is shown too (its box checked), so the new invoice is in the list.
    const QString situacao = q.FieldByName(QStringLiteral("SITUACAO")).AsString();
    // The state's letter is taken before this call, because the search closes the query and the
    // invoice's row is gone with it.
    localizaNotas();
    if (q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota.valor()))
        return;
    // For an F invoice with CkbFechadas unchecked, the box is checked and the search run once
    // more. If the box was already checked, the invoice is hidden by something else, such as the
    // period or the search bar, and the list stays as it is.
    if (QCheckBox* caixa = caixaDaSituacao(situacao); caixa && !caixa->isChecked()) {
        caixa->setChecked(true);
        localizaNotas();
        q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota.valor());
    }
}

// Translates a SITUACAO letter into its check box, for the row colours and for showing an imported
// invoice. An unknown or empty letter gives null, and callers have to allow for it. localizaNotas
// pairs the same letters and boxes, so a new state must be added in both.
QCheckBox* TF_Nota_Entrada_Novo::caixaDaSituacao(const QString& situacao) const {
    const std::pair<const char*, QCheckBox*> caixas[] = {
        {"D", CkbDivergentes}, {"A", CkbAbertas},   {"F", CkbFechadas},  {"V", CkbAdvertencia},
        {"C", CkbCanceladas},  {"R", CkbDenegadas}, {"O", ChkAgAnalise}, {"L", ChkAnalisado},
    };
    for (const auto& [letra, caixa] : caixas)
        if (situacao == QLatin1String(letra))
            return caixa;
    return nullptr;
}

// Ends an import in the register and in the editor. It is also called before an ordinary change,
// so that marks left by an import don't touch an unrelated invoice. The register's flags are
// cleared even when there is no editor.
void TF_Nota_Entrada_Novo::EsqueceImportacao() {
    notaGeradaPorImportacao = false;
    encontrouDivergencia = false;
    geraCustoMedio = false;
    if (!F_Nota_Entrada_Detalhe_Novo)
        return;
    F_Nota_Entrada_Detalhe_Novo->NotaImportadaXML = false;
    F_Nota_Entrada_Detalhe_Novo->SequenceNotaEntradaImportacao = QVariant();
}

void TF_Nota_Entrada_Novo::B_ExcluiClick() {
    if (!F_Nota_Entrada_Detalhe_Novo)
        return;
    TF_EntryGrid2::B_ExcluiClick();
    if (!Q_Nota_Entrada->Active() || Q_Nota_Entrada->IsEmpty())
        return;
    F_Nota_Entrada_Detalhe_Novo->ExcluiRegistro(*Q_Nota_Entrada);
}

void TF_Nota_Entrada_Novo::view_NotasEntradaDblClick() {
    B_AlteraClick();
}

void TF_Nota_Entrada_Novo::pgPrincipalChange() {
    const bool notas = pgPrincipal->currentWidget() == tsNotasEntrada;
    // The inbox is searched when it holds no row yet; the invoices and the Multi CT-e list always.
    const bool caixaVazia =
        pgPrincipal->currentWidget() == tsImportacaoXML &&
        (!m_importacaoXml->Q_ImportaXML->Active() || m_importacaoXml->Q_ImportaXML->IsEmpty());
    const bool multiCte = pgPrincipal->currentWidget() == tsMultiCTe;
    // Changing the tab from code before the window is shown also sends this signal; the visibility
    // test keeps that from starting a search.
    if ((notas || caixaVazia || multiCte) && isVisible())
        btnLocalizaClick();
    // These commands work on the invoices' query, so they are switched off on the other tabs.
    for (QToolButton* b :
         {B_Novo, B_Altera, B_Exclui, B_Filtro, BtneDoc, b_imprime_nota, BtnImprime1, b_recibo})
        b->setEnabled(notas);
    // The loop above enabled every button, so the user's limits on adding and deleting must be
    // applied after it, not before.
    if (notas) {
        B_Novo->setEnabled(!NO_Insert);
        B_Exclui->setEnabled(!NO_Delete);
    }
}

void TF_Nota_Entrada_Novo::Combo_EmpresaCloseUp() {
    // Searches the tab in front, whichever it is, as the company filter is shared by the three.
    btnLocalizaClick();
}

void TF_Nota_Entrada_Novo::ComboCampoCloseUp() {
    // Clearing a non-empty text calls Word_SearchChange, which enables the state and date filters
    // again after a search by key. If the text was empty already, they were enabled anyway.
    Word_Search->clear();
    lbEmitente->clear();
    const bool codigo = ComboCampo->currentText() == kCampoCodigoEmitente;
    lbEmitente->setVisible(codigo);
    btnPesquisaEmitente->setVisible(codigo);
    // The code field is narrow to leave room for the issuer's name and the lookup button beside
    // it, which are shown only for this field.
    Word_Search->setFixedWidth(codigo ? 50 : 280);
    ComboOperador->setCurrentText(ComboCampo->currentText() == kCampoNomeEmitente ? QStringLiteral("Contendo")
                                                                                  : QStringLiteral("="));
    Word_Search->setFocus();
}

void TF_Nota_Entrada_Novo::ComboOperadorCloseUp() {
    Word_Search->setFocus();
}

void TF_Nota_Entrada_Novo::Word_SearchChange() {
    // Upper case as it is typed.
    if (Word_Search->text() != Word_Search->text().toUpper()) {
        const int pos = Word_Search->cursorPosition();
        // This calls the method again through textChanged. The inner call finds the text already
        // in upper case and goes no further, so the recursion ends after one level. setText also
        // moves the cursor to the end, hence the position saved before and restored after.
        Word_Search->setText(Word_Search->text().toUpper());
        Word_Search->setCursorPosition(pos);
    }
    // A search by key ignores period and states, so their filters are greyed out to show it. The
    // company combo is left enabled because the company still narrows such a search.
    const bool porChave = ComboCampo->currentText() == kCampoChave && !Word_Search->text().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{
             CkbAbertas, CkbAdvertencia, CkbDivergentes, CkbCanceladas, CkbDenegadas, CkbFechadas,
             DataInicialEd, DataFinalEd, m_importacaoXml->cxDataInicial, m_importacaoXml->cxDataFinal,
             m_multiCte->cxDataInicialMultiCTE, m_multiCte->cxDataFinalMultiCTE})
        w->setEnabled(!porChave);
}

void TF_Nota_Entrada_Novo::Word_SearchExit() {
    if (ComboCampo->currentText() != kCampoCodigoEmitente)
        return;
    const QString texto = Word_Search->text().trimmed();
    bool numero = false;
    const qint64 codigo = texto.toLongLong(&numero);
    // An empty field or a text such as 12A has no supplier to look up, so the name of the previous
    // code is removed rather than left beside the wrong one.
    if (texto.isEmpty() || !numero) {
        lbEmitente->clear();
        return;
    }
    lbEmitente->setText(BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"),
                                   QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigo)
                            .toString());
}

void TF_Nota_Entrada_Novo::pesquisaEmitente() {
    if (!F_PesquisaGlobal5Report)
        return;
    F_PesquisaGlobal5Report->parametrosPesquisa.Sql =
        QStringLiteral(" SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", CGC \"CNPJ\" "
                       "FROM XELPA_MAT.FORNECEDOR ");
    const std::optional<QStringList> escolhidos = F_PesquisaGlobal5Report->Open();
    if (!escolhidos || escolhidos->isEmpty())
        return;
    // The first column of the chosen row is the supplier's code, so the order of the columns in
    // the SELECT above matters.
    Word_Search->setText(escolhidos->first());
    // Called directly: setting the text from code isn't leaving the field, so the name beside it
    // would not be refreshed.
    Word_SearchExit();
}

void TF_Nota_Entrada_Novo::btnPesquisaEmitenteClick() {
    Word_Search->setFocus();
    pesquisaEmitente();
}

CondicaoDaPesquisa CondicaoDaBarra(TF_Nota_Entrada_Novo& registro, ColunaDaPesquisa colunaDoCampo) {
    const QString campo = registro.ComboCampo->currentText();
    QString texto = registro.Word_Search->text().trimmed();
    const bool numerico = campo == kCampoDocumento || campo == kCampoCodigoEmitente;
    std::optional<core::Decimal> numero;
    if (!texto.isEmpty() && numerico) {
        // A number is required for the document and for the issuer's code. A text that fails to
        // parse ends the search with a message, so past this block a numeric field with text
        // always has its number.
        numero = core::Decimal::Parse(texto.toStdString());
        if (!numero) {
            ui::MessageBox(QStringLiteral("Conteúdo digitado é inválido para pesquisar o campo \"") + campo +
                               QStringLiteral("\"."),
                           QStringLiteral("Informação"), ui::MB_OK | ui::MB_ICONINFORMATION);
            registro.Word_Search->setFocus();
            ui::Abort();
        }
    }
    // Keys and tax ids without their marks; a CNPJ (and so a key) may hold letters.
    if (campo == kCampoChave || campo == kCampoCnpjEmitente)
        texto = NormalizaDocumento(texto);
    CondicaoDaPesquisa c;
    // Tested after the marks are removed: a text made only of marks becomes empty, gives no
    // condition and doesn't lift the period and state filters.
    c.porChave = campo == kCampoChave && !texto.isEmpty();
    if (texto.isEmpty())
        return c;
    // The typed text is a bound value, never SQL text.
    const QString operador = registro.ComboOperador->currentText();
    const QString coluna = colunaDoCampo(campo);
    // SILVA becomes %SILVA% for Contendo, SILVA% for Iniciado and %SILVA for Finalizado. A % or _
    // typed by the user is not escaped and works as a wildcard.
    if (operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
        operador == QLatin1String("Finalizado")) {
        const QString inicio = operador == QLatin1String("Iniciado") ? QString() : QStringLiteral("%");
        const QString fim = operador == QLatin1String("Finalizado") ? QString() : QStringLiteral("%");
        c.valor = inicio + texto + fim;
        // LIKE compares text, so a numeric column is cast first: with Iniciado, 12 finds documents
        // 12, 123 and 1250.
        c.condicao = (numerico ? QStringLiteral("CAST(") + coluna + QStringLiteral(" AS VARCHAR)") : coluna) +
                     QStringLiteral(" LIKE :FILTRO_1");
    } else {
        // The comparison goes into the statement's text: only the list's own operators do.
        static const QStringList comparacoes = {QStringLiteral("="),  QStringLiteral("<"),
                                                QStringLiteral("<="), QStringLiteral(">"),
                                                QStringLiteral(">="), QStringLiteral("<>")};
        // An operator outside the list stops the search without a message, before any of its text
        // can reach the SQL.
        if (!comparacoes.contains(operador))
            ui::Abort();
        c.valor = numerico ? QVariant::fromValue(*numero) : QVariant(texto);
        c.condicao = coluna + QLatin1Char(' ') + operador + QStringLiteral(" :FILTRO_1");
        // Set only for an exact key. A key searched with Contendo still sets porChave but may
        // bring many rows, so it is opened as a normal list.
        c.umaChave = c.porChave && operador == QLatin1String("=");
    }
    return c;
}

void PreparaPesquisaDaAba(TF_Nota_Entrada_Novo& registro, db::Query& q, const QString& sql,
                          ColunaDaPesquisa coluna, const QDateEdit& inicial, const QDateEdit& final) {
    // Comes before the query is touched: invalid input aborts here and leaves the previous rows on
    // the screen.
    const CondicaoDaPesquisa c = CondicaoDaBarra(registro, coluna);
    q.Close();
    q.SQL().SetText(sql);
    if (!c.condicao.isEmpty()) {
        // The condition must be in the text before its value is bound, because :FILTRO_1 doesn't
        // exist until then.
        SubstituiTextoSQL(q, QStringLiteral("/*FILTRO*/"), QStringLiteral(" AND ") + c.condicao);
        q.ParamByName(QStringLiteral("FILTRO_1")).SetValue(c.valor);
    }
    // Bound even when no company is chosen, since this text isn't cut into shapes: it receives key
    // 0 and has to deal with it itself. The same holds for the date switch below, which is 1 only
    // for a search by key.
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(registro.EmpresaSelecionada());
    q.ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).SetAsInteger(c.porChave ? 1 : 0);
    const QDate hoje = QDate::currentDate();
    q.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDate(inicial.date().isValid() ? inicial.date() : hoje);
    q.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDate(final.date().isValid() ? final.date() : hoje);
}

void TF_Nota_Entrada_Novo::cxEditRepository1ButtonItem1PropertiesButtonClick() {
    TF_HistoricoManifesto historico(this);
    // On the invoices tab the history may be saved; from the inbox it is only for reading, so both
    // ways of saving are closed. The key is taken from the current row of the tab in front.
    if (pgPrincipal->currentWidget() == tsNotasEntrada) {
        historico.B_Grava->setVisible(true);
        historico.chave = Q_Nota_Entrada->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).AsString();
        historico.sEspecie = Q_Nota_Entrada->FieldByName(QStringLiteral("ESPECIE")).AsString();
        historico.empresa = EmpresaSelecionada().texto();
    } else {
        historico.B_Grava->setVisible(false);
        historico.Grava1->setEnabled(false);
        historico.chave = m_importacaoXml->Q_ImportaXML->FieldByName(QStringLiteral("CHAVE")).AsString();
    }
    // Reads the history from the fields filled in above, so it must come after them and before the
    // dialog is shown.
    historico.AbreHistorico();
    ui::ShowModal(&historico);
}

void TF_Nota_Entrada_Novo::btnLocalizaClick() {
    if (pgPrincipal->currentWidget() == tsImportacaoXML) {
        m_importacaoXml->Localiza(vLimpaMemo);
        return;
    }
    if (pgPrincipal->currentWidget() == tsMultiCTe) {
        m_multiCte->Localiza();
        return;
    }
    localizaNotas();
}

// Runs the search on the screen: reads the bar, writes the statement of its shape, binds the
// values and opens the list. It is used by the search button and, after an import, to bring the
// list back.
void TF_Nota_Entrada_Novo::localizaNotas() {
    db::Query& q = *Q_Nota_Entrada;
    // Done before the controls are disabled and the query is closed, so an invalid number aborts
    // with the current list still in place.
    const CondicaoDaPesquisa c = CondicaoDaBarra(*this, &colunaPesquisa);

    ui::HourGlass espera;
    // The views hear the new list once, not also the empty one between the close and the open.
    q.DisableControls();
    // A guard and not a plain call at the end, because the method has several ways out, an
    // exception from the opening among them. Controls left disabled would freeze the grid.
    const auto reativa = qScopeGuard([&q] { q.EnableControls(); });
    q.Close();
    // A search by key looks in every state and period.
    const bool porChave = c.porChave;
    const bool empresa = EmpresaSelecionada().valida();
    // The statement of the search's shape, with the search bar's condition written in: the list's
    // text already for a search of the same shape, which then keeps its parameters and its kept
    // statement (SqlLines::SetText).
    q.SQL().SetText(formaDaPesquisa(SQLOriginalNotaEntrada, empresa, porChave || CkbFechadas->isChecked(),
                                    !porChave, c.condicao));
    if (!c.condicao.isEmpty())
        q.ParamByName(QStringLiteral("FILTRO_1")).SetValue(c.valor);
    // The parameter is in the statement only when the shape includes the company.
    if (empresa)
        q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(EmpresaSelecionada());
    const std::pair<char, QCheckBox*> caixas[] = {
        {'A', CkbAbertas},    {'D', CkbDivergentes}, {'F', CkbFechadas},  {'V', CkbAdvertencia},
        {'C', CkbCanceladas}, {'R', CkbDenegadas},   {'O', ChkAgAnalise}, {'L', ChkAnalisado},
    };
    std::vector<std::pair<char, bool>> mostradas;
    // With only CkbAbertas and CkbDivergentes checked the list sent is {A,D}. A search by key
    // sends all eight letters, whatever the boxes say.
    for (const auto& [letra, caixa] : caixas)
        mostradas.emplace_back(letra, porChave || caixa->isChecked());
    q.ParamByName(QStringLiteral("SITUACOES")).SetAsString(listaSituacoes(mostradas));
    q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(0);
    // Any invoice: an imported one opened alone (AbreNotaImportada) leaves the list's search.
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Clear();
    const QDate hoje = QDate::currentDate();
    q.ParamByName(QStringLiteral("DATA_INICIAL"))
        .SetAsDate(DataInicialEd->date().isValid() ? DataInicialEd->date() : hoje);
    q.ParamByName(QStringLiteral("DATA_FINAL"))
        .SetAsDate(DataFinalEd->date().isValid() ? DataFinalEd->date() : hoje);
    m_abertaPelaPesquisa = true;
    // Both flags hold only while the list is being opened, and are dropped on an exception too.
    // This guard was made last, so it runs first: the flags are down again before the controls are
    // enabled.
    const auto aberta = qScopeGuard([this] { m_abertaPelaPesquisa = m_parametrosComALista = false; });
    if (!c.umaChave) {
        q.Open();
        return;
    }
    // A search by one key reads a row or a few: the list, read whole, and the company's parameters
    // its opening reads (Q_Nota_EntradaAfterOpen) go together in one round trip.
    ligaParametros(EmpresaOuAtual());
    m_parametrosComALista = true;
    try {
        // The parameters were closed and bound above, so both queries are ready to be opened as
        // one request.
        db::Query::OpenTogether({Q_NotaEntradaParametro, &q});
    } catch (...) {
        // A list that failed leaves the parameters read all the same, as the editor reads them; the
        // list's own error is the one raised.
        try {
            Q_NotaEntradaParametro->Open();
        } catch (...) {
        }
        // The inner handler is finished by now, so this raises the list's error again and not one
        // from reading the parameters.
        throw;
    }
}

void TF_Nota_Entrada_Novo::btn_ExportaExcelNotaEntradaClick() {
    if (Q_Nota_Entrada->Active() && !Q_Nota_Entrada->IsEmpty())
        ExportaGridExcel(*view_NotasEntrada);
}

// The three print commands work on the current invoice; without one they do nothing.
void TF_Nota_Entrada_Novo::b_imprime_notaClick() {
    printing::ImprimeNotaDaLista(this, m_notaImpressa, *RDprint, utiliza_nfe, tipo_ambiente);
}

void TF_Nota_Entrada_Novo::BtnImprime1Click() {
    if (!Q_Nota_Entrada->Active() || Q_Nota_Entrada->IsEmpty())
        return;
    // The editor is pointed at the list's query before the dialog opens. A register switched off
    // has none, and the report is then built from the query alone.
    if (F_Nota_Entrada_Detalhe_Novo)
        F_Nota_Entrada_Detalhe_Novo->MainTable = Q_Nota_Entrada;
    printing::TF_Rel_Nota_Entrada_Unica dialogo(*Q_Nota_Entrada, this);
    ui::ShowModal(&dialogo);
}

void TF_Nota_Entrada_Novo::b_reciboClick() {
    if (Q_Nota_Entrada->Active() && !Q_Nota_Entrada->IsEmpty())
        printing::ImprimeReciboNota(this, *Q_Nota_Entrada);
}

void TF_Nota_Entrada_Novo::BtneDocClick() {
    // The tests run from left to right and stop at the first that holds, so the field is read only
    // from an open query with a row.
    if (!Q_Nota_Entrada->Active() || Q_Nota_Entrada->IsEmpty() ||
        Q_Nota_Entrada->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).IsNull()) {
        ui::MessageDlg(
            QStringLiteral("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!"),
            ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
    // Checked only after the invoice itself is accepted, so the message about the missing feature
    // appears just for an invoice that has an electronic document.
    if (!EDocDisponivel()) {
        ui::MessageDlg(kRecursoIndisponivel, ui::mtInformation, ui::mbOK);
        return;
    }
    GerenciaNFe(Q_Nota_Entrada->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsInteger());
}

} // namespace xelpa
