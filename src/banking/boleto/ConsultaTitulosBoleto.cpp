/*
 * Builds the text of the query that reads open collection titles together with the data their
 * slips need. One constant holds the whole SELECT, and SqlTitulosBoleto resolves its markers into
 * one of two variants; nothing is executed here. The inner select X joins a title to its species,
 * customer, company, accounts, banks, wallet and one invoice, and the outer select adds the
 * amounts worked out from X's own columns. The column aliases are the names PreencheBoleto looks
 * up in the title row, so a renamed alias reads there as an empty column, without an error.
 */
#include "banking/boleto/ConsultaTitulosBoleto.h"

#include <QStringList>

namespace boleto {

namespace {

// The account that pays: the title's own (its SEQUENCIAL_CONTA_CORRENTE) when it names one, else
// its default (SEQ_CONTA_CORRENTE_DEFAULT); the bank is that account's. CC is the bank's default
// account, CTC the correspondent account (the title's, else the account's).
const char* kCorpo = R"(
SELECT X.*,
       CAST(:OPCAO_VALOR AS integer) OPCAO_VALOR,
       ROUND(X.VALOR * COALESCE(X.DESCONTO, 0) / 100, 2) VALOR_DESCONTO
  FROM (SELECT T.SEQUENCIAL_TITULO_RECEBER,
               T.DATA_EMISSAO,
               CASE B.NUMERO_DOCUMENTO_BOLETO WHEN 'P' THEN CAST(NF.NUMERO_PEDIDO AS varchar)
                    WHEN 'N' THEN CAST(NF.NOTA_SAIDA AS varchar) ELSE T.NUMERO_TITULO END NUMERO_TITULO,
               CASE B.NUMERO_DOCUMENTO_BOLETO WHEN 'P' THEN CAST(NF.NUMERO_PEDIDO AS varchar)
                    WHEN 'N' THEN CAST(NF.NOTA_SAIDA AS varchar) ELSE T.NUMERO_TITULO END NUMERO_DOCUMENTO,
               NF.NOTA_SAIDA,
               NF.SEQUENCIAL_NOTA_SAIDA,
               V.DATA_VENCIMENTO,
               TO_CHAR(V.DATA_VENCIMENTO, 'DDD') || SUBSTR(TO_CHAR(V.DATA_VENCIMENTO, 'YYYY'), 4, 1)
                 VENCIMENTO_JULIANO,
               CASE WHEN CAR.DIAS_PROTESTO > 0
                    THEN TO_CHAR(V.DATA_VENCIMENTO + CAST(CAR.DIAS_PROTESTO || ' days' AS interval), 'DD/MM/YYYY')
               END DATA_PROTESTO,
               T.DATA_DESCONTO,
               COALESCE(T.VALOR, 0) VALOR,
               T.PERCENTUAL_DESCONTO DESCONTO,
               E.MORA_DIARIA,
               E.MULTA,
               ROUND(T.VALOR * T.MULTA / 100, 2) VALOR_MULTA,
               E.PERCENTUAL_MORA_DIARIA,
               0 DESCONTO_ABATIMENTO,
               CAR.DIAS_PROTESTO,
               B.CODIGO_BANCO,
               COALESCE(BC.LOCAL_PAGAMENTO, B.LOCAL_PAGAMENTO) LOCAL_PAGAMENTO,
               U.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT,
               U.NUMERO_CONTA CONTA_CORRENTE_DEFAULT,
               U.DIGITO DIGITO_CONTA_CORRENTE_DEFAULT,
               U.TIPO_CONTA,
               CTC.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRESPONDENTE,
               AC.CODIGO_BANCO BANCO_CORRESPONDENTE,
               CASE WHEN COALESCE(B.TIPO_NUMERACAO_BOLETO, 'B') = 'B' THEN B.CODIGO_EMPRESA_BANCO END CODIGO_CEDENTE,
               CASE WHEN COALESCE(B.TIPO_NUMERACAO_BOLETO, 'B') = 'B' THEN B.DIGITO_EMPRESA_BANCO END DIGITO_CEDENTE,
               B.CODIGO_EMPRESA_BANCO,
               U.IDENTIFICACAO_EMPRESA_COBRANCA,
               U.USO_BANCO_COBRANCA,
               U.IMPRIME_DIGITO_VERIFICADOR,
               U.NOSSO_NUMERO_REGRA_PADRAO,
               U.ACEITE_COBRANCA,
               COALESCE(U.CIP, '000') CIP,
               COALESCE(U.BOLETO_RESPONSABILIDADE, 'B') BOLETO_RESPONSABILIDADE,
               U.CODIGO_CONVENIO_PAGAMENTO,
               U.LINHA_DIGITAVEL_RECIB_PAGADOR,
               PC.CODIGO_OPERACAO_DAYCOVAL OPERACAO_DAYCOVAL,
               PC.CODIGO_DAYCOVAL CODIGO_CEDENTE_DAYCOVAL,
               PC.DIGITO_DAYCOVAL DIGITO_CEDENTE_DAYCOVAL,
               U.NOME_CEDENTE,
               U.NOME_BENEFICIARIO,
               U.IMPRIME_ENDERECO_CEDENTE,
               U.ENDERECO_CEDENTE,
               U.COMPLEMENTO_CEDENTE,
               U.IMPRIME_SACADOR_AVALISTA,
               U.SACADOR_AVALISTA,
               COALESCE(U.SACADOR_AVALISTA_CNPJ, EMP.CGC) SACADOR_AVALISTA_CNPJ,
               U.UTILIZA_COBREBEMX,
               U.CARTEIRA,
               CAR.CARTEIRA_IMPRESSAO,
               COALESCE(CAR.TIPO_COBRANCA_CARTEIRA, '0') TIPO_COBRANCA_CARTEIRA,
               U.ESPECIE_BOLETO,
               COALESCE(U.TIPO_IDENTIFICADOR_BOLETO, 4) TIPO_IDENTIFICADOR_BOLETO,
               COALESCE(U.COBRANCA_REGISTRADA, 1) COBRANCA_REGISTRADA,
               %PARCELA% PARCELA,
               C.RAZAO_SOCIAL NOME_CLIENTE,
               C.TIPO_INSCRICAO,
               %CNPJ_CLIENTE% CNPJ_CLIENTE,
               CASE WHEN TRIM(C.ENDERECO_COBRANCA) <> '' THEN C.ENDERECO_COBRANCA ELSE C.ENDERECO END ENDERECO,
               C.BAIRRO,
               C.CEP,
               C.CIDADE,
               C.UF,
               CONCAT(T.CODIGO_CLIENTE, '/', %REPRESENTANTE%) CODIGO_CLIENTE_REPRESENTANTE,
               T.CODIGO_EMPRESA,
               T.CODIGO_EMPRESA_LOCAL EMPRESA_LOCAL,
               EMP.RAZAO_SOCIAL NOME_EMPRESA,
               EMP.CGC CNPJ,
               EMP.EMAIL_FINANCEIRO,
               T.ID_ESPECIE_COBRANCA,
               COALESCE(E.NAO_EMITE_BOLETO_FATURAMENTO, 0) NAO_EMITE_BOLETO_FATURAMENTO,
               'A' SITUACAO_APROVACAO,
               T.SUPPLIER_CODIGO_AUTORIZACAO
          FROM XELPA_FIN.TITULO_RECEBER T
          JOIN XELPA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA AND E.TIPO = 'CO'
          LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
          LEFT JOIN XELPA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA
          LEFT JOIN XELPA_FIN.CONTA_CORRENTE U
                 ON U.SEQUENCIAL_CONTA_CORRENTE = COALESCE(T.SEQUENCIAL_CONTA_CORRENTE, T.SEQ_CONTA_CORRENTE_DEFAULT)
          LEFT JOIN XELPA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = U.SEQUENCIAL_AGENCIA
          %JUNCAO% XELPA_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO
          LEFT JOIN XELPA_FIN.CONTA_CORRENTE CTC
                 ON CTC.SEQUENCIAL_CONTA_CORRENTE = COALESCE(T.SEQ_CONTA_CORRESPONDENTE, U.SEQ_CONTA_CORRESPONDENTE)
          LEFT JOIN XELPA_FIN.AGENCIA AC ON AC.SEQUENCIAL_AGENCIA = CTC.SEQUENCIAL_AGENCIA
          LEFT JOIN XELPA_FIN.BANCO BC ON BC.CODIGO_BANCO = AC.CODIGO_BANCO
          LEFT JOIN XELPA_FIN.CARTEIRA CAR ON CAR.CARTEIRA = U.CARTEIRA
          LEFT JOIN XELPA_FIN.PARAMETROS_COBRANCA PC ON PC.SEQUENCIAL_CONTA_CORRENTE = U.SEQUENCIAL_CONTA_CORRENTE
          %JUNCAO% LATERAL (SELECT N.NOTA_SAIDA, N.SEQUENCIAL_NOTA_SAIDA, P.NUMERO_PEDIDO,
                                     P.CODIGO_REPRESENTANTE
                                FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R
                                JOIN XELPA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA
                                LEFT JOIN XELPA_VEN.PEDIDO P
                                       ON P.SEQUENCIAL_PEDIDO = COALESCE(R.SEQUENCIAL_PEDIDO, N.SEQUENCIAL_PEDIDO)
                               WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
                               ORDER BY N.SEQUENCIAL_NOTA_SAIDA
                               LIMIT 1) NF ON TRUE
          CROSS JOIN LATERAL (SELECT CASE WHEN :OPCAO_VALOR = 2 THEN CAST(:DATA_BASE AS timestamp)
                                          WHEN E.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN T.DATA_VENCIMENTO_ORIGINAL
                                          ELSE T.DATA_VENCIMENTO END DATA_VENCIMENTO) V
         WHERE T.DATA_BAIXA IS NULL
           /*CRITERIO-00(I)*/ AND T.SEQUENCIAL_TITULO_RECEBER IN
               (SELECT CI.NUMERO FROM XELPA.CLAUSULA_IN CI WHERE CI.CHAVE = 10) /*CRITERIO-00(F)*/
           /*CRITERIO-01(I)*/ AND EXISTS (SELECT 1 FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R9
                                          WHERE R9.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER
                                            AND R9.SEQUENCIAL_NOTA_SAIDA IN
                                                (SELECT CI.NUMERO FROM XELPA.CLAUSULA_IN CI WHERE CI.CHAVE = 9))
           /*CRITERIO-01(F)*/
       ) X
 WHERE 1 = 1)";

} // namespace

