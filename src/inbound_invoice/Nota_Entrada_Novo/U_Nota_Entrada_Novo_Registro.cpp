// The header record of an inbound invoice: Q_Nota_Entrada's statement, the update object that
// writes XELPA_MAT.NOTA_ENTRADA, the defaults of a new row and the dataset events.
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "framework/U_XELPA_Fiscal.h"
#include "framework/U_XELPA_SQL.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

namespace xelpa {

namespace {

// The list of invoices. The company, period, invoice and state conditions are written so that
// the bound values fold and the indexes serve; the search condition goes where /*FILTRO*/ is.
// The party's state of a producer's invoice is the state of its rural property's city (the
// party's own when the property has no city), as the editor's exits and the key check take it.
// Every column of the invoice is read but its imported XML: the whole document, megabytes for a
// large invoice, that no screen of the register shows and a page of the list would fetch per row.
const char* const kSqlNotaEntrada = R"SQL(SELECT /*PRG# 1753*/
       N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE, N.NOTA_ENTRADA,
       N.SERIE, N.ESPECIE, N.DATA_EMISSAO, N.DATA_ENTRADA, N.DATA_LIVRO, N.SENHA, N.NOTA_SAIDA, N.ORIGEM,
       N.CONFERIDA, N.SITUACAO, N.SITUACAO_ANTERIOR, N.SEQUENCIAL_CATEGORIA_ENTRADA, N.TOTAL_PRODUTOS,
       N.VALOR_SERVICO, N.DESCONTOS, N.DESPESAS_ACESSORIAS, N.FRETE, N.VALOR_IPI, N.SUBSTITUICAO_ICMS,
       N.VALOR_TOTAL, N.VALOR_IMPOSTO_IMPORTACAO, N.VALOR_RESSARCIMENTO, N.BASE_ICMS, N.ALIQUOTA_ICMS,
       N.VALOR_ICMS, N.ISENTOS_ICMS, N.OUTRAS_ICMS, N.BASE_IPI, N.ALIQUOTA_IPI, N.ISENTOS_IPI, N.OUTRAS_IPI,
       N.VALOR_TRANSFERIDO, N.COMPLEMENTO, N.IMPRESSAO_BASE_ICMS, N.NECESSITA_AJUSTE_MANUAL,
       N.ACERTO_PESSOA_JURIDICA, N.OBSERVACOES, N.OBSERVACOES_ADICIONAIS, N.INFORMACOES_ADICIONAIS_FISCO,
       N.CODIGO_OBJETO_CUSTO, N.CODIGO_EMPENHO, N.DOCUMENTO, N.NUMERO_COMPLEMENTO, N.NOTA_COMPLEMENTO,
       N.SERIE_COMPLEMENTO, N.CODIGO_INDICE, N.ID_PROPRIEDADE_RURAL, N.UF, N.UF_DESTINO, N.CODIGO_FUNCIONARIO,
       N.CHAVE_ACESSO_NFE, N.ID_BOLETIM_OCORRENCIA_DEV, N.PLACA_VEICULO, N.UF_PLACA, N.TIPO_FRETE,
       N.SEQUENCIAL_TRANSPORTADORA, N.ID_RECEPCAO_PRODUTO, N.ID_MODALIDADE_TRANSPORTE,
       N.ID_CONTA_CORRENTE_AGENTE, N.ID_CONTA_CORRENTE_ENTIDADE, N.PESO_BRUTO, N.PESO_LIQUIDO,
       N.ESPECIE_VOLUMES, N.QUANTIDADE_VOLUMES, N.ID_ORDEM_COMPRA_ANIMAL, N.ID_MODELO_DOCUMENTO_EFD,
       N.ID_CONTROLE_TIMBRADO, N.FORMA_PAGAMENTO, N.SEQUENCIAL_CONDICAO_PAGAMENTO, N.IMPORTADA,
       N.TIPO_DOCUMENTOS_RELACIONADOS, N.RATEIO_MANUAL, N.ID_CONTRATO, N.SEQUENCIAL_TITULO_PAGAR,
       N.VENCIMENTO_PARCELA, N.CODIGO_TIPO_LIGACAO, N.CODIGO_GRUPO_TENSAO, N.ORIGEM_FRETE, N.DESTINO_FRETE,
       N.REGRA_FINANCEIRA_DEVOLUCAO, N.VOUCHER, N.VOUCHER_UTILIZADO, N.USUARIO_BAIXA_DIVERGENCIA,
       N.DATA_BAIXA_DIVERGENCIA, N.JUSTIFICATIVA_BAIXA_DIVERGEN, N.USUARIO, N.USO_INTERNO,
       N.SEQUENCIAL_LANCAMENTO, N.IMPORTACAO_TRAMONEL_API, N.ID_NOTA_FISCAL, N.SEQUENCIAL_CARTA_FRETE,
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
       COALESCE((SELECT CI.UF FROM XELPA_PEC.PROPRIEDADE_RURAL PR
                   JOIN XELPA_FIN.CEP CE ON CE.CEP = PR.CEP
                   JOIN XELPA_FIN.CIDADE CI ON CI.ID_CIDADE = CE.CODIGO_CIDADE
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
       xelpa_nfe.descricao_evento_manifesto(H.EVENTO) ULTIMO_EVENTO,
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
)SQL";

// The register's own filter, joined as text between the column list and a closing part, so it
// opens with WHERE and whatever follows must begin with AND. It needs the alias N and
// :CODIGO_EMPRESA, where 0 lets every permitted company through and another value narrows to that
// one. An invoice tied to a customer return is left out. A new row gets ORIGEM 'M' in
// Q_Nota_EntradaAfterInsert, one of the four origins accepted here; a row saved with another
// origin would drop out of the list.
const char* const kSqlRegraNotas = R"SQL( WHERE N.SEQUENCIAL_NOTA_ENTRADA > 0
   AND N.ORIGEM IN ('M', 'D', 'R', 'A')
   AND N.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS)
   AND (:CODIGO_EMPRESA = 0 OR N.CODIGO_EMPRESA = :CODIGO_EMPRESA)
   AND NOT EXISTS (SELECT 1 FROM XELPA_VEN.DEVOLUCAO_CLIENTE DC
                    WHERE DC.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)
   AND N.SEQUENCIAL_CATEGORIA_ENTRADA IN (SELECT SEQUENCIAL_CATEGORIA_ENTRADA
                                            FROM XELPA_MAT.CATEGORIAS_ENTRADA_PERMITIDAS)
)SQL";

// Closing part of the list's statement. A Null :SEQUENCIAL_NOTA_ENTRADA admits any invoice. Each
// state flag opens one SITUACAO, so with every flag at 'N' nothing is listed. A row in state 'D'
// that has DATA_BAIXA_DIVERGENCIA comes with either DIVERGENTE or FECHADA at 'S'. The CHAVE block
// starts as an SQL comment and the DATA block starts active; Q_Nota_EntradaBeforeOpen switches
// them through their markers, which must therefore stay exactly as written.
const char* const kSqlNotaEntradaFim =
    R"SQL(   AND (CAST(:SEQUENCIAL_NOTA_ENTRADA AS NUMERIC) IS NULL OR N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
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

// Removes the header row alone, found by its OLD_ key as in the update. The checks that can refuse
// a deletion are made earlier, in Q_Nota_EntradaBeforeDelete.
const char* const kDeleteNotaEntrada =
    "DELETE FROM XELPA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA";

// Sets a field that the row reads from other tables (a joined column) without the field's
// read-only guard.
void defineCampo(db::DataSet& q, const char* name, const QVariant& value) {
    db::Field& f = q.FieldByName(QLatin1String(name));
    // The flag is remembered instead of being set to true afterwards, so a field that was writable
    // before the call is still writable after it.
    const bool readOnly = f.ReadOnly;
    f.ReadOnly = false;
    f.SetValue(value);
    f.ReadOnly = readOnly;
}

// The header's update object and fields, for the list and for the record by key alike.
void PreparaEdicaoCabecalho(db::Query& q, db::UpdateSql& upd) {
    // The list reads a join of many tables, which cannot be written back as it stands, so these
    // three statements say what reaches XELPA_MAT.NOTA_ENTRADA. A new header column that must be
    // saved has to be added to the select, the insert and the update alike; in the select alone it
    // would be shown but never stored.
    upd.InsertSQL.SetText(QString::fromUtf8(kInsertNotaEntrada));
    upd.ModifySQL.SetText(QString::fromUtf8(kUpdateNotaEntrada));
    upd.DeleteSQL.SetText(QString::fromUtf8(kDeleteNotaEntrada));
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    // The handler is added beside others, not put in their place: criaRegistro later adds the
    // register's own AfterOpen to the same query. Preparing the same query twice would add this
    // one twice.
    q.AfterOpen += [](db::DataSet& d) {
        DefineCamposCabecalhoNota(d);
    };
    // Until the list gives its own values: every permitted company, no key, the last 60 days.
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(0);
    // This parameter, like the two dates below, exists in both statements because the select list
    // itself returns it as a WP_ column. The assignments therefore work with the CHAVE block
    // switched off, and also in the by-key statement, which has no period condition at all.
    q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(0);
    // The period ends today by this machine's clock and BETWEEN includes both ends: on 1 March
    // 2024 it starts on 1 January 2024, which makes 61 calendar days.
    const QDate hoje = QDate::currentDate();
    q.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDate(hoje.addDays(-60));
    q.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDate(hoje);
}

} // namespace

