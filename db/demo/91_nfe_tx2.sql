-- What the console builds TX2 texts from: the items of the own NF-e of the supply invoices still
-- being entered, and one outbound sale per company the demo user works for (two items, an invoice
-- with two instalments, billing e-mails of the client and the carrier).

-- The check digit of an access key's first 43 digits (modulo 11, weights 2 to 9 from the right).
CREATE OR REPLACE FUNCTION xelpa_demo.digito_chave_nfe(p_chave text)
RETURNS text LANGUAGE sql IMMUTABLE
AS $$
  SELECT CASE WHEN r.resto < 2 THEN '0' ELSE (11 - r.resto)::text END
    FROM (SELECT sum(substr(p_chave, 44 - i, 1)::int * (2 + (i - 1) % 8)) % 11 AS resto
            FROM generate_series(1, 43) AS i) r;
$$;

-- The fields and items of the own NF-e (entries) being entered, from their invoices' items; the
-- generator calls it again after writing the invoices anew.
CREATE OR REPLACE FUNCTION xelpa_demo.nfe_propria_tx2()
RETURNS void LANGUAGE plpgsql
AS $$
BEGIN
  DELETE FROM xelpa_nfe.item_nota i
   WHERE i.id_nota_fiscal < 9000000
     AND NOT EXISTS (SELECT 1 FROM xelpa_nfe.nota_fiscal n
                      WHERE n.id_nota_fiscal = i.id_nota_fiscal AND n.origem <> 'ES');
  INSERT INTO xelpa_nfe.item_nota
    (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, unidade_medida, quantidade, valor_unitario,
     ncm, cfop, valor_produto, cst_icms, cst_pis, cst_cofins)
  SELECT i.sequencial_item_entrada, n.id_nota_fiscal,
         row_number() OVER (PARTITION BY n.id_nota_fiscal ORDER BY i.sequencial_item_entrada),
         i.codigo_material::text, m.nome, coalesce(i.unidade_entrada, i.codigo_unidade_medida), i.quantidade,
         i.valor_unitario, nullif(left(regexp_replace(coalesce(i.ncm, ''), '[^0-9]', '', 'g'), 8), ''),
         CASE WHEN i.codigo_natureza_operacao BETWEEN 1000 AND 3999 THEN i.codigo_natureza_operacao END,
         i.valor_total, '041', '98', '98'
    FROM xelpa_nfe.nota_fiscal n
    JOIN xelpa_mat.item_entrada i ON i.sequencial_nota_entrada = n.sequencial_nota
    JOIN xelpa_mat.material m ON m.codigo_material = i.codigo_material
   WHERE n.emitente = 0 AND n.origem = 'ES' AND n.situacao = 'D' AND n.codigo_empresa <= 3;

  UPDATE xelpa_nfe.nota_fiscal
     SET natureza_operacao = 'COMPRA PARA INDUSTRIALIZACAO', consumidor_final = 0, indicador_presenca = 9,
         modalidade_frete = 9
   WHERE emitente = 0 AND origem = 'ES' AND situacao = 'D';
END;
$$;
SELECT xelpa_demo.nfe_propria_tx2();

-- One sale per company, being entered: series 1, number 1, to a client of its region.
INSERT INTO xelpa_nfe.nota_fiscal
  (id_nota_fiscal, emitente, tipo_documento, origem, especie, serie, numero_documento, chave_acesso, codigo_empresa,
   data_emissao, data_saida_entrada, situacao, forma_emissao, finalidade_emissao, id_modelo_documento_efd,
   id_entidade_dest, nome_dest, tipo_dest, sequencial_transportadora, valor_total, peso_bruto, peso_liquido,
   quantidade_volumes, forma_pgto_sefaz, visualizar, natureza_operacao, consumidor_final, indicador_presenca,
   modalidade_frete, especie_volumes, marca_volumes, informacoes_complementares, usuario_criacao, data_criacao)
