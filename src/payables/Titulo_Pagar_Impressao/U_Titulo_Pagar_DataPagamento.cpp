/*
 * Holds the payment-date dialog and the queries behind the payment receipts, and runs the printing
 * of one receipt. ImprimeRecibo reads the layout from the configuration, asks for the day where
 * layouts C and D need it, opens the queries and then previews or prints the report. The reports
 * are built once per layout over this dialog, so they read whatever its queries hold at that
 * moment; the queries must therefore be opened before the report runs. PreparaPagamentosDoDia
 * works on the current row of Q_Recibo and leaves its total in v_valor_titulo.
 */
#include "payables/Titulo_Pagar_Impressao/U_Titulo_Pagar_DataPagamento.h"

#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "payables/Titulo_Pagar_Impressao/RecibosPagar.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/report/PrinterChoice.h"
#include "platform/report/Render.h"
#include "platform/text/Extenso.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QPrinter>

namespace payables {

namespace {

// Stands for "no date" in the date field. It is the field's minimum, so DataPagamento can
// recognise it and hand out a null QDate instead; the constant itself should not reach a query.
const QDate kSemData(1900, 1, 1);

// In SQL a null operand makes the whole concatenation null, hence the COALESCE around number and
// postal code: a company without a number still shows its street. A missing ENDERECO or CIDADE
// still empties the text built from it.
const char* const kEmpresa =
    R"SQL(SELECT E.RAZAO_SOCIAL, E.UF, E.ENDERECO || ' ' || COALESCE(E.NUMERO, '') AS "Filial",
       E.CIDADE || '-' || COALESCE(E.CEP, '') AS "Endereço", E.CIDADE, E.CIDADE || ' - ' || E.UF AS CIDADE_UF,
       E.FONE AS FAX, E.CGC,
       XELPA.FORMATA_CNPJ(E.CGC) AS CGC_FORMATADO,
       E.INSCRICAO_ESTADUAL, E.INSCRICAO_ESTADUAL AS INSCRICAO_ESTADUAL_FORMATADO
  FROM XELPA_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA)SQL";

// Reads the same company row as kEmpresa under other aliases: the address lines are ENDERECO and
// ENDERECO2 here, "Filial" and "Endereço" there. Fields bound by name depend on which of the two
// they use.
const char* const kFirma =
    R"SQL(SELECT E.RAZAO_SOCIAL, E.ENDERECO || ' ' || COALESCE(E.NUMERO, '') AS ENDERECO,
       E.CIDADE || '-' || COALESCE(E.CEP, '') AS ENDERECO2, E.CIDADE, E.CIDADE || ' - ' || E.UF AS CIDADE_UF, E.FONE,
       E.CGC, E.INSCRICAO_ESTADUAL
  FROM XELPA_FIS.EMPRESA E
 WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA)SQL";

// Each chosen payable of an allowed company with its additions and discounts as of today.
const char* const kTitulosDoRecibo =
    R"SQL(WITH P AS (SELECT CAST(:DATA AS TIMESTAMP) AS DIA, CAST(:LISTA_VALOR_LIQUIDADO AS VARCHAR) AS LISTA),
