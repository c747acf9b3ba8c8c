-- Point-of-sale schema: coupons and their parameters.
CREATE SCHEMA IF NOT EXISTS xelpa_pdv;
GRANT USAGE ON SCHEMA xelpa_pdv TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_pdv TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_pdv TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

CREATE SEQUENCE IF NOT EXISTS xelpa_pdv.sq_numero_lote_nfce;
CREATE SEQUENCE IF NOT EXISTS xelpa_pdv.sq_numero_lote_nfe;
CREATE SEQUENCE IF NOT EXISTS xelpa_pdv.sq_pdv_log_tipo_emissao;

-- Order categories of the point of sale (read on the session database).
CREATE TABLE IF NOT EXISTS xelpa_pdv.categoria_pedido (
  sequencial_categoria_pedido numeric(12) PRIMARY KEY,
  cnpj_intermediador          varchar(14),
  identificacao_perfil        varchar,
  utiliza_intermediador       numeric(1)
);

-- Point-of-sale customers.
CREATE TABLE IF NOT EXISTS xelpa_pdv.cliente (
  codigo_cliente numeric(12) PRIMARY KEY,
  cpf_cnpj       varchar(18)
);

-- Point-of-sale coupons (NFC-e, NF-e model 55, SAT).
CREATE TABLE IF NOT EXISTS xelpa_pdv.cupom (
  id_cupom                      numeric(12) PRIMARY KEY,
  numero_cupom                  numeric(12),
  situacao                      varchar(1),
  chave_acesso                  varchar(44),
  numero_documento              numeric(12),
  serie                         varchar(3),
  serie_nfe                     varchar(3),
  tipo_nota                     varchar(3),
  codigo_empresa                numeric(12),
  sequencial_pdv                numeric(12),
  sequencial_categoria_pedido   numeric(12),
  id_modelo_documento_efd       numeric(12),
  criacao_user                  varchar(30),
  criacao_data                  timestamp(0),
  tipo_emissao_nfce             numeric(4),
  id_transmitido                varchar,
  data_emissao                  timestamp(0),
  data_autorizacao              timestamp(0),
  numero_protocolo              varchar(20),
  email                         varchar,
  cpf                           varchar(11),
  valor_troco                   numeric(15,2),
  txt2                          text,
  xml_sefaz                     text,
  retorno_sefaz                 text,
  log_operacao_venda            text,
  log_operacao_envio            text,
  cancelamento_data             timestamp(0),
  cancelamento_motivo           varchar(255),
  cancelamento_user             varchar(30),
  cancelamento_protocolo        varchar(20),
  situacao_ws_offline           varchar(1),
  situacao_cupom_ignorado       char(1),
  resolver_contingencia_offline numeric(1),
  senha_chave_acesso            varchar,
  id_propriedade_rural          numeric(12)
);

-- Coupon items.
CREATE TABLE IF NOT EXISTS xelpa_pdv.cupom_item (
  id_cupom                    numeric(12),
  icms_cst                    varchar(3),
  valor_desoneracao_beneficio numeric(15,2)
);

-- Receipts of a coupon.
CREATE TABLE IF NOT EXISTS xelpa_pdv.cupom_recebimento (
  id_cupom            numeric(12),
  recebimento_enviado numeric(1),
  origem              varchar(1),
  operacao            varchar(3),
  codigo_forma_pgto   varchar(2),
  valor               numeric(15,2)
);

-- Point-of-sale company data.
CREATE TABLE IF NOT EXISTS xelpa_pdv.empresa (
  codigo_empresa    numeric(12) PRIMARY KEY,
  cgc               varchar(18),
  regime_tributario numeric(4)
);

-- Cash closings.
CREATE TABLE IF NOT EXISTS xelpa_pdv.fechamento (
  data_fechamento timestamp(0),
  sequencial_pdv  numeric(12)
);

-- Point-of-sale payment forms.
CREATE TABLE IF NOT EXISTS xelpa_pdv.forma_pagamento (
  codigo_forma_pgto_sefaz varchar(2),
  ativo                   numeric(1)
);

