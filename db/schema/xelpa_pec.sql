-- Cattle purchasing schema: orders, settlements, rural properties.
CREATE SCHEMA IF NOT EXISTS xelpa_pec;
GRANT USAGE ON SCHEMA xelpa_pec TO xelpa_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_pec TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_pec TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

-- Cattle purchase settlements.
CREATE TABLE IF NOT EXISTS xelpa_pec.acerto (
  id_acerto                  numeric(12) PRIMARY KEY,
  id_ordem_compra_gado       numeric(12),
  data                       timestamp(0),
  valor_adiantamento         numeric(15,2),
  valor_funrural             numeric(15,2),
  icms_rec_origem            numeric(15,2),
  icms_origem                numeric(15,2),
  seq_nota_saida_devolucao   numeric(12),
  seq_nota_entrada_devolucao numeric(12)
);

-- Payables paying a settlement.
CREATE TABLE IF NOT EXISTS xelpa_pec.acerto_forma_pagamento (
  id_acerto               numeric(12),
  sequencial_titulo_pagar numeric(12)
);

-- Settlement → slaughter lot.
CREATE TABLE IF NOT EXISTS xelpa_pec.acerto_lote (
  id_acerto     numeric(12),
  id_lote_abate numeric(12)
);

-- Invoices of a settlement.
CREATE TABLE IF NOT EXISTS xelpa_pec.acerto_nota_fiscal (
  id_acerto               numeric(12),
  sequencial_nota_entrada numeric(12)
);

-- Carcass weighings.
CREATE TABLE IF NOT EXISTS xelpa_pec.carcaca_pesagem (
  peso1 numeric(15,4),
  peso2 numeric(15,4)
);

-- Species groups.
CREATE TABLE IF NOT EXISTS xelpa_pec.grupo_especie (
  descricao varchar
);

-- Animal transit guides.
CREATE TABLE IF NOT EXISTS xelpa_pec.gta (
  numero varchar(20)
);

-- Description lines of cattle invoices.
CREATE TABLE IF NOT EXISTS xelpa_pec.item_descricao_nota (
  id_item_descricao_nota  numeric(12) PRIMARY KEY,
  sequencial_nota_entrada numeric(12)
);

-- Species lines (quantities, weights, values) of cattle invoices.
CREATE TABLE IF NOT EXISTS xelpa_pec.item_especie_nota (
  id_item_especie_nota    numeric(12) PRIMARY KEY,
  sequencial_nota_entrada numeric(12)
);

-- Cattle return lines.
CREATE TABLE IF NOT EXISTS xelpa_pec.item_nota_devolucao (
  id_item_nota_devolucao numeric(12) PRIMARY KEY
);

-- Slaughter lots.
CREATE TABLE IF NOT EXISTS xelpa_pec.lote_abate (
  id_lote_abate numeric(12) PRIMARY KEY,
  data          timestamp(0),
  sequencia     numeric(12)
);

-- Producer invoices (NFP).
CREATE TABLE IF NOT EXISTS xelpa_pec.nota_fiscal_produtor (
  id_nota_fiscal_produtor     numeric(12) PRIMARY KEY,
  especie                     varchar(10),
  serie                       varchar(3),
  numero_nota_fiscal_produtor numeric(12),
  data_emissao                timestamp(0),
  chave_acesso                varchar(44),
  id_entidade                 numeric(12),
  valor_total                 numeric(15,2),
  aliquota_icms               numeric(7,4),
  id_ordem_compra_gado        numeric(12)
);

-- Cattle purchase orders.
CREATE TABLE IF NOT EXISTS xelpa_pec.ordem_compra_gado (
  id_ordem_compra_gado numeric(12) PRIMARY KEY,
  valor_total          numeric(15,2),
  data_emissao         timestamp(0),
  id_propriedade_rural numeric(12),
  tipo_frete           varchar(1)
);

