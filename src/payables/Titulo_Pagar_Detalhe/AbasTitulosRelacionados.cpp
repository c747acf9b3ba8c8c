/*
 * Fills four read-only grids with rows related to one payable: cancelled electronic payments, the
 * advances used to pay it, cancelled write-offs and its approval trail. Each constructor creates
 * its queries, then builds the form, binds the data controls and defines the grid columns. Abre
 * takes the payable's key from the shared editor context and runs the queries again through
 * ReabreConsulta. Visivel, where a tab overrides it, reads the result of the last Abre, so Abre
 * has to run first for the payable on screen.
 */
#include "payables/Titulo_Pagar_Detalhe/AbasTitulosRelacionados.h"

#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"

namespace payables {
namespace {

// The history row drives the query and both joins are outer, so a cancellation still appears when
// its payment or modality row is gone, with those columns null. The modality shows its code when
// it has no description. A RETORNO outside the four listed codes gives null, since the CASE has no
// ELSE.
const char* const kSqlCancelamentoPagFor =
    R"SQL(SELECT H.SEQUENCIAL_PAGAMENTO, PE.NUMERO_PAGAMENTO, PE.DATA_PAGAMENTO,
       COALESCE(M.DESCRICAO_MODALIDADE, M.MODALIDADE_PAGAMENTO) AS MODALIDADE,
       CAST(CASE PE.RETORNO WHEN 'E' THEN 'Enviado' WHEN 'O' THEN 'OK' WHEN 'R' THEN 'Rejeitado'
                            WHEN 'F' THEN 'Finalizado' END AS VARCHAR) AS RETORNO,
       PE.DATA_LIQUIDACAO AS DATA_BAIXA, H.USUARIO, H.DATA
  FROM XELPA_FIN.HISTORICO_CANCELAMENTO_PAGFOR H
  LEFT JOIN XELPA_FIN.PAGAMENTO_ELETRONICO PE ON PE.SEQUENCIAL_PAGAMENTO = H.SEQUENCIAL_PAGAMENTO
  LEFT JOIN XELPA_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = H.ID_TITULO_PAGAR_MODALIDADE
 WHERE H.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar
 ORDER BY H.DATA DESC, H.SEQUENCIAL_PAGAMENTO DESC)SQL";

// SUM with an empty OVER repeats the total of the whole result on each row: payments of 100.00 and
// 50.00 give two rows that both carry TOTAL_PAGO 150.00. The total can thus be read from whichever
// row is current, but without rows there is none. The inner join drops a payment whose advance is
// not in TITULO_PAGAR, and the sum then leaves it out too; a missing supplier only blanks the
// name.
const char* const kSqlTitulosAdiantamento =
    R"SQL(SELECT P.SEQUENCIAL_TITULO_ADIANTAMENTO, A.NUMERO_TITULO, A.VALOR,
       A.DATA_BAIXA, F.RAZAO_SOCIAL, P.VALOR_PAGO, SUM(P.VALOR_PAGO) OVER () AS TOTAL_PAGO
  FROM XELPA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P
  JOIN XELPA_FIN.TITULO_PAGAR A ON A.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_ADIANTAMENTO
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = A.CODIGO_FORNECEDOR
 WHERE P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY A.DATA_BAIXA, P.SEQUENCIAL_TITULO_ADIANTAMENTO)SQL";

// DATA_CRIACAO is the moment of the cancellation and DATA the date of the write-off, as the grid
// captions show. The parameter is sequencial_titulo, not sequencial_titulo_pagar as in the
// approval query, and Abre has to bind it by that name.
const char* const kSqlCancelamentoBaixa = R"SQL(SELECT H.DATA_CRIACAO, H.USUARIO, H.DATA, H.VALOR
  FROM XELPA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA H
 WHERE H.TIPO = 'P' AND H.ID_DOCUMENTO = :sequencial_titulo
 ORDER BY H.DATA_CRIACAO DESC)SQL";

// The number of financial approvals the company requires (a company not set: any company's); one
// when nothing is configured.
const char* const kSqlParametros = R"SQL(SELECT COALESCE(MAX(COALESCE(P.QTDE_APROVACAO_FINANCEIRA, 1)), 1)
         AS QTDE_APROVACAO_FINANCEIRA
  FROM XELPA_FIN.PARAMETROS P
 WHERE COALESCE(CAST(:codigo_empresa AS NUMERIC), 0) = 0 OR P.CODIGO_EMPRESA = CAST(:codigo_empresa AS NUMERIC))SQL";