T AS (
SELECT V.*, P.DIA,
       XELPA_FIN.VALOR_LIQUIDO_PAGAR(V.SEQUENCIAL_TITULO_PAGAR) AS LIQUIDO,
       CASE WHEN CURRENT_DATE > V.DATA_VENCIMENTO_ORIGINAL::DATE THEN COALESCE(V.MULTA, 0) ELSE 0 END AS MULTA_HOJE,
       GREATEST((CURRENT_DATE - V.DATA_VENCIMENTO_ORIGINAL::DATE) * COALESCE(V.MORA_DIARIA, 0), 0) AS MORA_HOJE,
       GREATEST((V.DATA_VENCIMENTO_ORIGINAL::DATE - CURRENT_DATE) * COALESCE(V.DESCONTO_DIARIO, 0), 0)
         AS DESCONTO_DIARIO_HOJE,
       CASE WHEN V.DATA_BAIXA IS NOT NULL THEN 1 ELSE 0 END AS BAIXA_LIQUIDADA,
       EXTRACT(DAY FROM COALESCE(P.DIA, LOCALTIMESTAMP(0)))::INTEGER || ' de ' ||
       (ARRAY['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho', 'Agosto', 'Setembro',
              'Outubro', 'Novembro', 'Dezembro'])[EXTRACT(MONTH FROM COALESCE(P.DIA, LOCALTIMESTAMP(0)))::INTEGER]
       || ' de ' || EXTRACT(YEAR FROM COALESCE(P.DIA, LOCALTIMESTAMP(0)))::INTEGER AS ATUAL_EMISSAO
  FROM XELPA_FIN.V_TITULO_PAGAR V
 CROSS JOIN P
 WHERE V.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 0)
   AND V.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS EP)
   AND V.SEQUENCIAL_TITULO_PAGAR IN (SELECT XELPA_FIN_PKG_TITULO_PAGAR.TITULOS_RECIBO(V.CODIGO_PARTE, P.DIA))),
D AS (
SELECT T.*,
       CASE WHEN T.VALOR = T.LIQUIDO THEN 0
            ELSE GREATEST(COALESCE(T.DATA_BAIXA::DATE, CURRENT_DATE) - T.DATA_VENCIMENTO::DATE, 0)
                 * COALESCE(T.DESCONTO, 0) END AS DESCONTO_HOJE
  FROM T)
)SQL";

// Completes the WITH clause above into one row per party. Additions are today's fine and interest
// plus VALOR_JUROS: 3 days past the original due date, a fine of 20.00 and 1.50 a day give 24.50.
// MAX only picks a value for columns outside the GROUP BY. MIN makes BAIXA_LIQUIDADA 1 only if
// every payable of the party has a settlement date: 1, 1, 0 gives 0. ORDER BY 2, 1 means name,
// then code, by position, so a column inserted in front of them changes the order of the receipts.
const QString kRecibo = QString::fromUtf8(kTitulosDoRecibo) + QStringLiteral(R"SQL(
SELECT D.CODIGO_PARTE AS CODIGO_FORNECEDOR, MAX(D.RAZAO_SOCIAL_FORNECEDOR) AS RAZAO_SOCIAL,
       MAX(D.ENDERECO_FORNECEDOR) AS ENDERECO, MAX(D.UF_FORNECEDOR) AS UF, MAX(D.CIDADE_FORNECEDOR) AS CIDADE,
       XELPA.FORMATA_CNPJ(MAX(D.CGC_FORNECEDOR)) AS CGC, MAX(D.FONE_FORNECEDOR) AS FONE,
       MAX(D.BANCO_FORNECEDOR) AS BANCO, MAX(D.AGENCIA_FORNECEDOR) AS AGENCIA, MAX(D.CONTA_FORNECEDOR) AS CONTA,
       MAX(D.RAZAO_SOCIAL_EMPRESA) AS RAZAO_SOCIAL_EMPRESA, MAX(D.CIDADE_EMPRESA) AS CIDADE_EMPRESA,
       SUM(D.LIQUIDO) AS VALOR_LIQUIDO,
       SUM(D.MULTA_HOJE + D.MORA_HOJE + COALESCE(D.VALOR_JUROS, 0)) AS ACRESCIMOS,
       SUM(D.DESCONTO_HOJE + COALESCE(D.ABATIMENTO, 0) + D.DESCONTO_DIARIO_HOJE) AS DESCONTOS,
       XELPA_FIN_PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(D.CODIGO_PARTE, MAX(D.DIA)) AS NUMERO_TITULO,
       BTRIM(XELPA_FIN_PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO(D.CODIGO_PARTE, MAX(D.DIA))) AS EMISSAO,
       XELPA_FIN_PKG_TITULO_PAGAR.CONCATENA_DATA_VENCIMENTO(D.CODIGO_PARTE, MAX(D.DIA)) AS VENCIMENTO,
       BTRIM(XELPA_FIN_PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO(D.CODIGO_PARTE, MAX(D.DIA))) AS OBSERVACAO,
       SUM(D.VALOR) AS VALOR_TOTAL, SUM(D.VALOR) AS VALOR_TITULO, MIN(D.BAIXA_LIQUIDADA) AS BAIXA_LIQUIDADA,
       MAX(D.ATUAL_EMISSAO) AS ATUAL_EMISSAO, 0 AS SEQUENCIAL_TITULO_PAGAR
  FROM D
 GROUP BY D.CODIGO_PARTE
 ORDER BY 2, 1)SQL");

