/*
 * Shows the incoming invoices behind a payable and, when the payable is an advance, what became of
 * its value. The constructor builds three queries and binds them to the screen; Abre then reruns
 * all three for the payable held by the shared context and fits the layout to it. ORIGEM on that
 * payable steers the tab: whether it is shown, its caption, and whether the totals and the paid
 * payables appear. The button handlers work on the current row of the invoice query, so they do
 * nothing until Abre has filled it.
 */
#include "framework/AnexoArquivo.h"
#include "framework/ColunasGrade.h"
#include "framework/Perguntador.h"
#include "framework/U_XELPA_Banco.h"
#include "payables/Titulo_Pagar_Anexos/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/Titulo_Pagar_Detalhe/AbasTitulosRelacionados.h"
#include "payables/Titulo_Pagar_Vencimentos/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"

namespace payables {
namespace {

// The invoices of the payable, from three sources: the invoice the payable names when no due-date
// link exists for it; each invoice linked to the payable by its due dates; and, for a payment form
// of cattle settlements, the settlements' invoices. A payment form of a settlement shows only the
// settlement's invoices.
const char* const kSqlNotaEntrada = R"SQL(WITH T AS (
  SELECT * FROM XELPA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR),
ACERTO AS (SELECT 1 FROM XELPA_PEC.ACERTO_FORMA_PAGAMENTO AF WHERE AF.SEQUENCIAL_TITULO_PAGAR = (SELECT SEQUENCIAL_TITULO_PAGAR FROM T)),
L AS (
  SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.VALOR_TOTAL AS VALOR_PAGO,
         CASE WHEN T.ORIGEM = 'A' THEN T.VALOR ELSE 0 END AS ADIANTAMENTO, CAST(NULL AS VARCHAR) AS ORDEM_GADO
    FROM T JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA
   WHERE NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)
     AND NOT EXISTS (SELECT 1 FROM ACERTO)
  UNION ALL
  SELECT V.SEQUENCIAL_NOTA_ENTRADA, V.VALOR_PAGO,
         (SELECT COALESCE(SUM(VA.VALOR_PAGO), 0) FROM XELPA_MAT.VENCIMENTOS_NOTA VA
            JOIN XELPA_FIN.TITULO_PAGAR TA ON TA.SEQUENCIAL_TITULO_PAGAR = VA.SEQUENCIAL_TITULO_PAGAR
           WHERE VA.SEQUENCIAL_NOTA_ENTRADA = V.SEQUENCIAL_NOTA_ENTRADA AND TA.ORIGEM = 'A'),
         NULL
    FROM XELPA_MAT.VENCIMENTOS_NOTA V
   WHERE V.SEQUENCIAL_TITULO_PAGAR = (SELECT SEQUENCIAL_TITULO_PAGAR FROM T) AND NOT EXISTS (SELECT 1 FROM ACERTO)
  UNION ALL
  SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.VALOR_TOTAL, A.VALOR_ADIANTAMENTO,
         A.ID_ORDEM_COMPRA_GADO || ' - ' || TO_CHAR(A.DATA, 'DD/MM/YYYY')
    FROM XELPA_PEC.ACERTO_FORMA_PAGAMENTO AF
    JOIN XELPA_PEC.ACERTO A ON A.ID_ACERTO = AF.ID_ACERTO
    JOIN XELPA_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO
    JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA
   WHERE AF.SEQUENCIAL_TITULO_PAGAR = (SELECT SEQUENCIAL_TITULO_PAGAR FROM T))
SELECT L.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA, N.DATA_EMISSAO,
       N.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO AS CATEGORIA, N.VALOR_TOTAL, L.VALOR_PAGO,
       L.ADIANTAMENTO,
       COALESCE(L.ORDEM_GADO,
                SUBSTR((SELECT STRING_AGG(O.NUMERO_ORDEM_COMPRA || '/' || O.ANO_ORDEM_COMPRA, ', '
                                          ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA)
                          FROM XELPA_MAT.ORDEM_COMPRA_ENTREGUE O
                         WHERE O.SEQUENCIAL_NOTA_ENTRADA = L.SEQUENCIAL_NOTA_ENTRADA), 1, 250)) AS ORDEM_COMPRA
  FROM L
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = L.SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
 ORDER BY N.DATA_ENTRADA, N.NOTA_ENTRADA)SQL";

