/*
 * Runs a dialog that lists contingency NF-e still in processing or rejected, lets the user tick
 * them and sends the ticked ones through the console's resolve step. Showing the dialog reopens
 * the list, and opening it refreshes the counters. Both processing paths meet in
 * processarSelecionadas, which reads the ticks, records the ids in two database IN-lists and hands
 * the console's own selection query to the resolve; one path first regenerates each NF-e from its
 * source document. One IN-list is emptied for each run, while the other grows for the dialog's
 * lifetime, so processed documents stay listed after their status changes. The console must
 * outlive this dialog, which keeps a reference to it.
 */
#include "edocs/eDoc/U_eDocContingenciaEPEC.h"

#include "edocs/eDoc/U_eDoc.h"
#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QToolButton>

namespace edocs {

// Points to the dialog constructed last, and is null once that one is destroyed.
TF_eDocContingenciaEPEC* F_eDocContingenciaEPEC = nullptr;

namespace {

// The IN-list key of the documents processed in this dialog, and the console's selection key.
constexpr int kChaveProcessados = 2;
// This key is emptied at the start of each run, the processed key only in the constructor. The
// list SQL below spells the processed key as a literal 2, so changing that constant means changing
// the SQL too.
constexpr int kChaveSelecao = 1;

// EPEC NF-e in processing or rejected, and those processed here, of the companies the user may
// see; the counters are the same on every row.
const char* const kSqlNota =
    R"SQL(SELECT CASE WHEN NF.SITUACAO IN ('P', 'D', 'R') THEN 1 ELSE 0 END SEL,
       COALESCE(MD.CODIGO, '55') MODELO, NF.ESPECIE, NF.SERIE, NF.NUMERO_DOCUMENTO,
       SUBSTR(xelpa_nfe.descricao_situacao(NF.SITUACAO), 1, 100) SITUACAO_NOTA,
       SUBSTR(xelpa_nfe.descricao_forma_emissao(NF.FORMA_EMISSAO), 1, 100) MODO,
       NF.CATEGORIA, NF.ID_ENTIDADE_DEST, NF.NOME_DEST, EN.CODIGO_ENTIDADE CODIGO_ENTIDADE_DEST,
       NF.DATA_EMISSAO, NF.DATA_SAIDA_ENTRADA, NF.VALOR_TOTAL, NF.PESO_BRUTO,
       NF.USUARIO_CRIACAO || ' ' || TO_CHAR(NF.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') CRIACAO,
       NF.ID_NOTA_FISCAL, NF.CHAVE_ACESSO, NF.SITUACAO, NF.CODIGO_EMPRESA, NF.TIPO_DOCUMENTO, NF.FORMA_EMISSAO,
       EN.NOME RAZAO,
       COUNT(*) FILTER (WHERE NF.SITUACAO IN ('R', 'P')) OVER () QTD_ERROS,
       COUNT(*) FILTER (WHERE NF.SITUACAO = 'A') OVER () QTD_AUTORIZADOS,
       COUNT(*) OVER () QTD_TOTAL
  FROM XELPA_NFE.NOTA_FISCAL NF
  JOIN XELPA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = NF.ID_ENTIDADE_DEST
  LEFT JOIN XELPA_FIS.MODELO_DOCUMENTO_EFD MD ON MD.ID_MODELO_DOCUMENTO_EFD = NF.ID_MODELO_DOCUMENTO_EFD
 WHERE ((NF.FORMA_EMISSAO = 4 AND NF.SITUACAO IN ('P', 'R'))
        OR NF.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 2))
   AND NF.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS P)
 ORDER BY NF.NUMERO_DOCUMENTO, NF.ID_NOTA_FISCAL)SQL";

// The source document of an NF-e.
const char* const kSqlOrigem =
    "SELECT SEQUENCIAL_NOTA, ORIGEM FROM XELPA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL";

