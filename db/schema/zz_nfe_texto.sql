-- What the NF-e text file's sources of the stand-alone outbound invoices read besides what the
-- invoice already holds: its payment condition, transport and totals, and each item's operation
-- code and taxes as the invoice was typed.

ALTER TABLE xelpa_mat.nota_saida
  ADD COLUMN IF NOT EXISTS sequencial_condicao_pagamento numeric(12),
  -- 'C' by the issuer (CIF), 'F' by the recipient (FOB).
  ADD COLUMN IF NOT EXISTS tipo_frete                    varchar(1),
  ADD COLUMN IF NOT EXISTS sequencial_transportadora     numeric(12),
  ADD COLUMN IF NOT EXISTS uf_placa                      varchar(2),
  ADD COLUMN IF NOT EXISTS especie_volumes               varchar(60),
  ADD COLUMN IF NOT EXISTS total_produtos                numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_frete                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_seguro                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS despesas_acessorias           numeric(15,2),
  -- The rural producer's property the invoice is issued to (a producer's registration).
  ADD COLUMN IF NOT EXISTS id_propriedade_rural          numeric(12);

ALTER TABLE xelpa_mat.item_nota_servico ADD COLUMN IF NOT EXISTS codigo_natureza_operacao numeric(6);

-- The taxes of a line as it was typed: the stand-alone invoices' items and the lines of the returns
-- to suppliers.
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['xelpa_mat.item_nota_servico', 'xelpa_mat.item_nota_devolucao',
                           'xelpa_pec.item_nota_devolucao'] LOOP
    EXECUTE format('ALTER TABLE %s
      ADD COLUMN IF NOT EXISTS situacao_tributaria_icms   varchar(3),
      ADD COLUMN IF NOT EXISTS situacao_tributaria_ipi    varchar(3),
      ADD COLUMN IF NOT EXISTS situacao_tributaria_pis    varchar(3),
      ADD COLUMN IF NOT EXISTS situacao_tributaria_cofins varchar(3),
      ADD COLUMN IF NOT EXISTS modalidade_icms            numeric(1),
      ADD COLUMN IF NOT EXISTS base_calculo_icms          numeric(15,2),
      ADD COLUMN IF NOT EXISTS aliquota_icms              numeric(7,4),
      ADD COLUMN IF NOT EXISTS valor_icms                 numeric(15,2),
      ADD COLUMN IF NOT EXISTS reducao_icms               numeric(7,4),
      -- Null: the line has no ICMS ST.
      ADD COLUMN IF NOT EXISTS modalidade_icms_st         numeric(1),
      ADD COLUMN IF NOT EXISTS reducao_base_icms_st       numeric(7,4),
      ADD COLUMN IF NOT EXISTS base_calculo_icms_st       numeric(15,2),
      ADD COLUMN IF NOT EXISTS aliquota_icms_st           numeric(7,4),
      ADD COLUMN IF NOT EXISTS valor_icms_st              numeric(15,2),
      ADD COLUMN IF NOT EXISTS base_calculo_ipi           numeric(15,2),
      ADD COLUMN IF NOT EXISTS aliquota_ipi               numeric(7,4),
      ADD COLUMN IF NOT EXISTS valor_ipi                  numeric(15,2),
      ADD COLUMN IF NOT EXISTS base_calculo_pis           numeric(15,2),
      ADD COLUMN IF NOT EXISTS aliquota_pis               numeric(7,4),
      ADD COLUMN IF NOT EXISTS valor_pis                  numeric(15,2),
      ADD COLUMN IF NOT EXISTS base_calculo_cofins        numeric(15,2),
      ADD COLUMN IF NOT EXISTS aliquota_cofins            numeric(7,4),
      ADD COLUMN IF NOT EXISTS valor_cofins               numeric(15,2)', t);
  END LOOP;
END
$$;

-- A representative's commission type (whose composition "R" keeps the receivable off the NF-e's
-- invoice group).
ALTER TABLE xelpa_fin.representante ADD COLUMN IF NOT EXISTS codigo_tipo_comissao numeric(12);

