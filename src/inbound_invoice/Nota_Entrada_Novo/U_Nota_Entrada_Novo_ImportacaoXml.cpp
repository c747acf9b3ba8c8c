// The register's inbox of received documents ("Importação XML"): the company's NF-e and CT-e of
// the emission period that are no invoice yet, coloured by their manifest state; the selection
// rules, ignore and undo, the forced XML fetch, the Excel export and the manifest history; an
// invoice from one document through the newest importer; the recipient manifest of the checked
// keys. The document manager is reached by the server package (xelpa_fis_pkg_mde), each call of
// it one unit of work.
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo_p.h"

#include "framework/ColunasGrade.h"
#include "framework/EntryGridBase.h"
#include "framework/Rotinas.h"
#include "framework/TextoXml.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "framework/U_XELPA_SQL.h"
#include "inbound_invoice/DocumentosRecebidos.h"
#include "inbound_invoice/ImportadorDocumentoRecebido.h"
#include "inbound_invoice/MarcasDaLista.h"
#include "inbound_invoice/ParametrosGerenciador.h"
#include "inbound_invoice/U_HistoricoManifesto.h"
#include "inbound_invoice/U_Notas_Destinadas_Mde.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace xelpa {

namespace {

// The one instance both accessors below work on, built on the first call, so a caller that
// registers functions at start-up does not depend on the order in which globals are built. Until
// something is registered its members are empty, and users test them before calling.
PortaImportador& porta() {
    static PortaImportador p;
    return p;
}

// One row per received document of the company that no invoice holds; the search's condition goes
// where /*FILTRO*/ is. A CT-e's issuer, name and value are read from its stored XML when it is
// one (a text that is no XML leaves the manager's values); the supplier and the client are those
// of the issuer's tax id; the manifest state is the key's latest event.
const char* const kSqlImportaXml =
    R"SQL(SELECT /*PRG# 1753 XML*/ 0 "CHECK", MDE.ID_MDECONSULTARETORNO, MDE.CHAVE,
       MDE.SITUACAO_NFE SITUACAO, MDE.SERIE, MDE.NNF,
       xelpa.formata_cnpj(COALESCE(CT.CNPJ, MDE.CNPJ_EMITENTE)) CNPJ,
       COALESCE(CT.NOME, MDE.NOME_EMITENTE, F.RAZAO_SOCIAL, '<NÃO IDENTIFICADO>') NOMEEMITENTE,
       COALESCE(MDE.VALOR_TOTAL, CT.VALOR) VALORTOTAL, EMI.DTEMISSAO, MDE.DATA_AUTORIZACAO DTAUTORIZACAO,
       MDE.HANDLE, MDE.TIPO_CONSULTA ESPECIE, CASE WHEN MDE.XML_DOWNLOAD = 'S' THEN 'Sim' ELSE 'Não' END XML,
       'Não' CADASTRADO, H.EVENTO, xelpa_nfe.descricao_evento_manifesto(H.EVENTO, 1) MDEDESCRICAO,
       MDE.ARQUIVO_XML_INVALIDO,
       CASE WHEN MDE.CIENCIAOPERACAO_CONFIRMADA = 1 THEN 'S' ELSE 'N' END CIENCIAOPERACAO_CONFIRMADA,
       CASE WHEN H.EVENTO IS NULL THEN 'Não' WHEN H.EVENTO IN ('1', 'CO') THEN 'Sim/Confirmado' ELSE 'Sim' END MDE,
       CASE WHEN EXISTS (SELECT 1 FROM XELPA_VEN.ITEM_MULTICTE IM WHERE IM.CTE_CHAVE_ACESSO = MDE.CHAVE)
            THEN 'Sim' ELSE 'Não' END MULTICTE,
       NVL(MDE.IGNORAR_IMPORTACAO, 0) IGNORAR_IMPORTACAO, MDE.NSU, MDE.CODIGO_EMPRESA, MDE.DHEMI,
       F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE
  FROM XELPA_FIS.MDE_CONSULTARETORNO MDE
  LEFT JOIN LATERAL (
       SELECT CAST((xpath('//c:cteProc/c:CTe/c:infCte/c:emit/c:CNPJ/text()', D.DOC, D.NS))[1] AS VARCHAR) CNPJ,
              CAST((xpath('//c:cteProc/c:CTe/c:infCte/c:emit/c:xNome/text()', D.DOC, D.NS))[1] AS VARCHAR) NOME,
              CASE WHEN CAST((xpath('//c:cteProc/c:CTe/c:infCte/c:vPrest/c:vTPrest/text()', D.DOC, D.NS))[1] AS VARCHAR)
                        ~ '^[0-9]+([.][0-9]+)?$'
                   THEN CAST(CAST((xpath('//c:cteProc/c:CTe/c:infCte/c:vPrest/c:vTPrest/text()', D.DOC, D.NS))[1]
                                  AS VARCHAR) AS NUMERIC(15, 2)) END VALOR
         FROM (SELECT CAST(X.ARQUIVO_XML AS XML) DOC, ARRAY[ARRAY['c', 'http://www.portalfiscal.inf.br/cte']] NS
                 FROM XELPA_FIS.MDE_XMLNFE X
                WHERE X.CHAVE = MDE.CHAVE AND MDE.TIPO_CONSULTA = 'CTE'
                  AND xml_is_well_formed_document(X.ARQUIVO_XML)) D) CT ON TRUE
  CROSS JOIN LATERAL (
       SELECT CASE WHEN MDE.DHEMI ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}'
                   THEN CAST(REPLACE(SUBSTR(MDE.DHEMI, 1, 19), 'T', ' ') AS TIMESTAMP(0)) END DTEMISSAO) EMI
  LEFT JOIN LATERAL (
       SELECT FO.CODIGO_FORNECEDOR, FO.RAZAO_SOCIAL FROM XELPA_MAT.FORNECEDOR FO
        WHERE xelpa.normaliza_documento(FO.CGC) = xelpa.normaliza_documento(COALESCE(CT.CNPJ, MDE.CNPJ_EMITENTE))
        ORDER BY FO.CODIGO_FORNECEDOR LIMIT 1) F ON TRUE
  LEFT JOIN LATERAL (
       SELECT CL.CODIGO_CLIENTE FROM XELPA_FIN.CLIENTE CL
        WHERE xelpa.normaliza_documento(CL.CGC) = xelpa.normaliza_documento(COALESCE(CT.CNPJ, MDE.CNPJ_EMITENTE))
        ORDER BY CL.CODIGO_CLIENTE LIMIT 1) C ON TRUE
  LEFT JOIN LATERAL (
       SELECT HM.EVENTO FROM XELPA_NFE.HISTORICO_MANIFESTO HM
        WHERE HM.CHAVE_ACESSO = MDE.CHAVE
        ORDER BY HM.ID_HISTORICO_MANIFESTO DESC LIMIT 1) H ON TRUE
 WHERE MDE.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND (CAST(EMI.DTEMISSAO AS DATE) BETWEEN :DATA_INICIAL AND :DATA_FINAL OR :ELIMINAR_FILTRO_DATA = 1)
   AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA N WHERE N.CHAVE_ACESSO_NFE = MDE.CHAVE)
   AND NVL(MDE.IGNORAR_IMPORTACAO, 0) = :IGNORAR_IMPORTACAO
   /*FILTRO*/
 ORDER BY MDE.ID_MDECONSULTARETORNO DESC)SQL";

