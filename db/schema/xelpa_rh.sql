-- Human resources schema: employees.
CREATE SCHEMA IF NOT EXISTS xelpa_rh;
GRANT USAGE ON SCHEMA xelpa_rh TO xelpa_user;

-- Employees. The row whose USERNAME is the session user (upper case) carries that user's flags.
CREATE TABLE xelpa_rh.funcionario (
  codigo_funcionario           numeric(12) PRIMARY KEY,
  nome                         varchar,
  username                     varchar(30),
  id_entidade                  numeric(12),
  codigo_funcao                numeric(12),
  cte_permitir_faturar         numeric(1),
  permite_cliente_dev_romaneio numeric(1),
  permite_excluir_distrib_fin  numeric(1),
  alterar_distribuicao         numeric(1),
  visualizar_titulo_pagar      numeric(1),
  permite_excluir_ocorrencia   numeric(1),
  modo_emissao_documento_edoc  varchar(1),
  id_motorista_trafegus        varchar
);
CREATE INDEX funcionario_username ON xelpa_rh.funcionario (username);
CREATE INDEX funcionario_id_entidade ON xelpa_rh.funcionario (id_entidade);

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_rh TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_rh TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

-- INSS payment parameters.
CREATE TABLE IF NOT EXISTS xelpa_rh.parametro_pagamento_inss (
  id_parametro_pagamento_inss numeric(12) PRIMARY KEY,
  codigo                      varchar(10),
  descricao                   varchar
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_rh.parametro_pagamento_inss
  TO xelpa_user;
