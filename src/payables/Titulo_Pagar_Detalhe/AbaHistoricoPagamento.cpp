/*
 * Shows a payable's payments, settlements and reversals in a grid, sums them up by currency and
 * prints them. Abre loads the events, then the currency configuration, then the summary, whose
 * foreign currency parameters come from the configuration row. The currency data is turned into
 * titles, labels and visibility flags by a function free of widgets, and AjustaPaineis applies
 * them and keeps them for printing. Grid, report and TotalBaixadoSemModalidade share the query
 * Q_Baixa; the last one filters it for its sum and must put the full history back.
 */
#include "payables/Titulo_Pagar_Detalhe/AbaHistoricoPagamento.h"

#include "framework/ColunasGrade.h"
#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "payables/Titulo_Pagar_Detalhe/RelatorioHistoricoPagamento.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

namespace payables {
namespace {

// One row per event of the payable, from five sources: its payments (the first source, where a
// caller may add a condition at the marker), its invoice settlements and the settlements awaiting
// approval (read together), and each reversal twice, seen from the reversed movement (black) and from the
// movement the reversal generated (red). VALOR_LIQUIDADO sums the approved rows, a reversal's red
// row taking back what its black row counted.
const char* const kSqlBaixa = R"SQL(WITH CFG AS (
  SELECT C.MOEDA_NACIONAL, C.MOEDA_ESTRANGEIRA1 FROM XELPA.CONFIG_XELPA C LIMIT 1),
PAR AS (SELECT CAST(:sequencial AS NUMERIC) AS CHAVE, CAST(:HOJE AS TIMESTAMP) AS HOJE),
-- The currency of an invoice settlement: the first foreign currency for a payable in it, else the
-- national one.
CIF AS (
  SELECT I.CIFRA FROM XELPA_FIN.TITULO_PAGAR T CROSS JOIN CFG
    JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = CASE WHEN T.CODIGO_INDICE = CFG.MOEDA_ESTRANGEIRA1
                                                      THEN CFG.MOEDA_ESTRANGEIRA1 ELSE CFG.MOEDA_NACIONAL END
   WHERE T.SEQUENCIAL_TITULO_PAGAR = (SELECT CHAVE FROM PAR)),
-- A settlement that came from a goods return shows the return invoice.
DEV AS (
  SELECT MIN(NS.NOTA_SAIDA) AS NOTA_SAIDA
    FROM XELPA_MAT.NOTA_DEVOLUCAO_ABATIMENTO A
    JOIN XELPA_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_DEVOLUCAO = A.SEQUENCIAL_NOTA_DEVOLUCAO
    JOIN XELPA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA
   WHERE A.SEQUENCIAL_TITULO_PAGAR = (SELECT CHAVE FROM PAR)),
B AS (
SELECT 0 AS ESTORNO, CAST('Aprovado' AS VARCHAR) AS SITUACAO, pagamento_titulo.DATA, pagamento_titulo.USUARIO,
       pagamento_titulo.DATA_CRIACAO, COALESCE(AG.CODIGO_BANCO, 0) AS CODIGO_BANCO,
       CAST(COALESCE(AG.CODIGO_AGENCIA, '0') AS VARCHAR) AS CODIGO_AGENCIA,
       CAST(COALESCE(CC.NUMERO_CONTA, '0') AS VARCHAR) AS NUMERO_CONTA,
       '(' || COALESCE(CAST(M.CODIGO_ESPECIE_MOVIMENTO AS VARCHAR), '0') || ') ' || COALESCE(M.DOCUMENTO, '0')
         AS DOCUMENTO,
       CAST(CASE WHEN M.SITUACAO = 'C' THEN '*' ELSE '' END AS VARCHAR) AS CONCILIADO, I.CIFRA,
       pagamento_titulo.VALOR_COTACAO, CAST(pagamento_titulo.OBSERVACAO AS VARCHAR) AS OBSERVACAO,
       pagamento_titulo.CODIGO_TIPO_BAIXA,
       COALESCE(pagamento_titulo.ACRESCIMO1, 0) + COALESCE(pagamento_titulo.ACRESCIMO2, 0) AS ACRESCIMOS,
       COALESCE(pagamento_titulo.DESCONTO1, 0) + COALESCE(pagamento_titulo.DESCONTO2, 0) AS DESCONTOS,
       pagamento_titulo.VALOR_LIQUIDO, pagamento_titulo.VALOR_BRUTO
  FROM XELPA_FIN.PAGAMENTO_TITULO
  LEFT JOIN XELPA_FIN.MOVIMENTO_BANCARIO M
    ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = pagamento_titulo.SEQUENCIAL_MOVIMENTO_BANCARIO
  LEFT JOIN XELPA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN XELPA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
  LEFT JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = pagamento_titulo.MOEDA_PAGAMENTO
 WHERE pagamento_titulo.SEQUENCIAL_TITULO_PAGAR = (SELECT CHAVE FROM PAR) /*FILTRO*/
UNION ALL
SELECT 0, F.SITUACAO, F.DATA, F.USUARIO, F.DATA, 0, '', '0',
       COALESCE('(DEV-NF: ' || DEV.NOTA_SAIDA || ')', '(' || COALESCE(F.CODIGO_ESPECIE, '') || ') ' ||
                COALESCE(F.NUMERO_TITULO, '')),
       '', (SELECT CIFRA FROM CIF), 0, NULL, NULL, 0, 0, F.VALOR_LIQUIDO, F.VALOR_BRUTO
  FROM (SELECT 'Aprovado' AS SITUACAO, S.CODIGO_ESPECIE, S.NUMERO_TITULO, S.DATA, S.USUARIO, S.VALOR_LIQUIDO,
               S.VALOR_BRUTO
          FROM XELPA_FIN.PAGAMENTO_FATURA S WHERE S.SEQUENCIAL_TITULO_PAGAR = (SELECT CHAVE FROM PAR)
        UNION ALL
        SELECT 'Aguardando Aprovação', W.CODIGO_ESPECIE, W.NUMERO_TITULO, W.DATA, W.USUARIO, W.VALOR_LIQUIDO,
               W.VALOR_BRUTO
          FROM XELPA_GER.PAGAMENTO_FATURA_WF W
         WHERE W.SEQUENCIAL_TITULO_PAGAR = (SELECT CHAVE FROM PAR) AND W.SITUACAO = 'P') F
 CROSS JOIN DEV
UNION ALL
SELECT X.ESTORNO, 'Aprovado', M.DATA, NULL, M.DATA, COALESCE(AG.CODIGO_BANCO, 0),
       CAST(COALESCE(AG.CODIGO_AGENCIA, '0') AS VARCHAR), CAST(COALESCE(CC.NUMERO_CONTA, '0') AS VARCHAR),
       '(' || COALESCE(CAST(M.CODIGO_ESPECIE_MOVIMENTO AS VARCHAR), '0') || ') ' || COALESCE(M.DOCUMENTO, '0'),
       '', I.CIFRA, 0, '', NULL, 0, 0, ET.VALOR, ET.VALOR
  FROM XELPA_FIN.ESTORNO_PAGAMENTO_TITULO ET
  JOIN XELPA_FIN.ESTORNO_PAGAMENTO E ON E.ID_ESTORNO_PAGAMENTO = ET.ID_ESTORNO_PAGAMENTO
 CROSS JOIN (VALUES (0), (1)) AS X (ESTORNO)
  LEFT JOIN XELPA_FIN.MOVIMENTO_BANCARIO M
    ON M.SEQUENCIAL_MOVIMENTO_BANCARIO = CASE X.ESTORNO WHEN 0 THEN E.SEQUENCIAL_MOVIMENTO_BANCARIO
                                                        ELSE E.SEQUENCIAL_MOVIMENTO_GERADO END
  LEFT JOIN XELPA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN XELPA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
  LEFT JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = ET.MOEDA
 WHERE ET.SEQUENCIAL_TITULO_PAGAR = (SELECT CHAVE FROM PAR))
SELECT /*PRG #4044*/ B.*, T.DESCONTO_DIARIO,
       SUM(CASE WHEN B.SITUACAO <> 'Aprovado' THEN 0 WHEN B.ESTORNO = 1 THEN -B.VALOR_LIQUIDO
                ELSE B.VALOR_LIQUIDO END) OVER () AS VALOR_LIQUIDADO,
       CASE WHEN T.CODIGO_INDICE IS DISTINCT FROM CFG.MOEDA_NACIONAL
            THEN ROUND((T.VALOR - ROUND(XELPA_FIN_PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_PAGAR, PAR.HOJE,
                                                                                   T.CODIGO_INDICE), 2))
                       * XELPA_FIN.VALOR_INDICE(T.CODIGO_INDICE, PAR.HOJE), 2)
            ELSE XELPA_FIN_PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR) END AS VALOR_ABERTO
  FROM B CROSS JOIN PAR CROSS JOIN CFG
  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PAR.CHAVE
 ORDER BY B.DATA, B.DATA_CRIACAO, B.ESTORNO)SQL";

