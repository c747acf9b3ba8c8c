-- Cooperative schema: milk and produce receipts.
CREATE SCHEMA IF NOT EXISTS xelpa_coop;
GRANT USAGE ON SCHEMA xelpa_coop TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_coop TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_coop TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

-- Milk reception items.
CREATE TABLE IF NOT EXISTS xelpa_coop.item_recebimento (
  id_item_recebimento numeric(12) PRIMARY KEY
);

-- Composition of a milk reception item.
CREATE TABLE IF NOT EXISTS xelpa_coop.item_recebimento_composicao (
  id_item_recebimento numeric(12)
);

-- Milk products.
CREATE TABLE IF NOT EXISTS xelpa_coop.leite (
  id_leite              numeric(12) PRIMARY KEY,
  imprime_nota          numeric(1),
  descricao_faturamento varchar
);

-- Rural properties of the cooperative.
CREATE TABLE IF NOT EXISTS xelpa_coop.propriedade_rural (
  id_propriedade_rural numeric(12) PRIMARY KEY,
  id_entidade          numeric(12),
  endereco             varchar,
  bairro               varchar,
  cidade               varchar,
  cep                  varchar(10),
  uf                   varchar(2),
  inscricao_estadual   varchar(20),
  inscricao_produtor   varchar(20),
  cnpj                 varchar(18),
  telefone             varchar(20)
);

-- Milk receptions of an inbound invoice.
CREATE TABLE IF NOT EXISTS xelpa_coop.recebimento_leite (
  id_recebimento_leite    numeric(12) PRIMARY KEY,
  sequencial_nota_entrada numeric(12)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_coop.item_recebimento,
  xelpa_coop.item_recebimento_composicao, xelpa_coop.leite, xelpa_coop.propriedade_rural,
  xelpa_coop.recebimento_leite
  TO xelpa_user;