// Uses the same WITH clause as kRecibo but does not group, so each payable keeps its own row and
// amounts. The place-and-date line spells the due date, not the payment day: the month number
// indexes the array directly, as PostgreSQL arrays start at 1, so month 3 gives "Março". Both
// queries take the payables from XELPA.CLAUSULA_IN under CHAVE 0, which must hold the choice
// before they open, and keep only those of permitted companies.
const QString kReciboLayoutA = QString::fromUtf8(kTitulosDoRecibo) + QStringLiteral(R"SQL(
SELECT D.SEQUENCIAL_TITULO_PAGAR, D.VALOR, D.NUMERO_TITULO, D.MORA_HOJE AS MORA_DIARIA, D.MULTA_HOJE AS MULTA,
       D.DESCONTO_HOJE AS DESCONTO, COALESCE(D.ABATIMENTO, 0) AS ABATIMENTO, D.DESCONTO_DIARIO_HOJE AS DESCONTO_DIARIO,
       D.LIQUIDO AS VALOR_LIQUIDO, D.RAZAO_SOCIAL_FORNECEDOR AS RAZAO_SOCIAL, D.ENDERECO_FORNECEDOR AS ENDERECO,
       D.UF_FORNECEDOR AS UF, D.CIDADE_FORNECEDOR AS CIDADE, XELPA.FORMATA_CNPJ(D.CGC_FORNECEDOR) AS CGC,
       D.FONE_FORNECEDOR AS FONE, D.BANCO_FORNECEDOR AS BANCO, D.AGENCIA_FORNECEDOR AS AGENCIA,
       D.CONTA_FORNECEDOR AS CONTA,
       UPPER(D.CIDADE_EMPRESA) || ', ' || EXTRACT(DAY FROM D.DATA_VENCIMENTO)::INTEGER || ' de ' ||
       (ARRAY['Janeiro', 'Fevereiro', 'Março', 'Abril', 'Maio', 'Junho', 'Julho', 'Agosto', 'Setembro',
              'Outubro', 'Novembro', 'Dezembro'])[EXTRACT(MONTH FROM D.DATA_VENCIMENTO)::INTEGER]
       || ' de ' || EXTRACT(YEAR FROM D.DATA_VENCIMENTO)::INTEGER AS DATA_VENCIMENTO_DESC,
       'Recebemos de ' || UPPER(D.RAZAO_SOCIAL_EMPRESA) AS RECEBEMOS_DE,
       D.MULTA_HOJE + D.MORA_HOJE + COALESCE(D.VALOR_JUROS, 0) AS ACRESCIMOS,
       D.DESCONTO_HOJE + COALESCE(D.ABATIMENTO, 0) + D.DESCONTO_DIARIO_HOJE AS DESCONTOS
  FROM D
 ORDER BY D.NUMERO_TITULO, D.SEQUENCIAL_TITULO_PAGAR)SQL");

// A SUM without GROUP BY returns one row even when there is nothing to add, and COALESCE turns its
// null into 0. ImprimeRecibo relies on this when it reads VALOR_PAGO without testing for an empty
// result.
const char* const kPagamento = R"SQL(SELECT COALESCE(SUM(R.VALOR), 0) AS VALOR_PAGO
  FROM XELPA_FIN_PKG_TITULO_PAGAR.PAGAMENTOS_RECIBO(CAST(:codigo_fornecedor AS NUMERIC)) R)SQL";