// The installation's account of foreign currencies, the first two foreign currencies the payable
// was paid in (by the order of their bank movements) and the symbols of the summary's currencies.
const char* const kSqlConfig = R"SQL(WITH PAGAS AS (
  SELECT P.MOEDA_PAGAMENTO AS MOEDA, ROW_NUMBER() OVER (ORDER BY MIN(P.SEQUENCIAL_MOVIMENTO_BANCARIO)) AS N
    FROM XELPA_FIN.PAGAMENTO_TITULO P
   WHERE P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
     AND P.MOEDA_PAGAMENTO IS DISTINCT FROM (SELECT MOEDA_NACIONAL FROM XELPA.CONFIG_XELPA LIMIT 1)
   GROUP BY P.MOEDA_PAGAMENTO)
SELECT C.CONTA_MOEDA_INTERNACIONAL,
       (SELECT P.MOEDA FROM PAGAS P WHERE P.N = 1) AS MOEDA_INTERNACIONAL1,
       (SELECT P.MOEDA FROM PAGAS P WHERE P.N = 2) AS MOEDA_INTERNACIONAL2,
       (SELECT I.CIFRA FROM XELPA_FIN.INDICE I WHERE I.CODIGO_INDICE = C.MOEDA_NACIONAL) AS CIFRA_NACIONAL,
       (SELECT I.CIFRA FROM XELPA_FIN.INDICE I WHERE I.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1) AS CIFRA_ESTRANGEIRA1,
       (SELECT I.CIFRA FROM PAGAS P JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = P.MOEDA WHERE P.N = 1)
         AS CIFRA_INTERNACIONAL1,
       (SELECT I.CIFRA FROM PAGAS P JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = P.MOEDA WHERE P.N = 2)
         AS CIFRA_INTERNACIONAL2,
       C.MOEDA_NACIONAL
  FROM (SELECT * FROM XELPA.CONFIG_XELPA LIMIT 1) C)SQL";

