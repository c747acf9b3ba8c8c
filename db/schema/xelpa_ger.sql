-- Management schema: cost objects, budget commitments, approval workflow.
CREATE SCHEMA IF NOT EXISTS xelpa_ger;
GRANT USAGE ON SCHEMA xelpa_ger TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_ger TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_ger TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

-- Approval levels.
CREATE TABLE IF NOT EXISTS xelpa_ger.alcada (
  id_alcada      numeric(12) PRIMARY KEY,
  id_tipo_alcada numeric(12)
);

-- Approval hierarchy → employee.
CREATE TABLE IF NOT EXISTS xelpa_ger.alcada_hierarquia (
  id_alcada          numeric(12),
  tipo               varchar(1),
  codigo_funcionario numeric(12)
);

-- Budget commitments (under the unified chart, the commitment code is the account number).
CREATE TABLE IF NOT EXISTS xelpa_ger.empenho (
  codigo_empenho          numeric(12) PRIMARY KEY,
  descricao               varchar,
  ativo                   numeric(1),
  tipo_empenho_financeiro varchar(1),
  codigo_conta_contabil   numeric(12),
  codigo_grupo_empenho    numeric(12)
);

-- Commitment ↔ company, cost object, account.
CREATE TABLE IF NOT EXISTS xelpa_ger.empenho_conta (
  codigo_empenho        numeric(12),
  codigo_empresa        numeric(12),
  codigo_objeto_custo   numeric(12),
  codigo_conta_contabil numeric(12)
);

-- Commitment groups.
CREATE TABLE IF NOT EXISTS xelpa_ger.grupo_empenho (
  codigo_grupo_empenho numeric(12) PRIMARY KEY,
  tipo                 varchar(1)
);

-- Workflow groups.
CREATE TABLE IF NOT EXISTS xelpa_ger.grupo_workflow (
  id_grupo_workflow numeric(12) PRIMARY KEY,
  id_tabela_base    numeric(12),
  ativo             numeric(1)
);

-- Cost objects.
CREATE TABLE IF NOT EXISTS xelpa_ger.objeto_custo (
  codigo_objeto_custo numeric(12) PRIMARY KEY,
  descricao           varchar,
  ativo               numeric(1)
);

-- Cost objects an employee may use.
CREATE TABLE IF NOT EXISTS xelpa_ger.objeto_custo_funcionario (
  codigo_objeto_custo numeric(12),
  codigo_funcionario  numeric(12)
);

-- Settlements awaiting approval.
CREATE TABLE IF NOT EXISTS xelpa_ger.pagamento_fatura_wf (
  situacao                varchar(1),
  sequencial_titulo_pagar numeric(12)
);

-- Apportionment tables.
CREATE TABLE IF NOT EXISTS xelpa_ger.tabela_rateio (
  id_tabela_rateio numeric(12) PRIMARY KEY,
  descricao        varchar
);

-- Approval authority types.
CREATE TABLE IF NOT EXISTS xelpa_ger.tipo_alcada (
  id_tipo_alcada numeric(12) PRIMARY KEY,
  descricao      varchar
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_ger.alcada, xelpa_ger.alcada_hierarquia,
  xelpa_ger.empenho, xelpa_ger.empenho_conta, xelpa_ger.grupo_empenho, xelpa_ger.grupo_workflow,
  xelpa_ger.objeto_custo, xelpa_ger.objeto_custo_funcionario, xelpa_ger.pagamento_fatura_wf,
  xelpa_ger.tabela_rateio, xelpa_ger.tipo_alcada
  TO xelpa_user;

-- The shares of an apportionment table: each line gives a percentage of the value to a
-- commitment and, optionally, a cost object.
CREATE TABLE IF NOT EXISTS xelpa_ger.tabela_rateio_item (
  id_tabela_rateio_item numeric(12) PRIMARY KEY,
  id_tabela_rateio      numeric(12),
  codigo_empenho        numeric(12),
  codigo_objeto_custo   numeric(12),
  percentual            numeric(9,6)
);
GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_ger.tabela_rateio_item TO xelpa_user;