// The company's document-manager settings: the password only as whether one is set.
const char* const kSqlParametrosEDoc =
    R"SQL(SELECT P.XML_USUARIO, LOWER(P.XML_HOST) XML_HOST, P.XML_PORTA, P.XML_GRUPO,
       CASE WHEN xelpa_nfe.senha_xml(P.CODIGO_EMPRESA) IS NULL THEN 0 ELSE 1 END XML_SENHA_CONFIGURADA,
       P.EDOC_SERIE_SCAN, P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, xelpa.normaliza_documento(E.CGC) CNPJ,
       P.IDENTIFICACAO_AMBIENTE_NFE, UF.FUSO_HORARIO, E.UF, NVL(P.XML_HTTPS, 0) XML_HTTPS
  FROM XELPA_NFE.PARAMETROS P
  JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA
  LEFT JOIN XELPA_MAT.ESTADO UF ON UF.UF = E.UF
 WHERE P.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN xelpa_pkg_xelpa.get_empresa() ELSE :CODIGO_EMPRESA END)SQL";

// Used both as the dataset field and as the grid column name, so it has to stay equal to the alias
// "CHECK" in kSqlImportaXml. A row counts as checked when the value is exactly 1.
const QString kCheck = QStringLiteral("CHECK");
// The counts and geraNotaDoMarcado compare the row's SITUACAO with this text as it stands, in
// upper case; the row painting upper-cases the field first.
const QString kAutorizada = QStringLiteral("AUTORIZADA");

// A core::Exception already carries its message as a QString; any other standard exception has
// only bytes, which are read as UTF-8 so that accents survive in the result box.
QString textoDoErro(const std::exception& e) {
    const auto* c = dynamic_cast<const core::Exception*>(&e);
    return c ? c->Message() : QString::fromUtf8(e.what());
}

} // namespace

// The two texts are those the search's CASE gives for a key with at least one event:
// 'Sim/Confirmado' for event '1' or 'CO', 'Sim' for another one. 'Não', an empty text and a null
// value all count as no manifest. A change to the CASE has to be repeated here and in the row
// painting.
bool TemManifesto(const QVariant& mde) {
    const QString texto = mde.toString();
    return texto == u"Sim" || texto == u"Sim/Confirmado";
}

// Replaces the whole set of functions, not only those filled in: a member left empty in the new
// value is empty afterwards, even if an earlier registration had set it.
void DefinePortaImportador(PortaImportador p) {
    porta() = std::move(p);
}

// The reference is to the shared instance, not a copy, so whoever keeps it sees a later
// registration too.
const PortaImportador& PortaDoImportador() {
    return porta();
}

// ------------------------------------------------------------------ the tab