-- ICMS collection guides of a cattle order.
CREATE TABLE IF NOT EXISTS xelpa_pec.ordem_compra_guia_rec_icms (
  id_ordem_compra_gado numeric(12),
  numero_guia          varchar(20)
);

-- Cattle farmers.
CREATE TABLE IF NOT EXISTS xelpa_pec.pecuarista (
  id_pecuarista    numeric(12) PRIMARY KEY,
  id_entidade      numeric(12),
  possui_cnpj      numeric(1),
  cpf_cnpj         varchar(18),
  cnpj             varchar(18),
  destaca_funrural numeric(1)
);

-- Weighings of loads.
CREATE TABLE IF NOT EXISTS xelpa_pec.pesagem (
  id_pesagem numeric(12) PRIMARY KEY,
  peso_bruto numeric(15,4)
);

-- Deboning weighings.
CREATE TABLE IF NOT EXISTS xelpa_pec.pesagem_desossa (
  id_pesagem_desossa numeric(12) PRIMARY KEY,
  data_movimento     timestamp(0),
  sequencial_produto numeric(12),
  id_ordem_producao  numeric(12)
);

-- Cattle weighings (plate and weights).
CREATE TABLE IF NOT EXISTS xelpa_pec.pesagem_gado (
  placa      varchar(8),
  peso_bruto numeric(15,4)
);

-- Rural properties of cattle farmers.
CREATE TABLE IF NOT EXISTS xelpa_pec.propriedade_rural (
  id_propriedade_rural numeric(12) PRIMARY KEY,
  id_pecuarista        numeric(12),
  id_entidade          numeric(12),
  descricao            varchar,
  cnpj_propriedade     varchar(18),
  inscricao_produtor   varchar(20),
  cep                  varchar(10),
  endereco             varchar,
  numero               varchar(10),
  bairro               varchar,
  telefone             varchar(20),
  nirf                 varchar(20),
  numero_car           varchar(60)
);

-- Carcass quality.
CREATE TABLE IF NOT EXISTS xelpa_pec.qualidade_carcaca (
  descricao varchar
);

-- Cattle receptions.
CREATE TABLE IF NOT EXISTS xelpa_pec.recebimento_gado (
  id_recebimento_gado       numeric(12) PRIMARY KEY,
  id_ordem_compra_gado      numeric(12),
  data_emissao              timestamp(0),
  valor_frete               numeric(15,2),
  sequencial_transportadora numeric(12)
);

-- Slaughter records (existence switches the loteDesossa rule).
CREATE TABLE IF NOT EXISTS xelpa_pec.registro_abate (
  sequencia_abate numeric(12),
  sexo            varchar(1),
  numero_dentes   numeric(4)
);

-- Per company.
CREATE TABLE IF NOT EXISTS xelpa_pec.parametro_ordem_compra_gado (
  codigo_empresa             numeric(12),
  informar_guia_recolhimento numeric(1),
  descricao_funrural         varchar,
  funrural_pessoa_fisica     numeric(7,4)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_pec.acerto, xelpa_pec.acerto_forma_pagamento,
  xelpa_pec.acerto_lote, xelpa_pec.acerto_nota_fiscal, xelpa_pec.carcaca_pesagem,
  xelpa_pec.grupo_especie, xelpa_pec.gta, xelpa_pec.item_descricao_nota,
  xelpa_pec.item_especie_nota, xelpa_pec.item_nota_devolucao, xelpa_pec.lote_abate,
  xelpa_pec.nota_fiscal_produtor, xelpa_pec.ordem_compra_gado, xelpa_pec.ordem_compra_guia_rec_icms,
  xelpa_pec.pecuarista, xelpa_pec.pesagem, xelpa_pec.pesagem_desossa, xelpa_pec.pesagem_gado,
  xelpa_pec.propriedade_rural, xelpa_pec.qualidade_carcaca, xelpa_pec.recebimento_gado,
  xelpa_pec.registro_abate, xelpa_pec.parametro_ordem_compra_gado
  TO xelpa_user;