// What was settled, in the national currency and in the two foreign ones: payments by their
// payment currency, invoice settlements by the payable's currency. A settlement awaiting approval
// is not settled.
const char* const kSqlResumo = R"SQL(WITH CFG AS (
  SELECT C.MOEDA_NACIONAL, C.MOEDA_ESTRANGEIRA1, C.MOEDA_ESTRANGEIRA2,
         COALESCE(C.CONTA_MOEDA_INTERNACIONAL, 0) AS CONTA
    FROM XELPA.CONFIG_XELPA C LIMIT 1),
T AS (SELECT CODIGO_INDICE FROM XELPA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :sequencial),
PAG AS (SELECT MOEDA_PAGAMENTO AS MOEDA, VALOR_LIQUIDO FROM XELPA_FIN.PAGAMENTO_TITULO
         WHERE SEQUENCIAL_TITULO_PAGAR = :sequencial
        UNION ALL
        SELECT T.CODIGO_INDICE, F.VALOR_LIQUIDO FROM XELPA_FIN.PAGAMENTO_FATURA F CROSS JOIN T
         WHERE F.SEQUENCIAL_TITULO_PAGAR = :sequencial),
EM AS (SELECT (SELECT COALESCE(SUM(VALOR_LIQUIDO), 0) FROM PAG WHERE MOEDA = CFG.MOEDA_ESTRANGEIRA1) AS E1,
              (SELECT COALESCE(SUM(VALOR_LIQUIDO), 0) FROM PAG WHERE MOEDA = CFG.MOEDA_ESTRANGEIRA2) AS E2,
              (SELECT COALESCE(SUM(VALOR_LIQUIDO), 0) FROM PAG
                WHERE MOEDA = CAST(:moeda_internacional1 AS NUMERIC)) AS I1,
              (SELECT COALESCE(SUM(VALOR_LIQUIDO), 0) FROM PAG
                WHERE MOEDA = CAST(:moeda_internacional2 AS NUMERIC)) AS I2
         FROM CFG)
