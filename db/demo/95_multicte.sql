-- The head office's freight platform (Multi CT-e): the CT-e the carriers issued today for its sales
-- loads, as the platform delivers them, with the outbound NF-e of each load; one still without its
-- XML, one complementary CT-e (listed in the inbox too), one the platform has finished. The entry
-- categories, the account and cost object of their distribution and the automatic entry tax rules
-- of both categories are configured; the installation's switch of automatic entry taxes stays as
-- the demo has it (off), so the batch asks for it until it is switched on. Also the company's base
-- folder for exported XML and the stored XML of its three latest NF-e invoices. Built once, after
-- the invoices, on the same day.

-- Freight on sales and its complement: CT-e categories without stock, booked and taxed.
INSERT INTO xelpa_mat.categoria_nota_entrada
  (sequencial_categoria_entrada, descricao, ativa, utiliza_permissao_usuario, devolucao, imprime_nota_devolucao,
   nfe_produtor_rural, frete, estoque, servicos, livro_fiscal, contabilizar, atualiza_estoque_entrada,
   id_modelo_documento_efd, controle_patrimonial, credito_ciap, relacionar_documentos, credita_icms, credita_ipi,
   nota_complemento, obrigatorio_ordem_compra, obrigatorio_titulo_pagar, permitir_digitacao_manual,
   solicita_numero_recepcao, possui_recepcao_fisica, exige_ordem_compra_animais, contrato_despesa, importacao,
   registro_88_grf, nfe_estorno, nota_transferencia_icms, tipo_frete)
VALUES
  (17, 'FRETE SOBRE VENDAS (MULTI CT-E)', 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 'N', 5, 0, 0, 1, 1, 0,
   0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'C'),
  (18, 'FRETE COMPLEMENTAR SOBRE VENDAS (MULTI CT-E)', 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 'N', 5, 0, 0, 1, 1, 0,
   0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'C');

-- The freight item of both categories, on a material the importers take ('D', released).
UPDATE xelpa_mat.material SET situacao = 'D' WHERE codigo_material = 6003;
-- The freight item of both categories.
INSERT INTO xelpa_mat.parametro_import_xml_cte
  (id_parametro_import_xml_cte, sequencial_categoria_entrada, material_descricao_de, codigo_material, unidade_medida,
   cst_icms, aliquota_icms, cst_ipi, aliquota_ipi, cst_pis_cofins, aliquota_pis, aliquota_cofins)
VALUES (700101, 17, 'FRETE', 6003, 'SV', '000', 12, '03', 0, '50', 1.65, 7.6),
       (700102, 18, 'FRETE', 6003, 'SV', '000', 12, '03', 0, '50', 1.65, 7.6);

-- Automatic entry tax rules of the two categories: ICMS credited at 12% from a carrier of any
-- state to the head office, inside the state (CFOP 1352) and from other states (2352); IPI not
-- taxed; PIS/COFINS with credit.
INSERT INTO xelpa_fis.parametro_imp_ent_icms
  (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem, uf_destino, data_inicial,
   codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, aliquota_reducao, credita_icms)
SELECT 701000 + c.categoria * 100 + row_number() OVER (PARTITION BY c.categoria ORDER BY u.uf), c.categoria, u.uf,
       'PR', DATE '2020-01-01', CASE WHEN u.uf = 'PR' THEN 1352 ELSE 2352 END, '000', 12, 0, 1
  FROM (VALUES (17), (18)) AS c (categoria)
 CROSS JOIN xelpa_mat.estado u;
INSERT INTO xelpa_fis.parametro_imp_ent_ipi
  (id_parametro_imp_ent_ipi, sequencial_categoria_entrada, data_inicial, codigo_situacao_tributaria, aliquota)
VALUES (700117, 17, DATE '2020-01-01', '03', 0), (700118, 18, DATE '2020-01-01', '03', 0);
INSERT INTO xelpa_fis.parametro_imp_ent_piscofins
  (id_parametro_imp_ent_piscofins, sequencial_categoria_entrada, data_inicial, codigo_situacao_tributaria,
   aliquota_pis, aliquota_cofins)
VALUES (700117, 17, DATE '2020-01-01', '50', 1.65, 7.6), (700118, 18, DATE '2020-01-01', '50', 1.65, 7.6);

-- The head office integrates the platform: its categories, the account of freight and the cost
-- object of logistics.
UPDATE xelpa_ven.parametros
   SET ativar_integracao_multi_cte = 1, multicte_categoria = 17, multicte_comp_categoria = 18,
       multicte_conta_contabil = (SELECT codigo_conta_contabil FROM xelpa_fis.conta_contabil WHERE conta = '31108'),
       multicte_objeto_custo = 10
 WHERE codigo_empresa = 1;

-- Where the head office's XML files are exported.
INSERT INTO xelpa_fis.parametro_livros (codigo_empresa, caminho_base) VALUES (1, '/tmp/xelpa-demo-xml');