// ORDEM puts the creation line ahead of the approval rows whatever their dates; the approval rows
// then follow by their id. The column names come from the first branch of the union. A TIPO other
// than V, A, R or N, null included, reads "Pendente". The parameter occurs in both branches but is
// bound once, by name.
const char* const kSqlHistoricoAprovacao = R"SQL(SELECT H.TIPO, H.DESCRICAO_TIPO, H.USUARIO, H.DATA
  FROM (SELECT 1 AS ORDEM, 0 AS ID, CAST('C' AS VARCHAR) AS TIPO, CAST('Criação' AS VARCHAR) AS DESCRICAO_TIPO,
               T.USUARIO_CRIACAO AS USUARIO, T.DATA_CRIACAO AS DATA
          FROM XELPA_FIN.TITULO_PAGAR T
         WHERE T.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar
        UNION ALL
        SELECT 2, A.ID_TITULO_PAGAR_APROVACAO, A.TIPO,
               CASE A.TIPO WHEN 'V' THEN 'Visto' WHEN 'A' THEN 'Aprovação' WHEN 'R' THEN 'Redirecionada'
                           WHEN 'N' THEN 'Não Aprovado' ELSE 'Pendente' END,
               A.USUARIO, A.DATA
          FROM XELPA_FIN.TITULO_PAGAR_APROVACAO A
         WHERE A.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar) H
 ORDER BY H.ORDEM, H.ID, H.DATA)SQL";

constexpr const char* kMascaraValor = "##,###,##0.00";

void iniciaGrade(ui::DBGrid& grade) {
    grade.SetReadOnly(true);
    grade.SetRowSelect(true);
}

} // namespace

// Closing first makes the new values count: a query left open would go on showing the rows of the
// previous payable. Each key of the map must be the name of a parameter in the query's SQL.
void ReabreConsulta(db::Query& consulta, const QVariantMap& valores) {
    consulta.Close();
    for (auto it = valores.begin(); it != valores.end(); ++it)
        consulta.ParamByName(it.key()).SetAsVariant(it.value());
    consulta.Open();
}

// --- cancelled electronic payments

AbaCancelamentoPagFor::AbaCancelamentoPagFor(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto) {
    // The query is created before setupUi and BindDataControls, so that it already exists on this
    // tab when the controls are bound.
    Q_HistoricoCancelamentoPagFor =
        xelpa::ConsultaDaTela(this, "Q_HistoricoCancelamentoPagFor", "DS_HistoricoCancelamentoPagFor",
                              QString::fromUtf8(kSqlCancelamentoPagFor));
    setupUi(this);
    ui::BindDataControls(this);
    iniciaGrade(*DBGridCancelamentoPagFor);
    xelpa::ColunasGrade(*DBGridCancelamentoPagFor, {{"SEQUENCIAL_PAGAMENTO", "Chave", 70},
                                                    {"NUMERO_PAGAMENTO", "Número Pagamento", 120},
                                                    {"DATA_PAGAMENTO", "Data Pagamento", 110, "dd/mm/yyyy"},
                                                    {"MODALIDADE", "Modalidade", 200},
                                                    {"RETORNO", "Retorno", 90},
                                                    {"DATA_BAIXA", "Data Baixa", 90, "dd/mm/yyyy"},
                                                    {"USUARIO", "Usuário", 110},
                                                    {"DATA", "Data", 140, "dd/mm/yyyy hh:nn:ss"}});
    // Who cancelled, and when, stand out.
    const int usuario = DBGridCancelamentoPagFor->ColumnByField(QStringLiteral("USUARIO"));
    const int data = DBGridCancelamentoPagFor->ColumnByField(QStringLiteral("DATA"));
    // The two positions are looked up after ColunasGrade has defined the columns, and are captured
    // by value because the grid calls the lambda when these locals are long gone. A change in the
    // column order above needs no change here.
    DBGridCancelamentoPagFor->SetOnCustomDraw([usuario, data](int, int column, ui::CellStyle& style) {
        if (column == usuario || column == data) {
            style.background = QColor(0xFF, 0xFF, 0xE1);
            style.bold = true;
        }
    });
}

void AbaCancelamentoPagFor::Abre() {
    ReabreConsulta(*Q_HistoricoCancelamentoPagFor,
                   {{QStringLiteral("sequencial_titulo_pagar"), contexto().Chave().valor()}});
}

bool AbaCancelamentoPagFor::Visivel() const {
    return !Q_HistoricoCancelamentoPagFor->IsEmpty();
}

// --- advances that paid the payable

