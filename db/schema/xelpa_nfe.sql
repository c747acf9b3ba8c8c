-- Electronic invoice schema: NF-e documents, parameters and views.
CREATE SCHEMA IF NOT EXISTS xelpa_nfe;
GRANT USAGE ON SCHEMA xelpa_nfe TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_nfe TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_nfe TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

CREATE SEQUENCE IF NOT EXISTS xelpa_nfe.sq_numero_lote;

-- Recipient-manifest events per access key; written by xelpa_fis_pkg_mde.manifesto_mde_individual.
CREATE TABLE IF NOT EXISTS xelpa_nfe.historico_manifesto (
  id_historico_manifesto numeric(12) PRIMARY KEY,
  chave_acesso           varchar(44),
  evento                 varchar(2),
  data_evento            timestamp(0),
  usuario                varchar(30),
  justificativa          varchar(255),
  webservice_retorno     varchar
);

-- Items of an own electronic document.
CREATE TABLE IF NOT EXISTS xelpa_nfe.item_nota (
  id_item_nota                numeric(12) PRIMARY KEY,
  id_nota_fiscal              numeric(12),
  codigo_produto              varchar,
  descricao                   varchar,
  unidade_medida              varchar(6),
  unidade_tributavel          varchar(6),
  quantidade                  numeric(15,4),
  quantidade_volumes          numeric(15,4),
  valor_unitario              numeric(21,10),
  cst_icms                    varchar(3),
  aliquota_issqn_nfe          numeric(7,4),
  codigo_natureza_operacao    numeric(6),
  valor_iva_5                 numeric(15,2),
  valor_iva_10                numeric(15,2),
  id_integracao_monitoramento varchar
);

-- Own electronic documents (NF-e, NFS-e and others).
CREATE TABLE IF NOT EXISTS xelpa_nfe.nota_fiscal (
  id_nota_fiscal                numeric(12) PRIMARY KEY,
  emitente                      numeric(1),
  tipo_documento                numeric(4),
  sequencial_nota               numeric(12),
  origem                        varchar(3),
  especie                       varchar(10),
  serie                         varchar(3),
  numero_documento              numeric(12),
  chave_acesso                  varchar(44),
  codigo_empresa                numeric(12),
  data_emissao                  timestamp(0),
  data_saida_entrada            timestamp(0),
  situacao                      varchar(1),
  forma_emissao                 numeric(4),
  finalidade_emissao            numeric(4),
  categoria                     varchar,
  id_modelo_documento_efd       numeric(12),
  id_entidade_dest              numeric(12),
  nome_dest                     varchar,
  tipo_dest                     varchar(1),
  sequencial_transportadora     numeric(12),
  valor_total                   numeric(15,2),
  peso_bruto                    numeric(15,4),
  peso_liquido                  numeric(15,4),
  quantidade_volumes            numeric(15,4),
  forma_pgto_sefaz              varchar(2),
  desc_meio_pagamento_sefaz     varchar,
  visualizar                    numeric(1),
  usuario_criacao               varchar(30),
  data_criacao                  timestamp(0),
  usuario_transmissao           varchar(30),
  data_autorizacao              timestamp(0),
  numero_protocolo              varchar(20),
  numero_protocolo_cancelamento varchar(20),
  data_cancelamento             timestamp(0),
  justificativa_cancelamento    varchar(255),
  xml_cancelamento              text,
  arquivo_nfe                   text,
  arquivo_tx2                   text,
  justificativa_contingencia    varchar,
  id_integracao_monitoramento   varchar
);

-- Parties authorised to download an NF-e XML.
CREATE TABLE IF NOT EXISTS xelpa_nfe.nota_fiscal_autoriza_xml (
  id_nota_fiscal numeric(12),
  id_entidade    numeric(12)
);

-- Invoices referenced by a return NF-e.
CREATE TABLE IF NOT EXISTS xelpa_nfe.nota_fiscal_devolucao (
  id_nota_fiscal              numeric(12),
  id_nota_fiscal_referenciada numeric(12)
);

-- One row per company: document-manager connection and NF-e settings.
CREATE TABLE IF NOT EXISTS xelpa_nfe.parametros (
  codigo_empresa             numeric(12) PRIMARY KEY,
  xml_host                   varchar,
  xml_porta                  varchar(10),
  xml_grupo                  varchar,
  xml_usuario                varchar,
  xml_senha                  varchar,
  edoc_host                  varchar,
  edoc_porta                 varchar(10),
  edoc_grupo                 varchar,
  edoc_usuario               varchar,
  edoc_senha                 varchar,
  edoc_serie_scan            varchar(3),
  edoc_motivos_contingencia  varchar,
  edoc_delimitador           varchar(5),
  impressoras_edoc           varchar,
  identificacao_ambiente_nfe numeric(1),
  versao_xml                 varchar(10),
  versao_cte_modal           varchar(10),
  qtd_dias_notificacao       numeric(4),
  svc                        numeric(1),
  ativa_controle_epec        numeric(1),
  controle_epec_intervalo    numeric(4),
  id_csrt_resp_tecnico       numeric(12),
  envia_hash_resp_tecnico    numeric(1),
  csrt_resp_tecnico          varchar,
  cnpj_resp_tecnico          varchar(14),
  nome_resp_tecnico          varchar,
  email_resp_tecnico         varchar,
  fone_resp_tecnico          varchar(20),
  -- The console's document manager: 1 reaches it over https; http (the default) otherwise.
  edoc_https                 numeric(1),
  -- Access-key check: 1 reaches the document manager over https whatever its stored address says;
  -- the address of the XML web service queried for the documents received from the tax authority.
  xml_https                  numeric(1),
  url_servico_xml            varchar
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_nfe.historico_manifesto, xelpa_nfe.item_nota,
  xelpa_nfe.nota_fiscal, xelpa_nfe.nota_fiscal_autoriza_xml, xelpa_nfe.nota_fiscal_devolucao,
  xelpa_nfe.parametros
  TO xelpa_user;
GRANT USAGE, SELECT ON SEQUENCE xelpa_nfe.sq_numero_lote
  TO xelpa_user;