CREATE OR REPLACE FUNCTION xelpa_demo.gera_multicte(p_data_base date)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_cnpj text;
BEGIN
  SELECT xelpa.so_numero(cgc) INTO v_cnpj FROM xelpa_fis.empresa WHERE codigo_empresa = 1;

  -- Today's loads, each with its outbound NF-e (authorised) and the carrier that takes it: load,
  -- carrier, CT-e layout, series, number, minutes after midnight, freight, the platform's state of
  -- the CT-e, XML delivered, complementary, finished, and the NF-e of the load as (number, client,
  -- value) rows.
  DROP TABLE IF EXISTS pg_temp.demo_multicte;
  CREATE TEMP TABLE demo_multicte AS
  SELECT v.*, p_data_base + v.minutos * interval '1 minute' AS dhemi
    FROM (VALUES
      (700101, 111, '4.00', 1, 91001, 400, 2380.00, 'A', true, false, 0, '[[55101, 301, 18450.00], [55102, 303, 9720.50]]'::jsonb),
      (700102, 112, '3.00', 1, 32010, 430, 1915.40, 'A', true, false, 0, '[[55103, 304, 22310.00]]'),
      (700103, 103, '4.00', 1, 66201, 460, 640.00, 'P', false, false, 0, '[[55104, 302, 4180.00]]'),
      (700104, 111, '4.00', 1, 91002, 350, 1120.00, 'A', true, false, 1, '[[55105, 305, 7350.00]]'),
      (700201, 112, '4.00', 1, 32011, 520, 310.00, 'A', true, true, 0, '[[55103, 304, 22310.00]]'))
      AS v (id, fornecedor, versao, serie, numero, minutos, frete, situacao, com_xml, complementar, finalizado,
            notas);

  -- The outbound NF-e of the loads, with their keys (the company's CNPJ, model 55, series 1).
  DROP TABLE IF EXISTS pg_temp.demo_saida;
  CREATE TEMP TABLE demo_saida AS
  SELECT DISTINCT ON ((n->>0)::numeric) (n->>0)::numeric AS numero, (n->>1)::numeric AS cliente,
         (n->>2)::numeric AS valor, m.id AS romaneio, m.dhemi - interval '40 minutes' AS emissao,
         '41' || to_char(p_data_base, 'YYMM') || v_cnpj || '55' || '001' || lpad(n->>0, 9, '0') || '1'
         || lpad(((n->>0)::bigint * 7919 % 100000000)::text, 8, '0') AS parcial
    FROM demo_multicte m
   CROSS JOIN LATERAL jsonb_array_elements(m.notas) AS n
   ORDER BY (n->>0)::numeric, m.complementar, m.id;
  ALTER TABLE demo_saida ADD COLUMN chave varchar(44);
  UPDATE demo_saida SET chave = parcial || xelpa_demo.dv_chave(parcial);

  DELETE FROM xelpa_ven.multicte_complementar WHERE id_multicte_complementar BETWEEN 700001 AND 700999;
  DELETE FROM xelpa_ven.item_multicte WHERE id_item_multicte BETWEEN 700001 AND 700999;
  DELETE FROM xelpa_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 700001 AND 700999;
  DELETE FROM xelpa_ven.romaneio WHERE sequencial_romaneio BETWEEN 700001 AND 700999;

  INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, codigo_empresa, situacao, data, data_saida)
  SELECT m.id, 1, 'F', p_data_base, m.dhemi FROM demo_multicte m WHERE NOT m.complementar;
  INSERT INTO xelpa_mat.nota_saida
    (sequencial_nota_saida, nota_saida, especie, serie, data_emissao, data_saida, codigo_empresa, codigo_cliente,
     valor_total, situacao, chave_acesso_nfe, sequencial_romaneio)
  SELECT 700000 + s.numero - 55100, s.numero, 'NFe', '1', s.emissao, s.emissao, 1, s.cliente, s.valor, 'I', s.chave,
         s.romaneio
    FROM demo_saida s;

  -- Keys of the CT-e: the carrier's state, year and month, CNPJ, model 57, series, number, a code.
  ALTER TABLE demo_multicte ADD COLUMN chave varchar(44), ADD COLUMN xml text;
  UPDATE demo_multicte c
     SET chave = x.parcial || xelpa_demo.dv_chave(x.parcial)
    FROM (SELECT c2.id,
                 lpad(uf.codigo_orgao_sefaz::text, 2, '0') || to_char(c2.dhemi, 'YYMM') || lpad(f.cgc, 14, '0')
                 || '57' || lpad(c2.serie::text, 3, '0') || lpad(c2.numero::text, 9, '0') || '1'
                 || lpad((c2.id::bigint * 7919 % 100000000)::text, 8, '0') AS parcial
            FROM demo_multicte c2
            JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = c2.fornecedor
            JOIN xelpa_mat.estado uf ON uf.uf = f.uf) x
   WHERE x.id = c.id;
  UPDATE demo_multicte c
     SET xml = xelpa_demo.xml_cte(c.chave, c.versao, c.dhemi, c.fornecedor, 1, c.frete,
                                  ARRAY(SELECT s.chave FROM demo_saida s
                                         WHERE s.numero IN (SELECT (n->>0)::numeric FROM jsonb_array_elements(c.notas) n)
                                         ORDER BY s.numero));

  INSERT INTO xelpa_ven.item_multicte
    (id_item_multicte, sequencial_romaneio, sequencial_pedido, integrado, protocolo_integracao,
     protocolo_integracao_carga, cte_numero, cte_serie, cte_chave_acesso, cte_data_emissao, cte_situacao, cte_xml,
     cte_log_erros, cte_finalizado)
  SELECT c.id, c.id, NULL, 1, 'MCTE-' || to_char(p_data_base, 'YYYYMMDD') || '-' || c.id,
         'CARGA-' || c.id, c.numero, c.serie::text, c.chave, c.dhemi, c.situacao,
         CASE WHEN c.com_xml THEN c.xml END, NULL, c.finalizado
    FROM demo_multicte c WHERE NOT c.complementar;
  INSERT INTO xelpa_ven.multicte_complementar
    (id_multicte_complementar, protocolo_integracao, cte_numero, cte_serie, cte_chave_acesso, cte_data_emissao,
     cte_situacao, cte_xml, cte_log_erros, cte_finalizado)
  SELECT c.id, 'MCTE-' || to_char(p_data_base, 'YYYYMMDD') || '-' || c.id, c.numero, c.serie::text, c.chave,
         c.dhemi, c.situacao, c.xml, NULL, c.finalizado
    FROM demo_multicte c WHERE c.complementar;

  -- The complementary CT-e came through the company's inbox too, its XML downloaded.
  DELETE FROM xelpa_fis.mde_xmlnfe x USING demo_multicte c WHERE c.complementar AND x.chave = c.chave;
  DELETE FROM xelpa_fis.mde_consultaretorno WHERE id_mdeconsultaretorno BETWEEN 700201 AND 700299;
  INSERT INTO xelpa_fis.mde_consultaretorno
    (id_mdeconsultaretorno, codigo_empresa, chave, situacao_nfe, serie, nnf, cnpj_emitente, nome_emitente,
     valor_total, dhemi, data_autorizacao, handle, nsu, tipo_consulta, xml_download, arquivo_xml_invalido,
     cienciaoperacao_confirmada, ignorar_importacao)
  SELECT c.id, 1, c.chave, 'AUTORIZADA', c.serie::text, c.numero, f.cgc, f.razao_social, NULL,
         to_char(c.dhemi, 'YYYY-MM-DD"T"HH24:MI:SS') || '-03:00', c.dhemi + interval '2 minutes', 'DEMO-' || c.id,
         lpad((c.id - 700000 + 4400)::text, 15, '0'), 'CTE', 'S', 0, 0, 0
    FROM demo_multicte c
    JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = c.fornecedor
   WHERE c.complementar;
  INSERT INTO xelpa_fis.mde_xmlnfe (chave, arquivo_xml, arquivo_zip_nome)
  SELECT c.chave, c.xml, c.chave || '.xml' FROM demo_multicte c WHERE c.complementar;

  -- The stored XML of the head office's three latest NF-e invoices, one item of their value each.
  DELETE FROM xelpa_fis.mde_xmlnfe x
   USING xelpa_mat.nota_entrada n
   WHERE x.chave = n.chave_acesso_nfe AND NOT EXISTS (SELECT 1 FROM xelpa_fis.mde_consultaretorno m
                                                       WHERE m.chave = x.chave);
  INSERT INTO xelpa_fis.mde_xmlnfe (chave, arquivo_xml, arquivo_zip_nome)
  SELECT n.chave_acesso_nfe,
         xelpa_demo.xml_nfe(n.chave_acesso_nfe, n.data_emissao, n.codigo_fornecedor, 1,
                            jsonb_build_array(jsonb_build_array('NF-' || n.nota_entrada, 'MERCADORIA CONFORME NOTA',
                                                                '00000000', '5101', 'UN', 1, n.valor_total)),
                            1),
         n.chave_acesso_nfe || '.xml'
    FROM (SELECT n.* FROM xelpa_mat.nota_entrada n
           WHERE n.codigo_empresa = 1 AND n.situacao NOT IN ('C', 'R') AND length(n.chave_acesso_nfe) = 44
             AND substr(n.chave_acesso_nfe, 21, 2) = '55' AND n.codigo_fornecedor IS NOT NULL
             AND NOT EXISTS (SELECT 1 FROM xelpa_fis.mde_xmlnfe x WHERE x.chave = n.chave_acesso_nfe)
           ORDER BY n.data_entrada DESC, n.sequencial_nota_entrada DESC
           LIMIT 3) n;

  DROP TABLE demo_saida;
  DROP TABLE demo_multicte;
END;
$$;
REVOKE EXECUTE ON FUNCTION xelpa_demo.gera_multicte(date) FROM PUBLIC;

DO $$
BEGIN
  PERFORM xelpa_demo.gera_multicte((SELECT data_base FROM xelpa_demo.carga));
END;
$$;