SELECT (SELECT COALESCE(SUM(P.VALOR_LIQUIDO), 0) FROM XELPA_FIN.PAGAMENTO_TITULO P
         WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial AND P.MOEDA_PAGAMENTO = CFG.MOEDA_NACIONAL)
       + CASE WHEN (SELECT CODIGO_INDICE FROM T) IS DISTINCT FROM CFG.MOEDA_ESTRANGEIRA1
              THEN (SELECT COALESCE(SUM(F.VALOR_LIQUIDO), 0) FROM XELPA_FIN.PAGAMENTO_FATURA F
                     WHERE F.SEQUENCIAL_TITULO_PAGAR = :sequencial)
              ELSE 0 END AS VALOR_LIQUIDADO_N,
       CASE WHEN CFG.CONTA = 0 AND EM.E1 <> 0 THEN EM.E1 ELSE EM.I1 END AS VALOR_LIQUIDADO1_E,
       CASE WHEN CFG.CONTA = 0 AND EM.E2 <> 0 THEN EM.E2 ELSE EM.I2 END AS VALOR_LIQUIDADO2_E
  FROM CFG CROSS JOIN EM)SQL";

// Takes the marker's place at the end of a WHERE clause, so it has to begin with AND. The table is
// named in full because the payments part of the query gives it no alias. Only that part is
// filtered; invoice settlements and reversals still come back.
const QString kFiltroSemModalidade =
    QStringLiteral("AND pagamento_titulo.id_titulo_pagar_modalidade is null");
// Must match the marker in kSqlBaixa character for character. Left in place it is an ordinary SQL
// comment, so the unfiltered query runs as it stands.
const QString kMarcaFiltro = QStringLiteral("/*FILTRO*/");

// "Liquidado" with "US$" gives "Liquidado (US$) ", trailing space included.
QString comCifra(const QString& rotulo, const QString& cifra) {
    return rotulo + QStringLiteral(" (") + cifra + QStringLiteral(") ");
}

// The time of day is cut off, so open values are worked out for the date and do not vary between
// two openings on the same day.
QDateTime hoje() {
    return QDateTime(xelpa::DataHoraServidor().date(), QTime(0, 0));
}

} // namespace