SELECT 9000000 + v.empresa, 0, 1, 'F', 'NFe', '1', 1, k.chave || xelpa_demo.digito_chave_nfe(k.chave), v.empresa,
       d.dia + interval '8 hours', d.dia + interval '10 hours', 'D', 1, 1,
       (SELECT id_modelo_documento_efd FROM xelpa_fis.modelo_documento_efd WHERE codigo = '55' LIMIT 1),
       v.cliente, en.nome, 'J', 103, 2150.00, 512.0, 500.0, 25, '15', 1, 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 0, 1,
       0, 'CAIXA', 'FRIGO DEMO', 'Produto inspecionado (SIF). Conservar congelado a -18 graus.', 'XELPA_DEMO',
       d.dia + interval '8 hours'
  FROM (VALUES (1, 301), (2, 302), (3, 304)) AS v (empresa, cliente)
  JOIN xelpa_fis.empresa em ON em.codigo_empresa = v.empresa
  JOIN xelpa_mat.estado es ON es.uf = em.uf
  JOIN xelpa_ven.entidade en ON en.id_entidade = v.cliente
 CROSS JOIN LATERAL (SELECT date_trunc('day', localtimestamp(0))::timestamp(0) AS dia) d
 CROSS JOIN LATERAL (SELECT es.codigo_orgao_sefaz::text || to_char(d.dia, 'YYMM') ||
                            lpad(regexp_replace(em.cgc, '[^0-9]', '', 'g'), 14, '0') || '55' || '001' ||
                            lpad('1', 9, '0') || '1' || lpad((70000000 + v.empresa)::text, 8, '0') AS chave) k;

INSERT INTO xelpa_nfe.item_nota
  (id_item_nota, id_nota_fiscal, numero_item, codigo_produto, descricao, unidade_medida, quantidade, valor_unitario,
   ncm, cfop, valor_produto, cst_icms, base_icms, aliquota_icms, valor_icms, cst_pis, base_pis, aliquota_pis,
   valor_pis, cst_cofins, base_cofins, aliquota_cofins, valor_cofins, informacoes_adicionais)
SELECT 9000000 + 10 * n.codigo_empresa + t.item, n.id_nota_fiscal, t.item, t.codigo, t.descricao, 'KG', t.quantidade,
       t.unitario, t.ncm, CASE WHEN em.uf = en.uf THEN 5101 ELSE 6101 END, t.valor, '000', t.valor, 12,
       round(t.valor * 0.12, 2), '01', t.valor, 1.65, round(t.valor * 0.0165, 2), '01', t.valor, 7.6,
       round(t.valor * 0.076, 2), t.obs
  FROM xelpa_nfe.nota_fiscal n
  JOIN xelpa_fis.empresa em ON em.codigo_empresa = n.codigo_empresa
  JOIN xelpa_ven.entidade en ON en.id_entidade = n.id_entidade_dest
 CROSS JOIN (VALUES (1, 'CB1001', 'CONTRAFILE BOVINO CONGELADO', 300.0, 4.5, 1350.00, '02023000', E'Lote 2611\nSIF 1234'),
                    (2, 'CB1002', 'ACEM BOVINO CONGELADO', 200.0, 4.0, 800.00, '02023000', NULL))
        AS t (item, codigo, descricao, quantidade, unitario, valor, ncm, obs)
 WHERE n.id_nota_fiscal BETWEEN 9000001 AND 9000003;

INSERT INTO xelpa_nfe.nota_fiscal_fatura (id_nota_fiscal, numero_fatura, valor_original, valor_desconto, valor_liquido)
SELECT id_nota_fiscal, '1', 2150.00, 0, 2150.00 FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 9000001 AND 9000003;

INSERT INTO xelpa_nfe.nota_fiscal_duplicata (id_nota_fiscal, numero, data_vencimento, valor)
SELECT n.id_nota_fiscal, p.numero, date_trunc('day', n.data_emissao) + p.numero * interval '30 days', 1075.00
  FROM xelpa_nfe.nota_fiscal n CROSS JOIN (VALUES (1), (2)) AS p (numero)
 WHERE n.id_nota_fiscal BETWEEN 9000001 AND 9000003;

INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email)
SELECT 9000000 + e.id_entidade, e.id_entidade, 'FA', 'nfe@' || lower(regexp_replace(e.fantasia, '[^A-Za-z]', '', 'g')) || '.example'
  FROM xelpa_ven.entidade e
 WHERE e.id_entidade IN (301, 302, 304, 103);
