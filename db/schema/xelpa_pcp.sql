-- Production schema: production parameters, lots and inventories.
CREATE SCHEMA IF NOT EXISTS xelpa_pcp;
GRANT USAGE ON SCHEMA xelpa_pcp TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_pcp TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_pcp TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

-- Product families (production).
CREATE TABLE IF NOT EXISTS xelpa_pcp.familia (
  codigo_familia numeric(12) PRIMARY KEY,
  descricao      varchar
);

-- Stock counts.
CREATE TABLE IF NOT EXISTS xelpa_pcp.inventario (
  id_inventario       numeric(12) PRIMARY KEY,
  situacao            numeric(4),
  data_base_estoque   timestamp(0),
  data_fim_contagem   timestamp(0),
  data_criacao        timestamp(0),
  codigo_almoxarifado numeric(12)
);

-- Products of a stock count.
CREATE TABLE IF NOT EXISTS xelpa_pcp.inventario_produto (
  id_inventario      numeric(12),
  sequencial_produto numeric(12)
);

-- Production table items.
CREATE TABLE IF NOT EXISTS xelpa_pcp.item_tabela_pcp (
  id_item_tabela_pcp numeric(12) PRIMARY KEY,
  sif                varchar(10)
);

-- Production boxes/lots.
CREATE TABLE IF NOT EXISTS xelpa_pcp.lote_entrada (
  numero_caixa        numeric(12) PRIMARY KEY,
  codigo_sif          varchar(10),
  id_item_tabela_pcp  numeric(12),
  data_producao       timestamp(0),
  data_validade       timestamp(0),
  data_abate          timestamp(0),
  id_pallet_expedicao numeric(12),
  tara_total          numeric(15,4),
  quantidade          numeric(15,4),
  codigo_almoxarifado numeric(12),
  peso                numeric(15,4)
);

-- Production orders.
CREATE TABLE IF NOT EXISTS xelpa_pcp.ordem_producao (
  id_ordem_producao  numeric(12) PRIMARY KEY,
  sequencial_produto numeric(12),
  data_abate         timestamp(0),
  sif                varchar(10)
);

-- Carcass quarters.
CREATE TABLE IF NOT EXISTS xelpa_pcp.quarteio (
  banda        varchar(2),
  numero_caixa numeric(12)
);

-- SIGSIF slaughter assessments.
CREATE TABLE IF NOT EXISTS xelpa_pcp.sigsif_apuracao_abate (
  id_sigsif_apuracao_abate numeric(12) PRIMARY KEY,
  data_abate               timestamp(0),
  fechamento_data          timestamp(0),
  situacao                 varchar(1)
);

-- Lots of an assessment.
CREATE TABLE IF NOT EXISTS xelpa_pcp.sigsif_apuracao_abate_lote (
  id_sigsif_apuracao_abate numeric(12),
  id_lote_abate            numeric(12)
);

-- Production tables with their production orders and stock movements (operation 'S', movement type
-- 'R').
CREATE TABLE IF NOT EXISTS xelpa_pcp.tabela_pcp (
  id_tabela_pcp numeric(12) PRIMARY KEY,
  operacao      varchar(1),
  data_criacao  timestamp(0)
);

-- One row per company.
CREATE TABLE IF NOT EXISTS xelpa_pcp.parametros (
  codigo_empresa               numeric(12) PRIMARY KEY,
  utiliza_data_base_inventario numeric(1)
);

-- One row per company and workstation; read by Q_ParametroPerifericos of the modality editor's
-- bar-code reader.
CREATE TABLE IF NOT EXISTS xelpa_pcp.parametro_balanca (
  codigo_empresa        numeric(12),
  estacao               varchar(60),
  porta_leitor          varchar(20),
  bits_segundos_leitor  numeric(12),
  bits_dados_leitor     numeric(4),
  bits_parada_leitor    varchar(3),
  paridade_leitor       varchar(10),
  controle_fluxo_leitor varchar(10)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_pcp.familia, xelpa_pcp.inventario,
  xelpa_pcp.inventario_produto, xelpa_pcp.item_tabela_pcp, xelpa_pcp.lote_entrada,
  xelpa_pcp.ordem_producao, xelpa_pcp.quarteio, xelpa_pcp.sigsif_apuracao_abate,
  xelpa_pcp.sigsif_apuracao_abate_lote, xelpa_pcp.tabela_pcp, xelpa_pcp.parametros,
  xelpa_pcp.parametro_balanca
  TO xelpa_user;