TF_Nota_Entrada_Novo_ImportacaoXml::TF_Nota_Entrada_Novo_ImportacaoXml(TF_Nota_Entrada_Novo& registro,
                                                                       QWidget* aba)
    : QWidget(aba)
    , m_registro(registro) {
    // Has to come first: the grid, buttons and labels used in the rest of the constructor are
    // created by it.
    setupUi(this);
    // The tab page must already have a layout, since the pointer is used without a test; the page
    // then resizes this widget and, as its parent, owns it.
    aba->layout()->addWidget(this);
    Q_ImportaXML = CriaConsulta(this, QStringLiteral("Q_ImportaXML"), QString::fromUtf8(kSqlImportaXml));
    Q_ImportaXML->UpdateObject()->setObjectName(QStringLiteral("UpImportaXML"));
    DS_ImportaXML = new db::DataSource(this, Q_ImportaXML);
    DS_ImportaXML->setObjectName(QStringLiteral("DS_ImportaXML"));
    Q_ParametrosEDoc =
        ConsultaDaTela(this, "Q_ParametrosEDoc", nullptr, QString::fromUtf8(kSqlParametrosEDoc));
    SQLOriginalImportaXML = Q_ImportaXML->SQL().Text();

    ui::DBGrid& grade = *view_ImportacaoXml;
    grade.SetDataSource(DS_ImportaXML);
    // The rows are not edited through the cells: the check mark changes only by the handler bound
    // with LigaMarcacao and by the three selection buttons.
    grade.SetReadOnly(true);
    grade.SetRowSelect(true);
    ColunasGrade(grade, "",
                 {{.campo = "CHECK", .titulo = " ", .largura = 24, .caixa = true},
                  {"SITUACAO", "Situação", 95},
                  {"SERIE", "Série", 40},
                  {"NNF", "Documento", 70},
                  {"VALORTOTAL", "Valor Total", 95, "###,###,##0.00"}});
    ColunasGrade(grade, "Emitente", {{"CNPJ", "CNPJ / CPF", 130}, {"NOMEEMITENTE", "Nome Emitente", 250}});
    // The hidden columns at the end are not for the user. Among them are the values the row
    // painting and the history button read by name (MDE, CADASTRADO, EVENTO,
    // CIENCIAOPERACAO_CONFIRMADA), so one should not be dropped merely because it is invisible.
    ColunasGrade(grade, "",
                 {{"XML", "XML", 40},
                  {"DTEMISSAO", "Emissão", 115, "dd/mm/yyyy hh:nn"},
                  {"ESPECIE", "Esp.", 40},
                  {"MDEDESCRICAO", "MDe", 195},
                  {"CHAVE", "Chave", 310},
                  {"MULTICTE", "Multi Cte", 60},
                  {.campo = "DTAUTORIZACAO", .visivel = false},
                  {.campo = "MDE", .visivel = false},
                  {.campo = "CADASTRADO", .visivel = false},
                  {.campo = "EVENTO", .visivel = false},
                  {.campo = "ARQUIVO_XML_INVALIDO", .visivel = false},
                  {.campo = "CIENCIAOPERACAO_CONFIRMADA", .visivel = false},
                  {.campo = "ID_MDECONSULTARETORNO", .visivel = false}});
    // The six rules of the manifest state, the first that matches; a document that is not
    // authorised is struck through whatever its state.
    grade.SetOnCustomDraw([this](int row, int, ui::CellStyle& style) {
        const auto v = [&](const char* campo) {
            return view_ImportacaoXml->Value(row, QLatin1String(campo)).toString();
        };
        const QString mde = v("MDE"), xml = v("XML"), evento = v("EVENTO"),
                      ciencia = v("CIENCIAOPERACAO_CONFIRMADA");
        // The search itself gives 'Não' in every row, because its NOT EXISTS already leaves out
        // the keys that an invoice holds; its rows therefore go on to the colour rules.
        const bool cadastrado = v("CADASTRADO") != u"Não";
        style.foreground = Qt::black;
        // Leaves before the colour rules, so a struck-through row stays black: its manifest state
        // is not shown by colour.
        if (v("SITUACAO").toUpper() != kAutorizada) {
            style.strikeOut = true;
            return;
        }
        if (cadastrado)
            return;
        // The colours are the legend's (its style sheet is applied once the label is polished).
        const auto legenda = [&](const QLabel* rotulo) {
            rotulo->ensurePolished();
            style.foreground = rotulo->palette().color(QPalette::WindowText);
        };
        // Both are false for a key without events. The order of the rules matters for the last
        // one, which takes what the earlier ones left: 'Sim', XML 'Não', event '2' and ciência 'S'
        // is coloured as manifested, while the same row with ciência 'N' falls through to pending.
        // A combination that fits no rule, such as MDE 'Não' with XML 'Sim', stays black.
        const bool sim = mde == u"Sim", confirmado = mde == u"Sim/Confirmado";
        if (mde == u"Não" && xml == u"Não" && ciencia == u"N")
            legenda(lbLegendaPendente);
        else if (sim && xml == u"Não" && (evento == u"2" || evento == u"CC") && ciencia == u"S")
            legenda(lbLegendaManifestado);
        else if (confirmado && xml == u"Não" && (evento == u"1" || evento == u"CO") && ciencia == u"S")
            legenda(lbLegendaConfirmado);
        else if (sim && xml == u"Não" && EventosRecusaOuNaoRealizada().contains(evento) && ciencia == u"S")
            legenda(lbLegendaDesconhecimento);
        else if ((sim || confirmado) && xml == u"Sim" && ciencia == u"S")
            legenda(lbLegendaXmlBaixado);
        else if ((sim || confirmado) && ciencia == u"N")
            legenda(lbLegendaPendente);
    });
    // The first function decides row by row whether the cell shows its button, the second runs on
    // the click. The click goes to the register's handler because the invoices tab uses the same
    // one.
    LigaBotaoHistorico(
        grade, QStringLiteral("MDEDESCRICAO"),
        [this](int row) { return TemManifesto(view_ImportacaoXml->Value(row, QStringLiteral("MDE"))); },
        [this] { m_registro.cxEditRepository1ButtonItem1PropertiesButtonClick(); });
    // The check column is changed by a click on it or by the space bar, and posted at once.
    LigaMarcacao(grade, kCheck, this, [this] { view_ImportacaoXmlCheckPropertiesEditValueChanged(); });
    // Opening, moving and closing all lead to the same handler, since each can change which
    // document is current or leave none. Without the closing event the fetch button could stay
    // enabled over a closed query.
    Q_ImportaXML->AfterScroll += [this](db::DataSet&) {
        Q_ImportaXMLAfterScroll();
    };
    Q_ImportaXML->AfterOpen += [this](db::DataSet&) {
        Q_ImportaXMLAfterScroll();
    };
    Q_ImportaXML->AfterClose += [this](db::DataSet&) {
        Q_ImportaXMLAfterScroll();
    };

    ui::Connect(b_importa_nota, &QToolButton::clicked, this, [this] { b_importa_notaClick(); });
    ui::Connect(b_mde, &QToolButton::clicked, this, [this] { b_mdeClick(); });
    ui::Connect(btnIgnorarImportacao, &QToolButton::clicked, this, [this] { btnIgnorarImportacaoClick(); });
    ui::Connect(btnDesfazerIgnorarImportacao, &QToolButton::clicked, this,
                [this] { btnDesfazerIgnorarImportacaoClick(); });
    ui::Connect(btnForcarDownloadXML, &QToolButton::clicked, this, [this] { btnForcarDownloadXMLClick(); });
    ui::Connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    ui::Connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    ui::Connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
    ui::Connect(btnExportaExcel, &QToolButton::clicked, this, [this] { btnExportaExcelClick(); });
    ui::Connect(cbExibiDocumentosImportacaoXmllgnorada, &QCheckBox::clicked, this,
                [this] { cbExibiDocumentosImportacaoXmllgnoradaClick(); });
    ui::Connect(cxButton2, &QToolButton::clicked, this, [this] { m_registro.cxButton2Click(); });
    // The manual load and the server download are not offered.
    b_download->setEnabled(false);
    cxButton1->setEnabled(false);
    // Only the starting state, while the query is still closed; from the first opening on,
    // Q_ImportaXMLAfterScroll decides it by the current row.
    btnForcarDownloadXML->setEnabled(false);
}

// Runs the tab's search with the register's filters. The flag tells whether the result box is
// emptied: the actions that search again only to refresh the list pass false, so that the messages
// they have just written stay readable.
void TF_Nota_Entrada_Novo_ImportacaoXml::Localiza(bool limpaResultado) {
    ExigeEmpresa(m_registro);
    ui::HourGlass espera;
    if (limpaResultado)
        redtResultado->clear();
    db::Query& q = *Q_ImportaXML;
    // Builds the text from the untouched original and applies the search bar, through
    // ColunaPesquisa, and the two dates. The ignore parameter is bound after this and before the
    // opening, as it belongs to this tab alone.
    PreparaPesquisaDaAba(m_registro, q, SQLOriginalImportaXML, &ColunaPesquisa, *cxDataInicial, *cxDataFinal);
    // Q_ImportaXMLBeforeOpen: only the ignored documents while the box is checked.
    q.ParamByName(QStringLiteral("IGNORAR_IMPORTACAO"))
        .SetAsInteger(cbExibiDocumentosImportacaoXmllgnorada->isChecked() ? 1 : 0);
    q.Open();
    // The search may also run while another tab is in front; the focus then stays where the user
    // is.
    if (m_registro.pgPrincipal->currentWidget() == m_registro.tsImportacaoXML)
        view_ImportacaoXml->setFocus();
}

void TF_Nota_Entrada_Novo_ImportacaoXml::Q_ImportaXMLAfterScroll() {
    const db::Query& q = *Q_ImportaXML;
    // The order of the tests matters: the field is read only on an open query with a row. This
    // also makes the handler usable from the closing event, where the result is simply a disabled
    // button.
    btnForcarDownloadXML->setEnabled(q.Active() && !q.IsEmpty() &&
                                     q.FieldByName(QStringLiteral("XML")).AsString() == u"Não");
}