// The items of the source document, by origin.
struct ItensDaOrigem {
    // Compared whole and case-sensitively with the trimmed ORIGEM of the NF-e.
    const char* origem;
    // Must take the source document as :NOTA and return the item id in its first column, the only
    // one read.
    const char* sql;
};
// An origin may have more than one entry, and each match is run in table order. For example, "FE"
// generates the ITEM_ESPECIE_NOTA items and then the ITEM_DESCRICAO_NOTA ones, while "FEA" runs
// only the former and "FEM" only the latter. An origin absent from the table generates no items.
const ItensDaOrigem kItens[] = {
    {"F",
     "SELECT ID_ITEM_SAIDA_PRODUTO FROM XELPA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA "
     "ORDER BY 1"},
    {"A",
     "SELECT SEQUENCIAL_ITEM_NOTA_SERVICO FROM XELPA_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = "
     ":NOTA ORDER BY 1"},
    {"ES", "SELECT SEQUENCIAL_ITEM_ENTRADA FROM XELPA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA "
           "ORDER BY 1"},
    {"FEA",
     "SELECT ID_ITEM_ESPECIE_NOTA FROM XELPA_PEC.ITEM_ESPECIE_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA "
     "ORDER BY 1"},
    {"FE",
     "SELECT ID_ITEM_ESPECIE_NOTA FROM XELPA_PEC.ITEM_ESPECIE_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA "
     "ORDER BY 1"},
    {"FEM",
     "SELECT ID_ITEM_DESCRICAO_NOTA FROM XELPA_PEC.ITEM_DESCRICAO_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = "
     ":NOTA ORDER BY 1"},
    {"FE", "SELECT ID_ITEM_DESCRICAO_NOTA FROM XELPA_PEC.ITEM_DESCRICAO_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = "
           ":NOTA ORDER BY 1"},
    {"DS", "SELECT I.ID_DEVOLUCAO_CLIENTE_ITEM FROM XELPA_VEN.DEVOLUCAO_CLIENTE_ITEM I "
           "JOIN XELPA_VEN.DEVOLUCAO_CLIENTE D ON D.ID_DEVOLUCAO_CLIENTE = I.ID_DEVOLUCAO_CLIENTE "
           "WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY 1"},
    {"DE", "SELECT I.ID_ITEM_NOTA_DEVOLUCAO FROM XELPA_PEC.ITEM_NOTA_DEVOLUCAO I "
           "JOIN XELPA_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_DEVOLUCAO = I.SEQUENCIAL_NOTA_DEVOLUCAO "
           "WHERE D.SEQUENCIAL_NOTA_SAIDA = :NOTA ORDER BY 1"},
};

// Runs a statement for its side effects: the database functions are called through SELECT and
// their result is discarded. Each key of the map must be the name of a parameter in the SQL,
// without the colon.
void executa(const QString& sql, const QVariantMap& valores = {}) {
    db::Query q;
    q.SQL().SetText(sql);
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.ExecSQL();
}

} // namespace

