-- Base schema: session hand-over, configuration, key lists, audit, rights.
--
-- Loaded first, so it also sets the privileges every later object of this database gets:
-- the application role xelpa_user reads and writes every table and view and draws every
-- sequence. The few tables that hold rights, or that only the session views may reach,
-- take those privileges back right after they are created.
CREATE SCHEMA IF NOT EXISTS xelpa;

ALTER DEFAULT PRIVILEGES GRANT USAGE ON SCHEMAS TO xelpa_user;
ALTER DEFAULT PRIVILEGES GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO xelpa_user;
ALTER DEFAULT PRIVILEGES GRANT USAGE, SELECT ON SEQUENCES TO xelpa_user;
ALTER DEFAULT PRIVILEGES GRANT EXECUTE ON FUNCTIONS TO xelpa_user;
GRANT USAGE ON SCHEMA xelpa TO xelpa_user;

-- ---------------------------------------------------------------------------------------------
-- Session-private rows.
--
-- Oracle kept the session hand-over, the IN-list scratch rows and the accounting inconsistencies
-- in session-private tables. Here each lives in a base table keyed by the session, and the
-- application reaches it only through a view of the same name that shows, inserts and deletes
-- the rows of its own session. The key is the backend's pid plus its start time: pids are
-- reused, the pair is not, and unlike a setting the session cannot change it. The base tables
-- are not granted to xelpa_user, so one session never sees another's rows (the hand-over rows
-- carry the user's password until DBSync consumes them). The views are security barriers: their
-- session filter runs before any condition of the query that reads them, so a function in that
-- query's WHERE clause is never handed another session's row.
-- ---------------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION xelpa.chave_sessao(p_pid integer, p_inicio timestamptz)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT p_pid::text || '@' || to_char(p_inicio AT TIME ZONE 'UTC', 'YYYYMMDDHH24MISSUS') $$;

-- Runs with its owner's rights: the server shows a backend's start time only to a role with the
-- rights of the backend's login user, and the application role that a session enables (SET ROLE
-- xelpa_user) has not; the key would then be Null and the session would lose its own rows.
CREATE OR REPLACE FUNCTION xelpa.sessao_atual()
RETURNS varchar
LANGUAGE sql STABLE PARALLEL RESTRICTED SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
  SELECT xelpa.chave_sessao(a.pid, a.backend_start)
    FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a
$$;

-- Session hand-over rows written by the host before DBSync, read and deleted by DBSync.
CREATE TABLE xelpa.xelpa_session_dados (
  sessao  varchar(40) NOT NULL DEFAULT xelpa.sessao_atual(),
  name    varchar,
  c_value varchar,
  n_value numeric
);
CREATE INDEX xelpa_session_dados_sessao ON xelpa.xelpa_session_dados (sessao);

CREATE VIEW xelpa.xelpa_session WITH (security_barrier) AS
SELECT name, c_value, n_value
  FROM xelpa.xelpa_session_dados
 WHERE sessao = xelpa.sessao_atual();

-- IN-list scratch rows: each caller clears its key, refills it and filters with
-- IN (SELECT ... FROM xelpa.clausula_in WHERE chave = k).
CREATE TABLE xelpa.clausula_in_dados (
  sessao   varchar(40) NOT NULL DEFAULT xelpa.sessao_atual(),
  chave    numeric(4),
  numero   numeric,
  data     timestamp(0),
  caracter varchar
);
CREATE INDEX clausula_in_dados_sessao ON xelpa.clausula_in_dados (sessao, chave);

CREATE VIEW xelpa.clausula_in WITH (security_barrier) AS
SELECT chave, numero, data, caracter
  FROM xelpa.clausula_in_dados
 WHERE sessao = xelpa.sessao_atual();

-- ---------------------------------------------------------------------------------------------
-- Configuration and installation
-- ---------------------------------------------------------------------------------------------

