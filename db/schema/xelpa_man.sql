-- Maintenance schema: service orders.
CREATE SCHEMA IF NOT EXISTS xelpa_man;
GRANT USAGE ON SCHEMA xelpa_man TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_man TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_man TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

-- Industrial objects (maintenance).
CREATE TABLE IF NOT EXISTS xelpa_man.objeto_industria (
  id_bem         numeric(12),
  descricao      varchar,
  codigo_empresa numeric(12)
);

-- Industrial maintenance orders.
CREATE TABLE IF NOT EXISTS xelpa_man.ordem_servico (
  sequencial_ordem_servico numeric(12) PRIMARY KEY,
  descricao_ordem_servico  varchar,
  data_abertura            timestamp(0),
  data_encerramento        timestamp(0),
  id_bem                   numeric(12)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_man.objeto_industria, xelpa_man.ordem_servico
  TO xelpa_user;
