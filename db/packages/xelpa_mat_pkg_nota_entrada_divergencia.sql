-- Stand-in for the invoice package's divergence routines: what moved each material of an invoice
-- (the conference's sources), the comparison of the invoice with its physical reception (one row
-- per material of the invoice) and the check that records the differences beyond the tolerance as
-- divergences. Only an invoice with a physical reception is compared. The check replaces its own
-- pending rows (kind 'RF') and leaves every other row, and every resolved one, as it finds them.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_nota_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_nota_entrada TO xelpa_user;

CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_nota_entrada_divergencia;
GRANT USAGE, SELECT ON SEQUENCE xelpa_mat.sq_nota_entrada_divergencia TO xelpa_user;

-- One row per movement of a material for the invoice, each source in its own columns and zero
-- elsewhere: receptions of materials and of products (of the invoice's company, number and series;
-- of products also of its party's entity), returned lots and re-invoiced order items of its
-- occurrence reports (re-invoicing only by a report without physical reception), closed complement
-- invoices of the same company and party (their boxes and quantity), its return invoices whose
-- outbound invoice is issued ('I': the return's lines as typed, and the outbound invoice's own
-- lines) and its manual stock adjustments in ('E') and out ('S'), in kilograms and pieces as
-- recorded. A received product counts as the sum of its composition when packed by composition,
-- as 1 when it does not count shipped quantities, else as its quantity (1 when zero); one received
-- in place of another (its product group) counts for the replaced product when only that one is a
-- component. Weights count only for materials measured in KG, adjustments as recorded.
-- `codigo_material_pai` is the greatest item material of the invoice whose composition has the
-- material, Null for a material that is no component.
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_nota_entrada.movimentos_conferencia(p_sequencial_nota numeric)
RETURNS TABLE (codigo_material_pai numeric, codigo_material numeric, qtde_recepcao numeric,
               peso_recepcao numeric, qtde_refaturamento numeric, peso_refaturamento numeric,
               qtde_complemento numeric, peso_complemento numeric, qtde_devolucao numeric,
               peso_devolucao numeric, quantidade_saida numeric, peso_saida numeric,
               ajuste_entrada numeric, ajuste_entrada_pc numeric, ajuste_saida numeric,
               ajuste_saida_pc numeric)
LANGUAGE sql STABLE AS $$
  WITH nota AS (
    SELECT n.sequencial_nota_entrada, n.codigo_empresa, n.nota_entrada, n.serie, n.codigo_fornecedor,
           n.codigo_cliente, COALESCE(fo.id_entidade, cl.id_entidade) id_entidade
      FROM xelpa_mat.nota_entrada n
      LEFT JOIN xelpa_mat.fornecedor fo ON fo.codigo_fornecedor = n.codigo_fornecedor
      LEFT JOIN xelpa_fin.cliente cl ON cl.codigo_cliente = n.codigo_cliente
     WHERE n.sequencial_nota_entrada = p_sequencial_nota),
  pais AS (
    SELECT c.codigo_material_componente, MAX(ie.codigo_material) codigo_material_pai
      FROM xelpa_mat.item_entrada ie
      JOIN xelpa_mat.item_entrada_composto c ON c.sequencial_item_entrada = ie.sequencial_item_entrada
     WHERE ie.sequencial_nota_entrada = p_sequencial_nota
     GROUP BY c.codigo_material_componente),
  recepcoes AS (
    SELECT r.id_recepcao_produto, r.id_entidade
      FROM nota
      JOIN xelpa_ven.recepcao_produto r ON r.numero_nota_entrada = nota.nota_entrada AND r.serie = nota.serie
       AND r.codigo_empresa = nota.codigo_empresa),
  produtos_recebidos AS (
    SELECT ip.sequencial_produto, ip.quantidade, ip.peso, 1 substitui
      FROM nota
      JOIN recepcoes r ON r.id_entidade = nota.id_entidade
      JOIN xelpa_ven.item_recepcao_produto ip ON ip.id_recepcao_produto = r.id_recepcao_produto
    UNION ALL
    SELECT ild.sequencial_produto, ild.quantidade, ild.peso, 0
      FROM nota
      JOIN xelpa_ven.boletim_ocorrencia_dev b ON b.sequencial_nota_entrada = nota.sequencial_nota_entrada
      JOIN xelpa_ven.lote_devolucao l ON l.id_boletim_ocorrencia_dev = b.id_boletim_ocorrencia_dev
      JOIN xelpa_ven.item_lote_devolucao ild ON ild.id_lote_devolucao = l.id_lote_devolucao),
  devolucoes AS (
    SELECT d.sequencial_nota_devolucao, d.sequencial_nota_saida
      FROM xelpa_mat.entrada_nota_devolucao e
      JOIN xelpa_mat.nota_devolucao d ON d.sequencial_nota_devolucao = e.sequencial_nota_devolucao
      JOIN xelpa_mat.nota_saida ns ON ns.sequencial_nota_saida = d.sequencial_nota_saida AND ns.situacao = 'I'
     WHERE e.sequencial_nota_entrada = p_sequencial_nota),
  fontes (codigo_material, qtde_recepcao, peso_recepcao, qtde_refaturamento, peso_refaturamento,
          qtde_complemento, peso_complemento, qtde_devolucao, peso_devolucao, quantidade_saida, peso_saida,
          ajuste_entrada, ajuste_entrada_pc, ajuste_saida, ajuste_saida_pc) AS (
    SELECT im.codigo_material, COALESCE(im.quantidade, 0), COALESCE(im.peso, 0), 0, 0, 0, 0, 0, 0, 0, 0,
           0, 0, 0, 0
      FROM recepcoes r
      JOIN xelpa_ven.item_recepcao_material im ON im.id_recepcao_produto = r.id_recepcao_produto
    UNION ALL
    SELECT COALESCE(s.codigo_material, p.codigo_material),
           CASE WHEN COALESCE(p.romaneio_composicao, 0) = 1
                THEN (SELECT COALESCE(SUM(cp.quantidade), 0) FROM xelpa_ven.composicao cp
                       WHERE cp.sequencial_produto = p.sequencial_produto)
                WHEN COALESCE(p.apuracao_quantidade_expedida, 0) = 0 THEN 1
                WHEN COALESCE(pr.quantidade, 0) = 0 THEN 1
                ELSE pr.quantidade END,
           COALESCE(pr.peso, 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
      FROM produtos_recebidos pr
      JOIN xelpa_ven.produto p ON p.sequencial_produto = pr.sequencial_produto
      LEFT JOIN LATERAL (
           SELECT MAX(ps.codigo_material) codigo_material
             FROM xelpa_ven.grupo_produto g
             JOIN xelpa_ven.produto ps ON ps.sequencial_produto = g.produto_substituido
             JOIN pais ON pais.codigo_material_componente = ps.codigo_material
            WHERE pr.substitui = 1 AND g.sequencial_produto = p.sequencial_produto
              AND NOT EXISTS (SELECT 1 FROM pais x WHERE x.codigo_material_componente = p.codigo_material)) s
        ON TRUE
    UNION ALL
    SELECT p.codigo_material, 0, 0, COALESCE(ipd.quantidade, 0), COALESCE(ipd.quantidade_peso, 0), 0, 0, 0, 0,
           0, 0, 0, 0, 0, 0
      FROM nota
      JOIN xelpa_ven.boletim_ocorrencia_dev b ON b.sequencial_nota_entrada = nota.sequencial_nota_entrada
       AND COALESCE(b.gera_refaturamento, 0) = 1 AND COALESCE(b.gera_recepcao_fisica, 0) = 0
      JOIN xelpa_ven.boletim_ocorrencia_dev_item bi ON bi.id_boletim_ocorrencia_dev = b.id_boletim_ocorrencia_dev
      JOIN xelpa_ven.item_pedido ipd ON ipd.sequencial_item_pedido = bi.sequencial_item_pedido
      JOIN xelpa_ven.produto p ON p.sequencial_produto = ipd.sequencial_produto
    UNION ALL
    SELECT ic.codigo_material, 0, 0, 0, 0, COALESCE(ic.quantidade_caixa, 0), COALESCE(ic.quantidade, 0), 0, 0,
           0, 0, 0, 0, 0, 0
      FROM nota
      JOIN xelpa_mat.nota_entrada nc ON nc.nota_complemento = nota.nota_entrada
       AND nc.codigo_empresa = nota.codigo_empresa AND nc.situacao = 'F'
       AND nc.codigo_fornecedor IS NOT DISTINCT FROM nota.codigo_fornecedor
       AND nc.codigo_cliente IS NOT DISTINCT FROM nota.codigo_cliente
      JOIN xelpa_mat.item_entrada ic ON ic.sequencial_nota_entrada = nc.sequencial_nota_entrada
    UNION ALL
    SELECT id.codigo_material, 0, 0, 0, 0, 0, 0, COALESCE(id.quantidade, 0), COALESCE(id.peso, 0), 0, 0,
           0, 0, 0, 0
      FROM devolucoes d
      JOIN xelpa_mat.item_nota_devolucao id ON id.sequencial_nota_devolucao = d.sequencial_nota_devolucao
    UNION ALL
    SELECT ins.codigo_material, 0, 0, 0, 0, 0, 0, 0, 0, COALESCE(ins.quantidade, 0), COALESCE(ins.peso, 0),
           0, 0, 0, 0
      FROM devolucoes d
      JOIN xelpa_mat.item_nota_servico ins ON ins.sequencial_nota_saida = d.sequencial_nota_saida
    UNION ALL
    SELECT a.codigo_material, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
           CASE WHEN a.operacao = 'E' THEN COALESCE(a.peso, 0) ELSE 0 END,
           CASE WHEN a.operacao = 'E' THEN COALESCE(a.quantidade, 0) ELSE 0 END,
           CASE WHEN a.operacao = 'S' THEN COALESCE(a.peso, 0) ELSE 0 END,
           CASE WHEN a.operacao = 'S' THEN COALESCE(a.quantidade, 0) ELSE 0 END
      FROM xelpa_mat.conta_corrente_estoque_ajuste a
     WHERE a.sequencial_nota_entrada = p_sequencial_nota AND a.operacao IN ('E', 'S'))
  SELECT pais.codigo_material_pai, f.codigo_material, f.qtde_recepcao,
         CASE WHEN kg.kg THEN f.peso_recepcao ELSE 0 END, f.qtde_refaturamento,
         CASE WHEN kg.kg THEN f.peso_refaturamento ELSE 0 END, f.qtde_complemento,
         CASE WHEN kg.kg THEN f.peso_complemento ELSE 0 END, f.qtde_devolucao,
         CASE WHEN kg.kg THEN f.peso_devolucao ELSE 0 END, f.quantidade_saida,
         CASE WHEN kg.kg THEN f.peso_saida ELSE 0 END, f.ajuste_entrada, f.ajuste_entrada_pc, f.ajuste_saida,
         f.ajuste_saida_pc
    FROM fontes f
    LEFT JOIN pais ON pais.codigo_material_componente = f.codigo_material
    LEFT JOIN xelpa_mat.material m ON m.codigo_material = f.codigo_material
   CROSS JOIN LATERAL (SELECT COALESCE(upper(m.codigo_unidade_medida) = 'KG', false) kg) kg
$$;

CREATE OR REPLACE FUNCTION xelpa_mat_pkg_nota_entrada.ppl_divergencia_nota(p_sequencial_nota numeric)
RETURNS TABLE (codigo_material numeric, descricao_material varchar, unidade_entrada varchar,
               tolerancia numeric, qtde_nota numeric, peso_nota numeric, qtde_recepcao numeric,
               peso_recepcao numeric, qtde_refaturamento numeric, peso_refaturamento numeric,
               ajuste_entrada numeric, ajuste_entrada_pc numeric, ajuste_saida numeric,
               ajuste_saida_pc numeric, quantidade_saida numeric, peso_saida numeric,
               peso_nf_complemento numeric, qtde_nf_complemento numeric, peso_nf_devolucao numeric,
               qtde_nf_devolucao numeric, diferenca_qtde numeric, diferenca_peso numeric,
               diferenca_ajuste_manual numeric, como_resolver varchar)
LANGUAGE sql STABLE AS $$
  WITH nota AS (
    SELECT n.sequencial_nota_entrada, n.codigo_empresa, n.nota_entrada, n.serie,
           COALESCE(p.limite_quebra_peso, 0) tolerancia
      FROM xelpa_mat.nota_entrada n
      LEFT JOIN xelpa_ven.parametros p ON p.codigo_empresa = n.codigo_empresa
     WHERE n.sequencial_nota_entrada = p_sequencial_nota),
  recepcao AS (
    SELECT im.codigo_material, SUM(COALESCE(im.quantidade, 0)) qtde, SUM(COALESCE(im.peso, 0)) peso
      FROM nota
      JOIN xelpa_ven.recepcao_produto r
        ON r.numero_nota_entrada = nota.nota_entrada AND r.serie = nota.serie
       AND r.codigo_empresa = nota.codigo_empresa
      JOIN xelpa_ven.item_recepcao_material im ON im.id_recepcao_produto = r.id_recepcao_produto
     GROUP BY im.codigo_material),
  itens AS (
    SELECT i.codigo_material, MAX(i.unidade_entrada) unidade_entrada,
           SUM(CASE WHEN upper(i.unidade_entrada) = 'KG' THEN COALESCE(i.quantidade_caixa, 0)
                    ELSE COALESCE(i.quantidade, 0) END) qtde,
           SUM(CASE WHEN upper(i.unidade_entrada) = 'KG' THEN COALESCE(i.quantidade, 0) ELSE 0 END) peso
      FROM xelpa_mat.item_entrada i
     WHERE i.sequencial_nota_entrada = p_sequencial_nota
     GROUP BY i.codigo_material),
  -- What explains the difference, per invoice material: a material's own movements, and those of
  -- the components of a composite item under it.
  movimentos AS (
    SELECT CASE WHEN f.codigo_material IN (SELECT codigo_material FROM itens) THEN f.codigo_material
                ELSE f.codigo_material_pai END codigo_material,
           SUM(f.qtde_refaturamento) qtde_refaturamento, SUM(f.peso_refaturamento) peso_refaturamento,
           SUM(f.ajuste_entrada) ajuste_entrada, SUM(f.ajuste_entrada_pc) ajuste_entrada_pc,
           SUM(f.ajuste_saida) ajuste_saida, SUM(f.ajuste_saida_pc) ajuste_saida_pc,
           SUM(f.quantidade_saida) quantidade_saida, SUM(f.peso_saida) peso_saida,
           SUM(f.peso_complemento) peso_nf_complemento, SUM(f.qtde_complemento) qtde_nf_complemento,
           SUM(f.peso_devolucao) peso_nf_devolucao, SUM(f.qtde_devolucao) qtde_nf_devolucao
      FROM xelpa_mat_pkg_nota_entrada.movimentos_conferencia(p_sequencial_nota) f
     GROUP BY 1),
  linhas AS (
    SELECT it.codigo_material, m.nome::varchar descricao_material, it.unidade_entrada::varchar,
           nota.tolerancia, it.qtde qtde_nota, it.peso peso_nota,
           COALESCE(r.qtde, 0) qtde_recepcao, COALESCE(r.peso, 0) peso_recepcao,
           COALESCE(mv.qtde_refaturamento, 0) qtde_refaturamento,
           COALESCE(mv.peso_refaturamento, 0) peso_refaturamento,
           COALESCE(mv.ajuste_entrada, 0) ajuste_entrada, COALESCE(mv.ajuste_entrada_pc, 0) ajuste_entrada_pc,
           COALESCE(mv.ajuste_saida, 0) ajuste_saida, COALESCE(mv.ajuste_saida_pc, 0) ajuste_saida_pc,
           COALESCE(mv.quantidade_saida, 0) quantidade_saida, COALESCE(mv.peso_saida, 0) peso_saida,
           COALESCE(mv.peso_nf_complemento, 0) peso_nf_complemento,
           COALESCE(mv.qtde_nf_complemento, 0) qtde_nf_complemento,
           COALESCE(mv.peso_nf_devolucao, 0) peso_nf_devolucao,
           COALESCE(mv.qtde_nf_devolucao, 0) qtde_nf_devolucao
      FROM itens it
      CROSS JOIN nota
      LEFT JOIN recepcao r ON r.codigo_material = it.codigo_material
      LEFT JOIN movimentos mv ON mv.codigo_material = it.codigo_material
      LEFT JOIN xelpa_mat.material m ON m.codigo_material = it.codigo_material
     WHERE EXISTS (SELECT 1 FROM xelpa_ven.recepcao_produto rp
                    WHERE rp.numero_nota_entrada = nota.nota_entrada AND rp.serie = nota.serie
                      AND rp.codigo_empresa = nota.codigo_empresa))
  SELECT l.codigo_material, l.descricao_material, l.unidade_entrada, l.tolerancia, l.qtde_nota,
         l.peso_nota, l.qtde_recepcao, l.peso_recepcao, l.qtde_refaturamento, l.peso_refaturamento,
         l.ajuste_entrada, l.ajuste_entrada_pc, l.ajuste_saida, l.ajuste_saida_pc, l.quantidade_saida,
         l.peso_saida, l.peso_nf_complemento, l.qtde_nf_complemento, l.peso_nf_devolucao, l.qtde_nf_devolucao,
         l.qtde_recepcao - l.qtde_nota, l.peso_recepcao - l.peso_nota, abs(l.peso_recepcao - l.peso_nota),
         CASE WHEN abs(l.peso_recepcao - l.peso_nota) > l.peso_nota * l.tolerancia / 100
              THEN 'Ajustar a recepção física, ou emitir a nota de devolução ou de complemento da diferença.'
         END::varchar
    FROM linhas l
   ORDER BY l.codigo_material
$$;

CREATE OR REPLACE FUNCTION xelpa_mat_pkg_nota_entrada.validar_nota(p_sequencial_nota numeric)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM xelpa_mat.nota_entrada_divergencia d
   WHERE d.sequencial_nota_entrada = p_sequencial_nota AND d.tipo_divergencia = 'RF' AND d.situacao = 'P';
  -- Without a physical reception there is nothing to compare: the items are not added up.
  IF NOT EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada n
                   JOIN xelpa_ven.recepcao_produto rp
                     ON rp.numero_nota_entrada = n.nota_entrada AND rp.serie = n.serie
                    AND rp.codigo_empresa = n.codigo_empresa
                  WHERE n.sequencial_nota_entrada = p_sequencial_nota) THEN
    RETURN;
  END IF;
  INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, sequencial_nota_entrada, tipo,
                                                  situacao, tipo_divergencia, descricao, valor_a, valor_b)
  SELECT nextval('xelpa_mat.sq_nota_entrada_divergencia'), p_sequencial_nota, 'A', 'P', 'RF',
         'Peso da recepção física difere do peso da nota: material ' || r.codigo_material || ' - ' ||
           COALESCE(r.descricao_material, ''),
         r.peso_nota, r.peso_recepcao
    FROM xelpa_mat_pkg_nota_entrada.ppl_divergencia_nota(p_sequencial_nota) r
   WHERE r.como_resolver IS NOT NULL;
END $$;

GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_nota_entrada.movimentos_conferencia(numeric),
  xelpa_mat_pkg_nota_entrada.ppl_divergencia_nota(numeric),
  xelpa_mat_pkg_nota_entrada.validar_nota(numeric) TO xelpa_user;