// The payables an advance paid.
const char* const kSqlTipoBaixa =
    R"SQL(SELECT P.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, F.RAZAO_SOCIAL, T.DATA_BAIXA,
       P.VALOR_PAGO
  FROM XELPA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P
  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
 WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE
 ORDER BY T.DATA_BAIXA, P.SEQUENCIAL_TITULO_PAGAR)SQL";

// What became of an advance: compensated (by invoice links, the advance occurrence, its one
// invoice, write-offs of other payables) and refunded (receivables already received), and the
// balance. An advance without distribution in a commitment, rejected, or of a trip has only its
// write-offs.
const char* const kSqlTotal = R"SQL(WITH T AS (
  SELECT * FROM XELPA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE),
BASE AS (
  SELECT T.* FROM T
   WHERE T.ORIGEM = 'A' AND COALESCE(T.SITUACAO_APROVACAO, 'N') <> 'R'
     AND NOT EXISTS (SELECT 1 FROM XELPA_VEN.ADIANTAMENTO_VIAGEM V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)),
ADI AS (
  SELECT B.* FROM BASE B
   WHERE EXISTS (SELECT 1 FROM XELPA_FIN.CUSTO_TITULO_PAGAR C JOIN XELPA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO
                  WHERE C.SEQUENCIAL_TITULO_PAGAR = B.SEQUENCIAL_TITULO_PAGAR)),
ADI_OCORRENCIA AS (
  SELECT B.* FROM BASE B
   WHERE EXISTS (SELECT 1 FROM XELPA_FIN.CUSTO_TITULO_PAGAR C WHERE C.SEQUENCIAL_TITULO_PAGAR = B.SEQUENCIAL_TITULO_PAGAR)),
LIG AS (SELECT COALESCE(SUM(V.VALOR_PAGO), 0) AS SOMA, COUNT(*) AS QUANTAS
          FROM XELPA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = :CHAVE),
RES AS (SELECT R.VALOR, R.DATA_BAIXA
          FROM XELPA_FIN.ADIANTAMENTO_FORNECEDOR AF
          JOIN XELPA_FIN.ADIANTAMENTO_RESARCIMENTO AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR
          JOIN XELPA_FIN.TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER
         WHERE AF.SEQUENCIAL_TITULO_PAGAR = :CHAVE),
L AS (
  SELECT ADI.VALOR, 0 AS COMPENSADO, CASE WHEN RES.DATA_BAIXA IS NOT NULL THEN RES.VALOR ELSE 0 END AS RESSARCIDO
    FROM ADI CROSS JOIN RES
  UNION ALL
  SELECT ADI.VALOR, LIG.SOMA, 0 FROM ADI CROSS JOIN LIG WHERE LIG.QUANTAS > 0
  UNION ALL
  SELECT A.VALOR, A.VALOR - LIG.SOMA, 0 FROM ADI_OCORRENCIA A CROSS JOIN LIG
   WHERE EXISTS (SELECT 1 FROM XELPA_FIN.HISTORICO_OCORRENCIA H
                   JOIN XELPA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = A.CODIGO_EMPRESA
                  WHERE H.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR
                    AND H.ID_OCORRENCIA_PAGAR = P.OCORRENCIA_ADIANTAMENTO)
  UNION ALL
  SELECT ADI.VALOR, LEAST(N.VALOR_TOTAL, ADI.VALOR), 0
    FROM ADI JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = ADI.SEQUENCIAL_NOTA_ENTRADA
   CROSS JOIN LIG WHERE LIG.QUANTAS = 0
  UNION ALL
  SELECT T.VALOR, P.VALOR_PAGO, 0
    FROM T JOIN XELPA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P ON P.SEQUENCIAL_TITULO_ADIANTAMENTO = T.SEQUENCIAL_TITULO_PAGAR
  UNION ALL
  SELECT ADI.VALOR, 0, 0 FROM ADI WHERE ADI.SEQUENCIAL_NOTA_ENTRADA IS NULL AND NOT EXISTS (SELECT 1 FROM RES))