-- Global switches, read by column name. Exactly one row: a Null switch is "off" for the callers.
CREATE TABLE xelpa.config_xelpa (
  aprovacao_pagamento            numeric(1),
  ativa_log_auditoria            numeric(1),
  ativa_nota_entrada_unificada   numeric(1),
  calculo_faturamento            varchar(10),
  calculo_mora                   varchar,
  calculo_multa                  varchar,
  codigo_funcao_motorista        numeric(12),
  codigo_pais_empresa            numeric(12),
  compra_grade                   numeric(1),
  conta_moeda_internacional      numeric(12),
  data_sistema_custo_ne          timestamp(0),
  documento_nota_entrada         numeric(1),
  gerar_item_entrada             numeric(1),
  imprime_certificado_inspecao   varchar,
  imprime_duplicata              varchar,
  imprime_guia_transito          varchar,
  imprime_nota_entrada           varchar,
  imprime_recibo_pagar           varchar(10),
  ini_fechamento_comissao_compra timestamp(0),
  inicio_baixa_oc_fechamento     timestamp(0),
  inicio_fechamento_comissao     timestamp(0),
  inicio_imposto_entrada_auto    timestamp(0),
  inicio_nova_dev_financeira     timestamp(0),
  insere_titulo_automatico_nf    numeric(1),
  mascara_cnpj                   varchar(20),
  mascara_cpf                    varchar(20),
  moeda_estrangeira1             numeric(12),
  moeda_estrangeira2             numeric(12),
  moeda_nacional                 numeric(12),
  plano_contas_unificado         numeric(1),
  recibo_titulo_pagar            varchar,
  recupera_ipi                   numeric(1),
  tabela_pauta                   numeric(1),
  utiliza_academico              numeric(1),
  utiliza_fechamento_fin_frete   numeric(1),
  utiliza_material_fornecedor    numeric(1),
  utiliza_objeto_custo_entrada   numeric(1),
  utiliza_replicacao_dados       numeric(1),
  valida_situacao_ne_fechamento  numeric(1),
  validar_cnpj_cpf               numeric(1),
  versao_controle_estoque        numeric(4),
  visualiza_numero_complemento   numeric(1)
);
CREATE UNIQUE INDEX config_xelpa_uma_linha ON xelpa.config_xelpa ((true));

-- The register opens (1); the audit log is off (0 would switch it on). Every other switch is off.
INSERT INTO xelpa.config_xelpa (ativa_nota_entrada_unificada, ativa_log_auditoria) VALUES (1, 1);

-- Installation name (read as UPPER(MIN(name))).
CREATE TABLE xelpa.parameters (
  name varchar
);

