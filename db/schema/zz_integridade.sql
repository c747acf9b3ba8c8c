-- Integrity of the inbound invoices: the rows that belong to an invoice refer to it, and the keys
-- that the data model says are unique are unique, whoever writes. Loaded after every schema, since
-- the references span schemas. The rules are in docs/database.md ("Integrity").

-- ---------------------------------------------------------------------------------------------
-- Rows that belong to an invoice. The register deletes an invoice by its header row alone, and an
-- item by its item row: what belongs to them goes with them (ON DELETE CASCADE), so a delete of
-- the module never fails and no writer leaves a row without its invoice. A purchase-order link
-- is the exception: the register refuses to delete an invoice that has one, and so does the
-- database.
-- ---------------------------------------------------------------------------------------------

ALTER TABLE xelpa_mat.item_entrada
  ADD CONSTRAINT fk_item_entrada_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_mat.tributacao_entrada
  ADD CONSTRAINT fk_tributacao_entrada_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_mat.nota_entrada_custo
  ADD CONSTRAINT fk_nota_entrada_custo_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_mat.objeto_custo_item_entrada
  ADD CONSTRAINT fk_objeto_custo_item_entrada_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_fin.titulo_pagar
  ADD CONSTRAINT fk_titulo_pagar_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_mat.vencimentos_nota
  ADD CONSTRAINT fk_vencimentos_nota_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE,
  ADD CONSTRAINT fk_vencimentos_nota_titulo FOREIGN KEY (sequencial_titulo_pagar)
      REFERENCES xelpa_fin.titulo_pagar ON DELETE CASCADE;
ALTER TABLE xelpa_mat.ordem_compra_entregue
  ADD CONSTRAINT fk_ordem_compra_entregue_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada;

-- The invoice's other rows: divergence approvals and divergences (with the occurrence items of a
-- divergence), its NF-e text file, stock adjustments, return and transfer links, asset notes,
-- attachments, compensations, referenced documents, commercial-invoice shares, cattle-order
-- links, and a freight invoice's apportionment. A goods invoice that another invoice apportions
-- freight to or references is not deleted under it: the register refuses first, and so does the
-- database. A supply order attached to the invoice is released.
DO $$
DECLARE
  v record;
BEGIN
  FOR v IN
    SELECT ('xelpa_mat.' || t)::regclass AS tabela, 'sequencial_nota_entrada' AS coluna,
           'xelpa_mat.nota_entrada' AS pai, 'CASCADE' AS acao, t || '_nota' AS nome
      FROM unnest(ARRAY[
        'aprovacao_divergencia_workflow', 'arquivo_texto_nfe_entrada', 'conta_corrente_estoque_ajuste',
        'entrada_nota_devolucao', 'entrada_transferencia', 'historico_nota_equipamento', 'nota_entrada_anexos',
        'nota_entrada_compensacao', 'nota_entrada_divergencia', 'nota_entrada_documentos', 'nota_entrada_invoice',
        'nota_entrada_ordem_compra_gado']) t
    UNION ALL
    -- Documents of other modules that the invoice booked (a supply order attached to it, milk
    -- receptions, a cattle settlement's invoice, an export container, the retained ICMS-ST control,
    -- a customer return) stay, no longer booked: the reference is cleared.
    SELECT t::regclass, 'sequencial_nota_entrada', 'xelpa_mat.nota_entrada', 'SET NULL',
           split_part(t, '.', 2) || '_nota'
      FROM unnest(ARRAY[
        'xelpa_fis.cte_viagem_abastecimento', 'xelpa_coop.recebimento_leite', 'xelpa_pec.acerto_nota_fiscal',
        'xelpa_ven.container_export_indireta', 'xelpa_ven.controle_icmsst_retido', 'xelpa_ven.devolucao_cliente']) t
    UNION ALL
    -- A payable's own rows go with it (and so with the invoice that raised it).
    SELECT ('xelpa_fin.' || t)::regclass, 'sequencial_titulo_pagar', 'xelpa_fin.titulo_pagar', 'CASCADE',
           t || '_titulo'
      FROM unnest(ARRAY['custo_titulo_pagar', 'titulo_pagar_anexos', 'titulo_pagar_aprovacao',
                        'titulo_pagar_modalidade', 'historico_ocorrencia']) t
    UNION ALL
    -- The money documents that name a payable keep it: a payable that a payment, a reversal, an
    -- electronic-payment item, an advance, an exchange contract, a trip advance, an account
    -- movement, a settlement, a rebate, a compensation or an invoice's contract instalment names
    -- is not deleted. Checked at the end of the statement, so a delete that takes those rows
    -- along (an invoice with its compensations) passes.
    SELECT t::regclass, c, 'xelpa_fin.titulo_pagar', 'NO ACTION', split_part(t, '.', 2) || '_' || c
      FROM (VALUES ('xelpa_fin.adiantamento_fornecedor', 'sequencial_titulo_pagar'),
                   ('xelpa_fin.contrato_cambio', 'sequencial_titulo_pagar'),
                   ('xelpa_fin.estorno_pagamento_titulo', 'sequencial_titulo_pagar'),
                   ('xelpa_fin.historico_cancelamento_pagfor', 'sequencial_titulo_pagar'),
                   ('xelpa_fin.item_pagamento_eletronico', 'sequencial_titulo_pagar'),
                   ('xelpa_fin.pagamento_fatura', 'sequencial_titulo_pagar'),
                   ('xelpa_fin.pagamento_tit_com_adiantamento', 'sequencial_titulo_pagar'),
                   ('xelpa_fin.pagamento_tit_com_adiantamento', 'sequencial_titulo_adiantamento'),
                   ('xelpa_fin.pagamento_titulo', 'sequencial_titulo_pagar'),
                   ('xelpa_ger.pagamento_fatura_wf', 'sequencial_titulo_pagar'),
                   ('xelpa_mat.nota_devolucao_abatimento', 'sequencial_titulo_pagar'),
                   ('xelpa_mat.nota_entrada', 'sequencial_titulo_pagar'),
                   ('xelpa_mat.nota_entrada_compensacao', 'sequencial_titulo_pagar'),
                   ('xelpa_pec.acerto_forma_pagamento', 'sequencial_titulo_pagar'),
                   ('xelpa_ven.adiantamento_viagem', 'sequencial_titulo_pagar'),
                   ('xelpa_ven.conta_corrente_entidade', 'sequencial_titulo_pagar')) r (t, c)
  LOOP
    EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I FOREIGN KEY (%I) REFERENCES %s ON DELETE %s',
                   v.tabela, 'fk_' || v.nome, v.coluna, v.pai, v.acao);
    -- The reference finds the rows through an index that leads with its column.
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_index i
                    WHERE i.indrelid = v.tabela
                      AND i.indkey[0] = (SELECT a.attnum FROM pg_catalog.pg_attribute a
                                          WHERE a.attrelid = i.indrelid AND a.attname = v.coluna)) THEN
      EXECUTE format('CREATE INDEX %I ON %s (%I)', v.nome, v.tabela, v.coluna);
    END IF;
  END LOOP;
