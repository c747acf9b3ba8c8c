// The header record of an inbound invoice: Q_Nota_Entrada's statement, the update object that
// writes XELPA_MAT.NOTA_ENTRADA, the defaults of a new row and the dataset events.
#include "inbound_invoice/U_Nota_Entrada_Novo.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "framework/U_XELPA_Fiscal.h"
#include "framework/U_XELPA_SQL.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Globais.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

namespace xelpa {

namespace {

// The list of invoices. The company, period, invoice and state conditions are written so that
// the bound values fold and the indexes serve; the search condition goes where /*FILTRO*/ is.
const char* const kSqlNotaEntrada = R"SQL(SELECT /*PRG# 1753*/ N.*,
       (SELECT FU.NOME FROM XELPA_RH.FUNCIONARIO FU WHERE FU.CODIGO_FUNCIONARIO = N.CODIGO_FUNCIONARIO) NOME,
       (SELECT EMP.DESCRICAO FROM XELPA_GER.EMPENHO EMP WHERE EMP.CODIGO_EMPENHO = N.CODIGO_EMPENHO) DESCRICAO_EMPENHO,
       (SELECT OC.DESCRICAO FROM XELPA_GER.OBJETO_CUSTO OC
         WHERE OC.CODIGO_OBJETO_CUSTO = N.CODIGO_OBJETO_CUSTO) DESCRICAO_OBJETO_CUSTO,
       F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.CGC CGC_FORNECEDOR, F.CGC_MATRIZ, F.UF UF_FORNECEDOR,
       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.UF UF_EMPRESA,
       SUBSTR(CAT.DESCRICAO, 1, 40) NOME_CATEGORIA,
       NVL(CAT.OBRIGATORIO_TITULO_PAGAR, 0) OBRIGATORIO_TITULO_PAGAR,
       CAT.FRETE EH_FRETE, CAT.IMPRIME_NOTA_DEVOLUCAO IMPRIME_NOTA, CAT.REGISTRO_88_GRF, CAT.CREDITO_CIAP,
       NVL(CAT.LIVRO_FISCAL, 0) LIVRO_FISCAL, NVL(CAT.CONTABILIZAR, 0) CONTABILIZAR, CAT.IMPORTACAO,
       CAT.EXIGE_ORDEM_COMPRA_ANIMAIS, CAT.EXIGE_OS_MNT_APLICACAO_DIRETA, CAT.CATEGORIA_NOTA_COMPLEMENTO,
       NVL(CAT.REALIZAR_APONTAMENTO_RET_REM, 0) REALIZAR_APONTAMENTO_RET_REM, CAT.DEVOLUCAO,
       (SELECT PA.CODIGO_PAIS FROM XELPA_FIS.PAIS PA WHERE PA.ID_PAIS = E.ID_PAIS) CODIGO_PAIS,
       N.SITUACAO SITUACAO_NOTA,
       CASE WHEN N.DATA_BAIXA_DIVERGENCIA IS NOT NULL THEN 'FECHADA'
            ELSE xelpa_nfe.descricao_situacao(N.SITUACAO, 'NE') END DESCRICAO_SITUACAO,
       C.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, C.CGC CGC_CLIENTE,
       COALESCE((SELECT PRE.UF FROM XELPA_PEC.PROPRIEDADE_RURAL PR
                   JOIN XELPA_VEN.ENTIDADE PRE ON PRE.ID_ENTIDADE = PR.ID_ENTIDADE
                  WHERE PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL),
                CASE WHEN F.CGC IS NULL THEN C.UF ELSE F.UF END) UF_CLIENTE_FORNECEDOR,
       CASE WHEN F.CGC IS NULL THEN C.CODIGO_CLIENTE ELSE F.CODIGO_FORNECEDOR END CODIGO_CLIENTE_FORNECEDOR,
       CASE WHEN F.CGC IS NULL THEN C.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END NOME_CLIENTE_FORNECEDOR,
       (SELECT COUNT(*) FROM XELPA_MAT.ENTRADA_TRANSFERENCIA ET
         WHERE ET.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) TRANSFERENCIA,
       (SELECT IND.DESCRICAO FROM XELPA_FIN.INDICE IND WHERE IND.CODIGO_INDICE = N.CODIGO_INDICE) DESCRICAO_INDICE,
       (SELECT PR.DESCRICAO FROM XELPA_PEC.PROPRIEDADE_RURAL PR
         WHERE PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL) DESC_PROPRIEDADE_RURAL,
       CAST(:CHAVE AS NUMERIC) WP_CHAVE,
       CAST(:DATA_INICIAL AS TIMESTAMP(0)) WP_DATA_INICIAL,
       CAST(:DATA_FINAL AS TIMESTAMP(0)) WP_DATA_FINAL,
       (SELECT T.RAZAO_SOCIAL FROM XELPA_VEN.TRANSPORTADORA T
         WHERE T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA) RAZAO_SOCIAL,
       (SELECT 'Pedido: ' || B.SEQUENCIAL_PEDIDO || ' - ' || CASE WHEN B.OPERACAO = 'I' THEN 'Integral' ELSE 'Parcial' END
          FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B
         WHERE B.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV) DESC_BOLETIM,
       MT.CODIGO_MODALIDADE_TRANSPORTE, MT.DESCRICAO_MODALIDADE_TRANSP, NVL(MT.UTILIZA_PLACA, 1) UTILIZA_PLACA,
       MD.CODIGO CODIGO_MODELO_DOCUMENTO, MD.DESCRICAO DESCRICAO_MODELO_DOCUMENTO,
       CAST(CASE WHEN NF.EMITENTE = 0 THEN xelpa_nfe.descricao_situacao(NF.SITUACAO, 'NF')
                 ELSE xelpa_nfe.descricao_situacao(N.SITUACAO, 'NE') END AS VARCHAR(255)) DESC_SITUACAO,
       CASE WHEN NF.EMITENTE = 0 THEN xelpa_nfe.descricao_forma_emissao(NF.FORMA_EMISSAO) END DESC_FORMA_EMISSAO,
       CASE WHEN NF.ID_NOTA_FISCAL IS NOT NULL
            THEN NF.USUARIO_CRIACAO || ' - ' || TO_CHAR(NF.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS') END CRIACAO,
       CT.NUMERO_TIMBRADO, CT.DATA_VALIDADE,
       (SELECT EN.TIPO_ENTIDADE FROM XELPA_VEN.ENTIDADE EN
         WHERE EN.ID_ENTIDADE = CASE WHEN F.CODIGO_FORNECEDOR IS NOT NULL THEN F.ID_ENTIDADE ELSE C.ID_ENTIDADE END)
         TIPO_ENTIDADE,
       TP.NUMERO_TITULO, TP.VALOR VALOR_TITULO,
       (SELECT CO.DESCRICAO FROM XELPA_FIN.CONTRATO CO WHERE CO.ID_CONTRATO = N.ID_CONTRATO) DESCRICAO_CONTRATO,
       CAST(NULL AS VARCHAR) DESC_TIPO_LIGACAO, CAST(NULL AS VARCHAR) DESC_GRUPO_TENSAO,
       (SELECT CI.DESCRICAO FROM XELPA_FIN.CIDADE CI WHERE CI.ID_CIDADE = N.ORIGEM_FRETE) CID_ORIG_DESC,
       (SELECT CI.DESCRICAO FROM XELPA_FIN.CIDADE CI WHERE CI.ID_CIDADE = N.DESTINO_FRETE) CID_DEST_DESC,
       CASE WHEN N.IMPORTADA = 1 THEN 'Sim' ELSE 'Não' END IMPORTADA_D,
       CASE WHEN H.EVENTO IS NULL THEN NULL WHEN H.EVENTO IN ('1', 'CO') THEN 'Sim/Confirmado' ELSE 'Sim' END MDE,
       CASE WHEN H.EVENTO IN ('1', 'CO') THEN 'Confirmação da Operação'
            WHEN H.EVENTO IN ('2', 'CC') THEN 'Ciência da Operação'
            WHEN H.EVENTO IN ('3', 'DO') THEN 'Desconhecimento'
            WHEN H.EVENTO IN ('4', 'OR') THEN 'Operação não Realizada'
            WHEN H.EVENTO = 'X' THEN 'Desacordo' END ULTIMO_EVENTO,
       NVL(F.FORMA_CALCULO_DIFAL, 'U') FORMA_CALCULO_DIFAL,
       NVL(F.NATUREZA_ESTABELECIMENTO, 0) NATUREZA_ESTABELECIMENTO,
       C.ID_ENTIDADE,
       CASE WHEN CAT.DEVOLUCAO = 1
            THEN CASE WHEN (SELECT EN.SIMPLES_NACIONAL FROM XELPA_VEN.ENTIDADE EN WHERE EN.ID_ENTIDADE = C.ID_ENTIDADE) = 1
                      THEN 2 WHEN C.CONSUMIDOR_FINAL = 1 THEN 1 ELSE 0 END
            ELSE CASE WHEN (SELECT EN.SIMPLES_NACIONAL FROM XELPA_VEN.ENTIDADE EN WHERE EN.ID_ENTIDADE = F.ID_ENTIDADE) = 1
                      THEN 2 ELSE 0 END END ENQUADRAMENTO,
       CASE WHEN EXISTS (SELECT 1 FROM XELPA_VEN.ITEM_MULTICTE IM WHERE IM.CTE_CHAVE_ACESSO = N.CHAVE_ACESSO_NFE)
            THEN 'Sim' ELSE 'Não' END MULTICTE,
       NVL(F.LIMINAR_EXCLUIR_ICMS_BASE_PIS, 0) LIMINAR_EXCLUIR_ICMS_BASE_PIS,
       NVL(E.DEDUZ_ICMS_PIS, 0) DEDUZ_ICMS_PIS, NVL(E.DEDUZ_ICMS_COFINS, 0) DEDUZ_ICMS_COFINS,
       NVL(E.DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS, NVL(E.DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS,
       C.ORGAO_PUBLICO, C.SUFRAMA, C.DATA_VALIDADE_SUFRAMA
  FROM XELPA_MAT.NOTA_ENTRADA N
  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN XELPA_MAT.MODALIDADE_TRANSPORTE MT ON MT.ID_MODALIDADE_TRANSPORTE = N.ID_MODALIDADE_TRANSPORTE
  LEFT JOIN XELPA_FIS.MODELO_DOCUMENTO_EFD MD
    ON MD.ID_MODELO_DOCUMENTO_EFD = NVL(N.ID_MODELO_DOCUMENTO_EFD, CAT.ID_MODELO_DOCUMENTO_EFD)
  LEFT JOIN XELPA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN XELPA_FIS.CONTROLE_TIMBRADO CT ON CT.ID_CONTROLE_TIMBRADO = N.ID_CONTROLE_TIMBRADO
  LEFT JOIN XELPA_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = N.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN LATERAL (SELECT HM.EVENTO
                       FROM XELPA_NFE.HISTORICO_MANIFESTO HM
                      WHERE HM.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE
                      ORDER BY HM.ID_HISTORICO_MANIFESTO DESC
                      LIMIT 1) H ON TRUE
 WHERE N.SEQUENCIAL_NOTA_ENTRADA > 0
   AND N.ORIGEM IN ('M', 'D', 'R', 'A')
   AND N.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS)
   AND (:CODIGO_EMPRESA = 0 OR N.CODIGO_EMPRESA = :CODIGO_EMPRESA)
   AND NOT EXISTS (SELECT 1 FROM XELPA_VEN.DEVOLUCAO_CLIENTE DC
                    WHERE DC.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)
   AND N.SEQUENCIAL_CATEGORIA_ENTRADA IN (SELECT SEQUENCIAL_CATEGORIA_ENTRADA
                                            FROM XELPA_MAT.CATEGORIAS_ENTRADA_PERMITIDAS)
   AND (CAST(:SEQUENCIAL_NOTA_ENTRADA AS NUMERIC) IS NULL OR N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
   AND ((:ABERTA = 'S' AND N.SITUACAO = 'A') OR (:DIVERGENTE = 'S' AND N.SITUACAO = 'D')
     OR (:ADVERTENCIA = 'S' AND N.SITUACAO = 'V') OR (:CANCELADA = 'S' AND N.SITUACAO = 'C')
     OR (:DENEGADA = 'S' AND N.SITUACAO = 'R') OR (:AG_ANALISE = 'S' AND N.SITUACAO = 'O')
     OR (:ANALISADO = 'S' AND N.SITUACAO = 'L')
     OR (:FECHADA = 'S' AND (N.SITUACAO = 'F' OR N.DATA_BAIXA_DIVERGENCIA IS NOT NULL)))
   /*FILTRO*/
   /*CHAVE(R) AND (::CHAVE = 0 OR N.SEQUENCIAL_NOTA_ENTRADA = ::CHAVE) CHAVE(R)*/
   /*DATA(I)*/ AND ((N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL) OR (:ELIMINAR_FILTRO_DATA = 1)) /*DATA(F)*/
/* Clausula ORDER BY */
ORDER BY N.DATA_ENTRADA DESC, N.SEQUENCIAL_NOTA_ENTRADA DESC)SQL";

// The columns both statements write, with the value each writes. Zero party codes are stored as
// Null, empty totals as 0.
const char* const kInsertNotaEntrada = R"SQL(INSERT INTO XELPA_MAT.NOTA_ENTRADA
  (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO,
   DATA_ENTRADA, DESPESAS_ACESSORIAS, VALOR_TOTAL, DESCONTOS, TOTAL_PRODUTOS, SENHA, NOTA_SAIDA, ORIGEM,
   CONFERIDA, VALOR_IPI, FRETE, SUBSTITUICAO_ICMS, VALOR_SERVICO, OBSERVACOES, SITUACAO,
   SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, DOCUMENTO, CODIGO_CLIENTE,
   NUMERO_COMPLEMENTO, CODIGO_INDICE, ID_PROPRIEDADE_RURAL, UF_DESTINO, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO,
   CODIGO_FUNCIONARIO, CHAVE_ACESSO_NFE, ID_BOLETIM_OCORRENCIA_DEV, PLACA_VEICULO, UF_PLACA, TIPO_FRETE,
   ID_RECEPCAO_PRODUTO, ID_MODALIDADE_TRANSPORTE, ID_CONTA_CORRENTE_AGENTE, PESO_BRUTO, PESO_LIQUIDO,
   ID_ORDEM_COMPRA_ANIMAL, VALOR_IMPOSTO_IMPORTACAO, ID_MODELO_DOCUMENTO_EFD, ESPECIE_VOLUMES,
   QUANTIDADE_VOLUMES, ID_CONTROLE_TIMBRADO, FORMA_PAGAMENTO, IMPORTADA, TIPO_DOCUMENTOS_RELACIONADOS,
   RATEIO_MANUAL, ID_CONTRATO, SEQUENCIAL_TITULO_PAGAR, VENCIMENTO_PARCELA, CODIGO_TIPO_LIGACAO,
   CODIGO_GRUPO_TENSAO, ID_CONTA_CORRENTE_ENTIDADE, VOUCHER, VOUCHER_UTILIZADO, ORIGEM_FRETE, DESTINO_FRETE,
   REGRA_FINANCEIRA_DEVOLUCAO, INFORMACOES_ADICIONAIS_FISCO, VALOR_RESSARCIMENTO, SEQUENCIAL_TRANSPORTADORA)
VALUES
  (:SEQUENCIAL_NOTA_ENTRADA, NULLIF(:CODIGO_FORNECEDOR, 0), :CODIGO_EMPRESA, :NOTA_ENTRADA, :SERIE, :ESPECIE,
   :DATA_EMISSAO, :DATA_ENTRADA, COALESCE(:DESPESAS_ACESSORIAS, 0), :VALOR_TOTAL, COALESCE(:DESCONTOS, 0),
   COALESCE(:TOTAL_PRODUTOS, 0), COALESCE(:SENHA, 0), :NOTA_SAIDA, :ORIGEM, COALESCE(:CONFERIDA, 'N'),
   COALESCE(:VALOR_IPI, 0), COALESCE(:FRETE, 0), COALESCE(:SUBSTITUICAO_ICMS, 0), COALESCE(:VALOR_SERVICO, 0),
   :OBSERVACOES, :SITUACAO, :SEQUENCIAL_CATEGORIA_ENTRADA, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, :DOCUMENTO,
   NULLIF(:CODIGO_CLIENTE, 0), :NUMERO_COMPLEMENTO, :CODIGO_INDICE, :ID_PROPRIEDADE_RURAL, :UF_DESTINO,
   :NOTA_COMPLEMENTO, :SERIE_COMPLEMENTO, :CODIGO_FUNCIONARIO, :CHAVE_ACESSO_NFE, :ID_BOLETIM_OCORRENCIA_DEV,
   :PLACA_VEICULO, :UF_PLACA, :TIPO_FRETE, :ID_RECEPCAO_PRODUTO, :ID_MODALIDADE_TRANSPORTE,
   :ID_CONTA_CORRENTE_AGENTE, :PESO_BRUTO, :PESO_LIQUIDO, :ID_ORDEM_COMPRA_ANIMAL, :VALOR_IMPOSTO_IMPORTACAO,
   :ID_MODELO_DOCUMENTO_EFD, :ESPECIE_VOLUMES, :QUANTIDADE_VOLUMES, :ID_CONTROLE_TIMBRADO, :FORMA_PAGAMENTO,
   :IMPORTADA, :TIPO_DOCUMENTOS_RELACIONADOS, :RATEIO_MANUAL, :ID_CONTRATO, :SEQUENCIAL_TITULO_PAGAR,
   :VENCIMENTO_PARCELA, :CODIGO_TIPO_LIGACAO, :CODIGO_GRUPO_TENSAO, :ID_CONTA_CORRENTE_ENTIDADE, :VOUCHER,
   :VOUCHER_UTILIZADO, :ORIGEM_FRETE, :DESTINO_FRETE, :REGRA_FINANCEIRA_DEVOLUCAO,
   :INFORMACOES_ADICIONAIS_FISCO, :VALOR_RESSARCIMENTO, :SEQUENCIAL_TRANSPORTADORA))SQL";

// The key of an own-issued or imported invoice is the one the document carries: an update keeps
// the stored key then.
const char* const kUpdateNotaEntrada = R"SQL(UPDATE XELPA_MAT.NOTA_ENTRADA SET
   CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR, CODIGO_EMPRESA = :CODIGO_EMPRESA, NOTA_ENTRADA = :NOTA_ENTRADA,
   SERIE = :SERIE, ESPECIE = :ESPECIE, DATA_EMISSAO = :DATA_EMISSAO, DATA_ENTRADA = :DATA_ENTRADA,
   DESPESAS_ACESSORIAS = COALESCE(:DESPESAS_ACESSORIAS, 0), VALOR_TOTAL = COALESCE(:VALOR_TOTAL, 0),
   DESCONTOS = COALESCE(:DESCONTOS, 0), TOTAL_PRODUTOS = COALESCE(:TOTAL_PRODUTOS, 0),
   NOTA_SAIDA = :NOTA_SAIDA, ORIGEM = :ORIGEM, CONFERIDA = COALESCE(:CONFERIDA, 'N'),
   VALOR_IPI = COALESCE(:VALOR_IPI, 0), FRETE = COALESCE(:FRETE, 0),
   SUBSTITUICAO_ICMS = COALESCE(:SUBSTITUICAO_ICMS, 0), VALOR_SERVICO = COALESCE(:VALOR_SERVICO, 0),
   OBSERVACOES = :OBSERVACOES, SITUACAO = :SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA,
   CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO, DOCUMENTO = :DOCUMENTO,
   CODIGO_CLIENTE = NULLIF(:CODIGO_CLIENTE, 0), NUMERO_COMPLEMENTO = :NUMERO_COMPLEMENTO,
   CODIGO_INDICE = :CODIGO_INDICE, ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL, UF_DESTINO = :UF_DESTINO,
   NOTA_COMPLEMENTO = :NOTA_COMPLEMENTO, SERIE_COMPLEMENTO = :SERIE_COMPLEMENTO,
   CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO,
   CHAVE_ACESSO_NFE = CASE WHEN COALESCE(:IMPRIME_NOTA, 0) = 0 AND COALESCE(IMPORTADA, 0) <> 1
                           THEN :CHAVE_ACESSO_NFE ELSE CHAVE_ACESSO_NFE END,
   ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV, PLACA_VEICULO = :PLACA_VEICULO, UF_PLACA = :UF_PLACA,
   TIPO_FRETE = :TIPO_FRETE, ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO,
   ID_MODALIDADE_TRANSPORTE = :ID_MODALIDADE_TRANSPORTE, ID_CONTA_CORRENTE_AGENTE = :ID_CONTA_CORRENTE_AGENTE,
   PESO_BRUTO = :PESO_BRUTO, PESO_LIQUIDO = :PESO_LIQUIDO, ID_ORDEM_COMPRA_ANIMAL = :ID_ORDEM_COMPRA_ANIMAL,
   VALOR_IMPOSTO_IMPORTACAO = :VALOR_IMPOSTO_IMPORTACAO, ID_MODELO_DOCUMENTO_EFD = :ID_MODELO_DOCUMENTO_EFD,
   ESPECIE_VOLUMES = :ESPECIE_VOLUMES, QUANTIDADE_VOLUMES = :QUANTIDADE_VOLUMES,
   ID_CONTROLE_TIMBRADO = :ID_CONTROLE_TIMBRADO, FORMA_PAGAMENTO = :FORMA_PAGAMENTO, IMPORTADA = :IMPORTADA,
   TIPO_DOCUMENTOS_RELACIONADOS = :TIPO_DOCUMENTOS_RELACIONADOS, RATEIO_MANUAL = :RATEIO_MANUAL,
   ID_CONTRATO = :ID_CONTRATO, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,
   VENCIMENTO_PARCELA = :VENCIMENTO_PARCELA, CODIGO_TIPO_LIGACAO = :CODIGO_TIPO_LIGACAO,
   CODIGO_GRUPO_TENSAO = :CODIGO_GRUPO_TENSAO, ID_CONTA_CORRENTE_ENTIDADE = :ID_CONTA_CORRENTE_ENTIDADE,
   ORIGEM_FRETE = :ORIGEM_FRETE, DESTINO_FRETE = :DESTINO_FRETE,
   REGRA_FINANCEIRA_DEVOLUCAO = :REGRA_FINANCEIRA_DEVOLUCAO,
   INFORMACOES_ADICIONAIS_FISCO = :INFORMACOES_ADICIONAIS_FISCO,
   VALOR_RESSARCIMENTO = COALESCE(:VALOR_RESSARCIMENTO, 0),
   USUARIO_BAIXA_DIVERGENCIA = :USUARIO_BAIXA_DIVERGENCIA, DATA_BAIXA_DIVERGENCIA = :DATA_BAIXA_DIVERGENCIA,
   JUSTIFICATIVA_BAIXA_DIVERGEN = :JUSTIFICATIVA_BAIXA_DIVERGEN,
   SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA
 WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA)SQL";

// The row is addressed through the OLD_ form of its key, as in the update statement, so the match
// uses the key the row was loaded with and not a value edited since.
const char* const kDeleteNotaEntrada =
    "DELETE FROM XELPA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA";

// Sets a field that the row reads from other tables (a joined column) without the field's
// read-only guard.
void defineCampo(db::DataSet& q, const char* name, const QVariant& value) {
    // The callers here are the insert and pre-save handlers, where the row is already open for
    // change. The change stays in the dataset row: columns such as UF_EMPRESA or
    // DESCRICAO_SITUACAO are absent from the insert and update statements, so setting them serves
    // the screen and the later rules, not the table.
    db::Field& f = q.FieldByName(QLatin1String(name));
    const bool readOnly = f.ReadOnly;
    f.ReadOnly = false;
    f.SetValue(value);
    // The earlier flag is put back instead of a fixed true, so a column that was writable before
    // the call is still writable after it.
    f.ReadOnly = readOnly;
}

} // namespace

// Prepares the header dataset before its first opening. The statement texts are set first because
// the parameter list comes from the SQL text, and ParamByName needs that list. Next come the start
// values of the parameters, then the event handlers, and last the lookup that BuscaNFOrigem
// repeats while it follows complement invoices.
void TF_Nota_Entrada_Novo::criaRegistro() {
    Q_Nota_Entrada->SQL().SetText(QString::fromUtf8(kSqlNotaEntrada));
    Upd_Nota_Entrada->InsertSQL.SetText(QString::fromUtf8(kInsertNotaEntrada));
    Upd_Nota_Entrada->ModifySQL.SetText(QString::fromUtf8(kUpdateNotaEntrada));
    Upd_Nota_Entrada->DeleteSQL.SetText(QString::fromUtf8(kDeleteNotaEntrada));
    // Until the list gives its own values: every permitted company, the opening states, today.
    Q_Nota_Entrada->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(0);
    // Null means "no particular invoice": the statement tests CAST(:SEQUENCIAL_NOTA_ENTRADA AS
    // NUMERIC) IS NULL and then accepts all keys. The type is declared by hand because a null
    // value carries no type of its own to bind with.
    Q_Nota_Entrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Clear();
    Q_Nota_Entrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetDataType(db::ParamType::Float);
    // Zero selects the search by period. A non-zero key makes Q_Nota_EntradaBeforeOpen drop the
    // date condition and look for that one invoice.
    Q_Nota_Entrada->ParamByName(QStringLiteral("CHAVE")).SetAsFloat(0);
    // Each flag opens one branch of the state condition, and the branches are joined by OR. With
    // all flags at N the list would be empty, because no branch could accept a row.
    for (const char* flag : {"ABERTA", "DIVERGENTE", "ADVERTENCIA", "AG_ANALISE", "ANALISADO"})
        Q_Nota_Entrada->ParamByName(QLatin1String(flag)).SetAsString(QStringLiteral("S"));
    // FECHADA also governs invoices with DATA_BAIXA_DIVERGENCIA filled. Such an invoice whose
    // SITUACAO is still D appears with FECHADA at N, because the DIVERGENTE branch lets it in, and
    // the list then labels it FECHADA.
    for (const char* flag : {"FECHADA", "CANCELADA", "DENEGADA"})
        Q_Nota_Entrada->ParamByName(QLatin1String(flag)).SetAsString(QStringLiteral("N"));
    // At 1 this makes the second half of the date condition true, so the period stops restricting
    // the list while DATA_INICIAL and DATA_FINAL keep their values.
    Q_Nota_Entrada->ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).SetAsInteger(0);
    // The clock is read once so that both ends of the period rest on the same day, even around
    // midnight. The period reaches 60 days back: opened on 31 March of a common year, it starts on
    // 30 January. Both ends are included, since the statement uses BETWEEN.
    const QDate hoje = QDate::currentDate();
    Q_Nota_Entrada->ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDate(hoje.addDays(-60));
    Q_Nota_Entrada->ParamByName(QStringLiteral("DATA_FINAL")).SetAsDate(hoje);