// The invoice lookup is ordered by SEQUENCIAL_NOTA_SAIDA and limited to one row, so a title billed
// on several invoices still gives one row, with the lowest sequence. With OPCAO_VALOR 2 the due
// date is DATA_BASE, and the julian and protest dates follow it because they are taken from the
// same V: 1 February 2025 gives "0325", day 032 plus the year's last digit. VALOR_DESCONTO is a
// rounded amount: 1000.00 at 2.5 gives 25.00.
QString SqlTitulosBoleto(bool avulsa) {
    // Each call works on its own copy, since the replacements below edit the string in place. A
    // marker left unreplaced would reach the database as invalid SQL, so a new marker in the
    // constant needs a replacement here for both values of avulsa.
    QString sql = QString::fromUtf8(kCorpo);
    // The console's invoice road lists only titles with their invoice and bank; the general one
    // every open title, its customer's tax id as digits and the order's representative. Sicoob
    // (756) numbers each slip as the first instalment on the general road.
    sql.replace(QStringLiteral("%JUNCAO% LATERAL"),
                avulsa ? QStringLiteral("JOIN LATERAL") : QStringLiteral("LEFT JOIN LATERAL"));
    // After the step above only the bank's marker is left. With JOIN a title whose account leads
    // to no bank drops out of the result. With LEFT JOIN it stays, the bank columns are null, and
    // the document number falls to the ELSE branch, the title's own NUMERO_TITULO.
    sql.replace(QStringLiteral("%JUNCAO%"), avulsa ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"));
    // The choice shows on the slip of a person: PreencheBoleto copies CNPJ_CLIENTE unchanged when
    // TIPO_INSCRICAO is F, so punctuation kept here is printed, while a company's number is
    // reformatted there.
    sql.replace(QStringLiteral("%CNPJ_CLIENTE%"),
                avulsa ? QStringLiteral("C.CGC") : QStringLiteral("TRANSLATE(C.CGC, './-', '')"));
    // This fills the second half of CODIGO_CLIENTE_REPRESENTANTE: customer 120 with representative
    // 7 gives "120/7", which the METODO_B instructions print. On the general road the
    // representative comes from the invoice lookup, so a title without an invoice or order has
    // none. CONCAT skips the null and the text is then "120/", not null.
    sql.replace(QStringLiteral("%REPRESENTANTE%"), avulsa ? QStringLiteral("T.CODIGO_REPRESENTANTE")
                                                          : QStringLiteral("NF.CODIGO_REPRESENTANTE"));
    // Both variants must keep the PARCELA column, because it is part of X.* and PreencheBoleto
    // reads it. The cast gives the bare NULL a text type like that of the other variant. On the
    // general road banks other than 756 get null, which ends up as an empty instalment.
    sql.replace(QStringLiteral("%PARCELA%"),
                avulsa ? QStringLiteral("CAST(NULL AS varchar)")
                       : QStringLiteral("CASE WHEN B.CODIGO_BANCO = 756 THEN '001' END"));
    // The text still carries its two parameters and both criteria blocks. As it stands both blocks
    // apply, so a title has to meet the two at once. The closing WHERE 1 = 1 lets further
    // conditions be added with AND before the order; they see X's aliases, such as
    // NUMERO_DOCUMENTO, and not the inner tables T or U.
    return sql;
}

} // namespace boleto