END;
$$;
ALTER TABLE xelpa_mat.nota_entrada_ocorr_item
  ADD CONSTRAINT fk_nota_entrada_ocorr_item_divergencia FOREIGN KEY (id_nota_entrada_divergencia)
      REFERENCES xelpa_mat.nota_entrada_divergencia ON DELETE CASCADE;
ALTER TABLE xelpa_mat.frete_nota_entrada
  ADD CONSTRAINT fk_frete_nota_entrada_frete FOREIGN KEY (sequencial_nota_frete)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE,
  ADD CONSTRAINT fk_frete_nota_entrada_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada;
ALTER TABLE xelpa_mat.nota_entrada_documentos
  ADD CONSTRAINT fk_nota_entrada_documentos_relacionada FOREIGN KEY (nota_entrada_relacionada)
      REFERENCES xelpa_mat.nota_entrada;
ALTER TABLE xelpa_pec.item_descricao_nota
  ADD CONSTRAINT fk_item_descricao_nota_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_pec.item_especie_nota
  ADD CONSTRAINT fk_item_especie_nota_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE;

ALTER TABLE xelpa_fin.historico_ocorrencia
  ADD CONSTRAINT fk_historico_ocorrencia_nota FOREIGN KEY (sequencial_nota_entrada)
      REFERENCES xelpa_mat.nota_entrada ON DELETE CASCADE;

-- The item's own rows: additions, assets and their CIAP instalments, withholding processes.
ALTER TABLE xelpa_mat.item_entrada_adicao
  ADD CONSTRAINT fk_item_entrada_adicao_item FOREIGN KEY (sequencial_item_entrada)
      REFERENCES xelpa_mat.item_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_mat.item_entrada_bem
  ADD CONSTRAINT fk_item_entrada_bem_item FOREIGN KEY (sequencial_item_entrada)
      REFERENCES xelpa_mat.item_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_mat.item_entrada_bem_ciap
  ADD CONSTRAINT fk_item_entrada_bem_ciap_item FOREIGN KEY (sequencial_item_entrada)
      REFERENCES xelpa_mat.item_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_mat.item_entrada_processo
  ADD CONSTRAINT fk_item_entrada_processo_item FOREIGN KEY (sequencial_item_entrada)
      REFERENCES xelpa_mat.item_entrada ON DELETE CASCADE;