    // The handlers ignore the dataset they receive and work on Q_Nota_Entrada directly, so they
    // suit this dataset alone. They capture this, which means the form has to outlive the
    // dataset's use of them.
    Q_Nota_Entrada->BeforeOpen += [this](db::DataSet&) {
        Q_Nota_EntradaBeforeOpen();
    };
    Q_Nota_Entrada->AfterOpen += [this](db::DataSet&) {
        Q_Nota_EntradaAfterOpen();
    };
    Q_Nota_Entrada->AfterScroll += [this](db::DataSet&) {
        Q_Nota_EntradaAfterScroll();
    };
    Q_Nota_Entrada->AfterInsert += [this](db::DataSet&) {
        Q_Nota_EntradaAfterInsert();
    };
    Q_Nota_Entrada->BeforePost += [this](db::DataSet&) {
        Q_Nota_EntradaBeforePost();
    };
    Q_Nota_Entrada->AfterPost += [this](db::DataSet&) {
        Q_Nota_EntradaAfterPost();
    };
    Q_Nota_Entrada->BeforeDelete += [this](db::DataSet&) {
        Q_Nota_EntradaBeforeDelete();
    };

    // Finds the invoice that a complement refers to: its own number and series must equal the
    // complement's NOTA_COMPLEMENTO and SERIE_COMPLEMENTO, within the same company, party and
    // return flag. The party is the customer for a return category and the supplier otherwise,
    // both in the filter and in COD_CLI_FOR, so a result can feed the next lookup. If several rows
    // match, the ordering puts the lowest sequence first, and that is the row BuscaNFOrigem takes.
    Q_BuscaNFOrigem->SQL().SetText(QStringLiteral(
        "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.SERIE, N.NOTA_COMPLEMENTO,\n"
        "       N.SERIE_COMPLEMENTO, NVL(C.DEVOLUCAO, 0) DEVOLUCAO,\n"
        "       CASE WHEN C.DEVOLUCAO = 1 THEN N.CODIGO_CLIENTE ELSE N.CODIGO_FORNECEDOR END COD_CLI_FOR\n"
        "  FROM XELPA_MAT.NOTA_ENTRADA N\n"
        "  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
        "    ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
        " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND N.NOTA_ENTRADA = :NOTA_COMPLEMENTO\n"
        "   AND N.SERIE = :SERIE_COMPLEMENTO\n"
        "   AND NVL(C.DEVOLUCAO, 0) = :DEVOLUCAO\n"
        "   AND CASE WHEN C.DEVOLUCAO = 1 THEN N.CODIGO_CLIENTE ELSE N.CODIGO_FORNECEDOR END = :COD_CLI_FOR\n"
        " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
}

// Shapes the statement just before it runs: by key, the period condition is taken out and the key
// condition put in; by period, the date condition is in force. Without this, an old invoice asked
// for by its key would be hidden by the default 60 days.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeOpen() {
    db::Query& q = *Q_Nota_Entrada;
    // Switching a block rebuilds the parameter list: the values are carried over.
    const db::Params valores = q.GetParams();
    // Must be read before the blocks are switched, since switching rebuilds the parameters and
    // could lose the value on which the choice depends.
    const bool porChave = q.ParamByName(QStringLiteral("CHAVE")).AsFloat() != 0;
    AtivaBlocosSQL(q, {QStringLiteral("DATA")}, !porChave);
    // The key condition is switched on here and not switched off again in this method. That does
    // no harm to a later search by period, because its first half, CHAVE = 0, then accepts each
    // row.
    if (porChave)
        AtivaBlocosSQL(q, {QStringLiteral("CHAVE")}, true);
    // Values go back by name, not by position, as the rebuilt list may differ in length and order.
    // A parameter that occurs just inside a switched-off block, such as ELIMINAR_FILTRO_DATA, may
    // be absent, hence the null test.
    for (int i = 0; i < valores.Count(); ++i)
        if (db::Param* p = q.GetParams().FindParam(valores[i].Name()))
            *p = valores[i];
    // Declared again after the values are restored, since this parameter is often null and the
    // statement needs it as a number.
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetDataType(db::ParamType::Float);
}

// Loads the company's settings and then dresses the fields of the newly opened list. The settings
// have to be open first, because the mask of the invoice number is read from them.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterOpen() {
    if (!Q_ConfigXelpa->Active())
        Q_ConfigXelpa->Open();
    // The settings belong to one company, whereas the list may show several. With no company
    // selected (0), the current company's settings are used.
    const double empresa = EmpresaSelecionada() > 0 ? EmpresaSelecionada() : EmpresaAtual().toDouble();
    // The query is closed and opened again at each opening of the list, because the selected
    // company may have changed and an open query would keep the former company's row.
    Q_NotaEntradaParametro->Close();
    Q_NotaEntradaParametro->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(empresa);
    Q_NotaEntradaParametro->Open();
    db::Query& q = *Q_Nota_Entrada;
    // For country code 5860 the layout of the invoice number comes from the company's settings.
    // The same mask is used for showing and for typing, so a number looks alike in the list and in
    // the editor.
    if (Q_ConfigXelpa->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).AsInteger() == 5860) {
        db::Field& numero = q.FieldByName(QStringLiteral("NOTA_ENTRADA"));
        const QString mascara =
            Q_NotaEntradaParametro->FieldByName(QStringLiteral("MASCARA_NUMERO_DOCUMENTO")).AsString();
        numero.DisplayFormat = mascara;
        numero.EditMask = mascara;
    }
    // Money columns show two decimals and grouped thousands, and a zero is shown as 0.00 instead
    // of a blank. This affects display alone; the stored decimals are untouched.
    for (const char* name : {"TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_TOTAL",
                             "VALOR_IPI", "VALOR_SERVICO", "VALOR_TITULO"})
        q.FieldByName(QLatin1String(name)).DisplayFormat = QStringLiteral("###,###,##0.00");
    for (const char* name : {"SUBSTITUICAO_ICMS", "PESO_BRUTO", "PESO_LIQUIDO", "QUANTIDADE_VOLUMES"})
        q.FieldByName(QLatin1String(name)).DisplayFormat = QStringLiteral(",0.00");
    // The mask has 44 digit places: 2 + 4 + 14 + 2 + 3 + 9 + 9 + 1. The 0 after the first
    // semicolon keeps the separators out of the field, so it holds bare digits as the key check
    // and the stored column expect. The 9 marks an optional digit, so the mask by itself does not
    // force a complete key; Q_Nota_EntradaBeforePost checks that.
    q.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).EditMask =
        QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
}