SELECT L.VALOR AS VALOR_ADIANTAMENTO, SUM(L.COMPENSADO) AS T_COMPENSADO, SUM(L.RESSARCIDO) AS T_RESARCIDO,
       L.VALOR - (SUM(L.COMPENSADO) + SUM(L.RESSARCIDO)) AS SALDO
  FROM L GROUP BY L.VALOR)SQL";

} // namespace

AbaNotaEntrada::AbaNotaEntrada(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto) {
    // Any row in ACERTO switches off the first two sources, so a settlement's invoices are not
    // listed twice. The first source also needs an invoice without due-date rows for any payable,
    // not just this one. Example: an advance of 500 naming an invoice of 800 with no due dates
    // gives one row with VALOR_PAGO 800 and ADIANTAMENTO 500. For linked invoices ADIANTAMENTO is
    // instead the sum paid on that invoice by all advances. ORDEM_COMPRA shows the cattle order
    // when there is one, else the purchase orders joined and cut to 250 characters.
    Q_NotaEntrada =
        xelpa::ConsultaDaTela(this, "Q_NotaEntrada", "DS_NotaEntrada", QString::fromUtf8(kSqlNotaEntrada));
    // CHAVE is the key of the advance, while the key each row returns is that of the payable it
    // paid. The left join keeps a paid payable whose supplier is not found.
    Q_TipoBaixa =
        xelpa::ConsultaDaTela(this, "Q_TipoBaixa", "DS_TipoBaixa", QString::fromUtf8(kSqlTipoBaixa));
    // Each source adds its own rows and the outer query sums them. Example: an advance of 1000
    // with links of 600 and a received refund of 150 gives compensated 600, refunded 150, balance
    // 250. With the advance occurrence, 1000 - 600 = 400 more is compensated. Without links, the
    // advance's own invoice counts up to the advance: 1200 against 1000 counts as 1000. The last
    // source adds a zero row so that an advance with no movement still shows its full balance. A
    // payable that matches no source returns no row at all.
    Q_Total = xelpa::ConsultaDaTela(this, "Q_Total", "DS_Total", QString::fromUtf8(kSqlTotal));
    setupUi(this);
    ui::BindDataControls(this);
    for (ui::DBGrid* g : {DBGridNotaEntrada, DBGridTipoBaixa}) {
        g->SetReadOnly(true);
        g->SetRowSelect(true);
    }
    // Somada goes only on VALOR_PAGO because the other amounts can repeat. An invoice of 900 with
    // two due-date rows of 300 on this payable gives two lines, both with VALOR_TOTAL 900, while
    // the paid values add up correctly to 600. SEQUENCIAL_NOTA_ENTRADA has no column, but both
    // buttons read it, so it must stay in the query.
    xelpa::ColunasGrade(*DBGridNotaEntrada, {{"NOTA_ENTRADA", "Nota Entrada", 90},
                                             {"ESPECIE", "Espécie", 60},
                                             {"SERIE", "Série", 45},
                                             {"DATA_ENTRADA", "Data Entrada", 90, "dd/mm/yyyy"},
                                             {"DATA_EMISSAO", "Data Emissão", 90, "dd/mm/yyyy"},
                                             {"CATEGORIA", "Categoria", 220},
                                             {"VALOR_TOTAL", "Valor Total", 105, ",0.00"},
                                             xelpa::Somada({"VALOR_PAGO", "Valor Pago", 105, ",0.00"}),
                                             {"ADIANTAMENTO", "Valor Adiantamento", 125, ",0.00"},
                                             {"ORDEM_COMPRA", "Ordem Compra", 250}});
    xelpa::ColunasGrade(*DBGridTipoBaixa, {{"SEQUENCIAL_TITULO_PAGAR", "Chave", 70},
                                           {"NUMERO_TITULO", "Número", 130},
                                           {"RAZAO_SOCIAL", "Fornecedor", 320},
                                           {"DATA_BAIXA", "Data Baixa", 90, "dd/mm/yyyy"},
                                           xelpa::Somada({"VALOR_PAGO", "Valor Pago", 110, ",0.00"})});
    ui::Connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    // The editor is looked up when the button is clicked, not here, so a context filled after
    // construction still counts; without an editor the tab itself is the parent. SpeedButton6Click
    // tests this function before use, so it may be replaced or emptied.
    AbreVencimentosNota = [this](qint64 nota) {
        MostraVencimentosNota(this->contexto().editor ? this->contexto().editor : this, nota);
    };
    ui::Connect(B_AnexosNotaEntrada, &QPushButton::clicked, this, [this] { B_AnexosNotaEntradaClick(); });
}