// TRANSLATE swaps comma and point to get the Brazilian form: 1234.5 is formatted as 1,234.50 and
// becomes 1.234,50. RPAD pads short texts to a fixed width and also cuts longer ones, so a
// document shows at most 35 characters. With lista_valor_liquidado at 'N' payments of zero are
// listed too; any other value drops them.
const char* const kFormaPagamento = R"SQL(SELECT 'Tipo: ' || RPAD(COALESCE(R.TIPO, ''), 30) AS TIPO,
       'Documento: ' || RPAD(COALESCE(R.DOCUMENTO, ''), 35) AS DOCUMENTO,
       'Data: ' || TO_CHAR(R.DATA, 'DD/MM/YYYY') AS DATA,
       'Valor : ' || TRANSLATE(TO_CHAR(R.VALOR, 'FM99,999,990.00'), ',.', '.,') AS VALOR
  FROM XELPA_FIN_PKG_TITULO_PAGAR.PAGAMENTOS_RECIBO(CAST(:codigo_fornecedor AS NUMERIC)) R
 WHERE CAST(:lista_valor_liquidado AS VARCHAR) = 'N' OR R.VALOR <> 0
 ORDER BY R.DATA, R.SEQUENCIAL_TITULO_PAGAR)SQL";

// The payments of a party's chosen payables on one day whose settlement type pays (pagar 1, tipo B,
// C or D), title payments and invoice settlements.
const char* const kHistoricoPagamento = R"SQL(SELECT /*PRG #4044*/ X.DATA AS DATA_PAGAMENTO, X.DATA_BAIXA,
       SUM(X.VALOR) OVER () AS TOTAL_VALOR_LIQUIDO, X.QTD_BAIXAS,
       'Título No. ' || X.NUMERO || ': ' AS NUMERO_TITULO, X.OBSERVACAO, X.SEQUENCIAL_TITULO_PAGAR,
       CASE WHEN X.CODIGO_TIPO_BAIXA = 29
            THEN X.TIPO || ' do Banco ' || X.CODIGO_BANCO || ' - ' || X.NOME_BANCO
            ELSE X.TIPO || ' Nº ' || X.DOCUMENTO || ' do Banco ' || X.CODIGO_BANCO || ' - ' || X.NOME_BANCO END
       || CASE WHEN X.FATURA = 1 OR X.NO_DIA > 1
               THEN ' no valor de ' || X.CIFRA || TRANSLATE(TO_CHAR(X.VALOR, 'FM99,999,990.00'), ',.', '.,')
               ELSE '' END AS DESCRICAO
  FROM (SELECT Y.*, QB.QTD_BAIXAS,
               COUNT(*) FILTER (WHERE Y.FATURA = 0) OVER (PARTITION BY Y.SEQUENCIAL_TITULO_PAGAR) AS NO_DIA
          FROM (SELECT PT.SEQUENCIAL_TITULO_PAGAR, PT.DATA, PT.VALOR_LIQUIDO AS VALOR, PT.OBSERVACAO,
                       B.DESCRICAO AS TIPO, B.CODIGO_TIPO_BAIXA, COALESCE(MV.DOCUMENTO, '') AS DOCUMENTO,
                       COALESCE(AG.CODIGO_BANCO, 0) AS CODIGO_BANCO, COALESCE(BC.NOME, '') AS NOME_BANCO,
                       COALESCE(I.CIFRA, '') AS CIFRA, 0 AS FATURA, T.NUMERO_TITULO AS NUMERO, T.DATA_BAIXA,
                       PT.DATA_CRIACAO AS ORDEM
                  FROM XELPA_FIN.PAGAMENTO_TITULO PT
                  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PT.SEQUENCIAL_TITULO_PAGAR
                  JOIN XELPA_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = PT.CODIGO_TIPO_BAIXA
                  LEFT JOIN XELPA_FIN.MOVIMENTO_BANCARIO MV
                    ON MV.SEQUENCIAL_MOVIMENTO_BANCARIO = PT.SEQUENCIAL_MOVIMENTO_BANCARIO
                  LEFT JOIN XELPA_FIN.CONTA_CORRENTE CT ON CT.SEQUENCIAL_CONTA_CORRENTE = MV.SEQUENCIAL_CONTA_CORRENTE
                  LEFT JOIN XELPA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CT.SEQUENCIAL_AGENCIA
                  LEFT JOIN XELPA_FIN.BANCO BC ON BC.CODIGO_BANCO = AG.CODIGO_BANCO
                  LEFT JOIN XELPA_FIN.INDICE I ON I.CODIGO_INDICE = PT.MOEDA_PAGAMENTO
                 WHERE B.PAGAR = 1 AND B.TIPO IN ('B', 'C', 'D')
                UNION ALL
                SELECT F.SEQUENCIAL_TITULO_PAGAR, F.DATA, F.VALOR_LIQUIDO, NULL, 'FATURA', NULL,
                       '(' || COALESCE(F.CODIGO_ESPECIE, '') || ') ' || COALESCE(F.NUMERO_TITULO, ''), 0, '',
                       COALESCE((SELECT I.CIFRA FROM XELPA_FIN.INDICE I
                                  WHERE I.CODIGO_INDICE = CASE WHEN T.CODIGO_INDICE = CFG.MOEDA_ESTRANGEIRA1
                                                               THEN CFG.MOEDA_ESTRANGEIRA1
                                                               ELSE CFG.MOEDA_NACIONAL END), ''),
                       1, T.NUMERO_TITULO, T.DATA_BAIXA, F.DATA
                  FROM XELPA_FIN.PAGAMENTO_FATURA F
                  JOIN XELPA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR
                 CROSS JOIN (SELECT C.MOEDA_NACIONAL, C.MOEDA_ESTRANGEIRA1 FROM XELPA.CONFIG_XELPA C LIMIT 1) CFG) Y
         CROSS JOIN LATERAL (
               SELECT COUNT(*) AS QTD_BAIXAS
                 FROM (SELECT 1 FROM XELPA_FIN.PAGAMENTO_TITULO P2
                         JOIN XELPA_FIN.TIPO_BAIXA B2 ON B2.CODIGO_TIPO_BAIXA = P2.CODIGO_TIPO_BAIXA
                        WHERE P2.SEQUENCIAL_TITULO_PAGAR = Y.SEQUENCIAL_TITULO_PAGAR
                          AND B2.PAGAR = 1 AND B2.TIPO IN ('B', 'C', 'D')
                       UNION ALL
                       SELECT 1 FROM XELPA_FIN.PAGAMENTO_FATURA F2
                        WHERE F2.SEQUENCIAL_TITULO_PAGAR = Y.SEQUENCIAL_TITULO_PAGAR) Q) QB
         WHERE Y.SEQUENCIAL_TITULO_PAGAR IN (SELECT XELPA_FIN_PKG_TITULO_PAGAR.TITULOS_RECIBO(
                                                      CAST(:CODIGO_FORNECEDOR AS NUMERIC), NULL))
           AND DATE_TRUNC('day', Y.DATA) = DATE_TRUNC('day', CAST(:Data AS TIMESTAMP))) X
 ORDER BY X.SEQUENCIAL_TITULO_PAGAR, X.ORDEM)SQL";

