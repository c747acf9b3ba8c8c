-- The money side of the demo invoices:
--   - the cost distribution of each item of direct application (consumables, parts, services): its
--     value (total less its share of the discount plus freight, expenses, IPI and ICMS-ST) over the
--     cost objects of its material, the first taking 60% when there are two;
--   - the invoice's distribution (the financial tab), every invoice but the cancelled and denied:
--     the items' rows summed per commitment, cost object and account (origin 'A'), stock items
--     by their material's commitment alone (typed, origin 'M'); a freight CT-e's cost goes to the
--     account of the main cost row of the first invoice it carried (the only accounts its referenced
--     documents allow). The rows of an invoice add up to its total;
--   - payables (origin 'M', trade bills, slips for packaging and supplies, producer's receipts for
--     natural persons) of every purchase but the cancelled, denied and returns: one to six
--     instalments after the emission, the last taking the rest; those due before the base date of a
--     closed invoice are paid and approved, the others pending approval; each with the invoice's
--     cost distribution in its proportion;
--   - attachments: the animal transit permit (GTA) of each cattle purchase, the service report of
--     each service invoice, the slip of each open slip payable; small PDF documents.
CREATE OR REPLACE FUNCTION xelpa_demo.pdf(p_linhas text[])
RETURNS bytea
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
  v_texto    text := '';
  v_objetos  text[];
  v_saida    bytea;
  v_offsets  integer[] := '{}';
  v_linha    text;
  v_primeira boolean := true;
  i          integer;