-- The cattle settlement's invoice: its species and description lines with their quantities,
-- values and ICMS, the species and their groups, the weighings of a purchase order, and the
-- settlement's own payment forms with their days.
CREATE TABLE IF NOT EXISTS xelpa_pec.especie (
  id_especie       numeric(12) PRIMARY KEY,
  descricao        varchar,
  id_grupo_especie numeric(12)
);

ALTER TABLE xelpa_pec.grupo_especie
  ADD COLUMN IF NOT EXISTS id_grupo_especie        numeric(12),
  ADD COLUMN IF NOT EXISTS id_classificacao_fiscal numeric(12);

ALTER TABLE xelpa_pec.item_especie_nota
  ADD COLUMN IF NOT EXISTS id_especie               numeric(12),
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida    varchar(6),
  ADD COLUMN IF NOT EXISTS quantidade               numeric(15,4),
  ADD COLUMN IF NOT EXISTS peso                     numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_unitario           numeric(21,10),
  ADD COLUMN IF NOT EXISTS valor_total              numeric(15,2),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_icms varchar(3),
  ADD COLUMN IF NOT EXISTS base_calculo_icms        numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms            numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms               numeric(15,2);

ALTER TABLE xelpa_pec.item_descricao_nota
  ADD COLUMN IF NOT EXISTS descricao                varchar,
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida    varchar(6),
  ADD COLUMN IF NOT EXISTS quantidade               numeric(15,4),
  ADD COLUMN IF NOT EXISTS peso                     numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_unitario           numeric(21,10),
  ADD COLUMN IF NOT EXISTS valor_total              numeric(15,2),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_icms varchar(3),
  ADD COLUMN IF NOT EXISTS base_calculo_icms        numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms            numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms               numeric(15,2);

ALTER TABLE xelpa_pec.pesagem_gado
  ADD COLUMN IF NOT EXISTS id_pesagem_gado      numeric(12),
  ADD COLUMN IF NOT EXISTS id_ordem_compra_gado numeric(12),
  ADD COLUMN IF NOT EXISTS peso_liquido         numeric(15,4);

CREATE TABLE IF NOT EXISTS xelpa_pec.forma_pagamento (
  id_forma_pagamento numeric(12) PRIMARY KEY,
  descricao          varchar,
  dias               numeric(4)
);

ALTER TABLE xelpa_pec.acerto_forma_pagamento ADD COLUMN IF NOT EXISTS id_forma_pagamento numeric(12);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_pec.especie, xelpa_pec.forma_pagamento TO xelpa_user;

-- A customer's return: each returned line's product, price, operation code and taxes.
ALTER TABLE xelpa_ven.devolucao_cliente_item
  ADD COLUMN IF NOT EXISTS sequencial_produto         numeric(12),
  ADD COLUMN IF NOT EXISTS valor_unitario             numeric(21,10),
  ADD COLUMN IF NOT EXISTS codigo_natureza_operacao   numeric(6),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_icms   varchar(3),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_ipi    varchar(3),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_pis    varchar(3),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_cofins varchar(3),
  ADD COLUMN IF NOT EXISTS base_calculo_icms          numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms              numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms                 numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_calculo_pis           numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_pis               numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_pis                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_calculo_cofins        numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_cofins            numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_cofins               numeric(15,2);