// The latest payment day of a payable whose settlement type pays.
const char* const kUltimoPagamento = R"SQL(SELECT MAX(D) AS DATA FROM (
  SELECT PT.DATA AS D FROM XELPA_FIN.PAGAMENTO_TITULO PT
    JOIN XELPA_FIN.TIPO_BAIXA B ON B.CODIGO_TIPO_BAIXA = PT.CODIGO_TIPO_BAIXA
   WHERE PT.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND B.PAGAR = 1 AND B.TIPO IN ('B', 'C', 'D')
  UNION ALL
  SELECT F.DATA FROM XELPA_FIN.PAGAMENTO_FATURA F WHERE F.SEQUENCIAL_TITULO_PAGAR = :CHAVE) X)SQL";

// The query gets dono as its parent, which deletes it, so the dialog's plain pointers need no
// cleanup. It is returned closed; reabreRecibo binds and opens it.
db::Query* consultaDoRecibo(QObject* dono, const char* nome, const QString& sql) {
    auto* q = new db::Query(dono);
    q->setObjectName(QLatin1String(nome));
    q->SQL().SetText(sql);
    return q;
}

// Closing first lets the same query run again with new values and fetch current data. Only the
// parameters named in valores are set, so a caller should pass every one the SQL uses, with an
// empty QVariant for null.
void reabreRecibo(db::Query& q, const QVariantMap& valores) {
    q.Close();
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    q.Open();
}

} // namespace