-- ... its lots, lots transferred, components and asset locations.
ALTER TABLE xelpa_mat.lote_validade
  ADD CONSTRAINT fk_lote_validade_item FOREIGN KEY (sequencial_item_entrada)
      REFERENCES xelpa_mat.item_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_mat.lote_validade_transferencia
  ADD CONSTRAINT fk_lote_validade_transferencia_item FOREIGN KEY (sequencial_item_entrada)
      REFERENCES xelpa_mat.item_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_mat.item_entrada_composto
  ADD CONSTRAINT fk_item_entrada_composto_item FOREIGN KEY (sequencial_item_entrada)
      REFERENCES xelpa_mat.item_entrada ON DELETE CASCADE;
ALTER TABLE xelpa_fis.localizacao_bem
  ADD CONSTRAINT fk_localizacao_bem_item FOREIGN KEY (sequencial_item_entrada)
      REFERENCES xelpa_mat.item_entrada ON DELETE CASCADE;

-- An invoice always belongs to a company: one without would be every user's.
ALTER TABLE xelpa_mat.nota_entrada ALTER COLUMN codigo_empresa SET NOT NULL;

-- A cascade finds the rows of the deleted parent through these (the others have theirs in
-- zz_indexes.sql or in their primary key).
CREATE INDEX vencimentos_nota_titulo ON xelpa_mat.vencimentos_nota (sequencial_titulo_pagar);
CREATE INDEX item_entrada_adicao_item ON xelpa_mat.item_entrada_adicao (sequencial_item_entrada);
CREATE INDEX IF NOT EXISTS frete_nota_entrada_nota ON xelpa_mat.frete_nota_entrada (sequencial_nota_entrada);
CREATE INDEX IF NOT EXISTS frete_nota_entrada_frete ON xelpa_mat.frete_nota_entrada (sequencial_nota_frete);
CREATE INDEX IF NOT EXISTS nota_entrada_documentos_relacionada
  ON xelpa_mat.nota_entrada_documentos (nota_entrada_relacionada);
CREATE INDEX IF NOT EXISTS nota_entrada_ocorr_item_divergencia
  ON xelpa_mat.nota_entrada_ocorr_item (id_nota_entrada_divergencia);
CREATE INDEX IF NOT EXISTS lote_validade_transferencia_item ON xelpa_mat.lote_validade_transferencia (sequencial_item_entrada);
CREATE INDEX IF NOT EXISTS item_entrada_composto_item ON xelpa_mat.item_entrada_composto (sequencial_item_entrada);
CREATE INDEX IF NOT EXISTS localizacao_bem_item ON xelpa_fis.localizacao_bem (sequencial_item_entrada);

-- ---------------------------------------------------------------------------------------------
-- Unique keys
-- ---------------------------------------------------------------------------------------------

-- A document is booked once: one live invoice per company and access key. Cancelled ('C') and
-- denied ('R') invoices keep their key beside the live one that replaced them.
CREATE UNIQUE INDEX nota_entrada_chave_viva ON xelpa_mat.nota_entrada (codigo_empresa, chave_acesso_nfe)
 WHERE chave_acesso_nfe IS NOT NULL AND coalesce(situacao, 'A') NOT IN ('C', 'R');

-- The plant's own NF-e: a number of a company's series is issued once, whatever became of it.
CREATE UNIQUE INDEX nota_fiscal_numero_proprio ON xelpa_nfe.nota_fiscal (codigo_empresa, serie, numero_documento)
 WHERE emitente = 0;

-- Remembered mappings: one answer per key. A supplier's product code names one material; a
-- category maps each tax situation and CFOP it receives to one of its own.
ALTER TABLE xelpa_mat.material_fornecedor
  ADD CONSTRAINT uk_material_fornecedor_codigo UNIQUE (codigo_fornecedor, codigo_material_fornecedor);
ALTER TABLE xelpa_mat.depara_situacao_tributaria
  ADD CONSTRAINT uk_depara_st UNIQUE (sequencial_categoria_entrada, codigo_st_de);
ALTER TABLE xelpa_mat.depara_situacao_tributaria_ipi
  ADD CONSTRAINT uk_depara_st_ipi UNIQUE (sequencial_categoria_entrada, codigo_situacao_ipi_de);
ALTER TABLE xelpa_mat.depara_st_pis_cofins
  ADD CONSTRAINT uk_depara_st_pis_cofins UNIQUE (sequencial_categoria_entrada, codigo_st_pis_cofins_de);
ALTER TABLE xelpa_mat.depara_natureza_operacao
  ADD CONSTRAINT uk_depara_natureza_operacao UNIQUE (sequencial_categoria_entrada, codigo_natureza_operacao_de);

-- The numbers that the module's own layouts print on an inbound invoice (USO_INTERNO 'I'): one per
-- company and series (no series is one series), whatever became of the invoice.
CREATE UNIQUE INDEX nota_entrada_numero_impresso
    ON xelpa_mat.nota_entrada (codigo_empresa, coalesce(serie, ''), nota_entrada)
 WHERE uso_interno = 'I';