bool AbaNotaEntrada::adiantamento() const {
    return contexto().Titulo().FieldByName(QStringLiteral("ORIGEM")).AsString() == u"A";
}

// Runs again for every payable the editor shows, so whatever it sets must be set for both kinds of
// payable. Display formats are applied after each reopening because the fields are looked up in
// the open query.
void AbaNotaEntrada::Abre() {
    const core::Chave chave = contexto().Chave();
    ReabreConsulta(*Q_Total, {{QStringLiteral("CHAVE"), chave.valor()}});
    for (const char* campo : {"VALOR_ADIANTAMENTO", "T_COMPENSADO", "T_RESARCIDO", "SALDO"})
        Q_Total->FieldByName(QLatin1String(campo)).DisplayFormat = QStringLiteral("##,###,##0.00");
    ReabreConsulta(*Q_NotaEntrada, {{QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave.valor()}});
    for (const char* campo : {"VALOR_TOTAL", "VALOR_PAGO", "ADIANTAMENTO"})
        Q_NotaEntrada->FieldByName(QLatin1String(campo)).DisplayFormat = QStringLiteral(",0.00");
    ReabreConsulta(*Q_TipoBaixa, {{QStringLiteral("CHAVE"), chave.valor()}});
    Q_TipoBaixa->FieldByName(QStringLiteral("VALOR_PAGO")).DisplayFormat = QStringLiteral(",0.00");
    // An advance shows its totals and the payables it paid under its invoices.
    const bool a = adiantamento();
    p_Total->setVisible(a);
    gbTipoBaixa->setVisible(a);
    // For an advance the paid payables take the spare height and the invoices are held to 132
    // pixels; otherwise the invoices take it all. Both branches are written out because the tab is
    // reused: QWIDGETSIZE_MAX lifts the limit an advance left behind.
    layout_AbaNotaEntrada->setStretchFactor(gbNotaEntrada, a ? 0 : 1);
    layout_AbaNotaEntrada->setStretchFactor(gbTipoBaixa, a ? 1 : 0);
    gbNotaEntrada->setMaximumHeight(a ? 132 : QWIDGETSIZE_MAX);
    SpeedButton6->setEnabled(static_cast<bool>(AbreVencimentosNota));
    B_AnexosNotaEntrada->setEnabled(!Q_NotaEntrada->IsEmpty());
}

// Only these three origins show the page. Abre does not test this, so the queries run for the
// other origins too.
bool AbaNotaEntrada::Visivel() const {
    const QString origem = contexto().Titulo().FieldByName(QStringLiteral("ORIGEM")).AsString();
    return origem == u"M" || origem == u"T" || origem == u"A";
}

// This is the caption of the tab, not the payable record, which comes from contexto().Titulo(). It
// depends on ORIGEM and so can change from one payable to the next.
QString AbaNotaEntrada::Titulo() const {
    return adiantamento() ? QStringLiteral("Compensação") : QStringLiteral("Nota Entrada");
}

void AbaNotaEntrada::SpeedButton6Click() {
    if (!AbreVencimentosNota || !Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty())
        return;
    const qint64 nota = Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsLargeInt();
    // A key below 1 identifies no invoice to open, so the click is ignored.
    if (nota >= 1)
        AbreVencimentosNota(nota);
}

void AbaNotaEntrada::B_AnexosNotaEntradaClick() {
    if (!Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty())
        return;
    // abridor is built on perguntador, so perguntador must be declared first to outlive it. Both
    // end with this method, so AbreAnexosNotaEntrada must be done with abridor when it returns.
    xelpa::PerguntadorTela perguntador;
    xelpa::AnexoArquivo abridor(perguntador);
    AbreAnexosNotaEntrada(contexto().editor ? contexto().editor : this,
                          Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value(), abridor);
}

} // namespace payables