// Keeps the editor's key image in step with the current row: visible for IMPORTADA = 1, hidden for
// other values. The list can scroll while no editor exists, so both the form and the image are
// tested first.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterScroll() {
    if (F_Nota_Entrada_Detalhe_Novo && F_Nota_Entrada_Detalhe_Novo->imgChaveValidaSefaz)
        F_Nota_Entrada_Detalhe_Novo->imgChaveValidaSefaz->setVisible(
            Q_Nota_Entrada->FieldByName(QStringLiteral("IMPORTADA")).AsInteger() == 1);
}

// Fills a new row so that it can be shown and saved before the user types anything. Beside the
// stored columns it fills several joined ones by hand, because the list's joins give values just
// for rows read from the database.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterInsert() {
    db::Query& q = *Q_Nota_Entrada;
    auto campo = [&q](const char* name) -> db::Field& {
        return q.FieldByName(QLatin1String(name));
    };
    // VALOR_TOTAL is inserted without a COALESCE, so this starting zero is what keeps it from
    // reaching the table as null when nobody fills it in. The totals also show 0.00 from the
    // start.
    const core::Decimal zero;
    campo("TIPO_FRETE").SetAsString(QStringLiteral("C"));
    for (const char* name : {"TOTAL_PRODUTOS", "VALOR_SERVICO", "VALOR_TOTAL"})
        campo(name).SetAsBCD(zero);
    // The key is drawn at insertion, not at saving, so the row has an identity during editing and
    // in the checks before the save. A cancelled insertion therefore uses up a number, and gaps in
    // this key are normal.
    campo("SEQUENCIAL_NOTA_ENTRADA")
        .SetAsFloat(ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_NOTA_ENTRADA")));
    // A new invoice needs one definite company. When the list covers all of them (0), it goes to
    // the current company.
    const double empresa = EmpresaSelecionada() != 0 ? EmpresaSelecionada() : EmpresaAtual().toDouble();
    campo("CODIGO_EMPRESA").SetAsFloat(empresa);
    // Reads the name, state and country of the chosen company, which the new row would otherwise
    // lack until it is read again. The country is an outer join, so a company without one still
    // gives its name and state.
    db::Query dadosEmpresa;
    dadosEmpresa.SQL().SetText(QStringLiteral("SELECT E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS\n"
                                              "  FROM XELPA_FIS.EMPRESA E\n"
                                              "  LEFT JOIN XELPA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS\n"
                                              " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    dadosEmpresa.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(empresa);
    dadosEmpresa.Open();
    defineCampo(q, "RAZAO_SOCIAL_EMPRESA", dadosEmpresa.FieldByName(QStringLiteral("RAZAO_SOCIAL")).Value());
    defineCampo(q, "UF_EMPRESA", dadosEmpresa.FieldByName(QStringLiteral("UF")).Value());
    defineCampo(q, "CODIGO_PAIS", dadosEmpresa.FieldByName(QStringLiteral("CODIGO_PAIS")).Value());
    // Country code 598 starts with series A. Elsewhere the series stays empty for the user or the
    // import to fill.
    if (dadosEmpresa.FieldByName(QStringLiteral("CODIGO_PAIS")).AsInteger() == 598)
        campo("SERIE").SetAsString(QStringLiteral("A"));
    campo("CONFERIDA").SetAsString(QStringLiteral("N"));
    // The server's date is used so that a wrong workstation clock cannot shift the entry date. The
    // time is cut to midnight: an entry at 16:40 on 5 May is kept as 5 May 00:00, which lets a
    // period ending on that date include it.
    campo("DATA_ENTRADA").SetAsDateTime(QDateTime(DataHoraServidor().date(), QTime(0, 0)));
    // Comes from a sequence of its own, apart from the key's. The update statement leaves SENHA
    // out, so the value stored by the insert stays for later saves.
    campo("SENHA").SetAsFloat(ProximaSequencia(QStringLiteral("Xelpa_Mat.SQ_Senha_Nota")));
    for (const char* name :
         {"SUBSTITUICAO_ICMS", "FRETE", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_IPI", "VALOR_SERVICO"})
        campo(name).SetAsBCD(zero);
    // The code and its label are set together. The label is computed by the list's statement for
    // existing rows, and Q_Nota_EntradaAfterPost reads the label, not the code.
    campo("SITUACAO").SetAsString(QStringLiteral("A"));
    defineCampo(q, "DESCRICAO_SITUACAO", QStringLiteral("ABERTA"));
    // The list accepts just the origins M, D, R and A, so a row without an origin would vanish
    // from it after saving. The pre-save rules may change M to D for a return whose category
    // prints the invoice.
    campo("ORIGEM").SetAsString(QStringLiteral("M"));
    defineCampo(q, "TRANSFERENCIA", 0);
    campo("CODIGO_INDICE").SetAsInteger(1);
    // Zero marks an invoice that did not come from an import. The update statement lets the access
    // key be edited unless the stored IMPORTADA is 1, so this value keeps the key editable,
    // provided the category does not print the invoice.
    campo("IMPORTADA").SetAsInteger(0);
    campo("TIPO_DOCUMENTOS_RELACIONADOS").SetAsString(QStringLiteral("NE"));
    for (const char* name : {"RATEIO_MANUAL", "VOUCHER", "VOUCHER_UTILIZADO"})
        campo(name).SetAsInteger(0);
    campo("VALOR_RESSARCIMENTO").SetAsBCD(zero);
    // Puts the party fields into their starting mode, as the new row has no category yet. An
    // insertion can happen with no editor created, hence the test; Q_Nota_EntradaBeforePost, in
    // contrast, uses the editor without testing it, so it must exist by the time of the save.
    if (F_Nota_Entrada_Detalhe_Novo)
        F_Nota_Entrada_Detalhe_Novo->HabilitaFornecedorOuCliente(0);
}

namespace {

// A refusal of the header: the message, then the silent abort. Without a screen (the Multi CT-e
// batch) the refusal is an exception the batch writes into its log.
[[noreturn]] void recusa(const QString& texto, ui::MsgDlgType tipo = ui::mtWarning) {
    // The batch check comes first because a dialog would stop an unattended run. The specific text
    // is not passed on in that case: the exception carries one general sentence. In both cases
    // control does not come back, so a caller must do its clean-up, flags and focus changes before
    // calling.
    if (ModoImportacaoMultiCTe)
        throw core::Exception(QStringLiteral("Multi CTe importado com inconsistências."));
    ui::MessageDlg(texto, tipo, ui::mbOK);
    ui::Abort();
}

// Works like recusa but uses a message box with its own caption, for the rules about complement
// invoices.
[[noreturn]] void recusaAdvertencia(const QString& texto) {
    if (ModoImportacaoMultiCTe)
        throw core::Exception(QStringLiteral("Multi CTe importado com inconsistências."));
    ui::MessageBox(texto, ui::kCaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
    ui::Abort();
}

// Text made of blanks counts as empty, but "0" does not. Rules on numeric codes therefore test for
// zero separately, as the check for inactive parties does.
bool vazio(const db::Field& f) {
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// A statement of the rules with its values bound, opened.
std::unique_ptr<db::Query> consulta(const QString& sql, const QVariantMap& valores) {
    // The map's keys must be the parameter names of the statement. A name that occurs twice in the
    // SQL, such as :PROPRIEDADE, is given once. The query comes back already open and belongs to
    // the caller, and it closes with the pointer. An empty result is not an error here; each rule
    // decides what it means.
    auto q = std::make_unique<db::Query>();
    q->SQL().SetText(sql);
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q->ParamByName(it.key()).SetTypedValue(it.value());
    q->Open();
    return q;
}

// Does nothing for a missing control, a hidden window or a control that cannot take focus. This
// lets the rules ask for focus freely, even when an import saves through an editor that is not
// shown.
void focaNaTela(QWidget* controle) {
    if (controle && controle->window()->isVisible() && PodeReceberFoco(controle))
        FocaControle(controle);
}

// The categoria's switches the rules read.
struct Categoria {
    // Tells a category that does not exist from one whose switches are all off, since both leave
    // the numbers below at zero.
    bool encontrada = false;
    int devolucao = 0;
    int ativa = 0;
    int imprimeNota = 0;
    int notaComplemento = 0;
    // A text switch, unlike its neighbours: "S" means that the category updates stock on entry. It
    // is trimmed on reading because verificaRecepcao compares it exactly.
    QString atualizaEstoque;
    int solicitaRecepcao = 0;
    int exigeOrdemCompraAnimais = 0;
};

// Reads the switches in one query so that the later rules share a single reading. A null or
// unknown category matches no row and gives the default structure with encontrada false. The save
// does not pass because of that: the permission rule refuses such a category further on.
Categoria leCategoria(const QVariant& categoria) {
    auto q =
        consulta(QStringLiteral(
                     "SELECT C.DEVOLUCAO, C.EXIGE_ORDEM_COMPRA_ANIMAIS, C.ATIVA, C.IMPRIME_NOTA_DEVOLUCAO,\n"
                     "       C.NOTA_COMPLEMENTO, C.ATUALIZA_ESTOQUE_ENTRADA, C.SOLICITA_NUMERO_RECEPCAO\n"
                     "  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
                     " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"),
                 {{QStringLiteral("CATEGORIA"), categoria}});
    Categoria c;
    if (q->IsEmpty())
        return c;
    c.encontrada = true;
    c.devolucao = q->FieldByName(QStringLiteral("DEVOLUCAO")).AsInteger();
    c.ativa = q->FieldByName(QStringLiteral("ATIVA")).AsInteger();
    c.imprimeNota = q->FieldByName(QStringLiteral("IMPRIME_NOTA_DEVOLUCAO")).AsInteger();
    c.notaComplemento = q->FieldByName(QStringLiteral("NOTA_COMPLEMENTO")).AsInteger();
    c.atualizaEstoque = q->FieldByName(QStringLiteral("ATUALIZA_ESTOQUE_ENTRADA")).AsString().trimmed();
    c.solicitaRecepcao = q->FieldByName(QStringLiteral("SOLICITA_NUMERO_RECEPCAO")).AsInteger();
    c.exigeOrdemCompraAnimais = q->FieldByName(QStringLiteral("EXIGE_ORDEM_COMPRA_ANIMAIS")).AsInteger();
    return c;
}

} // namespace

// Looks up a stamped-paper number for the supplier itself or, when the invoice names a customer,
// for a supplier registered under the same entity as that customer. With a null supplier the first
// condition cannot match and the second does the work. Rows are ordered by validity date, so a
// caller reading the first row gets the earliest one. The validity is returned, not tested.
std::unique_ptr<db::Query> BuscaControleTimbrado(const QString& numero, const QVariant& fornecedor,
                                                 const QVariant& cliente) {
    return consulta(
        QStringLiteral("SELECT T.ID_CONTROLE_TIMBRADO, T.DATA_VALIDADE\n"
                       "  FROM XELPA_FIS.CONTROLE_TIMBRADO T\n"
                       " WHERE T.NUMERO_TIMBRADO = :NUMERO\n"
                       "   AND (T.CODIGO_FORNECEDOR = :FORNECEDOR\n"
                       "        OR T.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR\n"
                       "                                     FROM XELPA_MAT.FORNECEDOR F\n"
                       "                                     JOIN XELPA_FIN.CLIENTE C ON C.ID_ENTIDADE = "
                       "F.ID_ENTIDADE\n"
                       "                                    WHERE C.CODIGO_CLIENTE = :CLIENTE))\n"
                       " ORDER BY T.DATA_VALIDADE"),
        {{QStringLiteral("NUMERO"), numero},
         {QStringLiteral("FORNECEDOR"), fornecedor},
         {QStringLiteral("CLIENTE"), cliente}});
}

// Holds the rules that guard each save of the header. They run from top to bottom and the first
// refusal ends the save, so a later rule may rely on the earlier ones. Some steps also change the
// row: the access key, origin, state, cost object, stamped-paper id, entry date and invoice number
// can all be set here. The step numbers are labels, not the order: step 20 runs last on purpose.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforePost() {
    db::Query& q = *Q_Nota_Entrada;
    TF_Nota_Entrada_Detalhe_Novo& ed = *F_Nota_Entrada_Detalhe_Novo;
    auto campo = [&q](const char* name) -> db::Field& {
        return q.FieldByName(QLatin1String(name));
    };
    const bool inserindo = q.State() == db::DataSetState::Insert;
    const bool naTela = ed.isVisible();
    // Already filled for a new row by the insert handler. The search for similar invoices needs
    // that: comparing keys with <> against null would match nothing, and the search would find no
    // similar invoice at all.
    const QVariant chave = campo("SEQUENCIAL_NOTA_ENTRADA").Value();

    // 1. Invoices of the accounting API are kept by their own maintenance screen.
    if (!campo("IMPORTACAO_TRAMONEL_API").IsNull())
        recusa(QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para "
                              "manutenção utilizar o cadastro de Manutenção Nota Entrada! "),
               ui::mtError);

    // 2. A key the tax authority reports as not usable.
    const QString situacaoSefaz = ed.ErroChaveAcessoSefaz.trimmed();
    // Read once, trimmed, and used by both key rules. A reported bad state refuses the save just
    // while a key is present, because the state describes that key.
    const QString chaveAcesso = campo("CHAVE_ACESSO_NFE").AsString().trimmed();
    if ((situacaoSefaz == QLatin1String("CANCELADA") || situacaoSefaz == QStringLiteral("NÃO LOCALIZADA") ||
         situacaoSefaz == QLatin1String("DENEGADA")) &&
        !chaveAcesso.isEmpty())
        recusa(QStringLiteral("Não é permitido gravar essa Nota com a Chave de acesso ") + chaveAcesso +
               QStringLiteral(" pois ela se encontra com a situação ") + situacaoSefaz +
               QStringLiteral(", na SEFAZ! Por favor,verifique! "));

    // 3. A rural producer's NF-e uses the series 920 to 969.
    const QString serie = campo("SERIE").AsString().trimmed();
    // A blank series passes this rule. Otherwise the text has to be a whole number from 920 to
    // 969, both included: "920" and "0925" pass, while "970" and "A" are refused, the latter
    // because the conversion fails.
    if (ed.vNFE_Produtor_Rural == 1 && !serie.isEmpty()) {
        bool numero = false;
        const int s = serie.toInt(&numero);
        if (!numero || s < 920 || s > 969)
            recusa(QStringLiteral(
                "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, "
                "verifique configuração nos Parametros Comerciais, aba Faturamento!"));
    }

    // 4. The party.
    if (!NotaGeradaPorImportacao && ed.DBEdit1->text().trimmed().isEmpty())
        recusa(QStringLiteral("Informe o ") + ed.Label1->text() +
               QStringLiteral(" para prosseguir com o cadastro da Nota de Entrada"));

    // 5. Another invoice that differs only in the case of the species.
    const bool fornecedor = !campo("CODIGO_FORNECEDOR").IsNull();
    {
        // Supplier and customer codes can coincide, so TIPO keeps supplier 10 apart from customer
        // 10 while CODIGO is compared. A missing invoice number counts as 0 on both sides. The
        // species is compared in upper case, so "nf" and "NF" meet, as do two identical spellings.
        // The invoice being saved is left out by its key, and the rural property narrows the
        // search just when it is filled.
        auto parecidas = consulta(
            QStringLiteral(
                "SELECT COUNT(*) QUANTIDADE FROM XELPA_MAT.NOTA_ENTRADA N\n"
                " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                "   AND CASE WHEN N.CODIGO_FORNECEDOR IS NULL THEN 'c' ELSE 'f' END = :TIPO\n"
                "   AND NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) = :CODIGO\n"
                "   AND NVL(N.NOTA_ENTRADA, 0) = :NOTA_ENTRADA\n"
                "   AND N.SERIE = :SERIE\n"
                "   AND UPPER(N.ESPECIE) = UPPER(:ESPECIE)\n"
                "   AND N.ORIGEM = :ORIGEM\n"
                "   AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL\n"
                "   AND (CAST(:PROPRIEDADE AS NUMERIC) IS NULL OR N.ID_PROPRIEDADE_RURAL = :PROPRIEDADE)"),
            {{QStringLiteral("CODIGO_EMPRESA"), campo("CODIGO_EMPRESA").Value()},
             {QStringLiteral("TIPO"), fornecedor ? QStringLiteral("f") : QStringLiteral("c")},
             {QStringLiteral("CODIGO"),
              fornecedor ? campo("CODIGO_FORNECEDOR").Value() : campo("CODIGO_CLIENTE").Value()},
             {QStringLiteral("NOTA_ENTRADA"),
              campo("NOTA_ENTRADA").IsNull() ? QVariant(0) : campo("NOTA_ENTRADA").Value()},
             {QStringLiteral("SERIE"), campo("SERIE").AsString()},
             {QStringLiteral("ESPECIE"), campo("ESPECIE").AsString()},
             {QStringLiteral("ORIGEM"), campo("ORIGEM").AsString()},
             {QStringLiteral("SEQUENCIAL"), chave},
             {QStringLiteral("PROPRIEDADE"), campo("ID_PROPRIEDADE_RURAL").Value()}});
        // The count is tested first, so the question appears just when a similar invoice exists.
        // This is a question and not a refusal: Yes lets the save continue with the next rule, and
        // any other answer ends it silently.
        if (parecidas->FieldByName(QStringLiteral("QUANTIDADE")).AsInteger() > 0 &&
            ui::MessageDlg(
                QStringLiteral("Já existe uma Nota Fiscal lançada com os dados informados, divergindo "
                               "apenas caracteres em maiúsculo ou minúsculo no campo \"Espécie\".\r"
                               "Deseja realmente gravar essa Nota Fiscal?"),
                ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            ui::Abort();
    }

    // 6. Inactive parties.
    struct Parte {
        // Name of the row's field holding the party code. The next member names the field with the
        // party's joined name, and the remaining ones give the table, its key column and the
        // refusal text. All of them point to string literals, so nothing has to be freed.
        const char* codigo;
        const char* nome;
        const char* tabela;
        const char* chave;
        const char* mensagem;
    };
    // The order of the entries decides which inactive party is reported first. Another kind of
    // party can be covered by adding an entry, provided its table has an ID_ENTIDADE column and
    // the row offers both a code and a name.
    const Parte partes[] = {
        {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "XELPA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR",
         "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "XELPA_FIN.CLIENTE", "CODIGO_CLIENTE",
         "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL", "XELPA_VEN.TRANSPORTADORA", "SEQUENCIAL_TRANSPORTADORA",
         "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
         "Entidades! "},
        {"CODIGO_FUNCIONARIO", "NOME", "XELPA_RH.FUNCIONARIO", "CODIGO_FUNCIONARIO",
         "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
    };
    for (const Parte& p : partes) {
        // A party that was not given is skipped, whether its code is null or 0; an invoice with
        // just a supplier thus passes the customer entry. A code without a joined name is skipped
        // as well.
        const db::Field& codigo = campo(p.codigo);
        if (codigo.IsNull() || codigo.AsFloat() == 0 || vazio(campo(p.nome)))
            continue;
        // Whether a party is active is recorded on its entity, not on the supplier or customer
        // row, so the code is first turned into the entity's id.
        const QVariant entidade = BuscaCampo(QLatin1String(p.tabela), QStringLiteral("ID_ENTIDADE"),
                                             QLatin1String(p.chave), QString(), codigo.Value());
        if (EntidadeAtiva(entidade.toDouble()) == 0)
            recusa(QString::fromUtf8(p.mensagem));
    }

    // 7. The document model, while the invoice is open.
    const bool fechada = ed.b_conferir_nota->text() == QLatin1String("&Reabrir Nota");
    if (!fechada && vazio(campo("CODIGO_MODELO_DOCUMENTO"))) {
        // The page is brought forward before the focus is requested, because a control on a hidden
        // page cannot take it. Both lookups may come back empty, and then the refusal goes out
        // without changing the page.
        if (auto* paginas = qobject_cast<QTabWidget*>(controleEditor("PageControl1")))
            if (QWidget* itens = controleEditor("TabSheetItens"))
                paginas->setCurrentWidget(itens);
        focaNaTela(ed.DBEdtModeloDocumento);
        recusa(QStringLiteral("É necessário informar o Modelo do Documento na Aba Dados! "));
    }

    // 8. The category and the supplier.
    const Categoria categoria = leCategoria(campo("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // A category that was not found is left to the permission rule below. For a return category
    // the supplier is not checked, since the party of a return is the customer.
    if (categoria.encontrada) {
        if (categoria.devolucao != 1) {
            auto f = consulta(QStringLiteral("SELECT /*PRG #1754*/ codigo_fornecedor, Razao_Social, UF, "
                                             "forma_calculo_difal FROM XELPA_MAT.Fornecedor WHERE "
                                             "(CODIGO_FORNECEDOR = :cgc) AND SITUACAO = 'A' "),
                              {{QStringLiteral("cgc"), campo("CODIGO_FORNECEDOR").Value()}});
            if (f->IsEmpty()) {
                focaNaTela(ed.DBEdit1);
                recusa(QStringLiteral("Fornecedor inexistente ou inativo!"));
            }
            // The supplier may have been changed since the row was read, so the joined calculation
            // method is refreshed from the supplier's current record. A blank one leaves the row's
            // value as it is.
            const QString difal = f->FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).AsString();
            if (!difal.trimmed().isEmpty())
                defineCampo(q, "FORMA_CALCULO_DIFAL", difal);
        }
        if (inserindo && categoria.ativa == 0)
            recusa(QStringLiteral("Categoria informada não está ativa!"));
    }

    // 9 and 10. The access key of an electronic document.
    const bool eletronico =
        ed.DBEdit_ChaveAcessoNFe->isEnabled() &&
        BuscaCampo(QStringLiteral("XELPA_FIS.MODELO_DOCUMENTO_EFD"), QStringLiteral("ELETRONICO"),
                   QStringLiteral("CODIGO"), QString(), campo("CODIGO_MODELO_DOCUMENTO").Value())
                .toInt() == 1;
    // From here on the key must exist and agree with the rest of the header. The rule applies when
    // the document model is flagged electronic and the editor's key field is enabled; otherwise
    // the key is removed in the other branch.
    if (eletronico) {
        QString documentoParte;
        if (!campo("ID_PROPRIEDADE_RURAL").IsNull()) {
            // Takes the first document available: the property's own, then the rancher's, then the
            // digits of the entity's. For the rancher, possui_cnpj = 0 selects cpf_cnpj and other
            // values select cnpj. Both joins are outer joins: with no rancher the CASE gives null
            // and the search moves on to the entity.
            auto p = consulta(
                QStringLiteral("SELECT nvl(p.cnpj_propriedade, nvl(CASE WHEN pec.possui_cnpj = 0 THEN "
                               "pec.cpf_cnpj ELSE pec.cnpj END, xelpa.so_numero(en.cpf_cnpj))) DOCUMENTO\n"
                               "  FROM XELPA_PEC.PROPRIEDADE_RURAL p\n"
                               "  LEFT JOIN XELPA_PEC.PECUARISTA pec ON pec.id_pecuarista = p.id_pecuarista\n"
                               "  LEFT JOIN XELPA_VEN.ENTIDADE en ON en.id_entidade = p.id_entidade\n"
                               " WHERE p.id_propriedade_rural = :ID"),
                {{QStringLiteral("ID"), campo("ID_PROPRIEDADE_RURAL").Value()}});
            documentoParte = p->FieldByName(QStringLiteral("DOCUMENTO")).AsString();
        } else {
            // Without a rural property, the issuer's document is the supplier's, or the customer's
            // when no supplier is given. Both come from the joined columns of the row.
            documentoParte = vazio(campo("CODIGO_FORNECEDOR")) ? campo("CGC_CLIENTE").AsString()
                                                               : campo("CGC_FORNECEDOR").AsString();
        }
        // Reduced to its digits by the database, because a formatted number could not be compared
        // with the digits of the key. With no company selected there is nothing to look up and an
        // empty text is passed on.
        const QString documentoEmpresa =
            EmpresaSelecionada() == 0
                ? QString()
                : BuscaCampo(QStringLiteral("XELPA_FIS.EMPRESA"), QStringLiteral("xelpa.so_numero(CGC)"),
                             QStringLiteral("CODIGO_EMPRESA"), QString(), EmpresaSelecionada())
                      .toString();
        // The divergence flag has to be set before the refusal, as recusa does not return. The
        // same order is kept in each refusal of this block.
        if (chaveAcesso.isEmpty()) {
            encontrouDivergencia = true;
            focaNaTela(ed.DBEdit_ChaveAcessoNFe);
            recusa(QStringLiteral(
                "Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!"));
        }
        // The conversion serves twice: it rejects a series such as "A", and its number is handed
        // to the key check below.
        bool serieNumerica = false;
        const int serieNumero = serie.toInt(&serieNumerica);
        if (!serieNumerica) {
            encontrouDivergencia = true;
            focaNaTela(ed.DBEdit3);
            recusa(QStringLiteral(
                "Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!"));
        }
        // This state already follows the order of precedence of the list's statement: the rural
        // property's entity first, then the supplier, and the customer when there is no supplier.
        // It is therefore the state of the same party whose document was chosen above.
        const QString uf = campo("UF_CLIENTE_FORNECEDOR").AsString();
        auto estado =
            consulta(QStringLiteral("SELECT codigo_orgao_sefaz FROM XELPA_MAT.estado WHERE UF = :UF"),
                     {{QStringLiteral("UF"), uf}});
        if (estado->IsEmpty()) {
            encontrouDivergencia = true;
            recusa(QStringLiteral("Estado (") + uf +
                   QStringLiteral(
                       ") Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, Por "
                       "Favor Verifique o Cadastro!"));
        }
        // A missing state and a state without its code are refused with different texts, because
        // the user cures the first by adding the state and the second by completing it.
        const int orgao = estado->FieldByName(QStringLiteral("CODIGO_ORGAO_SEFAZ")).AsInteger();
        if (orgao == 0) {
            encontrouDivergencia = true;
            recusa(QStringLiteral("É Necessário informar o Código do Orgão Sefaz para o Estado ") + uf +
                   QStringLiteral(", Esse Código deve ser informado no Cadastro de estado!"));
        }
        QString mensagem;
        // The check compares the key with the state code, issuer document, issue date, model,
        // series, number and company document. It reports through mensagem: an empty text means
        // that it found no disagreement.
        ValidaChaveAcesso(chaveAcesso, orgao, documentoParte, campo("DATA_EMISSAO").AsDateTime(),
                          campo("CODIGO_MODELO_DOCUMENTO").AsInteger(), serieNumero,
                          campo("NOTA_ENTRADA").AsInteger(), documentoEmpresa, mensagem);
        if (!mensagem.isEmpty()) {
            encontrouDivergencia = true;
            // Off screen (an import saving through the editor) the warning lets the save go on.
            if (naTela) {
                focaNaTela(ed.DBEdit_ChaveAcessoNFe);
                recusa(mensagem);
            }
            // Reached just when the editor is hidden, because the refusal above does not return.
            // The save continues, but encontrouDivergencia stays set as a trace of the problem.
            ui::MessageDlg(mensagem, ui::mtWarning, ui::mbOK);
        }
    } else {
        // A key left over from an earlier electronic model must not stay on the row. For existing
        // invoices the update statement has the final word: if IMPRIME_NOTA is not 0, or the
        // stored IMPORTADA is 1, the key in the table is kept despite this clearing.
        campo("CHAVE_ACESSO_NFE").Clear();
    }

    // 11. An invoice cannot complement itself.
    if (!campo("NOTA_COMPLEMENTO").IsNull() &&
        campo("NOTA_COMPLEMENTO").AsBCD() == campo("NOTA_ENTRADA").AsBCD() &&
        campo("SERIE").AsString() == campo("SERIE_COMPLEMENTO").AsString())
        recusaAdvertencia(QStringLiteral("O N° da NF(") + campo("NOTA_ENTRADA").AsString() +
                          QLatin1Char('/') + campo("SERIE").AsString() + QStringLiteral(")") +
                          QStringLiteral(" não pode ser igual ao N° da NF Complementar(") +
                          campo("NOTA_COMPLEMENTO").AsString() + QLatin1Char('/') +
                          campo("SERIE_COMPLEMENTO").AsString() + QStringLiteral(")"));

    // 12. Purchase orders issued after the invoice.
    if (ed.validar_emissao_compra()) {
        // The comparison is strict, so an order issued at the same moment as the invoice passes.
        // Example: with an invoice of 10 May, an order of 10 May is accepted and one of 11 May is
        // not. A single late order is enough to refuse the save.
        auto ordens = consulta(
            QStringLiteral("SELECT 1 FROM XELPA_MAT.v_ordem_compra_entregue\n"
                           " WHERE sequencial_nota_entrada = :SEQUENCIAL AND data_emissao > :EMISSAO"),
            {{QStringLiteral("SEQUENCIAL"), chave},
             {QStringLiteral("EMISSAO"), campo("DATA_EMISSAO").Value()}});
        if (!ordens->IsEmpty())
            recusa(QStringLiteral(
                "ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !"));
    }

    // 13. Origin of a return.
    if (inserindo && categoria.devolucao == 1)
        campo("ORIGEM").SetAsString(categoria.imprimeNota == 1 ? QStringLiteral("D") : QStringLiteral("M"));

    // 14. Reception of the goods.
    verificaRecepcao(categoria.devolucao == 1, categoria.notaComplemento == 1, categoria.atualizaEstoque,
                     categoria.solicitaRecepcao == 1);

    // 15. Unified chart of accounts.
    if (ed.plano_contas_unificado == 1)
        verificaContaContabil();

    // 16. A return complement needs the invoice it complements before it is closed.
    if (categoria.notaComplemento == 1 && categoria.devolucao == 1) {
        // Looks for an invoice with the number and series given as the complement's origin and
        // with the same party. A null result means that no such invoice exists.
        const QVariant origem =
            BuscaCampo(QStringLiteral("XELPA_MAT.NOTA_ENTRADA"), QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"),
                       QStringLiteral("NOTA_ENTRADA"),
                       QStringLiteral("SERIE = :SERIE AND NVL(CODIGO_CLIENTE, CODIGO_FORNECEDOR) = :CLIENTE"),
                       {{QStringLiteral("SERIE"), campo("SERIE_COMPLEMENTO").AsString()},
                        {QStringLiteral("CLIENTE"), campo("CODIGO_CLIENTE").Value()}},
                       campo("NOTA_COMPLEMENTO").Value());
        // A missing origin matters just at the moment of closing. Going from A to F is refused,
        // while a save that stays at A passes, so the user can record the complement first and its
        // origin later. An invoice already stored as F is not stopped again.
        if (origem.isNull() && campo("SITUACAO").AsString() == QLatin1String("F") &&
            campo("SITUACAO").OldValue().toString() != QLatin1String("F"))
            recusaAdvertencia(
                QStringLiteral("A categoria Informada (") + campo("NOME_CATEGORIA").AsString() +
                QStringLiteral(") é do tipo \"Nota de Complemento\" e necessita da NF de Origem. ") +
                QStringLiteral("\r") + QStringLiteral("A NF informada (") +
                campo("NOTA_COMPLEMENTO").AsString() + QLatin1Char('-') +
                campo("SERIE_COMPLEMENTO").AsString() + QStringLiteral(") não existe."));
    }

    // 18. A changed occurrence report is told about after the save.
    if (!inserindo)
        v_ExibeMensagem =
            campo("ID_BOLETIM_OCORRENCIA_DEV").OldValue() != campo("ID_BOLETIM_OCORRENCIA_DEV").Value();

    // 19. A cancelled own NF-e cancels the invoice.
    if (ed.retornaSituacaoNfe(chave) == QLatin1String("C") &&
        campo("SITUACAO").AsString() != QLatin1String("C"))
        campo("SITUACAO").SetAsString(QStringLiteral("C"));

    // 21. Cattle purchase orders.
    if (categoria.exigeOrdemCompraAnimais == 1 && ed.valida_ordem_compra_animais &&
        (!ed.qryOrdCompAnimais->Active() || ed.qryOrdCompAnimais->IsEmpty()))
        recusa(QStringLiteral(
            "A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!"));

    // 22. The total.
    if (!campo("VALOR_TOTAL").IsNull() && campo("VALOR_TOTAL").AsBCD() < core::Decimal())
        recusa(QStringLiteral(
            "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor "
            "total dos Produtos ou dos Serviços ou se o valor do desconto não está deixando o total "
            "da nota com valor Negativo!"));

    // 23. Stamped paper (country 5860).
    if (Q_ConfigXelpa->Active() &&
        Q_ConfigXelpa->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).AsInteger() == 5860 &&
        !vazio(campo("NUMERO_TIMBRADO"))) {
        // The lookup may return several rows; the first, with the earliest validity date, is the
        // one used below.
        auto t = BuscaControleTimbrado(campo("NUMERO_TIMBRADO").AsString(),
                                       campo("CODIGO_FORNECEDOR").Value(), campo("CODIGO_CLIENTE").Value());
        if (t->IsEmpty())
            recusa(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"));
        // The typed number is a joined column that the insert and update statements do not write.
        // What ties the invoice to the stamped paper is this id, so it has to be taken from the
        // lookup at each save.
        campo("ID_CONTROLE_TIMBRADO")
            .SetValue(t->FieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO")).Value());
        // The validity date is a joined column too, so it is refreshed to match the id just set.
        defineCampo(q, "DATA_VALIDADE", t->FieldByName(QStringLiteral("DATA_VALIDADE")).Value());
    }

    // 24. Expense contract instalment.
    if (ed.contrato_despesa == 1 && !campo("ID_CONTRATO").IsNull() && !campo("VENCIMENTO_PARCELA").IsNull() &&
        campo("VENCIMENTO_PARCELA").AsDateTime() < campo("DATA_ENTRADA").AsDateTime())
        recusa(QStringLiteral(
            "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da "
            "parcela do título do contrato!"));

    // 25. A category the user may use.
    auto permitida =
        consulta(QStringLiteral(
                     "SELECT C.POSSUI_RECEPCAO_FISICA\n"
                     "  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
                     "  JOIN XELPA_MAT.CATEGORIAS_ENTRADA_PERMITIDAS P USING (SEQUENCIAL_CATEGORIA_ENTRADA)\n"
                     " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA AND C.ATIVA = 1"),
                 {{QStringLiteral("CATEGORIA"), campo("SEQUENCIAL_CATEGORIA_ENTRADA").Value()}});
    // The query joins the permitted categories and asks for an active one, so a missing, inactive
    // or forbidden category ends here with the same message. Unlike the earlier test for active
    // categories, this one covers changes to existing invoices as well as new ones.
    if (permitida->IsEmpty())
        recusa(
            QStringLiteral("Usuário não possui permissão para a Categoria escolhida! Por favor, verifique!"));
    // Read after the test for an empty result, so that there is a row to read from.
    const bool recepcaoFisica =
        permitida->FieldByName(QStringLiteral("POSSUI_RECEPCAO_FISICA")).AsInteger() == 1;

    // 26. Physical reception and the freight cities, while the invoice is open.
    if (!fechada) {
        // May ask the user a question and may change DATA_ENTRADA on the row being saved. That is
        // one reason why the invoice number is drawn after it.
        if (recepcaoFisica)
            verificaRecepcaoFisica();
        // Models 57, 63 and 67 need both freight cities. An existing invoice stored as F is
        // exempt, so one closed earlier without cities can still be saved when its state changes.
        const QString modelo = campo("CODIGO_MODELO_DOCUMENTO").AsString();
        if ((modelo == QLatin1String("57") || modelo == QLatin1String("63") ||
             modelo == QLatin1String("67")) &&
            (inserindo || campo("SITUACAO").OldValue().toString() != QLatin1String("F"))) {
            if (campo("ORIGEM_FRETE").IsNull())
                recusa(QStringLiteral(
                    "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo "
                    "Município Origem. Por favor, verifique!"));
            if (campo("DESTINO_FRETE").IsNull())
                recusa(QStringLiteral(
                    "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo "
                    "Município Destino. Por favor, verifique!"));
        }
    }

    // 20. Numbering of an own-issued invoice: last, once every check and question has passed, so
    // that no number is drawn for a save the user still refuses. The numbers come from one
    // sequence per series, safe for sessions saving at the same time without any lock.
    if (inserindo && categoria.imprimeNota == 1) {
        // The type passed to the numbering query is chosen in a fixed order: a return gives DS,
        // even for a rural producer; otherwise a rural producer gives NEP, and the remaining
        // invoices give NE.
        db::Query& numero = *ed.Q_NumeroNFe;
        numero.Close();
        numero.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(campo("CODIGO_EMPRESA").Value());
        numero.ParamByName(QStringLiteral("TIPO_NOTA"))
            .SetAsString(categoria.devolucao == 1      ? QStringLiteral("DS")
                         : ed.vNFE_Produtor_Rural == 1 ? QStringLiteral("NEP")
                                                       : QStringLiteral("NE"));
        // Opening the query is what draws the number. It was closed beforehand because an already
        // open query would hand back its former number.
        numero.Open();
        // Replaces whatever number was typed on the new row. This happens on insertion alone, so
        // later saves keep the number that was drawn.
        campo("NOTA_ENTRADA").SetValue(numero.FieldByName(QStringLiteral("NUMERO_NOTA")).Value());
        numero.Close();
    }
}

// Compares the category's rules with the recorded receptions of goods. The first part applies to
// the "EN" entry flow and not to returns. The second part applies to each flow and to returns too:
// a category that requests a reception needs ID_RECEPCAO_PRODUTO filled.
void TF_Nota_Entrada_Novo::verificaRecepcao(bool devolucao, bool complemento, const QString& atualizaEstoque,
                                            bool solicitaRecepcao) {
    db::Query& q = *Q_Nota_Entrada;
    auto campo = [&q](const char* name) -> db::Field& {
        return q.FieldByName(QLatin1String(name));
    };
    if (vFluxoEntrada == QLatin1String("EN") && !devolucao) {
        // Starts as a description of the invoice itself, so that the reception lookup below reads
        // the same fields whether or not an origin is searched for. The return flag is 0 because
        // returns do not enter this branch.
        TRetornoNFOrigem nf;
        nf.codigo_empresa = campo("CODIGO_EMPRESA").Value();
        nf.sequencial_nota_entrada = campo("SEQUENCIAL_NOTA_ENTRADA").Value();
        nf.cod_cli_for = campo("CODIGO_FORNECEDOR").Value();
        nf.devolucao = 0;
        nf.Nota_Entrada = campo("NOTA_ENTRADA").Value();
        nf.Serie = campo("SERIE").AsString();
        nf.Nota_Complemento = campo("NOTA_COMPLEMENTO").Value();
        nf.Serie_Complemento = campo("SERIE_COMPLEMENTO").AsString();
        // Goods are recorded under the number of the first invoice, not under that of its
        // complement. The whole structure is replaced, so number, series and supplier come from
        // the same invoice. When no origin is found, BuscaNFOrigem hands back the invoice it was
        // given.
        if (complemento)
            nf = BuscaNFOrigem(nf);
        // A reception knows its entity rather than the supplier code, so the supplier is turned
        // into its entity inside the statement.
        auto recepcao = consulta(
            QStringLiteral("SELECT 1 FROM XELPA_VEN.RECEPCAO_PRODUTO R\n"
                           " WHERE R.NUMERO_NOTA_ENTRADA = :NUMERO AND R.SERIE = :SERIE\n"
                           "   AND R.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM XELPA_MAT.FORNECEDOR F\n"
                           "                         WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR)"),
            {{QStringLiteral("NUMERO"), nf.Nota_Entrada},
             {QStringLiteral("SERIE"), nf.Serie},
             {QStringLiteral("FORNECEDOR"), nf.cod_cli_for}});
        const bool existe = !recepcao->IsEmpty();
        if (atualizaEstoque == QLatin1String("S")) {
            if (existe && solicitaRecepcao && campo("ID_RECEPCAO_PRODUTO").IsNull())
                recusa(QStringLiteral(
                    "Não existe recepção para esta nota. É necessário recepcionar a mercadoria."));
        } else if (existe) {
            recusa(QStringLiteral(
                "A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção "
                "para esta nota.\rNão é possível gravar a nota."));
        }
    }
    if (solicitaRecepcao && campo("ID_RECEPCAO_PRODUTO").IsNull())
        recusa(QStringLiteral(
            "A categoria usada esta marcada que Solicita Recepção , porém não existe recepção para "
            "esta nota.\rInforme uma Recepção!"));
}

// With the unified chart of accounts, checks that the row's account and cost object belong
// together and that the account can be used by the company. It may clear the cost object on the
// row being saved.
void TF_Nota_Entrada_Novo::verificaContaContabil() {
    db::Query& q = *Q_Nota_Entrada;
    TF_Nota_Entrada_Detalhe_Novo& ed = *F_Nota_Entrada_Detalhe_Novo;
    auto campo = [&q](const char* name) -> db::Field& {
        return q.FieldByName(QLatin1String(name));
    };
    // Fills Q_ContaContabil in the editor, from which the switches below are read. It has to run
    // first, otherwise they would describe the account of an earlier call.
    ed.verifica_conta_contabil(campo("CODIGO_EMPENHO").Value());
    db::Query& conta = *ed.Q_ContaContabil;
    // A closed query or a missing column reads as 0. A caller that must tell "switched off" from
    // "not known" has to test conta.Active() itself.
    auto valorConta = [&conta](const char* name) {
        const db::Field* f = conta.Active() ? conta.FindField(QLatin1String(name)) : nullptr;
        return f ? f->AsInteger() : 0;
    };
    // The cost object must be active and linked to the same accounting account as the row's
    // CODIGO_EMPENHO. A missing cost object matches no row, so this also makes it mandatory for
    // such accounts.
    if (valorConta("POSSUI_OBJETO_CUSTO") >= 1) {
        auto objeto =
            consulta(QStringLiteral("SELECT 1 FROM XELPA_GER.OBJETO_CUSTO O\n"
                                    "  JOIN XELPA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C\n"
                                    "    ON C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
                                    " WHERE O.CODIGO_OBJETO_CUSTO = :OBJETO AND O.ATIVO = 1\n"
                                    "   AND C.CODIGO_CONTA_CONTABIL = (SELECT E.CODIGO_CONTA_CONTABIL\n"
                                    "                                    FROM XELPA_GER.EMPENHO E\n"
                                    "                                   WHERE E.CODIGO_EMPENHO = :EMPENHO)"),
                     {{QStringLiteral("OBJETO"), campo("CODIGO_OBJETO_CUSTO").Value()},
                      {QStringLiteral("EMPENHO"), campo("CODIGO_EMPENHO").Value()}});
        if (objeto->IsEmpty())
            recusa(QStringLiteral(
                "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    }
    // The test for an open query matters: valorConta gives 0 for a closed one too, and without the
    // test a failed account lookup would erase the user's cost object.
    if (conta.Active() && valorConta("POSSUI_CENTRO_CUSTO") == 0 && !campo("CODIGO_OBJETO_CUSTO").IsNull())
        campo("CODIGO_OBJETO_CUSTO").Clear();
    if (!campo("CODIGO_EMPENHO").IsNull()) {
        // The account must be active, of financial type 1, and present in the chart of the
        // invoice's company or of the company to which it belongs as a branch. It must also have
        // no child accounts. The code is compared as text because CONTA is matched against its
        // VARCHAR form.
        auto empenho = consulta(
            QStringLiteral(
                "SELECT 1 FROM XELPA_GER.EMPENHO E\n"
                " WHERE E.CODIGO_EMPENHO = :EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
                "   AND EXISTS (SELECT 1 FROM XELPA_FIS.CONTA_CONTABIL C\n"
                "                WHERE C.CONTA = CAST(E.CODIGO_EMPENHO AS VARCHAR)\n"
                "                  AND (C.CODIGO_EMPRESA = :EMPRESA\n"
                "                       OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM "
                "XELPA_FIS.FILIAL F\n"
                "                                                WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))\n"
                "                  AND xelpa_fis_pkg_conta_contabil.possui_filhos(C.CODIGO_CONTA_CONTABIL) = "
                "0)"),
            {{QStringLiteral("EMPENHO"), campo("CODIGO_EMPENHO").Value()},
             {QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA").Value()}});
        if (empenho->IsEmpty())
            recusa(
                QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo "
                               "Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "));
    }
}

// Brings the entry date into line with the recorded physical reception. It either leaves the row
// alone, refuses the save, or moves DATA_ENTRADA after asking. It is called for open invoices
// whose category has physical reception.
void TF_Nota_Entrada_Novo::verificaRecepcaoFisica() {
    db::Query& q = *Q_Nota_Entrada;
    auto campo = [&q](const char* name) -> db::Field& {
        return q.FieldByName(QLatin1String(name));
    };
    auto recepcao =
        consulta(QStringLiteral("SELECT R.ID_RECEPCAO_PRODUTO, R.DATA_RECEPCAO\n"
                                "  FROM XELPA_VEN.RECEPCAO_PRODUTO R\n"
                                "  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
                                " WHERE R.NUMERO_NOTA_ENTRADA = :NUMERO AND R.SERIE = :SERIE\n"
                                "   AND R.CODIGO_EMPRESA = :EMPRESA AND E.CODIGO_ENTIDADE = :FORNECEDOR\n"
                                "   AND R.TIPO_DOCUMENTO = 'N'"),
                 {{QStringLiteral("NUMERO"), campo("NOTA_ENTRADA").Value()},
                  {QStringLiteral("SERIE"), campo("SERIE").AsString()},
                  {QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA").Value()},
                  {QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR").Value()}});
    // No recorded reception is not a refusal here: there is simply no date to compare with.
    if (recepcao->IsEmpty())
        return;
    const QDateTime dataRecepcao = recepcao->FieldByName(QStringLiteral("DATA_RECEPCAO")).AsDateTime();
    // The comparison covers date and time, not the day alone. When they agree there is nothing to
    // ask.
    if (campo("DATA_ENTRADA").AsDateTime() == dataRecepcao)
        return;
    const QString qual = recepcao->FieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).AsString() +
                         QStringLiteral(" feita na data: ") +
                         dataRecepcao.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("! ");
    // Tested before the question because moving the entry date could not cure it. Issued on 10 May
    // and received on 8 May is refused. Issued on 5 May, received on 8 May and entered on 9 May
    // goes on to the question, and Yes sets the entry to 8 May.
    if (campo("DATA_EMISSAO").AsDateTime() > dataRecepcao)
        recusa(QStringLiteral(
                   "Atenção! Existem problemas com a Data Emissão e Entrada da Nota. A Data Emissão da Nota "
                   "está maior que a Data da Recepção Física das mercadorias! Recepção Física no. ") +
               qual + QStringLiteral("Verifique!"));
    // Declining ends the whole save, so an invoice whose entry date differs from its reception is
    // not stored through this path.
    if (ui::MessageDlg(
            QStringLiteral("Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das "
                           "mercadorias! Recepção Física no. ") +
                qual + QStringLiteral("Deseja atualizar a Data Entrada da Nota? (S/N)"),
            ui::mtInformation, ui::mbYesNo) != ui::mrYes)
        ui::Abort();
    campo("DATA_ENTRADA").SetAsDateTime(dataRecepcao);
}

// Locks what may no longer change once the header is stored, and passes the closing on to the
// occurrence report.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterPost() {
    db::Query& q = *Q_Nota_Entrada;
    auto campo = [&q](const char* name) -> db::Field& {
        return q.FieldByName(QLatin1String(name));
    };
    TF_Nota_Entrada_Detalhe_Novo& ed = *F_Nota_Entrada_Detalhe_Novo;
    // The pre-save rules and the numbering depend on the category and the company, so each is
    // locked in the editor, along with its search button, as soon as it has been saved with a
    // value.
    if (!campo("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull()) {
        HabilitaEdicaoCampo(ed.DBEdit28, false);
        ed.b_categoria->setEnabled(false);
    }
    if (!campo("CODIGO_EMPRESA").IsNull()) {
        HabilitaEdicaoCampo(ed.DBEdit5, false);
        ed.b_empresa->setEnabled(false);
    }
    // The label is tested, not the code, because the list also labels as FECHADA an invoice whose
    // divergence was written off while its code is different. Invoices that the category prints
    // are left out, as are those without a report.
    if (campo("DESCRICAO_SITUACAO").AsString() == QLatin1String("FECHADA") &&
        campo("IMPRIME_NOTA").AsInteger() == 0 && !campo("ID_BOLETIM_OCORRENCIA_DEV").IsNull()) {
        // Runs at each later save of such an invoice as well. That is harmless, since the
        // statement writes the same fixed state again.
        db::Query boletim;
        boletim.SQL().SetText(QStringLiteral("UPDATE /*PRG #1753*/ xelpa_ven.boletim_ocorrencia_dev\n"
                                             "SET situacao = 'I'\n"
                                             "WHERE id_boletim_ocorrencia_dev = :id_boletim_ocorrencia_dev"));
        boletim.ParamByName(QStringLiteral("id_boletim_ocorrencia_dev"))
            .SetValue(campo("ID_BOLETIM_OCORRENCIA_DEV").Value());
        boletim.ExecSQL();
    }
}

// Stops the deletion while a delivered purchase order still refers to the invoice. The lookup asks
// for the same column it filters by, because the mere existence of a row is what matters: null
// means that no order refers to it.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeDelete() {
    const QVariant ordem =
        BuscaCampo(QStringLiteral("XELPA_MAT.ORDEM_COMPRA_ENTREGUE"),
                   QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"),
                   QString(), Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value());
    if (!ordem.isNull())
        recusa(QStringLiteral(
                   "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA "
                   "ANTES DE EXCLUIR A NOTA"),
               ui::mtError);
}

// Follows a chain of complements back to its first invoice. If invoice 300 complements 200 and 200
// complements 100, the result describes 100. An invoice without a complement number is returned
// unchanged, and a reference that leads nowhere gives the last invoice found. The chain stays
// within one company, party and return flag, because the lookup demands that they are equal.
TRetornoNFOrigem TF_Nota_Entrada_Novo::BuscaNFOrigem(const TRetornoNFOrigem& NF) {
    TRetornoNFOrigem atual = NF;
    // Stored data may name each other as origin: an invoice already visited ends the walk.
    QSet<QString> visitadas{NF.sequencial_nota_entrada.toString()};
    // Shared by all calls, and some exits leave it open. The Close at the top of each round is
    // therefore needed before the parameters change.
    db::Query& q = *Q_BuscaNFOrigem;
    for (;;) {
        if (atual.Nota_Complemento.isNull())
            return atual;
        q.Close();
        q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetTypedValue(atual.codigo_empresa);
        q.ParamByName(QStringLiteral("NOTA_COMPLEMENTO")).SetTypedValue(atual.Nota_Complemento);
        q.ParamByName(QStringLiteral("SERIE_COMPLEMENTO")).SetAsString(atual.Serie_Complemento);
        q.ParamByName(QStringLiteral("DEVOLUCAO")).SetAsInteger(atual.devolucao);
        q.ParamByName(QStringLiteral("COD_CLI_FOR")).SetTypedValue(atual.cod_cli_for);
        q.Open();
        // The stored reference names an invoice that does not exist or belongs to another party,
        // so the one reached so far counts as the origin.
        if (q.IsEmpty())
            return atual;
        const QString chave = q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsString();
        if (visitadas.contains(chave))
            return atual;
        // Recorded before moving on. With 300 pointing to 200 and 200 back to 300, the walk goes
        // to 200, finds 300 already visited and ends with 200 instead of looping for ever.
        visitadas.insert(chave);
        // All the fields are taken from the same row before the query closes, so the next round
        // searches with a consistent set: the origin's own complement number and series become the
        // new target.
        atual.sequencial_nota_entrada = q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value();
        atual.codigo_empresa = q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value();
        atual.Nota_Entrada = q.FieldByName(QStringLiteral("NOTA_ENTRADA")).Value();
        atual.Serie = q.FieldByName(QStringLiteral("SERIE")).AsString();
        atual.Nota_Complemento = q.FieldByName(QStringLiteral("NOTA_COMPLEMENTO")).Value();
        atual.Serie_Complemento = q.FieldByName(QStringLiteral("SERIE_COMPLEMENTO")).AsString();
        atual.cod_cli_for = q.FieldByName(QStringLiteral("COD_CLI_FOR")).Value();
        atual.devolucao = q.FieldByName(QStringLiteral("DEVOLUCAO")).AsInteger();
        q.Close();
    }
}

} // namespace xelpa