// Surrounding blanks are ignored but case counts, so " LAYOUT_C " gives C while "layout_c" gives
// A. An empty or unknown setting also falls back to A, the layout that neither asks for a day nor
// checks for a payment.
LayoutRecibo LayoutDoRecibo(const QString& configuracao) {
    const QString c = configuracao.trimmed();
    if (c == u"LAYOUT_B")
        return LayoutRecibo::B;
    if (c == u"LAYOUT_C")
        return LayoutRecibo::C;
    if (c == u"LAYOUT_D")
        return LayoutRecibo::D;
    if (c == u"LAYOUT_E")
        return LayoutRecibo::E;
    if (c == u"LAYOUT_F")
        return LayoutRecibo::F;
    return LayoutRecibo::A;
}

// Takes the amount as a Decimal, so no rounding through floating point can make the words differ
// from the figures. The parentheses are part of the result; a layout must not add its own.
QString ValorPorExtenso(const core::Decimal& valor) {
    text::TExtenso extenso;
    extenso.Value = valor;
    return QLatin1Char('(') + extenso.Text() + QLatin1Char(')');
}

TF_Titulo_Pagar_DataPagamento::TF_Titulo_Pagar_DataPagamento(QWidget* parent)
    : TFilter(parent) {
    setObjectName(QStringLiteral("F_Titulo_Pagar_DataPagamento"));
    SetupClient(static_cast<Ui::TF_Titulo_Pagar_DataPagamento&>(*this));
    data_pagamento->setMinimumDate(kSemData);
    // Qt shows this text in place of the minimum date, so the field looks blank while it holds
    // kSemData. It has to be a space, because an empty text turns the feature off.
    data_pagamento->setSpecialValueText(QStringLiteral(" "));
    data_pagamento->setDate(kSemData);
    ui::TypeDates(data_pagamento);

    Q_Empresa_Report = consultaDoRecibo(this, "Q_Empresa_Report", QString::fromUtf8(kEmpresa));
    Q_Firma = consultaDoRecibo(this, "Q_Firma", QString::fromUtf8(kFirma));
    Q_Recibo = consultaDoRecibo(this, "Q_Recibo", kRecibo);
    Q_Pagamento = consultaDoRecibo(this, "Q_Pagamento", QString::fromUtf8(kPagamento));
    Q_FormaPagamento = consultaDoRecibo(this, "Q_FormaPagamento", QString::fromUtf8(kFormaPagamento));
    Q_HistoricoPagamento =
        consultaDoRecibo(this, "Q_HistoricoPagamento", QString::fromUtf8(kHistoricoPagamento));
    Q_Recibo_layoutA = consultaDoRecibo(this, "Q_Recibo_layoutA", kReciboLayoutA);
    for (const char* valor : {"VALOR_LIQUIDO", "ACRESCIMOS", "DESCONTOS", "VALOR_TOTAL", "VALOR_TITULO"})
        Q_Recibo->AfterOpen += [valor](db::DataSet& d) {
            d.FieldByName(QLatin1String(valor)).DisplayFormat = QStringLiteral(",0.00");
        };
}

TF_Titulo_Pagar_DataPagamento::~TF_Titulo_Pagar_DataPagamento() = default;