AbaTitulosAdiantamento::AbaTitulosAdiantamento(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto) {
    Q_TitulosAdiantamento = xelpa::ConsultaDaTela(this, "Q_TitulosAdiantamento", "DS_TitulosAdiantamento",
                                                  QString::fromUtf8(kSqlTitulosAdiantamento));
    setupUi(this);
    ui::BindDataControls(this);
    iniciaGrade(*DBGridTitulosAdiantamento);
    xelpa::ColunasGrade(*DBGridTitulosAdiantamento, {{"SEQUENCIAL_TITULO_ADIANTAMENTO", "Chave", 70},
                                                     {"NUMERO_TITULO", "Número Título", 130},
                                                     {"VALOR", "Valor Título", 110, ",0.00;-,0.00"},
                                                     {"DATA_BAIXA", "Data Baixa", 90, "dd/mm/yyyy"},
                                                     {"RAZAO_SOCIAL", "Fornecedor", 300},
                                                     {"VALOR_PAGO", "Valor Pago", 110, ",0.00;-,0.00"}});
}

void AbaTitulosAdiantamento::Abre() {
    ReabreConsulta(*Q_TitulosAdiantamento,
                   {{QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), contexto().Chave().valor()}});
    // Set again after each open, on the fields of the result just fetched. TOTAL_PAGO has no grid
    // column that could carry a format. The part after the semicolon is the pattern for negative
    // values.
    for (const char* campo : {"VALOR", "VALOR_PAGO", "TOTAL_PAGO"})
        Q_TitulosAdiantamento->FieldByName(QLatin1String(campo)).DisplayFormat =
            QStringLiteral(",0.00;-,0.00");
}

bool AbaTitulosAdiantamento::Visivel() const {
    return !Q_TitulosAdiantamento->IsEmpty();
}

// --- cancelled write-offs

AbaCancelamentoBaixa::AbaCancelamentoBaixa(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto) {
    Q_HistoricoCancelamento =
        xelpa::ConsultaDaTela(this, "Q_HistoricoCancelamento", "DS_HistoricoCancelamento",
                              QString::fromUtf8(kSqlCancelamentoBaixa));
    setupUi(this);
    ui::BindDataControls(this);
    iniciaGrade(*DBGridHistoricoCancelamento);
    xelpa::ColunasGrade(*DBGridHistoricoCancelamento,
                        {{"DATA_CRIACAO", "Cancelamento", 140, "dd/mm/yyyy hh:nn:ss"},
                         {"USUARIO", "Usuário", 120},
                         {"DATA", "Baixa", 90, "dd/mm/yyyy"},
                         {"VALOR", "Valor", 110, kMascaraValor}});
}

// This tab does not override Visivel, so an empty result here does not by itself hide the page.
void AbaCancelamentoBaixa::Abre() {
    ReabreConsulta(*Q_HistoricoCancelamento,
                   {{QStringLiteral("sequencial_titulo"), contexto().Chave().valor()}});
}

// --- approval history

AbaHistoricoAprovacao::AbaHistoricoAprovacao(ContextoEditorTitulo& contexto, QWidget* parent)
    : QWidget(parent)
    , AbaTituloPagar(contexto) {
    // Q_Parametros gets no data source name: its value is read by Visivel and not shown in the
    // grid.
    Q_Parametros = xelpa::ConsultaDaTela(this, "Q_Parametros", nullptr, QString::fromUtf8(kSqlParametros));
    Q_HistoricoAprovacao = xelpa::ConsultaDaTela(this, "Q_HistoricoAprovacao", "DS_HistoricoAprovacao",
                                                 QString::fromUtf8(kSqlHistoricoAprovacao));
    setupUi(this);
    ui::BindDataControls(this);
    iniciaGrade(*DBGridHistoricoAprovacao);
    xelpa::ColunasGrade(*DBGridHistoricoAprovacao, {{"DESCRICAO_TIPO", "Tipo", 130},
                                                    {"USUARIO", "Usuário", 140},
                                                    {"DATA", "Data", 140, "dd/mm/yyyy hh:nn:ss"}});
}

// The company is read from the payable's dataset at each opening, so a changed company counts from
// the next Abre on. A null or zero company makes kSqlParametros take the highest count found in
// the table.
void AbaHistoricoAprovacao::Abre() {
    ReabreConsulta(*Q_Parametros,
                   {{QStringLiteral("codigo_empresa"),
                     contexto().Titulo().FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsVariant()}});
    ReabreConsulta(*Q_HistoricoAprovacao,
                   {{QStringLiteral("sequencial_titulo_pagar"), contexto().Chave().valor()}});
}

// kSqlParametros is an aggregate without GROUP BY and so returns exactly one row, which is why the
// field is read without an empty check. A count of 1 hides the tab and 2 shows it; the number of
// history rows plays no part.
bool AbaHistoricoAprovacao::Visivel() const {
    return Q_Parametros->FieldByName(QStringLiteral("QTDE_APROVACAO_FINANCEIRA")).AsInteger() > 1;
}

} // namespace payables