// Gives the rule to code outside the unnamed namespace, so that another statement over the same
// table, with alias N, can keep to the same invoices as the list. The text already contains WHERE,
// and the caller must bind :CODIGO_EMPRESA.
QString SqlRegraNotasDoRegistro() {
    return QString::fromUtf8(kSqlRegraNotas);
}

// Builds the list's statement from its three parts and gives each parameter an opening value,
// without opening the query. The text has to come first: setting it rebuilds the parameter list,
// so a value given earlier would have no parameter to stay on.
void PreparaCabecalhoNota(db::Query& q, db::UpdateSql& upd) {
    q.SQL().SetText(QString::fromUtf8(kSqlNotaEntrada) + SqlRegraNotasDoRegistro() +
                    QString::fromUtf8(kSqlNotaEntradaFim));
    // Binds the company, the key and the period; the lines that follow bind what only the list's
    // closing part has.
    PreparaEdicaoCabecalho(q, upd);
    // Any invoice, in the opening states, within the period.
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Clear();
    // A Null carries no type of its own, so the parameter is told it is a number even while it
    // holds no value.
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetDataType(db::ParamType::Float);
    // These flags stand for the states A, D, V, O and L; the three in the next loop, for F, C and
    // R, start switched off. A divergent invoice already written off is still listed at the start,
    // through DIVERGENTE.
    for (const char* flag : {"ABERTA", "DIVERGENTE", "ADVERTENCIA", "AG_ANALISE", "ANALISADO"})
        q.ParamByName(QLatin1String(flag)).SetAsString(QStringLiteral("S"));
    for (const char* flag : {"FECHADA", "CANCELADA", "DENEGADA"})
        q.ParamByName(QLatin1String(flag)).SetAsString(QStringLiteral("N"));
    // With 0 the period condition counts; 1 makes it true for every row.
    q.ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).SetAsInteger(0);
}