TF_eDocContingenciaEPEC::TF_eDocContingenciaEPEC(TF_eDoc& console, QWidget* parent)
    : QDialog(parent ? parent : &console)
    , m_console(console) {
    Q_Nota = new db::Query(this);
    Q_Nota->setObjectName(QStringLiteral("Q_Nota"));
    // The SQL computes SEL from the status, so rows in P, D or R arrive ticked. A document
    // processed here that has since reached A is still listed through key 2, but arrives unticked.
    Q_Nota->SQL().SetText(QString::fromUtf8(kSqlNota));
    // The ticks live in the list; nothing is written back.
    Q_Nota->SetCachedUpdates(true);
    DS_Nota = new db::DataSource(this, Q_Nota);
    DS_Nota->setObjectName(QStringLiteral("DS_Nota"));
    setupUi(this);
    setObjectName(QStringLiteral("F_eDocContingenciaEPEC"));
    ui::BindDataControls(this);
    // Each field name must match a column of the list SQL. SEL is explicitly made writable and
    // shown as a check box, because it carries the user's choice.
    xelpa::ColunasGrade(
        *cxGridNFe, {{.campo = "SEL", .titulo = " ", .largura = 24, .somenteLeitura = false, .caixa = true},
                     {"MODELO", "Mod.", 40},
                     {"ESPECIE", "Esp.", 40},
                     {"SERIE", "Serie ", 40},
                     {"NUMERO_DOCUMENTO", "Documento", 75},
                     {"ID_NOTA_FISCAL", "Chave", 70},
                     {"MODO", "Modo ", 60},
                     {"SITUACAO_NOTA", "Situação", 140},
                     {"CODIGO_ENTIDADE_DEST", "Destinatário", 80},
                     {"NOME_DEST", "Razão Social", 250},
                     {"DATA_EMISSAO", "Emissão", 80, "dd/mm/yyyy"},
                     {"DATA_SAIDA_ENTRADA", "Saída/Entrada", 90, "dd/mm/yyyy"},
                     {"VALOR_TOTAL", "Valor Total", 90, "#,0.00"},
                     {"CATEGORIA", "Categoria ", 70},
                     {"CRIACAO", "Usuário Criação", 160},
                     {"CHAVE_ACESSO", "Chave de Acesso", 300}});
    Q_Nota->AfterOpen += [this](db::DataSet&) {
        Q_NotaAfterOpen();
    };
    Q_Nota->AfterScroll += [this](db::DataSet&) {
        Q_NotaAfterScroll();
    };
    ui::Connect(B_Grava, &QPushButton::clicked, this, [this] { B_GravaClick(); });
    ui::Connect(B_Grava2, &QPushButton::clicked, this, [this] { B_GravaClick(); });
    ui::Connect(b_Resolver, &QPushButton::clicked, this, [this] { b_ResolverClick(); });
    ui::Connect(b_localiza, &QPushButton::clicked, this, [this] { b_localizaClick(); });
    ui::Connect(B_Sair, &QPushButton::clicked, this, [this] { B_SairClick(); });
    ui::Connect(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    ui::Connect(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    ui::Connect(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });
    ui::Connect(btnExportaRomaneioExcel, &QToolButton::clicked, this,
                [this] { btnExportaRomaneioExcelClick(); });
    // Must happen before the first opening of the list, otherwise ids left under this key would
    // show up as processed in this dialog.
    xelpa::LimpaClausulaIn(kChaveProcessados);
    F_eDocContingenciaEPEC = this;
}

TF_eDocContingenciaEPEC::~TF_eDocContingenciaEPEC() {
    // A newer dialog may already have taken over the global pointer, and destroying an older one
    // must not clear it.
    if (F_eDocContingenciaEPEC == this)
        F_eDocContingenciaEPEC = nullptr;
}

// Qt sends this event whenever the dialog is shown, not just the first time, so each showing
// reloads the list.
void TF_eDocContingenciaEPEC::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::Run([this] { FormShow(); });
}

// Closing first forces the SQL to run again. Ticks changed by the user are lost, since SEL is
// recomputed from each document's status.
void TF_eDocContingenciaEPEC::FormShow() {
    Q_Nota->Close();
    Q_Nota->Open();
}

void TF_eDocContingenciaEPEC::b_localizaClick() {
    FormShow();
}

void TF_eDocContingenciaEPEC::B_SairClick() {
    accept();
}

// Shows documents sent against documents listed, such as "3 / 12". The total can be read from
// whichever row is current, even after a loop has run to the end, because the SQL repeats it on
// every row.
void TF_eDocContingenciaEPEC::mostraContador() {
    const int total = Q_Nota->Active() && !Q_Nota->IsEmpty()
                          ? Q_Nota->FieldByName(QStringLiteral("QTD_TOTAL")).AsInteger()
                          : 0;
    lblTransmQTD->setText(QString::number(qtdEnvio) + QStringLiteral(" / ") + QString::number(total));
}