// Decides from the currency data alone which titles, labels and settled lines the panels show.
// There are three outcomes: nothing foreign to show, one line in the configured foreign currency,
// or up to two lines in the currencies actually paid. It touches no widget or query, so the rules
// can be changed or tried apart from the tab.
ResumoMoedas ResumoDasMoedas(const MoedasDoTitulo& m) {
    ResumoMoedas r;
    r.tituloNacional = comCifra(QStringLiteral("Moeda Nacional"), m.cifraNacional);
    r.tituloEstrangeira = m.cifraTitulo;
    // The codes are compared as text, so variants holding the same code in different types still
    // count as equal. A payable without a currency code is treated as national.
    r.estrangeira = m.moedaTitulo.isValid() && m.moedaTitulo.toString() != m.moedaNacional.toString();
    const QString liquidado = QStringLiteral("Liquidado");
    // Both labels start without a symbol, so a line that gets no currency below still has a usable
    // text.
    r.rotuloLiquidado1 = liquidado;
    r.rotuloLiquidado2 = liquidado;
    const bool semInternacionais = m.cifraInternacional1.isEmpty() && m.cifraInternacional2.isEmpty();
    // No configured foreign symbol, account 0 and no foreign payment: the titles and the foreign
    // flag set above are all there is to report.
    if (m.cifraEstrangeira1.isEmpty() && m.contaMoedaInternacional == 0 && semInternacionais)
        return r;
    // No foreign payment was found and the account is not 1, so a single line carries the
    // configured currency: with "US$" and account 0 the label becomes "Liquidado (US$) ". With
    // account 1 the code goes on and, having no payment symbols, shows neither line.
    if (m.contaMoedaInternacional != 1 && semInternacionais) {
        r.liquidado1 = true;
        r.rotuloLiquidado1 = comCifra(liquidado, m.cifraEstrangeira1);
        return r;
    }
    // The payable's own symbol is kept and the first payment currency added after it: "US$" with
    // "EUR" gives "US$ (EUR) ".
    if (!m.cifraInternacional1.isEmpty())
        r.tituloEstrangeira = comCifra(r.tituloEstrangeira, m.cifraInternacional1);
    // Each line depends on its own symbol. Payments in "EUR" alone show the first line and hide
    // the second.
    r.liquidado1 = !m.cifraInternacional1.isEmpty();
    r.liquidado2 = !m.cifraInternacional2.isEmpty();
    if (r.liquidado1)
        r.rotuloLiquidado1 = comCifra(liquidado, m.cifraInternacional1);
    if (r.liquidado2)
        r.rotuloLiquidado2 = comCifra(liquidado, m.cifraInternacional2);
    return r;
}