-- An invoiced sale's items as invoiced: operation code, discount, taxes; the weight of each batch.
ALTER TABLE xelpa_ven.item_saida_produto
  ADD COLUMN IF NOT EXISTS codigo_natureza_operacao   numeric(6),
  ADD COLUMN IF NOT EXISTS percentual_desconto        numeric(7,4),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_icms   varchar(3),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_ipi    varchar(3),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_pis    varchar(3),
  ADD COLUMN IF NOT EXISTS situacao_tributaria_cofins varchar(3),
  ADD COLUMN IF NOT EXISTS modalidade_icms            numeric(1),
  ADD COLUMN IF NOT EXISTS base_calculo_icms          numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms              numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms                 numeric(15,2),
  -- The ICMS base reduction (and the ST base's, for an item with an ST modality).
  ADD COLUMN IF NOT EXISTS aliquota_reducao           numeric(7,4),
  ADD COLUMN IF NOT EXISTS modalidade_icms_st         numeric(1),
  ADD COLUMN IF NOT EXISTS base_calculo_icms_st       numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms_st           numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms_st              numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_calculo_pis           numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_pis               numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_pis                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_calculo_cofins        numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_cofins            numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_cofins               numeric(15,2);

ALTER TABLE xelpa_ven.item_saida_produto_lote
  ADD COLUMN IF NOT EXISTS id_item_saida_produto_lote numeric(12),
  ADD COLUMN IF NOT EXISTS peso                       numeric(15,4);

-- Returns of purchases to suppliers: the supplier, transport and operation of the return, and its
-- lines (cattle first, then materials) with the taxes as the return was typed.
ALTER TABLE xelpa_mat.nota_devolucao
  ADD COLUMN IF NOT EXISTS codigo_fornecedor        numeric(12),
  ADD COLUMN IF NOT EXISTS uf_placa                 varchar(2),
  ADD COLUMN IF NOT EXISTS especie_volumes          varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_natureza_operacao numeric(6);

ALTER TABLE xelpa_mat.item_nota_devolucao
  ADD COLUMN IF NOT EXISTS sequencial_item_nota_devolucao numeric(12),
  ADD COLUMN IF NOT EXISTS valor_unitario                 numeric(15,4),
  ADD COLUMN IF NOT EXISTS codigo_natureza_operacao       numeric(6);

ALTER TABLE xelpa_pec.item_nota_devolucao
  ADD COLUMN IF NOT EXISTS sequencial_nota_devolucao numeric(12),
  ADD COLUMN IF NOT EXISTS descricao                 varchar,
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida     varchar(6),
  ADD COLUMN IF NOT EXISTS quantidade                numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_unitario            numeric(15,4);


-- Milk received from cooperative members: each reception's lines and their composition lines, by
-- milk type, with the converted quantity and the price paid.
ALTER TABLE xelpa_coop.item_recebimento
  ADD COLUMN IF NOT EXISTS id_recebimento_leite  numeric(12),
  ADD COLUMN IF NOT EXISTS id_leite              numeric(12),
  ADD COLUMN IF NOT EXISTS quantidade_convertida numeric(15,4),
  ADD COLUMN IF NOT EXISTS preco_unitario        numeric(15,4);

ALTER TABLE xelpa_coop.item_recebimento_composicao
  ADD COLUMN IF NOT EXISTS id_leite              numeric(12),
  ADD COLUMN IF NOT EXISTS quantidade_convertida numeric(15,4),
  ADD COLUMN IF NOT EXISTS preco_unitario        numeric(15,4);

-- The ICMS rate of the freight that an invoiced sale's observations state
-- (PARAMETROS.IMPRIME_ICMS_FRETE_NOTA 1).
ALTER TABLE xelpa_ven.parametros ADD COLUMN IF NOT EXISTS aliquota_frete numeric(7,4);

-- The sales price tables, by number: CONFIG_XELPA.TABELA_PAUTA names the one that holds the
-- products' list values ("pauta fiscal"), which an invoiced sale below them states per item.
CREATE TABLE IF NOT EXISTS xelpa_ven.tabela_preco_produto (
  id_tabela_preco_produto numeric(12)   PRIMARY KEY,
  codigo_tabela           numeric(4)    NOT NULL,
  sequencial_produto      numeric(12)   NOT NULL,
  preco                   numeric(15,4) NOT NULL
);
CREATE INDEX IF NOT EXISTS tabela_preco_produto_produto
  ON xelpa_ven.tabela_preco_produto (codigo_tabela, sequencial_produto);
GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_ven.tabela_preco_produto TO xelpa_user;
