-- What links the demo invoices to other documents, as the clerks would have left it:
--   - each freight CT-e on purchases names, among its referenced documents and in its freight
--     apportionment, the one or two goods invoices of its company that it carried (received up to
--     five days before it), and runs from the city of the first one's supplier;
--   - divergences: an invoice with mandatory divergences pending has one, an invoice with warnings
--     pending (or sent for analysis, or analysed) has one warning, a closed invoice whose warnings
--     were written off keeps its warning resolved; against its order when it delivered one, else
--     against the supplier's agreed values and previous prices. The divergence console holds those
--     sent for analysis in an occurrence awaiting approval, the analysed ones in an occurrence
--     resolved;
--   - physical receptions of three open invoices with goods by weight, each 0.8% lighter than the
--     invoice, so that the conference tab compares them and closing them stops at the weight
--     warning;
--   - purchase order 1001 of company 1, of the consumables supplier and material bought by the unit
--     that most invoices of the last 120 days share (the order window shows its quantities in
--     units), delivered by the (up to) four latest of those invoices that were neither cancelled
--     nor denied: the quantity ordered is what they delivered plus a balance still to come, the
--     quantity received what they delivered;
--   - occurrence report 880001: the first open sales return of company 1 brings back the goods of
--     an integral return of its client's order, invoiced by one exit note; the report's value is
--     the invoice's product total.
CREATE OR REPLACE FUNCTION xelpa_demo.gera_vinculos(s bigint, p_data_base date)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  -- Freight CT-e and the goods they carried.
  DROP TABLE IF EXISTS pg_temp.demo_carga;
  CREATE TEMP TABLE demo_carga AS
  SELECT f.sequencial_nota_entrada AS frete, g.sequencial_nota_entrada AS nota, g.ordem
    FROM xelpa_mat.nota_entrada f
    JOIN xelpa_mat.categoria_nota_entrada k ON k.sequencial_categoria_entrada = f.sequencial_categoria_entrada
   CROSS JOIN LATERAL (
         SELECT p.sequencial_nota_entrada,
                row_number() OVER (ORDER BY p.data_entrada DESC, p.sequencial_nota_entrada) AS ordem
           FROM xelpa_mat.nota_entrada p
          WHERE p.codigo_empresa = f.codigo_empresa
            AND p.data_entrada BETWEEN f.data_entrada - interval '5 days' AND f.data_entrada
            AND p.sequencial_categoria_entrada IN (1, 4, 5, 6, 15, 16)
            AND p.situacao NOT IN ('C', 'R')
          ORDER BY p.data_entrada DESC, p.sequencial_nota_entrada
          LIMIT 1 + xelpa_demo.aleatorio(f.sequencial_nota_entrada::bigint, s + 500) % 2) g
   WHERE k.frete = 1 AND k.relacionar_documentos = 1 AND f.situacao NOT IN ('C', 'R');

  INSERT INTO xelpa_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada, tipo,
                                                 nota_entrada_relacionada)
  SELECT row_number() OVER (ORDER BY c.frete, c.ordem), c.frete, 'E', c.nota
    FROM demo_carga c;
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_nota_entrada_documentos', 'xelpa_mat.nota_entrada_documentos',
                                        'id_nota_entrada_documentos');

  INSERT INTO xelpa_mat.frete_nota_entrada (sequencial_frete_nota_entrada, sequencial_nota_frete,
                                            sequencial_nota_entrada)
  SELECT row_number() OVER (ORDER BY c.frete, c.ordem), c.frete, c.nota
    FROM demo_carga c;
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_frete_nota_entrada', 'xelpa_mat.frete_nota_entrada',
                                        'sequencial_frete_nota_entrada');
  UPDATE xelpa_mat.nota_entrada f
     SET origem_frete = coalesce(ci.id_cidade, f.origem_frete)
    FROM demo_carga c
    JOIN xelpa_mat.nota_entrada g ON g.sequencial_nota_entrada = c.nota
    JOIN xelpa_mat.fornecedor fo ON fo.codigo_fornecedor = g.codigo_fornecedor
    JOIN xelpa_ven.entidade en ON en.id_entidade = fo.id_entidade
    LEFT JOIN xelpa_fin.cidade ci ON ci.descricao = en.cidade AND ci.uf = en.uf
   WHERE f.sequencial_nota_entrada = c.frete AND c.ordem = 1;
  DROP TABLE demo_carga;

  -- Physical receptions.
  WITH escolhidas AS (
    SELECT n.sequencial_nota_entrada, n.codigo_empresa, n.nota_entrada, n.serie, n.data_entrada
      FROM xelpa_mat.nota_entrada n
     WHERE n.situacao = 'A'
       AND EXISTS (SELECT 1 FROM xelpa_mat.item_entrada i
                    WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada AND upper(i.unidade_entrada) = 'KG')
     ORDER BY n.sequencial_nota_entrada
     LIMIT 3),
  recepcoes AS (
    INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie,
                                            tipo_recepcao, data_recepcao)
    SELECT 900000 + e.sequencial_nota_entrada, e.codigo_empresa, e.nota_entrada, e.serie, 'N',
           e.data_entrada + interval '7 hours'
      FROM escolhidas e
    RETURNING id_recepcao_produto)
  -- The scale counted the invoice's boxes (none when the invoice has none) and weighed 0.8% less.
  INSERT INTO xelpa_ven.item_recepcao_material (id_recepcao_produto, codigo_material, quantidade, peso)
  SELECT r.id_recepcao_produto, i.codigo_material, coalesce(i.quantidade_caixa, 0), round(i.quantidade * 0.992, 4)
    FROM recepcoes r
    JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = r.id_recepcao_produto - 900000;

  -- Purchase order 1001.
  DROP TABLE IF EXISTS pg_temp.demo_oc_notas;
  CREATE TEMP TABLE demo_oc_notas AS
  WITH par AS (
    SELECT n.codigo_fornecedor, i.codigo_material
      FROM xelpa_mat.nota_entrada n
      JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = n.sequencial_nota_entrada
     WHERE n.codigo_empresa = 1 AND n.sequencial_categoria_entrada = 6 AND n.codigo_fornecedor IS NOT NULL
       AND i.codigo_unidade_medida = 'UN' AND n.situacao NOT IN ('C', 'R') AND n.data_entrada > p_data_base - 120
     GROUP BY n.codigo_fornecedor, i.codigo_material
     ORDER BY count(DISTINCT n.sequencial_nota_entrada) DESC, n.codigo_fornecedor, i.codigo_material
     LIMIT 1)
  SELECT n.sequencial_nota_entrada, n.codigo_fornecedor, n.data_emissao, i.codigo_material, i.quantidade_conversao,
         i.codigo_unidade_medida, i.valor_unitario_item, coalesce(i.ipi, 0) AS ipi
    FROM par p
    JOIN xelpa_mat.nota_entrada n ON n.codigo_fornecedor = p.codigo_fornecedor AND n.codigo_empresa = 1
                                 AND n.sequencial_categoria_entrada = 6
    JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = n.sequencial_nota_entrada
                                 AND i.codigo_material = p.codigo_material
   WHERE n.situacao NOT IN ('C', 'R') AND n.data_entrada > p_data_base - 120
   ORDER BY n.sequencial_nota_entrada DESC
   LIMIT 4;

  -- Issued a week before the first delivery at the price and IPI rate of that delivery; a tenth
  -- more than was delivered (at least one unit) is still to come.
  INSERT INTO xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, codigo_fornecedor,
                                      codigo_empresa, data_emissao, previsao_entrega, enviada, aprovado, direta,
                                      valor_total, valor_descontos, valor_acrescimos, ipi, frete, codigo_indice)
  SELECT extract(year FROM min(d.data_emissao) - interval '7 days'), 1001,
         '1001/' || extract(year FROM min(d.data_emissao) - interval '7 days'),
         min(d.codigo_fornecedor), 1, min(d.data_emissao) - interval '7 days', min(d.data_emissao), 1, 'S', 0,
         0, 0, 0, 0, 0, 1
    FROM demo_oc_notas d
  HAVING count(*) > 0;

  INSERT INTO xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,
                                     quantidade, quantidade_recebida, codigo_unidade_medida, valor_unitario, frete,
                                     valor_icms_st, valor_ipi, desconto_valor, acrescimo_valor, valor_total, aprovado)
  SELECT 1001, o.ano_ordem_compra, o.numero_ordem_compra, r.codigo_material, r.pedida, r.recebida, r.unidade,
         r.preco, 0, 0, round(r.pedida * r.preco * r.ipi / 100, 2), 0, 0, round(r.pedida * r.preco, 2), 1
    FROM xelpa_mat.ordem_compra o,
         (SELECT min(d.codigo_material) AS codigo_material, sum(d.quantidade_conversao) AS recebida,
                 sum(d.quantidade_conversao) + greatest(1, ceil(sum(d.quantidade_conversao) / 10)) AS pedida,
                 min(d.codigo_unidade_medida) AS unidade,
                 (array_agg(d.valor_unitario_item ORDER BY d.data_emissao, d.sequencial_nota_entrada))[1] AS preco,
                 (array_agg(d.ipi ORDER BY d.data_emissao, d.sequencial_nota_entrada))[1] AS ipi
            FROM demo_oc_notas d) r
   WHERE o.numero_ordem_compra = 1001 AND r.codigo_material IS NOT NULL;

  UPDATE xelpa_mat.ordem_compra o
     SET valor_total = i.valor_total, ipi = i.valor_ipi
    FROM xelpa_mat.item_compra i
   WHERE i.ano_ordem_compra = o.ano_ordem_compra AND i.numero_ordem_compra = o.numero_ordem_compra
     AND o.numero_ordem_compra = 1001;

  INSERT INTO xelpa_mat.ordem_compra_entregue (sequencial_nota_entrada, ano_ordem_compra, numero_ordem_compra)
  SELECT d.sequencial_nota_entrada, o.ano_ordem_compra, o.numero_ordem_compra
    FROM demo_oc_notas d
    JOIN xelpa_mat.ordem_compra o ON o.numero_ordem_compra = 1001;
  DROP TABLE demo_oc_notas;

  -- Divergences: an invoice that delivered an order is compared with it, any other with the
  -- supplier's previous prices and the agreed values.
  INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, sequencial_nota_entrada, tipo,
                                                  situacao, tipo_divergencia, descricao, valor_a, valor_b)
  SELECT row_number() OVER (ORDER BY n.sequencial_nota_entrada), n.sequencial_nota_entrada,
         CASE n.situacao WHEN 'D' THEN 'O' ELSE 'A' END,
         CASE WHEN n.situacao IN ('D', 'V', 'O') THEN 'P' ELSE 'R' END,
         CASE WHEN o.sequencial_nota_entrada IS NOT NULL THEN 'OC' ELSE 'PR' END,
         CASE WHEN o.sequencial_nota_entrada IS NOT NULL AND n.situacao = 'D'
              THEN 'Quantidade da nota maior que o saldo da ordem de compra'
              WHEN o.sequencial_nota_entrada IS NOT NULL
              THEN 'Preço unitário da nota difere do preço da ordem de compra'
              WHEN n.situacao = 'D' THEN 'Valor da nota maior que o valor acordado com o fornecedor'
              ELSE 'Preço unitário acima do preço da última compra do fornecedor' END,
         n.valor_total, round(n.valor_total * 0.97, 2)
    FROM xelpa_mat.nota_entrada n
    LEFT JOIN xelpa_mat.ordem_compra_entregue o ON o.sequencial_nota_entrada = n.sequencial_nota_entrada
   WHERE n.situacao IN ('D', 'V', 'O', 'L') OR (n.situacao = 'F' AND n.data_baixa_divergencia IS NOT NULL);
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_nota_entrada_divergencia', 'xelpa_mat.nota_entrada_divergencia',
                                        'id_nota_entrada_divergencia');

  -- The divergence console: an invoice sent for analysis has its divergence in an occurrence
  -- awaiting approval, an analysed one in an occurrence resolved, its resolution approved.
  DROP TABLE IF EXISTS pg_temp.demo_ocorrencia;
  CREATE TEMP TABLE demo_ocorrencia AS
  SELECT row_number() OVER (ORDER BY n.sequencial_nota_entrada) AS id, n.sequencial_nota_entrada, n.situacao,
         n.data_entrada, d.id_nota_entrada_divergencia, d.tipo_divergencia
    FROM xelpa_mat.nota_entrada n
    JOIN xelpa_mat.nota_entrada_divergencia d ON d.sequencial_nota_entrada = n.sequencial_nota_entrada
   WHERE n.situacao IN ('O', 'L');
  INSERT INTO xelpa_mat.nota_entrada_ocorrencia (id_nota_entrada_ocorrencia, situacao)
  SELECT o.id, CASE o.situacao WHEN 'O' THEN 'A' ELSE 'R' END FROM demo_ocorrencia o;
  INSERT INTO xelpa_mat.nota_entrada_ocorr_item (id_nota_entrada_divergencia, id_nota_entrada_ocorrencia,
                                                 id_ocorrencias_compras, situacao, justificativa, usuario_criacao,
                                                 data_criacao, usuario_aprovacao, data_aprovacao, tipo_divergencia,
                                                 necessita_devolucao_integral, necessita_ajustes,
                                                 necessita_complemento, necessita_devolucao_parcial,
                                                 aceita_entrega_parcial)
  SELECT o.id_nota_entrada_divergencia, o.id, 1, CASE o.situacao WHEN 'O' THEN 'N' ELSE 'A' END,
         'Diferença de preço negociada com o fornecedor; mantido o valor da nota.', 'XELPA_DEMO',
         o.data_entrada + interval '1 day 9 hours', CASE WHEN o.situacao = 'L' THEN 'XELPA' END,
         CASE WHEN o.situacao = 'L' THEN o.data_entrada + interval '2 days 15 hours' END, 'NO', 0, 0, 0, 0, 0
    FROM demo_ocorrencia o;
  DROP TABLE demo_ocorrencia;

  -- Occurrence report 880001.
  DROP TABLE IF EXISTS pg_temp.demo_bo_nota;
  CREATE TEMP TABLE demo_bo_nota AS
  SELECT n.sequencial_nota_entrada, n.codigo_empresa, n.codigo_cliente, n.data_emissao, n.total_produtos
    FROM xelpa_mat.nota_entrada n
   WHERE n.sequencial_categoria_entrada = 11 AND n.codigo_empresa = 1 AND n.situacao NOT IN ('F', 'C', 'R', 'O')
     AND n.codigo_cliente IS NOT NULL AND n.total_produtos > 0
   ORDER BY n.sequencial_nota_entrada
   LIMIT 1;

  INSERT INTO xelpa_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao,
                                situacao, valor)
  SELECT 880001, 880001, codigo_empresa, codigo_cliente, data_emissao - interval '10 days', 'F', total_produtos
    FROM demo_bo_nota;

  INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, data_emissao, data_saida,
                                    codigo_empresa, codigo_cliente, valor_total, situacao, sequencial_pedido)
  SELECT 880001, 58001, 'NFe', '1', data_emissao - interval '8 days', data_emissao - interval '8 days',
         codigo_empresa, codigo_cliente, total_produtos, 'F', 880001
    FROM demo_bo_nota;

  INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, data, codigo_empresa, codigo_cliente,
                                                sequencial_pedido, sequencial_nota_saida, gera_recepcao_fisica,
                                                operacao, opcao_devolucao, sequencial_nota_entrada, nota_entrada)
  SELECT 880001, data_emissao - interval '2 days', codigo_empresa, codigo_cliente, 880001, 880001, 1, 'I', 'D',
         sequencial_nota_entrada, 1
    FROM demo_bo_nota;

  -- 100 kg at the price that makes the invoice's product total.
  INSERT INTO xelpa_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, sequencial_pedido,
                                                     codigo_unidade_medida, peso, quantidade, valor_unitario, operacao)
  SELECT 880001, 880001, 'KG', 100, 100, total_produtos / 100, 'I'
    FROM demo_bo_nota;
  DROP TABLE demo_bo_nota;

  PERFORM xelpa_demo.gera_conferencia();
