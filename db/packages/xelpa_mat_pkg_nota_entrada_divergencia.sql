-- Stand-in for the invoice package's divergence routines: the comparison of an invoice with its
-- physical reception (one row per material of the invoice) and the check that records the
-- differences beyond the tolerance as divergences. Only an invoice with a physical reception is
-- compared. The check replaces its own pending rows (kind 'RF') and leaves every other row, and
-- every resolved one, as it finds them.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_nota_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_nota_entrada TO xelpa_user;

CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_nota_entrada_divergencia;
GRANT USAGE, SELECT ON SEQUENCE xelpa_mat.sq_nota_entrada_divergencia TO xelpa_user;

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
  linhas AS (
    SELECT it.codigo_material, m.nome::varchar descricao_material, it.unidade_entrada::varchar,
           nota.tolerancia, it.qtde qtde_nota, it.peso peso_nota,
           COALESCE(r.qtde, 0) qtde_recepcao, COALESCE(r.peso, 0) peso_recepcao
      FROM itens it
      CROSS JOIN nota
      LEFT JOIN recepcao r ON r.codigo_material = it.codigo_material
      LEFT JOIN xelpa_mat.material m ON m.codigo_material = it.codigo_material
     WHERE EXISTS (SELECT 1 FROM xelpa_ven.recepcao_produto rp
                    WHERE rp.numero_nota_entrada = nota.nota_entrada AND rp.serie = nota.serie
                      AND rp.codigo_empresa = nota.codigo_empresa))
  SELECT l.codigo_material, l.descricao_material, l.unidade_entrada, l.tolerancia, l.qtde_nota,
         l.peso_nota, l.qtde_recepcao, l.peso_recepcao, 0::numeric, 0::numeric, 0::numeric, 0::numeric,
         0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric, 0::numeric,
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

GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_nota_entrada.ppl_divergencia_nota(numeric),
  xelpa_mat_pkg_nota_entrada.validar_nota(numeric) TO xelpa_user;