AbaHistoricoPagamento::AbaHistoricoPagamento(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto) {
    // The queries and their sources are created before setupUi and BindDataControls, so they exist
    // when the form's controls are bound.
    Q_Baixa = xelpa::ConsultaDaTela(this, "Q_Baixa", "DS_Baixa", QString::fromUtf8(kSqlBaixa));
    // Found by the object name passed in the call above; if the two names differed, findChild
    // would return null.
    DS_Baixa = findChild<db::DataSource*>(QStringLiteral("DS_Baixa"));
    // Gets no data source, because only code reads this row: Abre takes parameters from it and
    // moedas the symbols.
    Q_ConfigXelpa = xelpa::ConsultaDaTela(this, "Q_ConfigXelpa", nullptr, QString::fromUtf8(kSqlConfig));
    Q_Resumo = xelpa::ConsultaDaTela(this, "Q_Resumo", "DS_Resumo", QString::fromUtf8(kSqlResumo));
    DS_Resumo = findChild<db::DataSource*>(QStringLiteral("DS_Resumo"));
    // Keeps the text with its marker. Applying a filter replaces the marker in the query, so a
    // later opening needs this copy to start from.
    sql_baixa = Q_Baixa->SQL().Text();
    setupUi(this);
    ui::BindDataControls(this);
    // These texts show amounts of the payable itself, so they read the list form's source and not
    // the queries of this tab.
    for (ui::DBText* t : {txtOriginal, txtAtualizado, txtCambio, txtCotacaoHoje, txtTotalEstrangeiro,
                          txtAtualizadoEstrangeiro, txtLiquidadoEstrangeiro})
        t->SetDataSource(contexto.lista->DS_TituloPagar);

    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    xelpa::ColunasGrade(*DBGrid1, {{"CONCILIADO", "Conc.", 40},
                                   {"DATA", "Data", 80, "dd/mm/yyyy"},
                                   {"CODIGO_TIPO_BAIXA", "Tipo", 40},
                                   {"CIFRA", "Moeda", 50},
                                   {"VALOR_BRUTO", "Bruto", 95, "##,###,##0.00"},
                                   {"ACRESCIMOS", "Acréscimos", 85, "##,###,##0.00"},
                                   {"DESCONTOS", "Descontos", 85, "##,###,##0.00"},
                                   {"VALOR_LIQUIDO", "Líquido", 95, "##,###,##0.00"},
                                   {"VALOR_COTACAO", "Cotação", 75, "##,###,##0.0000"},
                                   {"CODIGO_BANCO", "Banco", 50},
                                   {"CODIGO_AGENCIA", "Agência", 60},
                                   {"NUMERO_CONTA", "Conta", 80},
                                   {"SITUACAO", "Situação", 150},
                                   {"DOCUMENTO", "Documento", 140},
                                   {"OBSERVACAO", "Observações", 200},
                                   {"USUARIO", "Usuário", 90},
                                   {"DATA_CRIACAO", "Data Criação", 130, "dd/mm/yyyy hh:nn:ss"}});
    // A reversal in red; the selected row of the focused grid in white.
    DBGrid1->SetOnCustomDraw([this](int row, int, ui::CellStyle& style) {
        // Tested first, so a selected reversal is drawn white and not red while the grid has the
        // focus. Once the focus moves elsewhere it is red again.
        if (DBGrid1->hasFocus() && DBGrid1->currentIndex().row() == row) {
            style.foreground = Qt::white;
            return;
        }
        // ESTORNO is not among the grid's columns; it is read from the row by field name, so the
        // query has to keep returning it.
        style.foreground = DBGrid1->Value(row, QStringLiteral("ESTORNO")).toInt() == 1 ? Qt::red : Qt::black;
    });
    // The grid takes the height; the panels keep their lines together.
    layout_AbaHistoricoPagamento->setStretch(0, 1);
    for (QWidget* painel : {static_cast<QWidget*>(pLegenda), static_cast<QWidget*>(pMoedaNacional),
                            static_cast<QWidget*>(pCotacao), static_cast<QWidget*>(pMoedaEstrangeira)}) {
        // Maximum stops each panel from growing taller than its size hint, which leaves the spare
        // height to the grid.
        painel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        layoutResumo->setAlignment(painel, Qt::AlignTop);
    }
    ui::Connect(b_imprimir, &QPushButton::clicked, this, [this] { b_imprimirClick(); });
}

AbaHistoricoPagamento::~AbaHistoricoPagamento() = default;

// Reopens the history, with an optional extra condition on the payments. It leaves display masks
// and the print button alone, which AbreBaixas handles for the history the user sees.
void AbaHistoricoPagamento::abreBaixas(const QString& filtro) {
    Q_Baixa->Close();
    // Restores the full text on every opening; otherwise the filter of an earlier call would
    // remain in force and its marker would be gone.
    Q_Baixa->SQL().SetText(sql_baixa);
    if (!filtro.isEmpty())
        xelpa::SubstituiTextoSQL(*Q_Baixa, kMarcaFiltro, filtro);
    Q_Baixa->ParamByName(QStringLiteral("sequencial")).SetAsChave(contexto().Chave());
    Q_Baixa->ParamByName(QStringLiteral("HOJE")).SetAsDateTime(hoje());
    Q_Baixa->Open();
}

// Loads the whole history and then sets what depends on the load: the fields' display masks, and
// the print button, which is enabled only when there are rows.
void AbaHistoricoPagamento::AbreBaixas() {
    abreBaixas({});
    for (const char* campo : {"ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_BRUTO", "DESCONTO_DIARIO",
                              "VALOR_ABERTO", "VALOR_COTACAO", "VALOR_LIQUIDADO"})
        Q_Baixa->FieldByName(QLatin1String(campo)).DisplayFormat = QStringLiteral("##,###,##0.00");
    b_imprimir->setEnabled(!Q_Baixa->IsEmpty());
}

