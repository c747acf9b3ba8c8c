-- What the coupon's TX2 reads beyond the first point-of-sale schema: the company's address, the
-- buyer, the items' product and taxes, the receipts' payment forms and card operators, and the
-- operation natures.

ALTER TABLE xelpa_pdv.empresa
  ADD COLUMN IF NOT EXISTS razao_social        varchar(100),
  ADD COLUMN IF NOT EXISTS nome_fantasia       varchar(60),
  ADD COLUMN IF NOT EXISTS endereco            varchar(100),
  ADD COLUMN IF NOT EXISTS numero              varchar(10),
  ADD COLUMN IF NOT EXISTS complemento         varchar(60),
  ADD COLUMN IF NOT EXISTS bairro              varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_municipio    numeric(7),
  ADD COLUMN IF NOT EXISTS cidade              varchar(60),
  ADD COLUMN IF NOT EXISTS uf                  varchar(2),
  ADD COLUMN IF NOT EXISTS cep                 varchar(10),
  ADD COLUMN IF NOT EXISTS fone                varchar(20),
  ADD COLUMN IF NOT EXISTS inscricao_estadual  varchar(20),
  ADD COLUMN IF NOT EXISTS tipo_pessoa         varchar(1);

ALTER TABLE xelpa_pdv.cliente
  ADD COLUMN IF NOT EXISTS nome                varchar(60),
  ADD COLUMN IF NOT EXISTS endereco            varchar(60),
  ADD COLUMN IF NOT EXISTS numero              varchar(10),
  ADD COLUMN IF NOT EXISTS complemento         varchar(60),
  ADD COLUMN IF NOT EXISTS bairro              varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_municipio    numeric(7),
  ADD COLUMN IF NOT EXISTS cidade              varchar(60),
  ADD COLUMN IF NOT EXISTS uf                  varchar(2),
  ADD COLUMN IF NOT EXISTS cep                 varchar(10),
  ADD COLUMN IF NOT EXISTS fone                varchar(20),
  ADD COLUMN IF NOT EXISTS inscricao_estadual  varchar(20);

ALTER TABLE xelpa_pdv.propriedade_rural
  ADD COLUMN IF NOT EXISTS cnpj                varchar(18),
  ADD COLUMN IF NOT EXISTS nome                varchar(60),
  ADD COLUMN IF NOT EXISTS endereco            varchar(60),
  ADD COLUMN IF NOT EXISTS numero              varchar(10),
  ADD COLUMN IF NOT EXISTS bairro              varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_municipio    numeric(7),
  ADD COLUMN IF NOT EXISTS cidade              varchar(60),
  ADD COLUMN IF NOT EXISTS uf                  varchar(2),
  ADD COLUMN IF NOT EXISTS cep                 varchar(10),
  ADD COLUMN IF NOT EXISTS inscricao_estadual  varchar(20);

ALTER TABLE xelpa_pdv.cupom
  ADD COLUMN IF NOT EXISTS codigo_cliente      numeric(12);

-- Operation natures of the items (the coupon's nature is the one whose items sum the most).
CREATE TABLE IF NOT EXISTS xelpa_pdv.natureza_operacao (
  id_natureza_operacao numeric(12) PRIMARY KEY,
  codigo               varchar(10),
  nome                 varchar(100)
);

ALTER TABLE xelpa_pdv.cupom_item
  ADD COLUMN IF NOT EXISTS numero_item          numeric(4),
  ADD COLUMN IF NOT EXISTS codigo_produto       varchar(20),
  ADD COLUMN IF NOT EXISTS descricao            varchar(120),
  ADD COLUMN IF NOT EXISTS ean                  varchar(14),
  ADD COLUMN IF NOT EXISTS ncm                  varchar(8),
  ADD COLUMN IF NOT EXISTS cest                 varchar(7),
  ADD COLUMN IF NOT EXISTS cfop                 varchar(4),
  ADD COLUMN IF NOT EXISTS unidade              varchar(6),
  ADD COLUMN IF NOT EXISTS quantidade           numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_unitario       numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_total          numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_desconto       numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_outros         numeric(15,2),
  ADD COLUMN IF NOT EXISTS origem               numeric(1),
  ADD COLUMN IF NOT EXISTS icms_csosn           varchar(3),
  ADD COLUMN IF NOT EXISTS base_icms            numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms        numeric(7,2),
  ADD COLUMN IF NOT EXISTS valor_icms           numeric(15,2),
  ADD COLUMN IF NOT EXISTS pis_cst              varchar(2),
  ADD COLUMN IF NOT EXISTS base_pis             numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_pis         numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_pis            numeric(15,2),
  ADD COLUMN IF NOT EXISTS cofins_cst           varchar(2),
  ADD COLUMN IF NOT EXISTS base_cofins          numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_cofins      numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_cofins         numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_tributos       numeric(15,2),
  ADD COLUMN IF NOT EXISTS id_natureza_operacao numeric(12);

ALTER TABLE xelpa_pdv.forma_pagamento
  ADD COLUMN IF NOT EXISTS codigo_forma_pgto varchar(2),
  ADD COLUMN IF NOT EXISTS descricao         varchar(60);

-- Card operators, with the tax id and state of their entity.
CREATE TABLE IF NOT EXISTS xelpa_pdv.operadora_cartao (
  id_operadora_cartao numeric(12) PRIMARY KEY,
  descricao           varchar(60),
  cnpj                varchar(18),
  uf                  varchar(2)
);

ALTER TABLE xelpa_pdv.cupom_recebimento
  ADD COLUMN IF NOT EXISTS sequencia                  numeric(4),
  ADD COLUMN IF NOT EXISTS descricao_meio_pagamento   varchar(60),
  ADD COLUMN IF NOT EXISTS nome_administradora        varchar(60),
  ADD COLUMN IF NOT EXISTS id_operadora_cartao        numeric(12),
  ADD COLUMN IF NOT EXISTS codigo_autorizacao         varchar(20);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_pdv.natureza_operacao, xelpa_pdv.operadora_cartao
  TO xelpa_user;
-- The SAT series the SAT coupon takes is the equipment's (nine digits).
ALTER TABLE xelpa_pdv.cupom ALTER COLUMN serie_nfe TYPE varchar(20);
