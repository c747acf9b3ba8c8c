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

-- A cascade finds the rows of the deleted parent through these (the others have theirs in
-- zz_indexes.sql or in their primary key).
CREATE INDEX vencimentos_nota_titulo ON xelpa_mat.vencimentos_nota (sequencial_titulo_pagar);
CREATE INDEX item_entrada_adicao_item ON xelpa_mat.item_entrada_adicao (sequencial_item_entrada);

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