END;
$$;
REVOKE EXECUTE ON FUNCTION xelpa_demo.gera_vinculos(bigint, date) FROM PUBLIC;

-- The conference of a sales return received cut: the first sales return still being worked on
-- whose category asks for the return's occurrence report and which has a frozen forequarter (7001)
-- among its items (none of which yet has a report) came back as acém, paleta and brisket. Its
-- occurrence report 880002 returns every item of the client's order 880002 (exit note 58002); the
-- invoice's forequarter lists the cuts as its components; the physical reception (by the client's
-- entity, the morning after the entry) weighed two boxes of acém, two of paleta and one of brisket,
-- and the forequarter as those five boxes (the other items 0.8% lighter than invoiced); the
-- report's returned lot brought one more box of brisket; by hand the plant took into stock the half
-- kilo of paleta the scale missed ('E') and out of it the 350 g of acém trimmed away ('S').
CREATE OR REPLACE FUNCTION xelpa_demo.gera_conferencia()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_nota record;
BEGIN
  DELETE FROM xelpa_mat.item_entrada_composto;
  DELETE FROM xelpa_mat.conta_corrente_estoque_ajuste;
  DELETE FROM xelpa_ven.item_recepcao_produto WHERE id_recepcao_produto >= 900000;
  DELETE FROM xelpa_ven.item_lote_devolucao WHERE id_lote_devolucao = 880002;
  DELETE FROM xelpa_ven.lote_devolucao WHERE id_lote_devolucao = 880002;
  DELETE FROM xelpa_ven.boletim_ocorrencia_dev_item WHERE id_boletim_ocorrencia_dev = 880002;
  DELETE FROM xelpa_ven.boletim_ocorrencia_dev WHERE id_boletim_ocorrencia_dev = 880002;
  DELETE FROM xelpa_mat.nota_saida WHERE sequencial_nota_saida = 880002;
  DELETE FROM xelpa_ven.pedido WHERE sequencial_pedido = 880002;

  SELECT n.sequencial_nota_entrada, n.codigo_empresa, n.codigo_cliente, n.nota_entrada, n.serie, n.data_entrada,
         n.data_emissao, n.total_produtos, c.id_entidade, i.sequencial_item_entrada, i.quantidade
    INTO v_nota
    FROM xelpa_mat.nota_entrada n
    JOIN xelpa_mat.categoria_nota_entrada k ON k.sequencial_categoria_entrada = n.sequencial_categoria_entrada
    JOIN xelpa_fin.cliente c ON c.codigo_cliente = n.codigo_cliente
    JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = n.sequencial_nota_entrada
                                 AND i.codigo_material = 7001
   WHERE n.situacao IN ('A', 'D', 'V') AND k.devolucao = 1 AND k.solicitar_boletim_ocorrencia = 1
     AND NOT EXISTS (SELECT 1 FROM xelpa_ven.boletim_ocorrencia_dev b
                      WHERE b.sequencial_nota_entrada = n.sequencial_nota_entrada)
     AND NOT EXISTS (SELECT 1 FROM xelpa_ven.recepcao_produto r
                      WHERE r.id_recepcao_produto = 900000 + n.sequencial_nota_entrada)
   ORDER BY n.sequencial_nota_entrada, i.sequencial_item_entrada
   LIMIT 1;
  IF NOT FOUND THEN
    RETURN;
  END IF;

  INSERT INTO xelpa_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao,
                                situacao, valor)
  VALUES (880002, 880002, v_nota.codigo_empresa, v_nota.codigo_cliente, v_nota.data_emissao - interval '10 days',
          'F', v_nota.total_produtos);
  INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, data_emissao, data_saida,
                                    codigo_empresa, codigo_cliente, valor_total, situacao, sequencial_pedido)
  VALUES (880002, 58002, 'NFe', '1', v_nota.data_emissao - interval '8 days', v_nota.data_emissao - interval '8 days',
          v_nota.codigo_empresa, v_nota.codigo_cliente, v_nota.total_produtos, 'F', 880002);
  INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, data, codigo_empresa, codigo_cliente,
                                                sequencial_pedido, sequencial_nota_saida, gera_recepcao_fisica,
                                                operacao, opcao_devolucao, sequencial_nota_entrada, nota_entrada,
                                                gera_refaturamento)
  VALUES (880002, v_nota.data_emissao - interval '2 days', v_nota.codigo_empresa, v_nota.codigo_cliente, 880002,
          880002, 1, 'P', 'D', v_nota.sequencial_nota_entrada, 1, 0);
  INSERT INTO xelpa_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, sequencial_produto, sequencial_pedido,
                                                     codigo_unidade_medida, peso, quantidade, valor_unitario,
                                                     operacao)
  SELECT 880002, p.sequencial_produto, 880002, i.unidade_entrada, i.quantidade, coalesce(i.quantidade_caixa, 1),
         i.valor_unitario_item, 'P'
    FROM xelpa_mat.item_entrada i
    JOIN LATERAL (SELECT min(p.sequencial_produto) AS sequencial_produto FROM xelpa_ven.produto p
                   WHERE p.codigo_material = i.codigo_material) p ON true
   WHERE i.sequencial_nota_entrada = v_nota.sequencial_nota_entrada;

  INSERT INTO xelpa_mat.item_entrada_composto (sequencial_item_entrada, codigo_material, codigo_material_componente)
  VALUES (v_nota.sequencial_item_entrada, 7001, 7011), (v_nota.sequencial_item_entrada, 7001, 7012),
         (v_nota.sequencial_item_entrada, 7001, 7013);

  INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, id_entidade, numero_nota_entrada,
                                          serie, tipo_recepcao, data_recepcao)
  VALUES (900000 + v_nota.sequencial_nota_entrada, v_nota.codigo_empresa, v_nota.id_entidade, v_nota.nota_entrada,
          v_nota.serie, 'N', v_nota.data_entrada + interval '1 day 7 hours');
  INSERT INTO xelpa_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,
                                               codigo_almoxarifado, quantidade, peso)
  SELECT 910000 + c.ordem, 900000 + v_nota.sequencial_nota_entrada, p.sequencial_produto, 1, 1,
         round(v_nota.quantidade * c.parte, 3)
    FROM (VALUES (1, 7011, 0.205), (2, 7011, 0.195), (3, 7012, 0.170), (4, 7012, 0.160), (5, 7013, 0.235))
         AS c (ordem, codigo_material, parte)
    JOIN xelpa_ven.produto p ON p.codigo_material = c.codigo_material;
  INSERT INTO xelpa_ven.item_recepcao_material (id_recepcao_produto, codigo_material, quantidade, peso)
  SELECT 900000 + v_nota.sequencial_nota_entrada, i.codigo_material,
         CASE WHEN i.codigo_material = 7001 THEN 5 ELSE coalesce(i.quantidade_caixa, 1) END,
         CASE WHEN i.codigo_material = 7001
              THEN (SELECT sum(r.peso) FROM xelpa_ven.item_recepcao_produto r
                     WHERE r.id_recepcao_produto = 900000 + v_nota.sequencial_nota_entrada)
              ELSE round(i.quantidade * 0.992, 4) END
    FROM xelpa_mat.item_entrada i
   WHERE i.sequencial_nota_entrada = v_nota.sequencial_nota_entrada;

  INSERT INTO xelpa_ven.lote_devolucao (id_lote_devolucao, id_boletim_ocorrencia_dev) VALUES (880002, 880002);
  INSERT INTO xelpa_ven.item_lote_devolucao (id_lote_devolucao, sequencial_produto, quantidade, peso)
  SELECT 880002, p.sequencial_produto, 1, round(v_nota.quantidade * 0.025, 3)
    FROM xelpa_ven.produto p
   WHERE p.codigo_material = 7013;

  INSERT INTO xelpa_mat.conta_corrente_estoque_ajuste (codigo_material, sequencial_nota_entrada, operacao,
                                                       quantidade, peso)
  VALUES (7012, v_nota.sequencial_nota_entrada, 'E', 0, 0.500),
         (7011, v_nota.sequencial_nota_entrada, 'S', 0, 0.350);
END;
$$;
REVOKE EXECUTE ON FUNCTION xelpa_demo.gera_conferencia() FROM PUBLIC;
