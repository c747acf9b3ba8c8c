-- Fleet schema: vehicles and equipment.
CREATE SCHEMA IF NOT EXISTS xelpa_fro;
GRANT USAGE ON SCHEMA xelpa_fro TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_fro TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_fro TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

-- Fleet equipment (vehicles).
CREATE TABLE IF NOT EXISTS xelpa_fro.equipamento (
  codigo_equipamento     numeric(12) PRIMARY KEY,
  id_bem                 numeric(12),
  numero_placa           varchar(8),
  placa                  varchar(8),
  uf_placa               varchar(2),
  ativo_inativo          varchar(1),
  codigo_empresa         numeric(12),
  tipo_rodado            varchar(2),
  tara_kg                numeric(15,4),
  numero_patrimonio      varchar(20),
  codigo_tipo            numeric(12),
  codigo_proprietario    numeric(12),
  codigo_modelo          numeric(12),
  id_integracao_trafegus varchar,
  id_integracao_ravex    varchar
);

-- Equipment models.
CREATE TABLE IF NOT EXISTS xelpa_fro.modelo (
  codigo_modelo numeric(12) PRIMARY KEY,
  descricao     varchar
);

-- Fleet service orders.
CREATE TABLE IF NOT EXISTS xelpa_fro.ordem_servico (
  sequencial_ordem_servico numeric(12) PRIMARY KEY,
  codigo_equipamento       numeric(12),
  data_abertura            timestamp(0),
  situacao                 varchar(1)
);

-- Equipment owners.
CREATE TABLE IF NOT EXISTS xelpa_fro.proprietario (
  codigo_proprietario numeric(12) PRIMARY KEY,
  descricao           varchar,
  cnpj_cpf            varchar(18),
  id_integracao_ravex varchar
);

-- Fleet types.
CREATE TABLE IF NOT EXISTS xelpa_fro.tipo_frota (
  codigo_tipo         numeric(12) PRIMARY KEY,
  descricao           varchar,
  capacidade_m3       numeric(15,4),
  capacidade_kg       numeric(15,4),
  id_integracao_ravex varchar
);

-- Per company.
CREATE TABLE IF NOT EXISTS xelpa_fro.parametro_empresa (
  codigo_empresa             numeric(12),
  codigo_grupo_combustivel   numeric(12),
  codigo_familia_combustivel numeric(12)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_fro.equipamento, xelpa_fro.modelo,
  xelpa_fro.ordem_servico, xelpa_fro.proprietario, xelpa_fro.tipo_frota, xelpa_fro.parametro_empresa
  TO xelpa_user;