// Counts over the loaded rows by column index, without moving the cursor, so the current row stays
// put and no scroll event runs. A closed query gives 0, and a null mark reads as 0 and is not
// counted.
int TF_Nota_Entrada_Novo_ImportacaoXml::ContaRecebidosMarcados() const {
    const db::Query& q = *Q_ImportaXML;
    if (!q.Active())
        return 0;
    const int check = q.FieldByName(kCheck).Index();
    int n = 0;
    for (int r = 0; r < q.LoadedRowCount(); ++r)
        n += q.RowValue(r, check).toInt() == 1 ? 1 : 0;
    return n;
}

// Like ContaRecebidosMarcados, but a checked row counts only when it is authorised: with three
// rows checked, one of them CANCELADA, this gives 2 where the other gives 3. The invoice import
// relies on this count, the manifest on the other.
int TF_Nota_Entrada_Novo_ImportacaoXml::ContaRecebidosAutorizados() const {
    const db::Query& q = *Q_ImportaXML;
    if (!q.Active())
        return 0;
    const int check = q.FieldByName(kCheck).Index();
    const int situacao = q.FieldByName(QStringLiteral("SITUACAO")).Index();
    int n = 0;
    for (int r = 0; r < q.LoadedRowCount(); ++r)
        n += q.RowValue(r, check).toInt() == 1 && q.RowValue(r, situacao).toString() == kAutorizada ? 1 : 0;
    return n;
}