-- One-row table for statements written against XELPA.DUAL (unqualified dual is orafce's).
CREATE TABLE xelpa.dual (
  dummy varchar(1) NOT NULL DEFAULT 'X' CHECK (dummy = 'X')
);
CREATE UNIQUE INDEX dual_uma_linha ON xelpa.dual ((true));
INSERT INTO xelpa.dual (dummy) VALUES ('X');

-- ---------------------------------------------------------------------------------------------
-- Audit
-- ---------------------------------------------------------------------------------------------

-- Audit trail: users add rows and read them, never change or remove them.
CREATE TABLE xelpa.log_xelpa (
  usuario    varchar(30),
  data       timestamp(0),
  form       varchar,
  action     varchar,
  observacao varchar
);
CREATE INDEX log_xelpa_data ON xelpa.log_xelpa (data);

-- ---------------------------------------------------------------------------------------------
-- Rights. Maintained by the administrator: xelpa_user only reads them, or a user could grant
-- himself what these tables deny.
-- ---------------------------------------------------------------------------------------------

-- Companies a user may work with (xelpa.empresas_permitidas). User names upper case.
CREATE TABLE xelpa.usuario_empresa (
  usuario        varchar(30) NOT NULL,
  codigo_empresa numeric(12) NOT NULL,
  CONSTRAINT pk_usuario_empresa PRIMARY KEY (usuario, codigo_empresa)
);

-- Insert/update/delete denials per user and program (xelpa_pkg_xelpa.get_no_*). PROGRAMA '*'
-- applies to every program that has no row of its own. A flag of 1 denies, 0 or Null allows.
CREATE TABLE xelpa.permissao_programa (
  usuario   varchar(30) NOT NULL,
  programa  varchar(60) NOT NULL,
  no_insert numeric(1) NOT NULL DEFAULT 0,
  no_update numeric(1) NOT NULL DEFAULT 0,
  no_delete numeric(1) NOT NULL DEFAULT 0,
  CONSTRAINT pk_permissao_programa PRIMARY KEY (usuario, programa)
);

-- ---------------------------------------------------------------------------------------------
-- Test table of the dataset layer's own tests.
-- ---------------------------------------------------------------------------------------------

CREATE TABLE xelpa.teste_dataset (
  id    numeric(12) PRIMARY KEY,
  nome  varchar(60),
  valor numeric(15,2),
  data  timestamp(0),
  ativo numeric(1),
  obs   text,
  foto  bytea
);
CREATE SEQUENCE xelpa.sq_teste_dataset;

-- ---------------------------------------------------------------------------------------------
-- Privileges
-- ---------------------------------------------------------------------------------------------

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa TO xelpa_user;

REVOKE ALL ON xelpa.xelpa_session_dados, xelpa.clausula_in_dados FROM xelpa_user;
REVOKE UPDATE, DELETE ON xelpa.log_xelpa FROM xelpa_user;
REVOKE INSERT, UPDATE, DELETE ON xelpa.usuario_empresa, xelpa.permissao_programa FROM xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

CREATE SEQUENCE IF NOT EXISTS xelpa.sq_notificacao;
CREATE SEQUENCE IF NOT EXISTS xelpa.sq_notificacao_anexo;
CREATE SEQUENCE IF NOT EXISTS xelpa.sq_usuario_preferencias;

-- E-mail templates with <placeholders>.
CREATE TABLE IF NOT EXISTS xelpa.auto_texto (
  id_auto_texto           numeric(12) PRIMARY KEY,
  assunto                 varchar,
  mensagem                text,
  id_processo_notificacao numeric(12)
);

-- Document group of the template engine.
CREATE TABLE IF NOT EXISTS xelpa.grupo_documento (
  id_grupo_documento numeric(12) PRIMARY KEY
);

-- Template folder → document group.
CREATE TABLE IF NOT EXISTS xelpa.grupo_documento_pasta (
  id_grupo_documento_pasta numeric(12) PRIMARY KEY,
  id_grupo_documento       numeric(12)
);

-- Users allowed to use a document group.
CREATE TABLE IF NOT EXISTS xelpa.grupo_documento_usuario (
  id_grupo_documento numeric(12),
  usuario            varchar(30)
);

-- Document template (report template or word-processor file).
CREATE TABLE IF NOT EXISTS xelpa.modelo_documento (
  id_modelo_documento      numeric(12) PRIMARY KEY,
  descricao                varchar,
  tipo                     varchar(1),
  nome_arquivo             varchar,
  modelo                   bytea,
  id_grupo_documento_pasta numeric(12)
);

-- Parameters of a template.
CREATE TABLE IF NOT EXISTS xelpa.modelo_documento_parametro (
  id_modelo_documento       numeric(12),
  id_modelo_documento_query numeric(12),
  nome                      varchar,
  label                     varchar,
  tipo                      varchar(20),
  valor_default             varchar,
  tamanho                   numeric(4),
  ordem                     numeric(4),
  pesquisa_descricao        numeric(1),
  parametro_interno         numeric(1)
);

-- SQL texts of a template, executed as stored with named parameters.
CREATE TABLE IF NOT EXISTS xelpa.modelo_documento_query (
  id_modelo_documento_query numeric(12) PRIMARY KEY,
  id_modelo_documento       numeric(12),
  nome                      varchar,
  comando_sql               text,
  id_query_master           numeric(12),
  pesquisa                  numeric(1)
);

-- E-mail queue read by another process.
CREATE TABLE IF NOT EXISTS xelpa.notificacao (
  id_notificacao          numeric(12) PRIMARY KEY,
  id_processo_notificacao numeric(12),
  data_criacao            timestamp(0),
  usuario_criacao         varchar(30),
  tipo                    varchar(1),
  remetente               varchar,
  destinatario            varchar,
  assunto                 varchar,
  mensagem                text,
  enviado                 numeric(1),
  tabela                  varchar(61),
  chave                   varchar,
  codigo_empresa          numeric(12)
);

-- Attachments of a queued e-mail.
CREATE TABLE IF NOT EXISTS xelpa.notificacao_anexo (
  id_notificacao_anexo numeric(12) PRIMARY KEY,
  id_notificacao       numeric(12),
  anexo                bytea,
  nome_arquivo         varchar
);

-- Notification processes.
CREATE TABLE IF NOT EXISTS xelpa.processo_notificacao (
  id_processo_notificacao numeric(12) PRIMARY KEY,
  remetente_default       varchar
);

-- Units (plants) reachable through a database link.
CREATE TABLE IF NOT EXISTS xelpa.unidade (
  dblink         varchar(128),
  codigo_empresa numeric(12)
);

-- Printing preference of a user (through employee → entity).
CREATE TABLE IF NOT EXISTS xelpa.usuario_preferencias (
  id_usuario_preferencias numeric(12) PRIMARY KEY,
  utiliza_impressao_edoc  numeric(1),
  impressora              varchar,
  id_entidade             numeric(12)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa.auto_texto, xelpa.grupo_documento,
  xelpa.grupo_documento_pasta, xelpa.grupo_documento_usuario, xelpa.modelo_documento,
  xelpa.modelo_documento_parametro, xelpa.modelo_documento_query, xelpa.notificacao,
  xelpa.notificacao_anexo, xelpa.processo_notificacao, xelpa.unidade, xelpa.usuario_preferencias
  TO xelpa_user;
GRANT USAGE, SELECT ON SEQUENCE xelpa.sq_notificacao, xelpa.sq_notificacao_anexo,
  xelpa.sq_usuario_preferencias
  TO xelpa_user;
