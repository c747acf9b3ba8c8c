-- Indexes of the inbound-invoice register's queries. Loaded after every schema, since they span
-- schemas. The reasons are in docs/database.md ("Indexes").

-- Trigram operator classes: the access-key search "containing" a typed fragment.
CREATE EXTENSION IF NOT EXISTS pg_trgm;

-- The list: company and entry period (every search but the key's keeps the period), the period
-- alone for "every permitted company", the access key in any state and period (equal, starting,
-- ending or containing), the number, the parties.
CREATE INDEX nota_entrada_empresa_entrada ON xelpa_mat.nota_entrada (codigo_empresa, data_entrada);
CREATE INDEX nota_entrada_data_entrada ON xelpa_mat.nota_entrada (data_entrada);
CREATE INDEX nota_entrada_chave_acesso ON xelpa_mat.nota_entrada (chave_acesso_nfe varchar_pattern_ops);
CREATE INDEX nota_entrada_chave_acesso_trgm ON xelpa_mat.nota_entrada USING gin (chave_acesso_nfe public.gin_trgm_ops);
CREATE INDEX nota_entrada_numero ON xelpa_mat.nota_entrada (nota_entrada, codigo_empresa);
CREATE INDEX nota_entrada_fornecedor ON xelpa_mat.nota_entrada (codigo_fornecedor);
CREATE INDEX nota_entrada_cliente ON xelpa_mat.nota_entrada (codigo_cliente);
CREATE INDEX nota_entrada_nota_fiscal ON xelpa_mat.nota_entrada (id_nota_fiscal);

-- Parties by CNPJ/CPF (stored as digits): the emitter search and the supplier/client lookups.
CREATE INDEX fornecedor_cgc ON xelpa_mat.fornecedor (cgc);
CREATE INDEX cliente_cgc ON xelpa_fin.cliente (cgc);

-- Rows joined to each invoice of the list: latest manifest event of the key, Multi CT-e items of
-- the key, customer returns, transfers; the category permission.
CREATE INDEX historico_manifesto_chave ON xelpa_nfe.historico_manifesto (chave_acesso, id_historico_manifesto);
-- The inbox row of a key: a received document's XML and manifest events are seen through it.
CREATE INDEX mde_consultaretorno_chave ON xelpa_fis.mde_consultaretorno (chave);
CREATE INDEX item_multicte_chave ON xelpa_ven.item_multicte (cte_chave_acesso);
CREATE INDEX devolucao_cliente_nota_entrada ON xelpa_ven.devolucao_cliente (sequencial_nota_entrada);
CREATE INDEX entrada_transferencia_nota ON xelpa_mat.entrada_transferencia (sequencial_nota_entrada);
CREATE INDEX categoria_entrada_usuario_categoria
  ON xelpa_mat.categoria_entrada_usuario (sequencial_categoria_entrada, usuario);

-- The editor's rows of one invoice, the header's reception check and the referenced-note state.
CREATE INDEX item_entrada_nota ON xelpa_mat.item_entrada (sequencial_nota_entrada);
-- A material's items across invoices: its average cost (xelpa_mat.custo_medio) in the item list.
CREATE INDEX item_entrada_material ON xelpa_mat.item_entrada (codigo_material);
CREATE INDEX nota_entrada_documentos_nota ON xelpa_mat.nota_entrada_documentos (sequencial_nota_entrada);
CREATE INDEX nota_entrada_custo_nota ON xelpa_mat.nota_entrada_custo (sequencial_nota_entrada);
CREATE INDEX recepcao_produto_nota ON xelpa_ven.recepcao_produto (numero_nota_entrada, serie);
CREATE INDEX conta_contabil_pai ON xelpa_fis.conta_contabil (codigo_conta_contabil_pai);

-- Entry tax rules: every lookup ranks the rules of one entry category (and, for ICMS, one pair of
-- states); an item's lookup only those of its classification or of none (Null read as 0).
CREATE INDEX parametro_imp_ent_icms_categoria
  ON xelpa_fis.parametro_imp_ent_icms (sequencial_categoria_entrada, uf_origem, uf_destino,
                                       coalesce(id_classificacao_fiscal, 0));
CREATE INDEX parametro_imp_ent_ipi_categoria
  ON xelpa_fis.parametro_imp_ent_ipi (sequencial_categoria_entrada, coalesce(id_classificacao_fiscal, 0));
CREATE INDEX parametro_imp_ent_piscofins_categoria
  ON xelpa_fis.parametro_imp_ent_piscofins (sequencial_categoria_entrada, coalesce(id_classificacao_fiscal, 0));

-- The item list of the editor, read set-based: each item's withholding processes, the supplier's
-- codes of the invoice's supplier, the suppliers of an exporter.
CREATE INDEX item_entrada_processo_item ON xelpa_mat.item_entrada_processo (sequencial_item_entrada);
CREATE INDEX material_fornecedor_fornecedor ON xelpa_mat.material_fornecedor (codigo_fornecedor, codigo_material);
CREATE INDEX fornecedor_entidade ON xelpa_mat.fornecedor (id_entidade);

-- The editor's tabs of one invoice: tax book, payables and their cost rows and attachments, the
-- items' cost distribution (by invoice, material and storeroom), lots, assets and CIAP instalments,
-- freight apportionment, asset notes, attachments.
CREATE INDEX tributacao_entrada_nota ON xelpa_mat.tributacao_entrada (sequencial_nota_entrada);
CREATE INDEX titulo_pagar_nota ON xelpa_fin.titulo_pagar (sequencial_nota_entrada);
CREATE INDEX custo_titulo_pagar_titulo ON xelpa_fin.custo_titulo_pagar (sequencial_titulo_pagar);
CREATE INDEX titulo_pagar_anexos_titulo ON xelpa_fin.titulo_pagar_anexos (sequencial_titulo_pagar);
CREATE INDEX objeto_custo_item_entrada_nota
  ON xelpa_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado);
CREATE INDEX lote_validade_item ON xelpa_mat.lote_validade (sequencial_item_entrada);
CREATE INDEX item_entrada_bem_item ON xelpa_mat.item_entrada_bem (sequencial_item_entrada);
CREATE INDEX item_entrada_bem_ciap_item ON xelpa_mat.item_entrada_bem_ciap (sequencial_item_entrada);
CREATE INDEX frete_nota_entrada_frete ON xelpa_mat.frete_nota_entrada (sequencial_nota_frete);
CREATE INDEX historico_nota_equipamento_nota ON xelpa_mat.historico_nota_equipamento (sequencial_nota_entrada);
CREATE INDEX nota_entrada_anexos_nota ON xelpa_mat.nota_entrada_anexos (sequencial_nota_entrada);