// Opens the list's statement on a single invoice, for a query set up by PreparaCabecalhoNota. The
// other conditions are opened wide so that only the invoice number decides, but the register's
// rule and the bound company still apply: an invoice of a company that is not permitted gives an
// empty dataset, not an error. A Null number converts to 0, and since the rule asks for numbers
// above 0, no row comes back.
void AbreCabecalhoNota(db::Query& q, const QVariant& sequencial) {
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetAsFloat(sequencial.toDouble());
    // All eight flags are needed: the state conditions are joined by OR, so a flag left at 'N'
    // would hide the invoice whenever it happened to be in that state.
    for (const char* flag : {"ABERTA", "DIVERGENTE", "ADVERTENCIA", "AG_ANALISE", "ANALISADO", "FECHADA",
                             "CANCELADA", "DENEGADA"})
        q.ParamByName(QLatin1String(flag)).SetAsString(QStringLiteral("S"));
    // Without this, an invoice entered before the default 60 days would not be found by its own
    // number.
    q.ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).SetAsInteger(1);
    q.Open();
}

// Sets up a lighter statement for reading one header: the same columns and the same register rule,
// but no state flags, no period and no search marker. Open such a query with
// AbreCabecalhoNotaPorChave and not with AbreCabecalhoNota, which sets flags that this text does
// not have. The company stays at 0, meaning every permitted one, unless the caller binds another.
void PreparaCabecalhoNotaPorChave(db::Query& q, db::UpdateSql& upd) {
    q.SQL().SetText(
        QString::fromUtf8(kSqlNotaEntrada) + SqlRegraNotasDoRegistro() +
        QStringLiteral("   AND N.SEQUENCIAL_NOTA_ENTRADA = CAST(:SEQUENCIAL_NOTA_ENTRADA AS NUMERIC)"));
    // The shared setup comes after the text, whose parameters it binds, and before Prepare, which
    // needs the final text.
    PreparaEdicaoCabecalho(q, upd);
    // One row by its key: the generic plan reads it by the key's index, planned once per session.
    q.Prepare(db::PlanChoice::Generic);
}

// Counterpart of PreparaCabecalhoNotaPorChave, which must have run on this query. Only the bound
// number changes between calls, so the prepared statement serves one invoice after another. A Null
// number becomes 0 and gives an empty dataset, so the caller has to check for a row before reading
// fields.
void AbreCabecalhoNotaPorChave(db::Query& q, const QVariant& sequencial) {
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetAsFloat(sequencial.toDouble());
    q.Open();
}

// Prepares the register's main query and ties its events to the methods below. It has to run once
// for each form: the handlers are added, not replaced, so a second run would make each of them act
// twice, drawing two numbers for one new invoice, for example. They capture this form and are
// valid only while it lives.
void TF_Nota_Entrada_Novo::criaRegistro() {
    PreparaCabecalhoNota(*Q_Nota_Entrada, *Upd_Nota_Entrada);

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
    // The rules sit in BeforePost because an exception raised there keeps the row from being
    // posted, whereas AfterPost deals with a row already accepted.
    Q_Nota_Entrada->BeforePost += [this](db::DataSet&) {
        Q_Nota_EntradaBeforePost();
    };
    Q_Nota_Entrada->AfterPost += [this](db::DataSet&) {
        Q_Nota_EntradaAfterPost();
    };
    Q_Nota_Entrada->BeforeDelete += [this](db::DataSet&) {
        Q_Nota_EntradaBeforeDelete();
    };

    // BuscaNFOrigem relies on this text being in place when it runs the query.
    Q_BuscaNFOrigem->SQL().SetText(kSqlBuscaNFOrigem);
}