-- Document models of the point-of-sale database.
CREATE TABLE IF NOT EXISTS xelpa_pdv.modelo_documento_efd (
  id_modelo_documento_efd numeric(12) PRIMARY KEY,
  codigo                  varchar(2)
);

-- Points of sale.
CREATE TABLE IF NOT EXISTS xelpa_pdv.pdv (
  sequencial_pdv            numeric(12) PRIMARY KEY,
  codigo_empresa            numeric(12),
  ativo                     numeric(1),
  modo_integracao           varchar(10),
  nfce_impressora           varchar,
  forma_impressao           varchar(1),
  serie_nota                varchar(3),
  contingencia_forma        numeric(4),
  tipo_emissao_contingencia numeric(4),
  contingencia_motivo       varchar(256),
  tipo_emissao              numeric(4),
  contingencia_data         timestamp(0),
  sat_ip                    varchar(40),
  sat_porta                 numeric(12),
  sat_serie                 varchar(20),
  sat_versao                varchar(10),
  sat_sign_ac               varchar
);

-- Emission-mode change log (bound parameters).
CREATE TABLE IF NOT EXISTS xelpa_pdv.pdv_log_tipo_emissao (
  id_pdv_log_tipo_emissao numeric(12) PRIMARY KEY,
  sequencial_pdv          numeric(12),
  data                    timestamp(0),
  motivo                  varchar(256),
  tipo_emissao            numeric(4),
  usuario                 varchar(30),
  id_usuario              numeric(12),
  contingencia_forma      numeric(4)
);

-- Rural properties of point-of-sale buyers.
CREATE TABLE IF NOT EXISTS xelpa_pdv.propriedade_rural (
  id_propriedade_rural numeric(12) PRIMARY KEY
);

-- Point-of-sale settings by company and point of sale (SEQUENCIAL_PDV 0 = any).
CREATE TABLE IF NOT EXISTS xelpa_pdv.parametros (
  codigo_empresa              numeric(12),
  sequencial_pdv              numeric(12),
  edoc_usuario                varchar,
  edoc_host                   varchar,
  edoc_porta                  varchar(10),
  edoc_grupo                  varchar,
  edoc_senha                  varchar,
  edoc_serie_scan             varchar(3),
  edoc_motivos_contingencia   varchar,
  edoc_delimitador            varchar(5),
  impressoras_edoc            varchar,
  versao_xml_nfce             varchar(10),
  versao_xml                  varchar(10),
  identificacao_ambiente_nfce numeric(1),
  cnpj_resp_tecnico           varchar(14),
  nome_resp_tecnico           varchar,
  email_resp_tecnico          varchar,
  fone_resp_tecnico           varchar(20),
  sat_delimitador             varchar(5),
  cnpj_software_house         varchar(14)
);

-- Per company.
CREATE TABLE IF NOT EXISTS xelpa_pdv.parametro_empresa (
  codigo_empresa          numeric(12),
  sat_id_modelo_documento numeric(12)
);

-- Sales settings.
CREATE TABLE IF NOT EXISTS xelpa_pdv.parametros_venda (
  codigo_empresa numeric(12),
  serie          varchar(3)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_pdv.categoria_pedido, xelpa_pdv.cliente,
  xelpa_pdv.cupom, xelpa_pdv.cupom_item, xelpa_pdv.cupom_recebimento, xelpa_pdv.empresa,
  xelpa_pdv.fechamento, xelpa_pdv.forma_pagamento, xelpa_pdv.modelo_documento_efd, xelpa_pdv.pdv,
  xelpa_pdv.pdv_log_tipo_emissao, xelpa_pdv.propriedade_rural, xelpa_pdv.parametros,
  xelpa_pdv.parametro_empresa, xelpa_pdv.parametros_venda
  TO xelpa_user;
GRANT USAGE, SELECT ON SEQUENCE xelpa_pdv.sq_numero_lote_nfce, xelpa_pdv.sq_numero_lote_nfe,
  xelpa_pdv.sq_pdv_log_tipo_emissao
  TO xelpa_user;