// Turns the field's minimum back into a null QDate, so callers test isValid() and need not know
// about kSemData.
QDate TF_Titulo_Pagar_DataPagamento::DataPagamento() const {
    const QDate d = data_pagamento->date();
    return d == data_pagamento->minimumDate() ? QDate() : d;
}

// The reverse of DataPagamento: an invalid date blanks the field by setting its minimum.
void TF_Titulo_Pagar_DataPagamento::DefineDataPagamento(const QDate& data) {
    data_pagamento->setDate(data.isValid() ? data : data_pagamento->minimumDate());
}

// The base class handles the click first. Without a date the user gets the message and the focus
// returns to the field; Abort has to leave the method there, because the statement after the block
// accepts the dialog.
void TF_Titulo_Pagar_DataPagamento::B_OKClick() {
    TFilter::B_OKClick();
    if (!DataPagamento().isValid()) {
        ui::MessageDlg(QStringLiteral("Informe uma data válida !"), ui::mtError, ui::mbOK);
        data_pagamento->setFocus();
        core::Abort();
    }
    SetModalResult(QDialog::Accepted);
}

// Returns the phrase that introduces a party's payments of the day and sets v_valor_titulo to
// their total. Q_Recibo must be open on that party's row and the dialog must hold the day. The
// total is cleared first, so a party without payments that day does not keep the amount of the one
// before; it gets an empty phrase and zero.
QString TF_Titulo_Pagar_DataPagamento::PreparaPagamentosDoDia() {
    v_valor_titulo = core::Decimal();
    // The day is bound as midnight, and the query cuts both sides to the day, so a payment made at
    // any hour of it is found.
    reabreRecibo(*Q_HistoricoPagamento, {{QStringLiteral("CODIGO_FORNECEDOR"),
                                          Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value()},
                                         {QStringLiteral("Data"), QDateTime(DataPagamento(), QTime(0, 0))}});
    db::Query& h = *Q_HistoricoPagamento;
    if (h.IsEmpty())
        return {};
    h.First();
    // Counts the paying settlements of the first row's payable on any day, not just this one. One
    // settlement on the settlement date gives "total"; three, with the last closing the payable
    // that day, give "final"; a missing or different settlement date gives "parcial" in either
    // case.
    const int baixas = h.FieldByName(QStringLiteral("QTD_BAIXAS")).AsInteger();
    const db::Field& baixa = h.FieldByName(QStringLiteral("DATA_BAIXA"));
    // A payable without settlement date is not settled by this payment.
    const bool difere =
        baixa.IsNull() || baixa.AsDate() != h.FieldByName(QStringLiteral("DATA_PAGAMENTO")).AsDate();
    // The query computes this sum over its whole result and repeats it on each row, so the first
    // row is enough: payments of 300.00 and 200.00 show 500.00 on both.
    v_valor_titulo = h.FieldByName(QStringLiteral("TOTAL_VALOR_LIQUIDO")).AsBCD();
    if (baixas == 1)
        return difere ? QStringLiteral("referente ao pagamento parcial do(s):")
                      : QStringLiteral("referente ao pagamento total do(s):");
    if (baixas > 1)
        return difere ? QStringLiteral("referente ao pagamento parcial do(s):")
                      : QStringLiteral("referente ao pagamento final do(s):");
    return {};
}

// Builds a layout's report on first use and keeps it. It can be reused because it holds this
// dialog, not a copy of the data: reopening the queries is what changes the receipt. If the build
// throws, the entry stays empty and the next call tries again.
report::Report& TF_Titulo_Pagar_DataPagamento::Relatorio(LayoutRecibo layout) {
    auto& r = m_relatorios[layout];
    if (!r)
        r = CriaReciboPagar(layout, *this);
    return *r;
}