// The error counter includes documents still in processing. With three rows in A, P and R it shows
// 1 authorised and 2 errors. An empty list has no row to read the counts from, hence the explicit
// zeros.
void TF_eDocContingenciaEPEC::Q_NotaAfterOpen() {
    const bool vazio = Q_Nota->IsEmpty();
    mostraContador();
    lblAutorizadosQTD->setText(
        vazio ? QStringLiteral("0")
              : QString::number(Q_Nota->FieldByName(QStringLiteral("QTD_AUTORIZADOS")).AsInteger()));
    lblErrosQTD->setText(vazio
                             ? QStringLiteral("0")
                             : QString::number(Q_Nota->FieldByName(QStringLiteral("QTD_ERROS")).AsInteger()));
}

// Serves both this list and the console's selection, and counts moves only while a run is in
// progress, so ordinary browsing leaves the counter alone.
void TF_eDocContingenciaEPEC::Q_NotaAfterScroll() {
    if (!vEnviandoSefaz)
        return;
    // Never beyond the documents being transmitted.
    qtdEnvio = std::min(qtdEnvio + 1, m_enviando);
    mostraContador();
}

// Mode 0 clears the ticks, 1 sets them and any other value inverts them.
void TF_eDocContingenciaEPEC::marcarSelecao(int modo) {
    if (!Q_Nota->Active())
        Q_Nota->Open();
    MarcaLista(*Q_Nota, modo == 0 ? Marcacao::Desmarca : modo == 1 ? Marcacao::Marca : Marcacao::Inverte);
}

void TF_eDocContingenciaEPEC::b_SelecionarTodosClick() {
    marcarSelecao(1);
}

void TF_eDocContingenciaEPEC::b_DesmarcarTodosClick() {
    marcarSelecao(0);
}

void TF_eDocContingenciaEPEC::b_InverterSelecaoClick() {
    marcarSelecao(2);
}

void TF_eDocContingenciaEPEC::btnExportaRomaneioExcelClick() {
    if (Q_Nota->Active() && !Q_Nota->IsEmpty())
        xelpa::ExportaGridExcel(*cxGridNFe);
}

// Disabling also drops the grid's highlight, but not the SEL ticks, which processarSelecionadas
// reads afterwards.
void TF_eDocContingenciaEPEC::habilitaAcoesEPEC(bool habilitar) {
    B_Grava->setEnabled(habilitar);
    B_Grava2->setEnabled(habilitar);
    b_Resolver->setEnabled(habilitar);
    if (!habilitar)
        cxGridNFe->clearSelection();
}