void TF_Nota_Entrada_Novo_ImportacaoXml::ExibeResultado(const QString& texto, const QColor& cor,
                                                        bool negrito) {
    // A cursor of its own at the end of the document, so a selection the user has made in the box
    // is neither moved nor overwritten.
    QTextCursor cursor(redtResultado->document());
    cursor.movePosition(QTextCursor::End);
    // Starts a new line only when there is text already, otherwise the first message would stand
    // under a blank line. An empty text still gets its own block, which geraNotaDoMarcado uses as
    // a separator.
    if (!redtResultado->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat formato;
    formato.setForeground(cor);
    formato.setFontWeight(negrito ? QFont::Bold : QFont::Normal);
    cursor.insertText(texto, formato);
    redtResultado->verticalScrollBar()->setValue(redtResultado->verticalScrollBar()->maximum());
    redtResultado->repaint();
    // Lets the line appear while a long action is still running. User input is held back, so a
    // click cannot start a second action in the middle of the first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TF_Nota_Entrada_Novo_ImportacaoXml::ColunaPesquisa(const QString& campo) {
    if (campo == u"Documento")
        return QStringLiteral("MDE.NNF");
    if (campo == u"Chave de Acesso")
        return QStringLiteral("MDE.CHAVE");
    // The issuer by its supplier code or, for a client, by its client code.
    if (campo == u"Código Emitente")
        return QStringLiteral("NVL(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE)");
    if (campo == u"CPF/CNPJ Emitente")
        return QStringLiteral("MDE.CNPJ_EMITENTE");
    return QStringLiteral("UPPER(MDE.NOME_EMITENTE)");
}

// ------------------------------------------------------------------ selection

void TF_Nota_Entrada_Novo_ImportacaoXml::view_ImportacaoXmlCheckPropertiesEditValueChanged() {
    // Turns the current row's mark and then compares its kind with that of every other checked
    // row. An NF-e and a CT-e may not be checked together, because the manifest sends one event
    // for the whole selection.
    db::Query& q = *Q_ImportaXML;
    if (!AlternaMarca(q, kCheck))
        return;
    const QString especie = q.FieldByName(QStringLiteral("ESPECIE")).AsString();
    const int check = q.FieldByName(kCheck).Index();
    const int especies = q.FieldByName(QStringLiteral("ESPECIE")).Index();
    // The row just marked is the reference and never differs from itself. With an NF-e checked and
    // a CT-e clicked, the loop stops at the NF-e and it is the CT-e, the current row, that loses
    // its mark; the earlier selection is kept.
    for (int r = 0; r < q.LoadedRowCount(); ++r)
        if (q.RowValue(r, check).toInt() == 1 && q.RowValue(r, especies).toString() != especie) {
            ExibeResultado(QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!"), Qt::red);
            // The mark was already posted, so it has to be taken back by a second edit before the
            // stop; after ui::Abort nothing here would run.
            q.Edit();
            q.FieldByName(kCheck).SetAsInteger(0);
            q.Post();
            ui::Abort();
        }
}

// This and the inversion do not go through the check of a single click, so they can leave both
// kinds selected. b_mdeClick therefore tests the kinds again before it sends anything.
void TF_Nota_Entrada_Novo_ImportacaoXml::b_SelecionarTodosClick() {
    MarcaTodos(*Q_ImportaXML, kCheck, Marcacao::Todos);
}

void TF_Nota_Entrada_Novo_ImportacaoXml::b_DesmarcarTodosClick() {
    MarcaTodos(*Q_ImportaXML, kCheck, Marcacao::Nenhum);
}

void TF_Nota_Entrada_Novo_ImportacaoXml::b_InverterSelecaoClick() {
    MarcaTodos(*Q_ImportaXML, kCheck, Marcacao::Inverte);
}

// ------------------------------------------------------------------ ignore, force, export, history

void TF_Nota_Entrada_Novo_ImportacaoXml::ignoraImportacao(int ignorar, const QString& pergunta) {
    // Shared by ignoring (1) and undoing (0). It acts on the current row, not on the checked ones,
    // and does nothing on a closed or empty list.
    db::Query& q = *Q_ImportaXML;
    if (!q.Active() || q.IsEmpty())
        return;
    if (ui::MessageDlg(pergunta, ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    IgnoraDocumentoRecebido(q.FieldByName(QStringLiteral("ID_MDECONSULTARETORNO")).AsChave(), ignorar);
    // The search filters by the same flag that was just written, so the document leaves the list
    // shown: an ignored one disappears while the box is unchecked, a restored one while it is
    // checked. The result box is kept.
    Localiza(false);
}

void TF_Nota_Entrada_Novo_ImportacaoXml::btnIgnorarImportacaoClick() {
    ignoraImportacao(
        1, QStringLiteral("Deseja realmente marcar esse documento como \"Importação de XML ignorada\"?"));
}

void TF_Nota_Entrada_Novo_ImportacaoXml::btnDesfazerIgnorarImportacaoClick() {
    ignoraImportacao(
        0, QStringLiteral("Deseja realmente desmarcar esse documento como \"Importação de XML ignorada\"?"));
}

void TF_Nota_Entrada_Novo_ImportacaoXml::cbExibiDocumentosImportacaoXmllgnoradaClick() {
    // The buttons follow the box whatever the search gives.
    try {
        m_registro.btnLocalizaClick();
    } catch (...) {
        MostraBotoesIgnorar();
        // The search's own stop or error has to go on to the caller; the handler only makes sure
        // the buttons are right before it does.
        throw;
    }
    MostraBotoesIgnorar();
}

// Exactly one of the two buttons is visible, by the same box that Localiza turns into the search's
// parameter: while it is checked the list holds only ignored documents, and only undoing makes
// sense.
void TF_Nota_Entrada_Novo_ImportacaoXml::MostraBotoesIgnorar() {
    btnIgnorarImportacao->setVisible(!cbExibiDocumentosImportacaoXmllgnorada->isChecked());
    btnDesfazerIgnorarImportacao->setVisible(cbExibiDocumentosImportacaoXmllgnorada->isChecked());
}

// Moves the cursor to the key when it is listed. On a closed query the answer is false and no
// search is attempted.
bool TF_Nota_Entrada_Novo_ImportacaoXml::PosicionaChave(const QString& chave) {
    return Q_ImportaXML->Active() && Q_ImportaXML->Locate(QStringLiteral("CHAVE"), chave);
}

// Asks for the XML of the current document, searches again and goes back to the same key to see
// whether the XML has arrived.
void TF_Nota_Entrada_Novo_ImportacaoXml::btnForcarDownloadXMLClick() {
    db::Query& q = *Q_ImportaXML;
    if (!q.Active() || q.IsEmpty())
        return;
    const QString chave = q.FieldByName(QStringLiteral("CHAVE")).AsString();
    const auto texto = [&q](const char* campo) {
        return q.FieldByName(QLatin1String(campo)).AsString();
    };
    // All values are read before the request, because the new search replaces the rows they come
    // from; the key is kept apart for the way back.
    const DocumentoRecebido documento{.id = q.FieldByName(QStringLiteral("ID_MDECONSULTARETORNO")).AsChave(),
                                      .empresa = q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value(),
                                      .especie = texto("ESPECIE"),
                                      .dhemi = texto("DHEMI"),
                                      .nnf = texto("NNF"),
                                      .chave = chave,
                                      .nsu = texto("NSU"),
                                      .handle = texto("HANDLE")};
    // The grid stays still until the cursor is back on the key, whatever ends the action.
    q.DisableControls();
    // Enabling the controls in a destructor covers the normal end as well as a stop or an error
    // from the request or the search. A plain call at the end would leave the grid frozen in those
    // cases.
    struct Libera {
        db::Query& q;
        ~Libera() { q.EnableControls(); }
    } libera{q};
    PedeXmlDoDocumento(documento);
    Localiza(false);
    const bool listada = PosicionaChave(chave);
    // The document may be missing from the new list, and the cursor then stands on some other row
    // or none; testing that first keeps another document's XML state from being taken for this
    // one's.
    if (!listada || q.FieldByName(QStringLiteral("XML")).AsString() == u"Não")
        ui::MessageDlg(QStringLiteral("Arquivo de importação não disponivel no eDoc no momento."),
                       ui::mtWarning, ui::mbOK);
}

void TF_Nota_Entrada_Novo_ImportacaoXml::btnExportaExcelClick() {
    if (Q_ImportaXML->Active() && !Q_ImportaXML->IsEmpty())
        ExportaGridExcel(*view_ImportacaoXml);
}

// ------------------------------------------------------------------ an invoice from one document

QString TF_Nota_Entrada_Novo_ImportacaoXml::MensagemNotaCancelada(const QString& situacao) {
    // An empty text means that nothing forbids the import, so callers use the result both as the
    // test and as the message. The comparison ignores case.
    return situacao.toUpper() == u"CANCELADA"
               ? QStringLiteral("Operação não permitida, a Nota está Cancelada.")
               : QString();
}

QString TF_Nota_Entrada_Novo_ImportacaoXml::VersaoXML(const QByteArray& xml, const QString& especie) const {
    // Empty when no version reader is registered, and ImportaDocumentoRecebido lets an empty
    // version pass; without a reader the version rule is thus not applied.
    const PortaImportador& p = porta();
    return p.versao ? p.versao(xml, especie.toUpper() == u"CTE") : QString();
}

void TF_Nota_Entrada_Novo_ImportacaoXml::b_importa_notaClick() {
    // Only authorised rows are counted, so a cancelled document checked along with one authorised
    // document does not prevent the import: the count is 1 and geraNotaDoMarcado takes the
    // authorised one.
    const int autorizados = ContaRecebidosAutorizados();
    if (autorizados == 0) {
        ExibeResultado(QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!"), Qt::red);
        ui::Abort();
    }
    if (autorizados > 1) {
        const QString texto = QStringLiteral("Não é permitido selecionar mais que 1 nota simultaneamente!");
        ExibeResultado(texto, Qt::red);
        ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    // Emptied before the attempt, so that what is in the box afterwards belongs to this document
    // alone.
    redtResultado->clear();
    const bool falhou = geraNotaDoMarcado();
    // After a failure the messages are kept, after a success the box is emptied. A stop raised
    // inside the import leaves the handler before this line: the list is then not searched again,
    // and the marks and the message remain.
    Localiza(!falhou);
}

// Returns true when the document was refused. It needs a checked authorised row, which
// b_importa_notaClick has already counted; without one the row index would stay at -1. The tests
// run from the stored XML to the authority's state, then the manifest, and the first that fails
// gives the message.
bool TF_Nota_Entrada_Novo_ImportacaoXml::geraNotaDoMarcado() {
    db::Query& q = *Q_ImportaXML;
    const int check = q.FieldByName(kCheck).Index();
    const int situacao = q.FieldByName(QStringLiteral("SITUACAO")).Index();
    int linha = -1;
    for (int r = 0; r < q.LoadedRowCount() && linha < 0; ++r)
        if (q.RowValue(r, check).toInt() == 1 && q.RowValue(r, situacao).toString() == kAutorizada)
            linha = r;
    // Every value of the step is the checked row's, whichever row is current.
    const auto valor = [&](const char* campo) {
        return q.RowValue(linha, q.FieldByName(QLatin1String(campo)).Index());
    };
    const QString chave = valor("CHAVE").toString();
    const QString especie = valor("ESPECIE").toString();
    const QVariant empresa = valor("CODIGO_EMPRESA");
    // The event is the newest in the key's history, by its highest id, so a refusal followed by
    // another event no longer counts by itself. A key without events gives an empty text.
    const QString evento = valor("EVENTO").toString();
    bool falhou = false;
    if (valor("XML").toString() == u"Não") {
        ExibeResultado(QStringLiteral("XML não encontrado! Chave de acesso: ") + chave, Qt::red);
        falhou = true;
    } else {
        // The answer is a text that is searched for words, not a code. Cancellation is tested
        // first; an answer with neither word is taken as the reason for the refusal and shown as
        // it came.
        const QString retorno = SituacaoDaChave(empresa, especie.toUpper(), chave);
        if (retorno.contains(QStringLiteral("CANCELADA"))) {
            const std::optional<core::Decimal> id = core::DecimalFromVariant(valor("ID_MDECONSULTARETORNO"));
            // Records the cancellation on the received document before the user is told, so the
            // mark is made whatever happens with the dialog.
            MarcaDocumentoCancelado(core::Chave(id ? id->ToInt64(core::RoundingMode::HalfEven) : 0));
            const QString texto =
                (especie.toUpper() == u"CTE"
                     ? QStringLiteral("Esse CT-e foi cancelado na SEFAZ! Chave de acesso: ")
                     : QStringLiteral("Essa NF-e foi cancelada na SEFAZ! Chave de acesso: ")) +
                chave;
            ExibeResultado(texto, Qt::red);
            ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
            falhou = true;
        } else if (!retorno.contains(kAutorizada)) {
            ExibeResultado(retorno, Qt::red);
            falhou = true;
        } else if (const QString cancelada = MensagemNotaCancelada(valor("SITUACAO").toString());
                   !cancelada.isEmpty()) {
            ExibeResultado(cancelada + QStringLiteral(" Chave de acesso: ") + chave, Qt::red);
            falhou = true;
        } else if (EventoImpedeEntrada(evento)) {
            ExibeResultado(QStringLiteral("Não é permitido gerar entrada quando o evento do Manifesto é "
                                          "\"Desconhecimento da Operação\", \"Operação não realizada\" ou "
                                          "\"Desacordo(CTe)\"! Chave de acesso: ") +
                               chave,
                           Qt::red);
            falhou = true;
        } else {
            ImportaDocumentoRecebido(empresa, chave, especie, valor("NNF").toString());
        }
    }
    if (falhou) {
        // Closes each refusal with the key and a blank line, after the message that gave the
        // reason.
        ExibeResultado(QStringLiteral("Não foi gerado Entrada para a Chave de acesso: ") + chave, Qt::red);
        ExibeResultado(QString(), Qt::black);
    }
    return falhou;
}

void TF_Nota_Entrada_Novo_ImportacaoXml::ImportaDocumentoRecebido(const QVariant& empresa,
                                                                  const QString& chave,
                                                                  const QString& especie, const QString&) {
    // Takes one received document to the importer's screen: stored XML, version, binding and key
    // for both kinds, then the checks that apply to an NF-e alone. Each failed check ends the
    // method by ui::Abort, so the caller's own failure text is not added.
    const PortaImportador& p = porta();
    if (!p.cria) {
        ui::MessageDlg(kRecursoIndisponivel, ui::mtInformation, ui::mbOK);
        ui::Abort();
    }
    // Does not come back to its caller, since ui::Abort raises. The code below counts on this:
    // after an emptiness test that calls it, the fields are read without a further test.
    const auto para = [this](const QString& texto) {
        ExibeResultado(texto, Qt::red);
        ui::Abort();
    };
    Q_ParametrosEDoc->Close();
    Q_ParametrosEDoc->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(empresa.toDouble());
    Q_ParametrosEDoc->Open();
    m_registro.codEmpresa = empresa;
    // Gives an empty text when the company has no parameter row, so the missing row is no error
    // here: the importer receives an empty UF and the environment test further down is simply not
    // met.
    const auto parametro = [this](const char* nome) {
        return Q_ParametrosEDoc->IsEmpty()
                   ? QString()
                   : Q_ParametrosEDoc->FieldByName(QLatin1String(nome)).AsString().trimmed();
    };
    const bool cte = especie.toUpper() == u"CTE";

    QByteArray xml;
    // Declared outside the try because the NF-e checks and the final display still need it. It is
    // destroyed when this method ends, so nothing may keep a pointer to it beyond that.
    std::unique_ptr<ImportadorDocumentoRecebido> importador;
    // The stored XML, its version and the binding; a failure names its text and the key.
    try {
        const auto q = AbreConsulta(
            QStringLiteral("SELECT n.arquivo_xml FROM xelpa_fis.mde_xmlnfe n WHERE n.chave = :CHAVE"),
            {{QStringLiteral("CHAVE"), chave.trimmed()}});
        if (q->IsEmpty())
            para(QStringLiteral("Erro ao importar XML da Chave de Acesso: ") + chave +
                 QStringLiteral(" não encontrada!"));
        xml = XmlDoTexto(q->FieldByName(QStringLiteral("ARQUIVO_XML")).AsString());
        // A document without a readable version goes on to the importer, which says what it is not.
        const QString versao = VersaoXML(xml, especie);
        // A CT-e may be 3.00 or 4.00, an NF-e only 4.00: version 3.00 passes for the first and
        // stops the second. The comparison is by text, so "4.0" would not pass.
        if (!versao.isEmpty() && (cte ? versao != u"4.00" && versao != u"3.00" : versao != u"4.00"))
            para(QStringLiteral(
                     "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!") +
                 (cte ? QString() : QStringLiteral(" Chave de Acesso: ") + chave));
        importador = p.cria(&m_registro);
        // The importer is told the company, the state, the key and the kind before it receives the
        // XML; the key, the issuer and the recipient are asked of it only after ExecutaWS.
        importador->Define(core::Chave(empresa.toLongLong()), parametro("UF"), chave,
                           cte ? QStringLiteral("CTE") : QStringLiteral("NFE"));
        importador->ExecutaWS(xml, cte ? QStringLiteral("CTE") : QStringLiteral("NFE"));
        // Guards against a stored XML that belongs to another document than the row it was found
        // under. An empty answer means the keys agree.
        if (const QString divergente = ChaveDivergente(importador->Chave(), chave); !divergente.isEmpty())
            para(divergente);
    } catch (const core::EAbort&) {
        // The stops made by para inside this block have already shown their text. They pass
        // through untouched, otherwise the handler below could report them a second time as an
        // import error.
        throw;
    } catch (const std::exception& e) {
        para(QStringLiteral("Erro ao importar XML: ") + textoDoErro(e) +
             QStringLiteral(" - Chave de Acesso: ") + chave);
    }

    // A CT-e skips all of this: no test for an existing invoice, recipient or supplier is made
    // here, and the importer's screen opens without a supplier defined by this method.
    if (!cte) {
        const QVariantMap daNota = {{QStringLiteral("CODIGO_EMPRESA"), empresa.toDouble()},
                                    {QStringLiteral("CHAVE_ACESSO"), chave}};
        // Q_ConsultaNota
        const auto nota =
            AbreConsulta(QStringLiteral("SELECT NOTA_ENTRADA, DATA_ENTRADA FROM XELPA_MAT.NOTA_ENTRADA\n"
                                        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                                        "   AND CHAVE_ACESSO_NFE = :CHAVE_ACESSO"),
                         daNota);
        // The list already leaves out documents with an invoice, but only as of the last search;
        // one may have been saved since, here or by another user, so the key is looked up again.
        if (!nota->IsEmpty())
            para(QStringLiteral(
                     "Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\n\n"
                     "Documento: ") +
                 nota->FieldByName(QStringLiteral("NOTA_ENTRADA")).AsString() +
                 QStringLiteral("\nData de Entrada: ") +
                 nota->FieldByName(QStringLiteral("DATA_ENTRADA"))
                     .AsDateTime()
                     .toString(QStringLiteral("dd/MM/yyyy")) +
                 QStringLiteral("\nChave de Acesso: ") + chave);
        // Q_CNPJDestinatario: the recipient is compared as a tax id (the company's has its marks),
        // in production only.
        const auto cgc = AbreConsulta(
            QStringLiteral("SELECT CGC FROM XELPA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
            {{QStringLiteral("CODIGO_EMPRESA"), empresa.toDouble()}});
        const QString cgcEmpresa =
            cgc->IsEmpty() ? QString() : cgc->FieldByName(QStringLiteral("CGC")).AsString();
        // Both sides are normalised, so a formatted and an unformatted number are equal. With
        // another environment value, or none, a different recipient does not stop the import.
        if (parametro("IDENTIFICACAO_AMBIENTE_NFE") == u"1" &&
            NormalizaDocumento(importador->CNPJDestinatario()) != NormalizaDocumento(cgcEmpresa))
            para(
                QStringLiteral(
                    "CNPJ do Destinatário da Nota não confere com a Empresa selecionada. Chave de Acesso: ") +
                chave);
        // The supplier of the issuer's tax id, compared as tax ids (entities keep theirs formatted).
        const auto fornecedor = AbreConsulta(
            QStringLiteral("SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, E.UF\n"
                           "  FROM XELPA_MAT.FORNECEDOR F, XELPA_VEN.ENTIDADE E\n"
                           " WHERE F.ID_ENTIDADE = E.ID_ENTIDADE\n"
                           "   AND xelpa.normaliza_documento(E.CPF_CNPJ) = xelpa.normaliza_documento(:CGC)\n"
                           " ORDER BY F.CODIGO_FORNECEDOR"),
            {{QStringLiteral("CGC"), importador->CNPJEmitente()}});
        if (fornecedor->IsEmpty())
            para(QStringLiteral("Fornecedor não cadastrado! Chave de Acesso: ") + chave);
        // Several suppliers can share one tax id. The query is ordered by code and its first row
        // is read, so the lowest code is taken; the list's supplier join follows the same order.
        importador->DefineFornecedor(fornecedor->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsChave());
    }
    importador->Mostra();
}

// ------------------------------------------------------------------ the recipient manifest

void TF_Nota_Entrada_Novo_ImportacaoXml::ConfiguraConexaoEDoc() {
    // Loads the selected company's settings for the document manager and leaves them in m_manager,
    // ServerURL and e_delimitador for the sending. It makes no request itself. Missing settings
    // end in an exception, and Q_ParametrosEDoc stays open because b_mdeClick reads the time zone
    // from it.
    Q_ParametrosEDoc->Close();
    // With "<Todas>" the key is 0, which the query's CASE replaces by the session's company.
    Q_ParametrosEDoc->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        .SetAsChave(m_registro.EmpresaSelecionada());
    Q_ParametrosEDoc->Open();
    const edocs::ParametrosManager p = inbound_invoice::ParametrosDaLinha(*Q_ParametrosEDoc);
    // The password itself is not read here; the query only says 1 when one is set.
    const bool senha =
        !Q_ParametrosEDoc->IsEmpty() &&
        Q_ParametrosEDoc->FieldByName(QStringLiteral("XML_SENHA_CONFIGURADA")).AsString() == u"1";
    const QStringList faltam = inbound_invoice::ParametrosQueFaltam(p, senha);
    // Every missing setting is listed before the exception, so the user can complete them all in
    // one go instead of finding them one at a time.
    for (const QString& mensagem : faltam)
        ExibeResultado(mensagem, Qt::red);
    const bool completo = faltam.isEmpty();
    e_delimitador = p.delimitador.isEmpty() ? QStringLiteral("|") : p.delimitador;
    if (!completo)
        throw core::Exception(QStringLiteral("Atenção! Host não configurado para CNPJ ") + p.cnpj);
    // Assigned only once the settings are complete: after a failure the members still hold those
    // of the last successful call.
    m_manager = p;
    ServerURL = m_manager.ServerURL();
    ExibeResultado(QStringLiteral("Conectado no e-Doc (") + ServerURL + QStringLiteral("). CNPJ: ") + p.cnpj,
                   Qt::black);
}

edocs::GerenciadorDocumentos TF_Nota_Entrada_Novo_ImportacaoXml::IdHTTP1() const {
    // Works on a copy, so the password read below goes into the client that is returned and not
    // into m_manager. It is read anew for each client, for the chosen company or, with none, the
    // session's.
    edocs::ParametrosManager p = m_manager;
    const auto q = AbreConsulta(QStringLiteral("SELECT xelpa_nfe.senha_xml(:CODIGO_EMPRESA) XML_SENHA"),
                                {{QStringLiteral("CODIGO_EMPRESA"), m_registro.EmpresaOuAtual().valor()}});
    p.senha = q->FieldByName(QStringLiteral("XML_SENHA")).AsString();
    edocs::GerenciadorDocumentos cliente(std::move(p));
    // Keeps the window painting while the client waits for an answer, without letting clicks or
    // keys through that could start another action meanwhile.
    cliente.aoEsperar = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return cliente;
}

void TF_Nota_Entrada_Novo_ImportacaoXml::b_mdeClick() {
    if (!Q_ImportaXML->Active() || Q_ImportaXML->IsEmpty())
        return;
    if (ContaRecebidosMarcados() == 0) {
        ExibeResultado(QStringLiteral("Nenhuma nota foi selecionada para Manifestar!"), Qt::red);
        ui::Abort();
    }
    // Before the dialog is built, so incomplete settings stop the action at once and not after the
    // user has chosen an event.
    ConfiguraConexaoEDoc();
    TF_Notas_Destinadas_Mde dialogo(&m_registro);
    // Reads the parameter row that ConfiguraConexaoEDoc has just opened; the two cannot change
    // places.
    dialogo.edFuso->setText(Q_ParametrosEDoc->FieldByName(QStringLiteral("FUSO_HORARIO")).AsString());
    dialogo.Memo1->clear();

    const db::Query& q = *Q_ImportaXML;
    const auto coluna = [&](const char* campo) {
        return q.FieldByName(QLatin1String(campo)).Index();
    };
    const int check = coluna("CHECK"), chave = coluna("CHAVE"), especies = coluna("ESPECIE"),
              descricoes = coluna("MDEDESCRICAO"), invalidos = coluna("ARQUIVO_XML_INVALIDO"),
              ciencias = coluna("CIENCIAOPERACAO_CONFIRMADA");
    int contador = 0;
    QString especie, arquivoInvalido, ciencia, primeiraDescricao;
    bool misturadas = false, especiesMisturadas = false, primeiroCte = true;
    QStringList chaves;
    for (int r = 0; r < q.LoadedRowCount(); ++r) {
        if (q.RowValue(r, check).toInt() != 1)
            continue;
        ++contador;
        chaves << q.RowValue(r, chave).toString();
        const QString esta = q.RowValue(r, especies).toString();
        // Comparing each checked row with the one before is enough: if two rows differ anywhere in
        // the selection, some neighbouring pair differs. The empty text before the first row does
        // not count as a kind.
        especiesMisturadas = especiesMisturadas || (!especie.isEmpty() && esta != especie);
        especie = esta;
        arquivoInvalido = q.RowValue(r, invalidos).toString();
        ciencia = q.RowValue(r, ciencias).toString();
        if (esta.toUpper() == u"CTE") {
            const QString descricao = q.RowValue(r, descricoes).toString().toUpper();
            if (primeiroCte) {
                primeiraDescricao = descricao;
                // The first checked CT-e sets the reference. Only being in DESACORDO or not
                // matters: one in DESACORDO with one without any event is a mixture, two with
                // other differing descriptions are not.
                primeiroCte = false;
            } else if ((descricao == u"DESACORDO") != (primeiraDescricao == u"DESACORDO")) {
                misturadas = true;
            }
        }
    }
    // One key per line; EnviaManifesto reads the keys back from this memo and splits it by the
    // same character.
    dialogo.Memo1->setPlainText(chaves.join(QLatin1Char('\n')));
    redtResultado->clear();
    // Both limits are inclusive: 50 keys go through, the 51st stops the sending. The box was
    // emptied just before, so this message stands alone in it.
    if (contador == 0 || contador > 50) {
        ExibeResultado(QStringLiteral("Selecione no mímino 1 chave e no máximo 50 chaves."), Qt::red);
        ui::Abort();
    }
    // A selection made by the select-all button may hold both kinds: one event cannot serve both.
    if (especiesMisturadas) {
        ExibeResultado(QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!"), Qt::red);
        ui::Abort();
    }
    if (especie.toUpper() != u"CTE") {
        // The two CT-e events are taken out for an NF-e. The constants are positions in the full
        // list and a removal shifts what follows, so the order of the two lines matters, and so
        // does the place of the remaining entries: EnviaManifesto reads the current position as
        // one of these constants.
        dialogo.ComboBox1->removeItem(TF_Notas_Destinadas_Mde::CancelamentoDesacordo);
        dialogo.ComboBox1->removeItem(TF_Notas_Destinadas_Mde::Desacordo);
        dialogo.ComboBox1->setCurrentIndex(TF_Notas_Destinadas_Mde::Conhecimento);
        dialogo.ComboBox1->setEnabled(true);
    } else {
        // For a CT-e the event follows from the present state, so all the selected ones must call
        // for the same event.
        if (misturadas) {
            ExibeResultado(
                QStringLiteral(
                    "As chaves selecionadas estão com situação MDe Diferentes. Por favor verifique!"),
                Qt::red);
            ui::Abort();
        }
        // Those already in DESACORDO can only have it cancelled, the others only receive it; the
        // choice is therefore made here and the box is locked.
        dialogo.ComboBox1->setCurrentIndex(primeiraDescricao != u"DESACORDO"
                                               ? TF_Notas_Destinadas_Mde::Desacordo
                                               : TF_Notas_Destinadas_Mde::CancelamentoDesacordo);
        dialogo.ComboBox1->setEnabled(false);
    }
    if (ui::ShowModal(&dialogo) == ui::mrOk)
        EnviaManifesto(especie, arquivoInvalido, ciencia);
}

void TF_Nota_Entrada_Novo_ImportacaoXml::EnviaManifesto(const QString& especie, const QString&,
                                                        const QString&) {
    // The dialog is reached by the global pointer, which is used without a test, so it must still
    // exist: b_mdeClick calls this while its own dialog is in scope. The event, the keys and the
    // justification are all read from it.
    TF_Notas_Destinadas_Mde& dialogo = *F_Notas_Destinadas_Mde;
    ui::HourGlass espera;
    redtResultado->clear();
    // Read again after the dialog has closed, which also writes the connection line back into the
    // emptied box. An exception here comes before the progress bar is shown.
    ConfiguraConexaoEDoc();
    const QStringList linhas = dialogo.Memo1->toPlainText().split(QLatin1Char('\n'));
    // The loop sets the bar to the line index, so three lines need a maximum of 2 for it to end
    // full. With a single line the range is 0 to 0, which Qt draws as a busy indicator.
    ProgressBar1->setMaximum(std::max(0, int(linhas.size()) - 1));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    // Hides the bar when the method is left, also when a sending raises in the middle of the keys.
    struct Esconde {
        QProgressBar* barra;
        ~Esconde() { barra->setVisible(false); }
    } esconde{ProgressBar1};
    const bool cte = especie.toUpper() == u"CTE";
    const int entrada = dialogo.ComboBox1->currentIndex();
    const QString tipo = TF_Notas_Destinadas_Mde::TipoEnviado(entrada);
    // Both CT-e events and the two NF-e refusals carry the text of Memo2. For the other events an
    // empty text is sent, even if the user has typed something there.
    const QString justificativa = cte || entrada == TF_Notas_Destinadas_Mde::Desconhecimento ||
                                          entrada == TF_Notas_Destinadas_Mde::NaoRealizada
                                      ? dialogo.Memo2->toPlainText()
                                      : QString();
    const QString d = e_delimitador;
    // The keys are sent one after the other. If a call raises, the earlier ones stay sent and the
    // later ones are not attempted; blank lines are passed over.
    for (int i = 0; i < linhas.size(); ++i) {
        const QString chave = linhas[i].trimmed();
        if (chave.isEmpty())
            continue;
        ProgressBar1->setValue(i);
        ExibeResultado(QStringLiteral("Chave: ") + chave, Qt::black);
        ExibeResultado(QStringLiteral("Enviando MDe a Sefaz..."), Qt::blue);
        EnviaEventoManifesto(tipo, especie, chave, m_registro.EmpresaSelecionada().valor(), justificativa);
        // An error in the answer only colours its line red: the loop goes on with the next key, so
        // the box ends up with the result of each one.
        for (const LinhaRespostaManifesto& linha : RespostaDoManifesto(chave, d))
            ExibeResultado(linha.texto, linha.erro ? QColor(Qt::red) : QColor(Qt::darkGreen));
    }
}

} // namespace xelpa