void AbaHistoricoPagamento::Abre() {
    const core::Chave chave = contexto().Chave();
    AbreBaixas();
    // The configuration is opened before the summary because the codes of the first two foreign
    // payment currencies come from it.
    Q_ConfigXelpa->Close();
    Q_ConfigXelpa->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetAsChave(chave);
    Q_ConfigXelpa->Open();
    Q_Resumo->Close();
    Q_Resumo->ParamByName(QStringLiteral("sequencial")).SetAsChave(chave);
    // Each name serves as a parameter of Q_Resumo and as a column of Q_ConfigXelpa, so the two
    // queries must keep them alike. With no foreign payment the codes are null, the comparison
    // with them matches no row, and COALESCE turns the missing sum into 0.
    for (const char* p : {"moeda_internacional1", "moeda_internacional2"})
        Q_Resumo->ParamByName(QLatin1String(p))
            .SetAsVariant(Q_ConfigXelpa->FieldByName(QLatin1String(p)).AsVariant());
    Q_Resumo->Open();
    for (const char* campo : {"VALOR_LIQUIDADO_N", "VALOR_LIQUIDADO1_E", "VALOR_LIQUIDADO2_E"})
        Q_Resumo->FieldByName(QLatin1String(campo)).DisplayFormat = QStringLiteral(",0.00");
    // Comes last, because the panels read the history and the configuration opened above.
    AjustaPaineis();
}

// Joins the payable's currency, read from the current row, with the symbols of the configuration.
// Q_ConfigXelpa must already be open, so it is called only through AjustaPaineis, after Abre has
// loaded the queries.
MoedasDoTitulo AbaHistoricoPagamento::moedas() {
    db::DataSet& t = contexto().Titulo();
    MoedasDoTitulo m;
    m.moedaTitulo = t.FieldByName(QStringLiteral("CODIGO_INDICE")).AsVariant();
    m.cifraTitulo = t.FieldByName(QStringLiteral("CIFRA")).AsString();
    auto texto = [this](const char* campo) {
        return Q_ConfigXelpa->FieldByName(QLatin1String(campo)).AsString();
    };
    m.moedaNacional = Q_ConfigXelpa->FieldByName(QStringLiteral("MOEDA_NACIONAL")).AsVariant();
    m.cifraNacional = texto("CIFRA_NACIONAL");
    m.cifraEstrangeira1 = texto("CIFRA_ESTRANGEIRA1");
    m.contaMoedaInternacional =
        Q_ConfigXelpa->FieldByName(QStringLiteral("CONTA_MOEDA_INTERNACIONAL")).AsInteger();
    m.cifraInternacional1 = texto("CIFRA_INTERNACIONAL1");
    m.cifraInternacional2 = texto("CIFRA_INTERNACIONAL2");
    return m;
}

// Works out the panels again and keeps the result in m_resumo, which b_imprimirClick reads later.
// The open value may be taken from whichever history row is current, since the query computes it
// for the payable and repeats it on each row.
void AbaHistoricoPagamento::AjustaPaineis() {
    m_resumo = ResumoDasMoedas(moedas());
    pMoedaNacional->setTitle(m_resumo.tituloNacional);
    pMoedaEstrangeira->setTitle(m_resumo.tituloEstrangeira);
    pCotacao->setVisible(m_resumo.estrangeira);
    pMoedaEstrangeira->setVisible(m_resumo.estrangeira);
    // Alone, the national panel takes the room the other two leave.
    layoutResumo->setStretchFactor(pMoedaNacional, m_resumo.estrangeira ? 0 : 1);
    lblLiquidado1->setText(m_resumo.rotuloLiquidado1);
    lblLiquidado2->setText(m_resumo.rotuloLiquidado2);
    // Label and amount are shown or hidden as a pair, so no figure stands without its currency.
    lblLiquidado1->setVisible(m_resumo.liquidado1);
    txtLiquidado1->setVisible(m_resumo.liquidado1);
    lblLiquidado2->setVisible(m_resumo.liquidado2);
    txtLiquidado2->setVisible(m_resumo.liquidado2);
    // "Em Aberto": the history's open value, the payable's updated value without payments.
    txtEmAberto->setText(
        Q_Baixa->IsEmpty() ? contexto().Titulo().FieldByName(QStringLiteral("VALOR_ATUALIZADO")).DisplayText()
                           : Q_Baixa->FieldByName(QStringLiteral("VALOR_ABERTO")).DisplayText());
}