// The cursor goes to the end first because append takes its format from the cursor's position,
// which the user may have moved. Any colour other than black is also written in bold.
void TF_eDocContingenciaEPEC::exibirProgresso(const QString& texto, const QColor& cor) {
    RichProgresso->moveCursor(QTextCursor::End);
    RichProgresso->setTextColor(cor);
    RichProgresso->setFontWeight(cor == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    RichProgresso->append(texto);
}

// Replaces the whole text, including the waiting message, so lines meant to follow the console's
// log must be added after this call.
void TF_eDocContingenciaEPEC::copiarProgressoConsole() {
    RichProgresso->clear();
    RichProgresso->setHtml(m_console.RichProgresso->toHtml());
    if (RichProgresso->isVisible())
        RichProgresso->setFocus();
}

void TF_eDocContingenciaEPEC::B_GravaClick() {
    processarSelecionadas(false);
}

void TF_eDocContingenciaEPEC::b_ResolverClick() {
    processarSelecionadas(true);
}

// With regerar set, each ticked document is regenerated before its id is queued. The list itself
// is not reopened afterwards, so it shows the old statuses until the user searches again.
void TF_eDocContingenciaEPEC::processarSelecionadas(bool regerar) {
    habilitaAcoesEPEC(false);
    vEnviandoSefaz = true;
    // Runs on every exit, exceptions included, so a failed run cannot leave the buttons disabled
    // or the counter active.
    const auto fim = qScopeGuard([this] {
        habilitaAcoesEPEC(true);
        vEnviandoSefaz = false;
        if (RichProgresso->isVisible())
            RichProgresso->setFocus();
    });
    if (!Q_Nota->Active())
        Q_Nota->Open();
    xelpa::LimpaClausulaIn(kChaveSelecao);
    xelpa::LimpaClausulaIn(10);
    for (Q_Nota->First(); !Q_Nota->Eof(); Q_Nota->Next()) {
        if (Q_Nota->FieldByName(QStringLiteral("SEL")).AsInteger() != 1)
            continue;
        const core::Chave id = Q_Nota->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
        // Each regeneration commits on its own. If the third document throws, the first two stay
        // regenerated, but the run ends before anything reaches the resolve.
        if (regerar)
            regerarNFe(id);
        xelpa::InsereClausulaIn(kChaveSelecao, id);
        // Processing the same document again in this dialog does no harm to the list, as a
        // repeated id in an IN subquery does not duplicate the row.
        xelpa::InsereClausulaIn(kChaveProcessados, id);
    }
    // The reset has to follow the loop above, whose own moves through the list also fire the
    // scroll handler while the sending flag is set.
    qtdEnvio = 0;
    m_enviando = 0;
    mostraContador();
    RichProgresso->clear();
    exibirProgresso(QStringLiteral("Aguarde o processamento em vermelho"), Qt::red);

    // Only the ticked documents go to the resolve: the console's selection (key 1), whose every
    // move advances the counter as the list's did.
    db::Query& selecionadas = *m_console.Q_NFeSelecionada;
    // Reopened so that it reads the ids just stored under the selection key.
    selecionadas.Close();
    selecionadas.Open();
    m_enviando = selecionadas.RecordCount();
    // Subscribed after the opening and the count, so that neither advances the counter.
    const core::ScopedEventHandle conta = selecionadas.AfterScroll += [this](db::DataSet&) {
        Q_NotaAfterScroll();
    };
    m_console.resolverNFeFacade(selecionadas);
    copiarProgressoConsole();
    exibirProgresso(QStringLiteral("Processo Concluído"), Qt::black);
}

// Rebuilds one NF-e and then its items from the source document, in a single transaction. If the
// id is not found it returns quietly, and the caller still queues the document.
void TF_eDocContingenciaEPEC::regerarNFe(core::Chave id_nota_fiscal) {
    db::Query origem;
    origem.SQL().SetText(QString::fromLatin1(kSqlOrigem));
    origem.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(id_nota_fiscal);
    origem.Open();
    if (origem.IsEmpty())
        return;
    const QVariant nota = origem.FieldByName(QStringLiteral("SEQUENCIAL_NOTA")).AsVariant();
    const QString tipo = origem.FieldByName(QStringLiteral("ORIGEM")).AsString().trimmed();
    // Opened before replication mode is switched on, so the flag, the NF-e and its items stand or
    // fall together.
    db::UnitOfWork unit;
    executa(QStringLiteral("SELECT xelpa_pkg_rpl.enable_replication_mode()"));
    executa(QStringLiteral("SELECT xelpa_nfe_pkg_nota_fiscal.gerar_nfe(:NOTA, :ORIGEM, 1)"),
            {{QStringLiteral("NOTA"), nota}, {QStringLiteral("ORIGEM"), tipo}});
    // There is no break after a match, because an origin can have several item tables.
    for (const ItensDaOrigem& itens : kItens) {
        if (tipo != QLatin1String(itens.origem))
            continue;
        db::Query q;
        q.SQL().SetText(QString::fromLatin1(itens.sql));
        q.ParamByName(QStringLiteral("NOTA")).SetValue(nota);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            executa(QStringLiteral("SELECT xelpa_nfe_pkg_item_nota.gerar_item_nfe(:ITEM, :ORIGEM, 1)"),
                    {{QStringLiteral("ITEM"), q.Fields(0).AsVariant()}, {QStringLiteral("ORIGEM"), tipo}});
    }
    // The replication flag is the transaction's: a rollback leaves it off as well.
    executa(QStringLiteral("SELECT xelpa_pkg_rpl.disable_replication_mode()"));
    unit.Commit();
}

} // namespace edocs
