-- Stock and assets of the demo invoices:
--   - lots: every item of a material kept by lot and expiry date has one to three lots of its
--     material's product whose quantities add up to the item's stock quantity (the first lot half,
--     the second three tenths, the third the rest); a supplier's lot was made up to a month before
--     the invoice, one of the plant's own products coming back up to its shelf life before (a
--     chilled cut at most a week), and expires its shelf life after it was made;
--   - assets: every unit of an asset item of an invoice neither cancelled nor denied is an asset of
--     the invoice's company (machines and vehicles, coded from 1001), with its depreciation, cost
--     object and CIAP credit of the item's ICMS in 48 instalments that add up to it;
--   - asset history: each invoice of carcass-saw blades of company 1 notes the blade change on the
--     company's first carcass saw, which its cost distribution charges.
CREATE OR REPLACE FUNCTION xelpa_demo.gera_estoque(s bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada, sequencial_produto, quantidade,
                                       data_validade, numero_lote_fabrica, documento, etiqueta_impressa)
  SELECT row_number() OVER (ORDER BY x.sequencial_item_entrada, x.lote), x.sequencial_item_entrada,
         x.sequencial_produto,
         CASE WHEN x.lote = x.lotes THEN x.quantidade_und - x.antes ELSE x.parte END,
         (x.fabricacao + x.validade_dias)::timestamp(0),
         CASE WHEN x.propria THEN 'FD' || to_char(x.fabricacao, 'YYDDD') || '-' || x.lote
              ELSE 'L' || to_char(x.fabricacao, 'YYMMDD') || lpad((x.codigo_material % 100)::text, 2, '0')
                   || x.lote END,
         x.nota_entrada::text, 0
    FROM (SELECT i.sequencial_item_entrada, i.codigo_material, i.quantidade_und, n.nota_entrada, p.sequencial_produto,
                 m.validade_dias, m.tag = 'DEV' AS propria, l.lote, q.lotes,
                 CASE l.lote WHEN 1 THEN trunc(i.quantidade_und * 0.5) WHEN 2 THEN trunc(i.quantidade_und * 0.3) END
                   AS parte,
                 CASE l.lote WHEN 1 THEN 0 WHEN 2 THEN trunc(i.quantidade_und * 0.5)
                      ELSE trunc(i.quantidade_und * 0.5) + trunc(i.quantidade_und * 0.3) END AS antes,
                 n.data_emissao::date
                   - (CASE WHEN m.tag <> 'DEV'
                           THEN xelpa_demo.aleatorio(i.sequencial_item_entrada::bigint, s + 700 + l.lote) % 30
                           ELSE xelpa_demo.aleatorio(i.sequencial_item_entrada::bigint, s + 700 + l.lote)
                                % least(m.validade_dias / 4, 90) END)::integer AS fabricacao
            FROM xelpa_mat.item_entrada i
            JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
            JOIN xelpa_mat.material mm ON mm.codigo_material = i.codigo_material AND mm.utiliza_lote_validade = 'S'
            JOIN xelpa_demo.material m ON m.codigo_material = i.codigo_material
            JOIN LATERAL (SELECT p.sequencial_produto FROM xelpa_ven.produto p
                           WHERE p.codigo_material = i.codigo_material
                           ORDER BY p.sequencial_produto LIMIT 1) p ON true
           CROSS JOIN LATERAL (SELECT CASE WHEN i.quantidade_und < 10 THEN 1
                                           ELSE 1 + xelpa_demo.aleatorio(i.sequencial_item_entrada::bigint, s + 700) % 3
                                      END AS lotes) q
           CROSS JOIN LATERAL generate_series(1, q.lotes) AS l (lote)) x;
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_lote_validade', 'xelpa_mat.lote_validade', 'id_lote_validade');
  ANALYZE xelpa_mat.lote_validade;

  -- Assets: one per unit of the asset items.
  DROP TABLE IF EXISTS pg_temp.demo_bem;
  CREATE TEMP TABLE demo_bem AS
  SELECT row_number() OVER (ORDER BY i.sequencial_item_entrada, u.unidade) AS id_bem, i.sequencial_item_entrada,
         i.sequencial_nota_entrada, u.unidade, n.codigo_empresa, mm.nome, c.id_categoria, c.vida_util,
         c.taxa_depreciacao,
         m.objetos[1] AS codigo_objeto_custo,
         round((i.valor_total - coalesce(i.desconto_nota, 0) + coalesce(i.valor_frete, 0) + coalesce(i.valor_ipi, 0))
               / i.quantidade_und, 2) AS valor,
         round(coalesce(i.valor_icms_nfe, 0) / i.quantidade_und, 2) AS ciap,
         n.nota_entrada, f.razao_social
    FROM xelpa_mat.item_entrada i
    JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
    JOIN xelpa_mat.categoria_nota_entrada k ON k.sequencial_categoria_entrada = n.sequencial_categoria_entrada
    JOIN xelpa_mat.material mm ON mm.codigo_material = i.codigo_material
    JOIN xelpa_demo.material m ON m.codigo_material = i.codigo_material
    JOIN xelpa_fis.categoria c ON c.id_categoria = CASE WHEN i.codigo_material = 5002 THEN 2 ELSE 1 END
    LEFT JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor
   CROSS JOIN LATERAL generate_series(1, trunc(i.quantidade_und)::integer) AS u (unidade)
   WHERE k.controle_patrimonial = 1 AND mm.tipo_material = 'P' AND n.situacao NOT IN ('C', 'R');

  INSERT INTO xelpa_fis.bem (id_bem, codigo_bem, codigo_empresa, sequencial_item_entrada, descricao, complemento,
                             id_categoria, numero_serie, valor_aquisicao, valor_base_depreciacao,
                             valor_depreciacao_acumulada, vida_util, taxa_depreciacao, codigo_objeto_custo,
                             valor_base_ciap, credita_pis, aliquota_pis, credita_cofins, aliquota_cofins,
                             numero_parcela_ciap, valor_original_ciap)
  SELECT b.id_bem, 1000 + b.id_bem, b.codigo_empresa, b.sequencial_item_entrada, b.nome,
         'NF ' || b.nota_entrada || ' - ' || b.razao_social, b.id_categoria,
         'SN' || lpad((b.id_bem * 7919 % 1000000)::text, 6, '0'), b.valor, b.valor, 0, b.vida_util, b.taxa_depreciacao,
         b.codigo_objeto_custo, b.ciap, 1, 1.65, 1, 7.6, 48, b.ciap
    FROM demo_bem b;

  INSERT INTO xelpa_mat.item_entrada_bem (id_item_entrada_bem, sequencial_item_entrada, id_bem, numero_serie)
  SELECT b.id_bem, b.sequencial_item_entrada, b.id_bem, 'SN' || lpad((b.id_bem * 7919 % 1000000)::text, 6, '0')
    FROM demo_bem b;

  UPDATE xelpa_mat.item_entrada i
     SET descricao_bem = x.nome, id_categoria_bem = x.id_categoria, valor_base_depreciacao_bem = x.valor,
         vida_util_bem = x.vida_util, taxa_depreciacao_bem = x.taxa_depreciacao, valor_depreciacao_acumulada = 0,
         codigo_objeto_custo_bem = x.codigo_objeto_custo, codigo_bem_inicial = 1000 + x.primeiro, gerar_ciap_bem = 1,
         valor_base_ciap_bem = i.valor_icms_nfe, numero_parcela_ciap_bem = 48,
         valor_original_ciap_bem = i.valor_icms_nfe
    FROM (SELECT b.sequencial_item_entrada, min(b.nome) AS nome, min(b.id_categoria) AS id_categoria,
                 min(b.valor) AS valor, min(b.vida_util) AS vida_util, min(b.taxa_depreciacao) AS taxa_depreciacao,
                 min(b.codigo_objeto_custo) AS codigo_objeto_custo, min(b.id_bem) AS primeiro
            FROM demo_bem b
           GROUP BY b.sequencial_item_entrada) x
   WHERE i.sequencial_item_entrada = x.sequencial_item_entrada;

  INSERT INTO xelpa_mat.item_entrada_bem_ciap (id_item_entrada_bem_ciap, sequencial_item_entrada, numero_parcela, valor)
  SELECT row_number() OVER (ORDER BY i.sequencial_item_entrada, p.parcela), i.sequencial_item_entrada, p.parcela,
         CASE WHEN p.parcela < 48 THEN round(i.valor_icms_nfe / 48, 2)
              ELSE i.valor_icms_nfe - round(i.valor_icms_nfe / 48, 2) * 47 END
    FROM xelpa_mat.item_entrada i
   CROSS JOIN generate_series(1, 48) AS p (parcela)
   WHERE i.gerar_ciap_bem = 1 AND i.valor_icms_nfe > 0;
  DROP TABLE demo_bem;
  PERFORM xelpa_demo.continua_sequencia('xelpa_fis.sq_bem', 'xelpa_fis.bem', 'id_bem');
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_item_entrada_bem', 'xelpa_mat.item_entrada_bem',
                                        'id_item_entrada_bem');
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_item_entrada_bem_ciap', 'xelpa_mat.item_entrada_bem_ciap',
                                        'id_item_entrada_bem_ciap');

  -- Blade changes on company 1's first carcass saw.
  WITH serra AS (
    SELECT b.id_bem, b.codigo_bem
      FROM xelpa_fis.bem b
      JOIN xelpa_mat.item_entrada i ON i.sequencial_item_entrada = b.sequencial_item_entrada
     WHERE b.codigo_empresa = 1 AND i.codigo_material = 5001
     ORDER BY b.id_bem
     LIMIT 1),
  laminas AS (
    SELECT o.id_objeto_custo_item_entrada, o.sequencial_nota_entrada
      FROM xelpa_mat.objeto_custo_item_entrada o
      JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = o.sequencial_nota_entrada
     WHERE o.codigo_material = 5103 AND o.codigo_objeto_custo = 2 AND n.codigo_empresa = 1
       AND n.situacao NOT IN ('C', 'R')),
  marcadas AS (
    UPDATE xelpa_mat.objeto_custo_item_entrada o SET id_bem = s.id_bem
      FROM laminas l, serra s
     WHERE o.id_objeto_custo_item_entrada = l.id_objeto_custo_item_entrada
    RETURNING o.sequencial_nota_entrada, o.id_bem)
  INSERT INTO xelpa_mat.historico_nota_equipamento (id_historico_nota_equipamento, id_bem, sequencial_nota_entrada,
                                                    observacoes)
  SELECT row_number() OVER (ORDER BY m.sequencial_nota_entrada), m.id_bem, m.sequencial_nota_entrada,
         'Troca da lâmina da serra de carcaça na manutenção preventiva; lâmina anterior descartada.'
    FROM (SELECT DISTINCT sequencial_nota_entrada, id_bem FROM marcadas) m;
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_historico_nota_equipamento',
                                        'xelpa_mat.historico_nota_equipamento', 'id_historico_nota_equipamento');
END;
$$;
REVOKE EXECUTE ON FUNCTION xelpa_demo.gera_estoque(bigint) FROM PUBLIC;