// Chooses how the list is narrowed just before it opens: by the key when :CHAVE holds a valid one,
// otherwise by the period. With a key the DATA block is switched off, so an old invoice is found
// whatever the dates on screen. A list opened by the search skips this choice, because the search
// has already written its own text.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeOpen() {
    db::Query& q = *Q_Nota_Entrada;
    // The search (localizaNotas) writes the list's text with its blocks as they are set here.
    if (!m_abertaPelaPesquisa) {
        const bool porChave = q.ParamByName(QStringLiteral("CHAVE")).AsChave().valida();
        const QString atual = q.SQL().Text();
        // The CHAVE block is switched on when needed but not off again. That does no harm: its
        // condition also accepts :CHAVE = 0, so once the key is back at 0 it lets every row
        // through and the period decides again.
        QString texto = AtivaBlocosTexto(atual, {QStringLiteral("DATA")}, !porChave);
        if (porChave)
            texto = AtivaBlocosTexto(texto, {QStringLiteral("CHAVE")}, true);
        // The text is set only when a block switched: setting it parses it again and rebuilds the
        // parameter list, whose values are carried over.
        if (texto != atual) {
            // This must be a copy taken before SetText, since the query's own list is rebuilt by
            // it.
            const db::Params valores = q.GetParams();
            q.SQL().SetText(texto);
            // Values go back by name and not by position, because a switched block can change
            // which parameters the text has and in what order. One that the new text no longer has
            // is skipped.
            for (int i = 0; i < valores.Count(); ++i)
                if (db::Param* p = q.GetParams().FindParam(valores[i].Name()))
                    *p = valores[i];
        }
    }
    // Set again on every opening, outside the branch above, because a text written by the search
    // or by this method rebuilds the parameters, and a Null number has to keep its type.
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetDataType(db::ParamType::Float);
}

// Returns the company's mask for the invoice number, or an empty text when none applies. It
// applies only where the configuration's country code is 5860 and the parameter query is already
// open. The configuration is opened here if needed, but the parameters are not, so a caller that
// wants the mask must open them first, as Q_Nota_EntradaAfterOpen does.
QString TF_Nota_Entrada_Novo::MascaraNumero() {
    if (!Q_ConfigXelpa->Active())
        Q_ConfigXelpa->Open();
    if (Q_ConfigXelpa->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).AsInteger() != 5860 ||
        !Q_NotaEntradaParametro->Active())
        return {};
    return Q_NotaEntradaParametro->FieldByName(QStringLiteral("MASCARA_NUMERO_DOCUMENTO")).AsString();
}

// Gives the freshly opened fields their formats. The order matters: the configuration and the
// company's parameters are opened first, because MascaraNumero reads both.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterOpen() {
    if (!Q_ConfigXelpa->Active())
        Q_ConfigXelpa->Open();
    // The company's parameters, read again at every opening: they may have changed meanwhile.
    if (!m_parametrosComALista) {
        // The company is bound before the query opens. When m_parametrosComALista is set, this
        // method leaves the parameters as they are, and it is then up to whoever set it to have
        // them open.
        ligaParametros(EmpresaOuAtual());
        Q_NotaEntradaParametro->Open();
    }
    db::Query& q = *Q_Nota_Entrada;
    // The same mask serves for display and typing, so a number looks alike in the grid and in the
    // editor. An empty mask leaves the field's formats untouched.
    if (const QString mascara = MascaraNumero(); !mascara.isEmpty()) {
        db::Field& numero = q.FieldByName(QStringLiteral("NOTA_ENTRADA"));
        numero.DisplayFormat = mascara;
        numero.EditMask = mascara;
    }
    // FieldByName is used on every name here, so each of these columns has to remain in the
    // select; dropping one from the statement breaks the opening of the list. With this format
    // 1234.5 is shown with a thousands separator and two decimals, and zero as 0.00 instead of a
    // blank.
    for (const char* name : {"TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_TOTAL",
                             "VALOR_IPI", "VALOR_SERVICO", "VALOR_TITULO"})
        q.FieldByName(QLatin1String(name)).DisplayFormat = QStringLiteral("###,###,##0.00");
    for (const char* name : {"SUBSTITUICAO_ICMS", "PESO_BRUTO", "PESO_LIQUIDO", "QUANTIDADE_VOLUMES"})
        q.FieldByName(QLatin1String(name)).DisplayFormat = QStringLiteral(",0.00");
    // The mask holds 44 digits: 2 + 4 + 14 + 2 + 3 + 9 + 9 + 1. The 0 after the first semicolon
    // keeps the punctuation out of the value, so the field holds the bare digits that the
    // statements compare with the key columns of other tables; the underscore marks a position not
    // typed yet.
    q.FieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).EditMask =
        QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
}

// Keeps the editor's picture in step with the current row. What shows it is IMPORTADA = 1 alone;
// no check of the key is made here. The register can run without an editor, and the editor without
// this picture, hence both tests.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterScroll() {
    if (F_Nota_Entrada_Detalhe_Novo && F_Nota_Entrada_Detalhe_Novo->imgChaveValidaSefaz)
        F_Nota_Entrada_Detalhe_Novo->imgChaveValidaSefaz->setVisible(
            Q_Nota_Entrada->FieldByName(QStringLiteral("IMPORTADA")).AsInteger() == 1);
}