// Prints or previews the receipt of the chosen payables. chaveAtual only serves to propose the
// payment day and numeroTitulo only appears in a message; which payables are printed comes from
// XELPA.CLAUSULA_IN. Each early return leaves without output, either after a warning or because
// the user cancelled.
void TF_Titulo_Pagar_DataPagamento::ImprimeRecibo(const QVariant& chaveAtual, const QVariant& empresa,
                                                  const QString& numeroTitulo, bool naTela) {
    reabreRecibo(*Q_Empresa_Report, {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
    reabreRecibo(*Q_Firma, {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
    const LayoutRecibo layout =
        LayoutDoRecibo(xelpa::BuscaConfig(QStringLiteral("IMPRIME_RECIBO_PAGAR")).toString());

    // These two layouts need a definite payment day, so the dialog is shown for them. The others
    // go on without it: B, E and F take the date the field already holds, which may be blank.
    if (layout == LayoutRecibo::C || layout == LayoutRecibo::D) {
        auto ultimo =
            xelpa::AbreConsulta(QString::fromUtf8(kUltimoPagamento), {{QStringLiteral("CHAVE"), chaveAtual}});
        const db::Field& data = ultimo->FieldByName(QStringLiteral("DATA"));
        // MAX over no payments still returns one row, holding null, so the null test covers a
        // payable that was never paid and no test for an empty result is needed.
        if (data.IsNull()) {
            ui::MessageDlg(QStringLiteral("Não existe Pagamento nesta data!"), ui::mtWarning, ui::mbOK);
            return;
        }
        // Proposes the latest payment day, which the user may change before accepting; the queries
        // below use what the field holds after the dialog closes.
        DefineDataPagamento(data.AsDate());
        if (ui::ShowModal(this) != QDialog::Accepted)
            return;
    }

    if (layout == LayoutRecibo::A) {
        // Layout A passes no day and skips the payment check below, so it can print a payable that
        // has not been paid.
        reabreRecibo(*Q_Recibo_layoutA, {{QStringLiteral("DATA"), QVariant()},
                                         {QStringLiteral("LISTA_VALOR_LIQUIDADO"), v_lista_valor_liquidado}});
    } else {
        // A date outside 1970 to ten years from now is no payment day: today's receipt.
        const QDate dia = DataPagamento();
        const bool valida =
            dia.isValid() && dia >= QDate(1970, 1, 1) && dia <= QDate::currentDate().addDays(3650);
        // A null DATA makes the query write today's date as the issue date, so a blank field still
        // gives a dated receipt.
        reabreRecibo(*Q_Recibo,
                     {{QStringLiteral("DATA"), valida ? QVariant(QDateTime(dia, QTime(0, 0))) : QVariant()},
                      {QStringLiteral("LISTA_VALOR_LIQUIDADO"), v_lista_valor_liquidado}});
        // Stays null when no payable qualifies. Q_Pagamento is still opened with it, and the test
        // below looks at Q_Recibo first, so that case ends in the same warning.
        QVariant parte;
        if (!Q_Recibo->IsEmpty()) {
            Q_Recibo->First();
            parte = Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value();
        }
        reabreRecibo(*Q_Pagamento, {{QStringLiteral("codigo_fornecedor"), parte}});
        // Only the first party in name order is checked here. A total of zero or less counts as no
        // payment and stops the whole print.
        if (Q_Recibo->IsEmpty() ||
            Q_Pagamento->FieldByName(QStringLiteral("VALOR_PAGO")).AsBCD() <= core::Decimal()) {
            ui::MessageDlg(QStringLiteral("Não existe pagamento para o título ") + numeroTitulo +
                               QStringLiteral("!"),
                           ui::mtWarning, ui::mbOK);
            return;
        }
    }

    // Fetched only after the queries are open, since a new report is built over this dialog and a
    // kept one reads its current rows.
    report::Report& relatorio = Relatorio(layout);
    if (naTela) {
        xelpa::Preview(relatorio);
        return;
    }
    QPrinter impressora;
    // Nothing is printed when the printer choice returns false.
    if (report::ChoosePrinter(impressora, 1, this))
        report::Print(relatorio, impressora);
}

} // namespace payables