BEGIN
  -- One line of Helvetica per entry, from the top of an A4 page; ( ) and \ escaped.
  FOREACH v_linha IN ARRAY p_linhas LOOP
    v_linha := replace(replace(replace(coalesce(v_linha, ''), '\', '\\'), '(', '\('), ')', '\)');
    v_texto := v_texto || CASE WHEN v_primeira THEN '(' || v_linha || ') Tj' ELSE ' (' || v_linha || ') ''' END;
    v_primeira := false;
  END LOOP;
  v_texto := 'BT /F1 11 Tf 56 780 Td 16 TL ' || v_texto || ' ET';
  v_objetos := ARRAY[
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    '<< /Length ' || octet_length(convert_to(v_texto, 'LATIN1')) || ' >>' || chr(10) || 'stream' || chr(10)
      || v_texto || chr(10) || 'endstream',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'];
  v_saida := convert_to('%PDF-1.4' || chr(10), 'LATIN1');
  FOR i IN 1 .. array_length(v_objetos, 1) LOOP
    v_offsets := v_offsets || octet_length(v_saida);
    v_saida := v_saida
               || convert_to(i || ' 0 obj' || chr(10) || v_objetos[i] || chr(10) || 'endobj' || chr(10), 'LATIN1');
  END LOOP;
  v_texto := 'xref' || chr(10) || '0 6' || chr(10) || '0000000000 65535 f ' || chr(10);
  FOR i IN 1 .. 5 LOOP
    v_texto := v_texto || lpad(v_offsets[i]::text, 10, '0') || ' 00000 n ' || chr(10);
  END LOOP;
  RETURN v_saida || convert_to(v_texto || 'trailer' || chr(10) || '<< /Size 6 /Root 1 0 R >>' || chr(10) || 'startxref'
                               || chr(10) || octet_length(v_saida) || chr(10) || '%%EOF' || chr(10), 'LATIN1');
END;
$$;

-- A value in reais as a Brazilian reads it: 1.234,56.
CREATE OR REPLACE FUNCTION xelpa_demo.moeda(p_valor numeric)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$ SELECT translate(to_char(p_valor, 'FM999,999,999,990.00'), ',.', '.,'); $$;

CREATE OR REPLACE FUNCTION xelpa_demo.gera_financeiro(s bigint, p_data_base date)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  -- Items of direct application over their cost objects.
  INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, sequencial_nota_entrada,
                                                   codigo_material, codigo_almoxarifado, codigo_empenho,
                                                   codigo_objeto_custo, valor)
  SELECT row_number() OVER (ORDER BY x.sequencial_item_entrada, x.parte), x.sequencial_nota_entrada,
         x.codigo_material, x.codigo_almoxarifado, x.codigo_empenho, x.objetos[x.parte],
         CASE WHEN x.partes = 1 THEN x.valor
              WHEN x.parte = 1 THEN round(x.valor * 0.6, 2)
              ELSE x.valor - round(x.valor * 0.6, 2) END
    FROM (SELECT i.sequencial_item_entrada, i.sequencial_nota_entrada, i.codigo_material, i.codigo_almoxarifado,
                 m.codigo_empenho, m.objetos, array_length(m.objetos, 1) AS partes, p.parte,
                 i.valor_total - coalesce(i.desconto_nota, 0) + coalesce(i.valor_frete, 0)
                   + coalesce(i.despesas_acessorias, 0) + coalesce(i.valor_ipi, 0) + coalesce(i.valor_icms_st, 0)
                   AS valor
            FROM xelpa_mat.item_entrada i
            JOIN xelpa_demo.material m ON m.codigo_material = i.codigo_material
           CROSS JOIN LATERAL generate_series(1, array_length(m.objetos, 1)) AS p (parte)
           WHERE i.aplicacao_direta = 1) x;
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_objeto_custo_item_entrada',
                                        'xelpa_mat.objeto_custo_item_entrada', 'id_objeto_custo_item_entrada');
  ANALYZE xelpa_mat.objeto_custo_item_entrada;

  -- The invoices' distribution.
  INSERT INTO xelpa_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada, codigo_empenho,
                                            codigo_objeto_custo, codigo_conta_contabil, valor, origem)
  SELECT row_number() OVER (ORDER BY l.sequencial_nota_entrada, l.origem, l.codigo_empenho, l.codigo_objeto_custo),
         l.sequencial_nota_entrada, l.codigo_empenho, l.codigo_objeto_custo, e.codigo_conta_contabil, l.valor, l.origem
    FROM (SELECT o.sequencial_nota_entrada, o.codigo_empenho, o.codigo_objeto_custo, sum(o.valor) AS valor,
                 'A' AS origem
            FROM xelpa_mat.objeto_custo_item_entrada o
           GROUP BY o.sequencial_nota_entrada, o.codigo_empenho, o.codigo_objeto_custo
          UNION ALL
          SELECT i.sequencial_nota_entrada, m.codigo_empenho, NULL,
                 sum(i.valor_total - coalesce(i.desconto_nota, 0) + coalesce(i.valor_frete, 0)
                     + coalesce(i.despesas_acessorias, 0) + coalesce(i.valor_ipi, 0) + coalesce(i.valor_icms_st, 0)),
                 'M'
            FROM xelpa_mat.item_entrada i
            JOIN xelpa_demo.material m ON m.codigo_material = i.codigo_material
           WHERE coalesce(i.aplicacao_direta, 0) <> 1
           GROUP BY i.sequencial_nota_entrada, m.codigo_empenho) l
    JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = l.sequencial_nota_entrada
    JOIN xelpa_ger.empenho e ON e.codigo_empenho = l.codigo_empenho
   WHERE n.situacao NOT IN ('C', 'R');

  -- A freight CT-e follows the first invoice it carried.
  UPDATE xelpa_mat.nota_entrada_custo c
     SET codigo_empenho = r.codigo_empenho, codigo_objeto_custo = r.codigo_objeto_custo,
         codigo_conta_contabil = r.codigo_conta_contabil
    FROM xelpa_mat.nota_entrada_documentos d
   CROSS JOIN LATERAL (SELECT p.codigo_empenho, p.codigo_objeto_custo, p.codigo_conta_contabil
                         FROM xelpa_mat.nota_entrada_custo p
                        WHERE p.sequencial_nota_entrada = d.nota_entrada_relacionada
                        ORDER BY p.valor DESC, p.id_nota_entrada_custo
                        LIMIT 1) r
   WHERE d.sequencial_nota_entrada = c.sequencial_nota_entrada
     AND d.id_nota_entrada_documentos = (SELECT min(d2.id_nota_entrada_documentos)
                                           FROM xelpa_mat.nota_entrada_documentos d2
                                          WHERE d2.sequencial_nota_entrada = c.sequencial_nota_entrada);
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_nota_entrada_custo', 'xelpa_mat.nota_entrada_custo',
                                        'id_nota_entrada_custo');
  ANALYZE xelpa_mat.nota_entrada_custo;

  -- Payables.
  DROP TABLE IF EXISTS pg_temp.demo_titulo;
  CREATE TEMP TABLE demo_titulo AS
  WITH prazo (sequencial_categoria_entrada, parcelas, dias, intervalo) AS (
    VALUES (1, 1, 15, 0), (2, 1, 7, 0), (3, 1, 7, 0), (4, 3, 28, 28), (5, 3, 28, 28), (6, 1, 30, 0),
           (7, 6, 30, 30), (8, 1, 15, 0), (9, 1, 30, 0), (10, 1, 30, 0), (13, 1, 7, 0), (14, 1, 30, 0),
           (15, 2, 30, 30), (16, 3, 28, 28)),
  nota AS (
    SELECT n.sequencial_nota_entrada, n.codigo_empresa, n.codigo_fornecedor, n.nota_entrada, n.serie, n.situacao,
           n.sequencial_categoria_entrada, n.data_emissao, n.data_entrada, n.valor_total, f.tipo_pessoa, p.dias,
           p.intervalo,
           1 + xelpa_demo.aleatorio(n.sequencial_nota_entrada::bigint, s + 600) % p.parcelas AS parcelas
      FROM xelpa_mat.nota_entrada n
      JOIN prazo p ON p.sequencial_categoria_entrada = n.sequencial_categoria_entrada
      JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor
     WHERE n.situacao NOT IN ('C', 'R') AND n.valor_total > 0),
  parcela AS (
    SELECT n.*, g.numero,
           (n.data_emissao + n.dias + (g.numero - 1) * n.intervalo)::timestamp(0) AS vencimento,
           CASE WHEN g.numero < n.parcelas THEN trunc(n.valor_total / n.parcelas, 2)
                ELSE n.valor_total - trunc(n.valor_total / n.parcelas, 2) * (n.parcelas - 1) END AS valor
      FROM nota n
     CROSS JOIN LATERAL generate_series(1, n.parcelas) AS g (numero))
  SELECT row_number() OVER (ORDER BY p.sequencial_nota_entrada, p.numero) AS sequencial_titulo_pagar, p.*,
         p.situacao = 'F' AND p.vencimento < p_data_base AS pago,
         CASE WHEN p.tipo_pessoa = 'F' THEN 3 WHEN p.sequencial_categoria_entrada IN (4, 5, 16) THEN 2 ELSE 1 END
           AS especie
    FROM parcela p;

  INSERT INTO xelpa_fin.titulo_pagar
    (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor, sequencial_especie_titulo,
     numero_titulo, numero_titulo_banco, documento, origem, sequencial_nota_entrada, codigo_indice, usuario_criacao,
     data_criacao, data_emissao, data_vencimento_original, data_vencimento, data_baixa, valor, valor_pago,
     valor_documento,
     multa, mora_diaria, juros_multa, juros_mora, desconto, desconto_diario, abatimento, despesas, situacao_aprovacao,
     usuario_aprovacao_pagto, data_aprovacao_pagto, usuario_baixa, observacao)
  SELECT t.sequencial_titulo_pagar, t.codigo_empresa, t.codigo_empresa, t.codigo_fornecedor, t.especie,
         t.nota_entrada || '-' || coalesce(t.serie, '0') || '/' || t.numero, '.', t.nota_entrada::text, 'M',
         t.sequencial_nota_entrada, 1, 'XELPA_DEMO',
         t.data_entrada + interval '10 hours', t.data_emissao, t.vencimento, t.vencimento,
         CASE WHEN t.pago THEN t.vencimento END, t.valor, CASE WHEN t.pago THEN t.valor ELSE 0 END, t.valor,
         0, 0, 0, 0, 0, 0, 0, 0, CASE WHEN t.pago THEN 'A' ELSE 'N' END,
         CASE WHEN t.pago THEN 'XELPA' END, CASE WHEN t.pago THEN t.vencimento - interval '3 days' END,
         CASE WHEN t.pago THEN 'XELPA' END,
         'Parcela ' || t.numero || ' de ' || t.parcelas || ' da nota ' || t.nota_entrada || '.'
    FROM demo_titulo t;
  PERFORM xelpa_demo.continua_sequencia('xelpa_fin.sq_titulo_pagar', 'xelpa_fin.titulo_pagar',
                                        'sequencial_titulo_pagar');

  -- Each payable's share of the invoice's distribution; its last row takes the rounding. The rows
  -- are the invoice's own (origin 'N'): the payable editor makes them again when the value changes.
  INSERT INTO xelpa_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_empenho,
                                            codigo_objeto_custo, valor, origem)
  SELECT row_number() OVER (ORDER BY x.sequencial_titulo_pagar, x.id_nota_entrada_custo), x.sequencial_titulo_pagar,
         x.codigo_empenho, x.codigo_objeto_custo,
         CASE WHEN x.ultimo THEN x.titulo - (sum(x.parte) OVER (PARTITION BY x.sequencial_titulo_pagar) - x.parte)
              ELSE x.parte END, 'N'
    FROM (SELECT t.sequencial_titulo_pagar, t.valor AS titulo, c.id_nota_entrada_custo, c.codigo_empenho,
                 c.codigo_objeto_custo, round(c.valor * t.valor / t.valor_total, 2) AS parte,
                 c.id_nota_entrada_custo = max(c.id_nota_entrada_custo)
                   OVER (PARTITION BY t.sequencial_titulo_pagar) AS ultimo
            FROM demo_titulo t
            JOIN xelpa_mat.nota_entrada_custo c ON c.sequencial_nota_entrada = t.sequencial_nota_entrada) x;
  PERFORM xelpa_demo.continua_sequencia('xelpa_fin.sq_custo_titulo_pagar', 'xelpa_fin.custo_titulo_pagar',
                                        'id_custo_titulo_pagar');

  -- The slips of the open slip payables.
  INSERT INTO xelpa_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, sequencial_titulo_pagar, descricao, nome_arquivo,
                                             arquivo)
  SELECT row_number() OVER (ORDER BY t.sequencial_titulo_pagar), t.sequencial_titulo_pagar,
         'Boleto da parcela ' || t.numero || ' da nota ' || t.nota_entrada,
         'boleto_' || t.nota_entrada || '_' || t.numero || '.pdf',
         xelpa_demo.pdf(ARRAY['BOLETO BANCÁRIO', '',
                              'Beneficiário: ' || f.razao_social || ' - CNPJ ' || xelpa.formata_cnpj(f.cgc),
                              'Pagador: ' || e.razao_social,
                              'Documento: ' || t.nota_entrada || '-' || coalesce(t.serie, '0') || '/' || t.numero,
                              'Vencimento: ' || to_char(t.vencimento, 'DD/MM/YYYY'),
                              'Valor: R$ ' || xelpa_demo.moeda(t.valor),
                              '', 'Linha digitável: 00190.00009 0'
                                  || lpad((t.sequencial_titulo_pagar % 100000)::text, 5, '0')
                                  || '.' || lpad((t.nota_entrada % 1000000)::text, 6, '0') || ' 00000.000000 1 '
                                  || lpad((t.valor * 100)::bigint::text, 14, '0')])
    FROM demo_titulo t
    JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor
    JOIN xelpa_fis.empresa e ON e.codigo_empresa = t.codigo_empresa
   WHERE t.especie = 2 AND NOT t.pago;
  PERFORM xelpa_demo.continua_sequencia('xelpa_fin.sq_titulo_pagar_anexos', 'xelpa_fin.titulo_pagar_anexos',
                                        'id_titulo_pagar_anexos');
  DROP TABLE demo_titulo;
  ANALYZE xelpa_fin.titulo_pagar;

  -- The invoices' own attachments.
  INSERT INTO xelpa_mat.nota_entrada_anexos (id_nota_entrada_anexos, sequencial_nota_entrada, descricao, nome_arquivo,
                                             arquivo)
  SELECT row_number() OVER (ORDER BY a.sequencial_nota_entrada), a.sequencial_nota_entrada, a.descricao, a.arquivo,
         xelpa_demo.pdf(a.linhas)
    FROM (SELECT n.sequencial_nota_entrada,
                 CASE WHEN n.sequencial_categoria_entrada IN (1, 2, 3) THEN 'GTA - Guia de Trânsito Animal'
                      ELSE 'Relatório do serviço prestado' END AS descricao,
                 CASE WHEN n.sequencial_categoria_entrada IN (1, 2, 3) THEN 'gta_' ELSE 'relatorio_servico_' END
                   || n.nota_entrada || '.pdf' AS arquivo,
                 CASE WHEN n.sequencial_categoria_entrada IN (1, 2, 3)
                      THEN ARRAY['GUIA DE TRÂNSITO ANIMAL - GTA', '',
                                 'Número: ' || lpad((n.sequencial_nota_entrada * 7919 % 1000000)::text, 6, '0')
                                   || ' - Série ' || chr(65 + (n.sequencial_nota_entrada % 26)::integer),
                                 'Origem: ' || f.razao_social || coalesce(' - ' || pr.descricao, ''),
                                 'Destino: ' || e.razao_social || ' - SIF ' || e.sif,
                                 'Espécie: Bovinos - Finalidade: Abate',
                                 'Animais: ' || greatest(1, round(n.peso_liquido / 480)) || ' cabeças, '
                                   || translate(to_char(n.peso_liquido, 'FM999,999,990'), ',', '.') || ' kg',
                                 'Emissão: ' || to_char(n.data_emissao, 'DD/MM/YYYY'),
                                 'Nota fiscal: ' || n.nota_entrada]
                      ELSE ARRAY['RELATÓRIO DE SERVIÇO', '', 'Prestador: ' || f.razao_social,
                                 'Tomador: ' || e.razao_social,
                                 'Serviço: ' || (SELECT string_agg(m.nome, ', ' ORDER BY m.codigo_material)
                                                   FROM xelpa_mat.item_entrada i
                                                   JOIN xelpa_mat.material m ON m.codigo_material = i.codigo_material
                                                  WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada),
                                 'Data: ' || to_char(n.data_emissao, 'DD/MM/YYYY'),
                                 'Nota fiscal de serviço: ' || n.nota_entrada,
                                 'Valor: R$ ' || xelpa_demo.moeda(n.valor_total),
                                 '', 'Serviço executado e conferido pelo responsável da área.'] END AS linhas
            FROM xelpa_mat.nota_entrada n
            JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor
            JOIN xelpa_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
            LEFT JOIN xelpa_pec.propriedade_rural pr ON pr.id_propriedade_rural = n.id_propriedade_rural
           WHERE n.sequencial_categoria_entrada IN (1, 2, 3, 8) AND n.situacao NOT IN ('C', 'R')) a;
  PERFORM xelpa_demo.continua_sequencia('xelpa_mat.sq_nota_entrada_anexos', 'xelpa_mat.nota_entrada_anexos',
                                        'id_nota_entrada_anexos');
END;
$$;
REVOKE EXECUTE ON FUNCTION xelpa_demo.pdf(text[]), xelpa_demo.moeda(numeric), xelpa_demo.gera_financeiro(bigint, date)
  FROM PUBLIC;