// Fills a new invoice before the user sees it. Columns of the invoice's own table are set
// directly, while those the select takes from other tables go through defineCampo. These joined
// values are for the screen and the rules only; the insert statement does not write them.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterInsert() {
    db::Query& q = *Q_Nota_Entrada;
    auto campo = [&q](const char* name) -> db::Field& {
        return q.FieldByName(QLatin1String(name));
    };
    const core::Decimal zero;
    campo("TIPO_FRETE").SetAsString(QStringLiteral("C"));
    for (const char* name : {"TOTAL_PRODUTOS", "VALOR_SERVICO", "VALOR_TOTAL"})
        campo(name).SetAsBCD(zero);
    // The key is drawn at insertion and not at saving, so the row can be identified before its
    // first post. The number is used up even if the insertion is then cancelled.
    campo("SEQUENCIAL_NOTA_ENTRADA")
        .SetAsChave(ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_NOTA_ENTRADA")));
    const core::Chave empresa = EmpresaOuAtual();
    campo("CODIGO_EMPRESA").SetAsChave(empresa);
    // The list's joins have not been run for a row that exists only in memory, so the company's
    // name, state and country are fetched here. Without them the new row would show them blank
    // until it was read again.
    db::Query dadosEmpresa;
    dadosEmpresa.SQL().SetText(QStringLiteral("SELECT E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS\n"
                                              "  FROM XELPA_FIS.EMPRESA E\n"
                                              "  LEFT JOIN XELPA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS\n"
                                              " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    dadosEmpresa.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(empresa);
    dadosEmpresa.Open();
    defineCampo(q, "RAZAO_SOCIAL_EMPRESA", dadosEmpresa.FieldByName(QStringLiteral("RAZAO_SOCIAL")).Value());
    defineCampo(q, "UF_EMPRESA", dadosEmpresa.FieldByName(QStringLiteral("UF")).Value());
    defineCampo(q, "CODIGO_PAIS", dadosEmpresa.FieldByName(QStringLiteral("CODIGO_PAIS")).Value());
    // Tests the country code just read for the new row's company. For any other country this
    // method leaves the series empty.
    if (dadosEmpresa.FieldByName(QStringLiteral("CODIGO_PAIS")).AsInteger() == 598)
        campo("SERIE").SetAsString(QStringLiteral("A"));
    campo("CONFERIDA").SetAsString(QStringLiteral("N"));
    // The date is the server's, not this machine's, and the time is midnight on purpose: the list
    // compares DATA_ENTRADA with a final date that is also midnight. With a period ending on 10
    // March, an entry stored as 10 March 00:00 is listed, while one stored as 10 March 15:30 would
    // fall outside.
    campo("DATA_ENTRADA").SetAsDateTime(QDateTime(DataHoraServidor().date(), QTime(0, 0)));
    // Drawn once for each invoice. The update statement does not include SENHA, so the value
    // inserted here stays for the life of the row.
    campo("SENHA").SetAsChave(ProximaSequencia(QStringLiteral("Xelpa_Mat.SQ_Senha_Nota")));
    for (const char* name :
         {"SUBSTITUICAO_ICMS", "FRETE", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_IPI", "VALOR_SERVICO"})
        campo(name).SetAsBCD(zero);
    campo("SITUACAO").SetAsString(QStringLiteral("A"));
    // The description is computed by the select, so it does not follow a change of SITUACAO by
    // itself and is set by hand to match the 'A' above. Q_Nota_EntradaAfterPost reads this text,
    // not the state letter.
    defineCampo(q, "DESCRICAO_SITUACAO", QStringLiteral("ABERTA"));
    campo("ORIGEM").SetAsString(QStringLiteral("M"));
    // In the select this is a count of transfer rows; an invoice just created has none.
    defineCampo(q, "TRANSFERENCIA", 0);
    campo("CODIGO_INDICE").SetAsInteger(1);
    // Besides marking a manual entry, 0 lets the access key be changed later: the update statement
    // keeps the stored key when the stored IMPORTADA is 1.
    campo("IMPORTADA").SetAsInteger(0);
    campo("TIPO_DOCUMENTOS_RELACIONADOS").SetAsString(QStringLiteral("NE"));
    // VOUCHER and VOUCHER_UTILIZADO are written by the insert only; a later change to them in this
    // dataset is not carried by the update statement.
    for (const char* name : {"RATEIO_MANUAL", "VOUCHER", "VOUCHER_UTILIZADO"})
        campo(name).SetAsInteger(0);
    campo("VALOR_RESSARCIMENTO").SetAsBCD(zero);
    if (F_Nota_Entrada_Detalhe_Novo)
        F_Nota_Entrada_Detalhe_Novo->HabilitaFornecedorOuCliente(0);
}

namespace {

// The register's own datasets for the number of an own NF-e and the walk back to an origin.
class FonteCabecalhoTela : public FonteCabecalhoBanco {
public:
    // Keeps references and owns nothing, so it must not outlive the register or the editor.
    // Q_Nota_EntradaBeforePost makes one on the stack for a single save.
    FonteCabecalhoTela(TF_Nota_Entrada_Novo& lista, EditorNotaEntrada& editor)
        : m_lista(lista)
        , m_editor(editor) {}
    TRetornoNFOrigem NFOrigem(const TRetornoNFOrigem& nf) override { return m_lista.BuscaNFOrigem(nf); }
    // Uses the editor's shared query, closed first because it may still be open with another
    // company or type. Each call runs the statement again, so the answer is never an earlier one.
    QVariant NumeroNfe(const QVariant& empresa, const QString& tipoNota) override {
        db::Query& numero = *m_editor.Q_NumeroNFe;
        numero.Close();
        numero.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(empresa);
        numero.ParamByName(QStringLiteral("TIPO_NOTA")).SetAsString(tipoNota);
        numero.Open();
        // The value is taken out before Close, since the row is gone after it.
        const QVariant valor = numero.FieldByName(QStringLiteral("NUMERO_NOTA")).Value();
        numero.Close();
        return valor;
    }

private:
    TF_Nota_Entrada_Novo& m_lista;
    EditorNotaEntrada& m_editor;
};

// An editor control the editor's public names do not carry, by its name; null without it.
QWidget* controleEditor(const char* nome) {
    return F_Nota_Entrada_Detalhe_Novo ? F_Nota_Entrada_Detalhe_Novo->findChild<QWidget*>(QLatin1String(nome))
                                       : nullptr;
}

// Does nothing for a missing control, a window not on screen or a control that cannot take the
// focus, so a refusal may name any control without testing it first.
void focaNaTela(QWidget* controle) {
    if (controle && controle->window()->isVisible() && PodeReceberFoco(controle))
        FocaControle(controle);
}

// The road of the editor's rules; the screen's when the register keeps no editor.
ContextoRegras contextoDoEditor() {
    // Returns a copy, and a default context when there is no editor. Q_Nota_EntradaBeforeDelete
    // needs that case, since it does not require an editor, while Q_Nota_EntradaBeforePost stops
    // earlier without one.
    return F_Nota_Entrada_Detalhe_Novo ? F_Nota_Entrada_Detalhe_Novo->contextoRegras : ContextoRegras{};
}

// A refusal of the header: once the save is undone, the editor's page and control it names, then
// the message as its rule shows it; the silent abort ends the save at once. On a batch's road
// nothing is shown: the refusal raises with its text under the batch's heading.
[[noreturn]] void mostraRecusa(const ContextoRegras& contexto, const QString& texto, FormaRecusa forma,
                               ui::MsgDlgType tipo, QWidget* pagina = nullptr, QWidget* foco = nullptr) {
    // A batch has no one to answer a message box, so the text travels in the exception, with the
    // heading on the first line and the reason on the next.
    if (!contexto.NaTela())
        throw core::Exception(kMultiCteInconsistente + QLatin1Char('\n') + texto);
    // The message is handed over before Abort, which does not return. As the function will be gone
    // when the message is shown, the text is captured by value, and the page and control as
    // QPointer, which turns null if the widget is destroyed meanwhile.
    db::Tell([texto, forma, tipo, pagina = QPointer<QWidget>(pagina), foco = QPointer<QWidget>(foco)] {
        // The page comes to the front first, because a control on a hidden tab cannot take the
        // focus. The focus is set before the message box, so that it is already in place when the
        // user closes the box.
        if (pagina && F_Nota_Entrada_Detalhe_Novo)
            F_Nota_Entrada_Detalhe_Novo->PageControl1->setCurrentWidget(pagina);
        focaNaTela(foco);
        if (forma == FormaRecusa::Mensagem)
            ui::MessageDlg(texto, tipo, ui::mbOK);
        else if (forma == FormaRecusa::Advertencia)
            ui::MessageBox(texto, ui::kCaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
    });
    ui::Abort();
}

// What the header's rules read of the editor and the register.
EstadoCabecalho estadoDoEditor(const TF_Nota_Entrada_Novo& lista) {
    // Requires an editor: the pointer is used without a test, and Q_Nota_EntradaBeforePost has
    // already refused a save without one.
    const EditorNotaEntrada& ed = *F_Nota_Entrada_Detalhe_Novo;
    EstadoCabecalho e;
    e.situacaoChaveSefaz = ed.ErroChaveAcessoSefaz;
    e.produtorRural = ed.vNFE_Produtor_Rural;
    e.geradaPorImportacao = lista.notaGeradaPorImportacao;
    e.parte = ed.DBEdit1->text();
    e.legendaParte = ed.Label1->text();
    // The closed state is read from the button's caption. Whoever changes that caption, its
    // ampersand included, must change this comparison too, or the rules will take a closed invoice
    // for an open one.
    e.fechada = ed.b_conferir_nota->text() == QLatin1String("&Reabrir Nota");
    // The key rule's decision, not the key edit's state: a locked screen (an invoice awaiting
    // analysis, a pending approval) disables the edit while the key stays the invoice's.
    e.chaveDigitada = ed.chaveDigitavel;
    e.naTela = ed.isVisible();
    e.planoContasUnificado = ed.plano_contas_unificado;
    e.contratoDespesa = ed.contrato_despesa;
    e.validaOrdemCompraAnimais = ed.valida_ordem_compra_animais;
    // Active is tested first, so a query that was never opened counts as having no purchase order.
    e.possuiOrdemCompraAnimais = ed.qryOrdCompAnimais->Active() && !ed.qryOrdCompAnimais->IsEmpty();
    e.fluxoEntrada = lista.vFluxoEntrada;
    // Unlike MascaraNumero, this does not open the configuration; while it is closed the rules
    // receive 0 as the country code.
    e.codigoPaisEmpresa =
        lista.Q_ConfigXelpa->Active()
            ? lista.Q_ConfigXelpa->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).AsInteger()
            : 0;
    // With no valid company selected the field keeps its initial value, so the rules can tell that
    // there is no selection.
    if (const core::Chave empresa = lista.EmpresaSelecionada(); empresa.valida())
        e.empresaDocumento = empresa.valor();
    // On screen the editor keeps the total the sum of its parts (but for the import category's).
    e.totalDasParcelas = e.naTela && !ed.v_nf_importacao_cat108;
    return e;
}

// What the header's result sets on the register and the editor.
void aplicaResultado(TF_Nota_Entrada_Novo& lista, const ResultadoCabecalho& r) {
    // The flag is only ever raised here. A save without divergence does not clear one found
    // before; that is left to whoever starts a new round.
    if (r.encontrouDivergencia)
        lista.encontrouDivergencia = true;
    // An optional result: when the rules did not decide on it, the register's current value stays.
    if (r.boletimAlterado)
        lista.v_ExibeMensagem = *r.boletimAlterado;
    for (const PedidoControle& p : r.controles) {
        // A name the editor does not have gives null and the request is passed over. A line edit
        // is made read-only, not disabled, so its text can still be selected and copied; any other
        // widget is enabled or disabled.
        QWidget* w = controleEditor(p.controle.toLatin1().constData());
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setReadOnly(!p.habilitado);
        else if (w)
            w->setEnabled(p.habilitado);
    }
}

} // namespace

// Runs the header rules before the row is accepted. The editor's and register's state is gathered
// by estadoDoEditor, AntesDeGravar judges the dataset with it, and aplicaResultado carries the
// outcome back to both. A refusal leaves this method as an exception, which stops the post.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforePost() {
    // The register switched off keeps no editor, and its records are not saved.
    if (!F_Nota_Entrada_Detalhe_Novo)
        throw core::Exception(QStringLiteral("A Nota de Entrada Unificada não está ativa."));
    FonteCabecalhoTela fonte(*this, *F_Nota_Entrada_Detalhe_Novo);
    const ContextoRegras& contexto = F_Nota_Entrada_Detalhe_Novo->contextoRegras;
    RegrasCabecalhoNota regras(fonte, contexto.Perguntas());
    try {
        aplicaResultado(*this, regras.AntesDeGravar(*Q_Nota_Entrada, estadoDoEditor(*this)));
    } catch (const RecusaCabecalho& recusa) {
        // What the rules had settled before refusing is applied first, because mostraRecusa never
        // returns. Exceptions of other kinds are not caught here and reach the caller as they are.
        aplicaResultado(*this, recusa.parcial);
        mostraRecusa(contexto, recusa.Message(), recusa.forma, recusa.tipo,
                     recusa.pagina.isEmpty() ? nullptr : controleEditor(recusa.pagina.toLatin1().constData()),
                     recusa.foco.isEmpty() ? nullptr : controleEditor(recusa.foco.toLatin1().constData()));
    }
}

// Once a category or company has been posted, its edit and search button are locked, since other
// data of the invoice may depend on them. It then settles the occurrence report of a return, if
// the invoice is closed.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterPost() {
    db::Query& q = *Q_Nota_Entrada;
    auto campo = [&q](const char* name) -> db::Field& {
        return q.FieldByName(QLatin1String(name));
    };
    if (EditorNotaEntrada* ed = F_Nota_Entrada_Detalhe_Novo) {
        if (!campo("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull()) {
            HabilitaEdicaoCampo(ed->DBEdit28, false);
            ed->b_categoria->setEnabled(false);
        }
        if (!campo("CODIGO_EMPRESA").IsNull()) {
            HabilitaEdicaoCampo(ed->DBEdit5, false);
            ed->b_empresa->setEnabled(false);
        }
    }
    // The description is tested and not SITUACAO, because the select also gives FECHADA to an
    // invoice whose divergence was written off, whatever its state letter. The category must not
    // be one that prints the note, and a report must be linked.
    if (campo("DESCRICAO_SITUACAO").AsString() == QLatin1String("FECHADA") &&
        campo("IMPRIME_NOTA").AsInteger() == 0 && !campo("ID_BOLETIM_OCORRENCIA_DEV").IsNull()) {
        db::Query boletim;
        boletim.SQL().SetText(QStringLiteral("UPDATE /*PRG #1753*/ xelpa_ven.boletim_ocorrencia_dev\n"
                                             "SET situacao = 'I'\n"
                                             "WHERE id_boletim_ocorrencia_dev = :id_boletim_ocorrencia_dev"));
        boletim.ParamByName(QStringLiteral("id_boletim_ocorrencia_dev"))
            .SetValue(campo("ID_BOLETIM_OCORRENCIA_DEV").Value());
        // Runs at every post that meets the condition; repeating it only writes the same 'I'
        // again.
        boletim.ExecSQL();
    }
}

// Makes three checks in turn, and each refusal leaves by exception, so the deletion goes on only
// when all three pass. They run before the delete to give the user a reason in words instead of a
// database error.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeDelete() {
    const QVariant ordem =
        BuscaCampo(QStringLiteral("XELPA_MAT.ORDEM_COMPRA_ENTREGUE"),
                   QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"),
                   QString(), Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value());
    // The lookup returns Null when no purchase order delivery names this invoice.
    if (!ordem.isNull())
        mostraRecusa(contextoDoEditor(),
                     QStringLiteral("NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A "
                                    "ORDEM DE COMPRA ANTES DE EXCLUIR A NOTA"),
                     FormaRecusa::Mensagem, ui::mtError);
    // What the invoice owns goes with it (the database cascades); another invoice that apportions
    // its freight to this one or references it keeps it.
    auto outra = AbreConsulta(
        QStringLiteral("SELECT N.NOTA_ENTRADA FROM XELPA_MAT.NOTA_ENTRADA N\n"
                       " WHERE N.SEQUENCIAL_NOTA_ENTRADA <> :NOTA\n"
                       "   AND (N.SEQUENCIAL_NOTA_ENTRADA IN (SELECT F.SEQUENCIAL_NOTA_FRETE\n"
                       "                                        FROM XELPA_MAT.FRETE_NOTA_ENTRADA F\n"
                       "                                       WHERE F.SEQUENCIAL_NOTA_ENTRADA = :NOTA)\n"
                       "     OR N.SEQUENCIAL_NOTA_ENTRADA IN (SELECT D.SEQUENCIAL_NOTA_ENTRADA\n"
                       "                                        FROM XELPA_MAT.NOTA_ENTRADA_DOCUMENTOS D\n"
                       "                                       WHERE D.NOTA_ENTRADA_RELACIONADA = :NOTA))\n"
                       " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA LIMIT 1"),
        {{QStringLiteral("NOTA"),
          Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value()}});
    // Being at the end right after opening means no row was found. The check works in one
    // direction: if freight invoice 20 is apportioned to invoice 10, deleting 10 is refused and
    // the message gives the document number of 20, while that link does not stop the deletion of
    // 20 here. With several such invoices, only the one with the lowest sequence is named.
    if (!outra->Eof())
        mostraRecusa(contextoDoEditor(),
                     QStringLiteral("NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE A NOTA %1 A REFERENCIA OU RATEIA "
                                    "FRETE PARA ELA. EXCLUA O VÍNCULO ANTES DE EXCLUIR A NOTA")
                         .arg(outra->FieldByName(QStringLiteral("NOTA_ENTRADA")).AsString()),
                     FormaRecusa::Mensagem, ui::mtError);
    // Its payables go with it, but not one that another money document names (a payment, an
    // advance, an exchange contract and the like): the database refuses it too.
    auto titulo = AbreConsulta(
        QStringLiteral(
            "SELECT T.NUMERO_TITULO, D.DOCUMENTOS FROM XELPA_FIN.TITULO_PAGAR T\n"
            " CROSS JOIN LATERAL (SELECT XELPA_FIN.DOCUMENTOS_DO_TITULO(T.SEQUENCIAL_TITULO_PAGAR,\n"
            "                                 T.SEQUENCIAL_NOTA_ENTRADA) DOCUMENTOS) D\n"
            " WHERE T.SEQUENCIAL_NOTA_ENTRADA = CAST(:NOTA AS numeric) AND D.DOCUMENTOS <> ''\n"
            " ORDER BY T.SEQUENCIAL_TITULO_PAGAR LIMIT 1"),
        {{QStringLiteral("NOTA"),
          Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value()}});
    // Only the first linked payable is named; after its link is removed, a new attempt names the
    // next. Both texts go in one arg call, which fills the two places in a single pass, so a
    // percent sign inside the title number is not taken for a place to fill.
    if (!titulo->Eof())
        mostraRecusa(
            contextoDoEditor(),
            QStringLiteral("NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE O TÍTULO %1 ESTÁ VINCULADO A: %2. "
                           "EXCLUA O VÍNCULO ANTES DE EXCLUIR A NOTA")
                .arg(titulo->FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(),
                     titulo->FieldByName(QStringLiteral("DOCUMENTOS")).AsString()),
            FormaRecusa::Mensagem, ui::mtError);
}

// Lends the register's own query to the free function of the same name; FonteCabecalhoTela reaches
// it through here during a save.
TRetornoNFOrigem TF_Nota_Entrada_Novo::BuscaNFOrigem(const TRetornoNFOrigem& NF) {
    // The xelpa:: prefix is needed: inside the class the plain name would find this method, not
    // the free function.
    return xelpa::BuscaNFOrigem(*Q_BuscaNFOrigem, NF);
}

} // namespace xelpa
