-- Agricultural schema: rural properties.
CREATE SCHEMA IF NOT EXISTS xelpa_agr;
GRANT USAGE ON SCHEMA xelpa_agr TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_agr TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_agr TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

-- Rural properties of agriculture companies (RAMO_ATIVIDADE "AGRI").
CREATE TABLE IF NOT EXISTS xelpa_agr.propriedade_rural (
  id_propriedade_rural numeric(12) PRIMARY KEY,
  inscricao_estadual   varchar(20),
  endereco             varchar,
  complemento          varchar,
  cidade               varchar,
  uf                   varchar(2),
  cep                  varchar(10),
  telefone             varchar(20),
  codigo_pais          numeric(12)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_agr.propriedade_rural
  TO xelpa_user;