void AbaHistoricoPagamento::Ativada() {
    // The payable's currency or value may have changed since Abre, so the panels are worked out
    // again without reloading the queries.
    AjustaPaineis();
    db::DataSet& t = contexto().Titulo();
    // Only a row being changed takes the write: a payable shown for viewing is left as it is.
    const bool editando = t.State() == db::DataSetState::Edit || t.State() == db::DataSetState::Insert;
    // The null test comes first so that an unknown open value is not taken for zero. During
    // editing an open value of 0.00 sets today's rate to zero, while 12.50 leaves it alone.
    if (editando && !t.FieldByName(QStringLiteral("VALOR_ABERTO")).IsNull() &&
        t.FieldByName(QStringLiteral("VALOR_ABERTO")).AsBCD() == core::Decimal())
        t.FieldByName(QStringLiteral("COTACAO_HOJE")).SetAsBCD(core::Decimal());
}

// Adds up the gross value of the approved rows, leaving out payments tied to a modality row. A
// reversal appears twice, once added and once subtracted: a payment of 300 and a reversal of 100
// give 300 + 100 - 100 = 300. The filtered rows replace the grid's for a moment, so the full
// history is reloaded on success and on failure alike.
core::Decimal AbaHistoricoPagamento::TotalBaixadoSemModalidade() {
    core::Decimal total;
    try {
        abreBaixas(kFiltroSemModalidade);
        // Keeps the grid from following the cursor through the rows while they are summed.
        Q_Baixa->DisableControls();
        // The destructor enables the controls again however the block is left. On an exception it
        // runs before the catch body, so the grid is already live when AbreBaixas reloads it.
        struct Libera {
            db::DataSet& d;
            ~Libera() { d.EnableControls(); }
        } libera{*Q_Baixa};
        for (Q_Baixa->First(); !Q_Baixa->Eof(); Q_Baixa->Next()) {
            // A settlement awaiting approval is not settled yet.
            if (Q_Baixa->FieldByName(QStringLiteral("SITUACAO")).AsString() != u"Aprovado")
                continue;
            // The gross value is summed here, whereas the query's own VALOR_LIQUIDADO adds up net
            // values. The two differ when a payment carries additions or discounts.
            const core::Decimal bruto = Q_Baixa->FieldByName(QStringLiteral("VALOR_BRUTO")).AsBCD();
            // A value of 1 marks the row of the movement that the reversal generated; its twin has
            // 0 and is added like a payment.
            if (Q_Baixa->FieldByName(QStringLiteral("ESTORNO")).AsInteger() != 0)
                total -= bruto;
            else
                total += bruto;
        }
    } catch (...) {
        // Puts the unfiltered history back before passing the error on, so the grid is not left
        // showing the filtered rows.
        AbreBaixas();
        throw;
    }
    // The history is left as the grid shows it: every payment.
    AbreBaixas();
    return total;
}

void AbaHistoricoPagamento::b_imprimirClick() {
    // The button is already disabled for an empty history; this test covers calls that do not come
    // from it.
    if (Q_Baixa->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não há Dados para Imprimir! "), ui::mtInformation, ui::mbOK);
        return;
    }
    // The report reads the open queries and the payable's current row directly, so it prints the
    // history as last loaded.
    RelatorioHistoricoPagamento relatorio(*Q_Baixa, contexto().Titulo(), *Q_Resumo);
    // Passes on the flag that shows the first foreign line on the tab and the text of the national
    // label, so paper and screen agree.
    relatorio.AjustaResumo(m_resumo.liquidado1, lblLiquidadoN->text());
    xelpa::Preview(relatorio);
}

} // namespace payables
