-- The demo invoice generator: xelpa_demo.gera_notas(quantity, seed, base date) replaces every
-- inbound invoice of the database by `quantity` invoices spread over the demo companies,
-- categories, models, parties and states, most of them in the 60 days up to the base date, with
-- their items, the NF-e rows of the invoices the plant issued itself and the recipient manifests
-- of the received NF-e, and then (51_ to 54_) what hangs off them: tax book, documents, orders,
-- divergences, cost distribution, payables, lots, assets and attachments. The same arguments give
-- the same rows; every statement works on all invoices at once. It runs only where the
-- installation is the demo (xelpa.parameters).
CREATE SCHEMA IF NOT EXISTS xelpa_demo;
REVOKE ALL ON SCHEMA xelpa_demo FROM xelpa_user;

-- What the generator knows of the demo's parties, materials and categories.
CREATE TABLE xelpa_demo.parte (
  tag     varchar(10) NOT NULL,
  codigo  numeric(12) NOT NULL,
  cliente boolean     NOT NULL DEFAULT false, -- codigo is a client, else a supplier
  PRIMARY KEY (tag, codigo)
);
INSERT INTO xelpa_demo.parte (tag, codigo, cliente) VALUES
  ('GADOPJ', 101, false), ('GADOPJ', 120, false),
  ('GADOPF', 104, false), ('GADOPF', 117, false), ('GADOPF', 118, false), ('GADOPF', 119, false),
  ('EMB', 102, false), ('EMB', 107, false),
  ('INS', 106, false), ('INS', 108, false), ('INS', 121, false),
  ('CONS', 109, false), ('CONS', 110, false), ('CONS', 122, false),
  ('ATIVO', 115, false), ('ATIVO', 116, false),
  ('PECAS', 115, false), ('PECAS', 109, false),
  ('SERV', 113, false), ('SERV', 114, false),
  ('FRETE', 103, false), ('FRETE', 111, false), ('FRETE', 112, false),
  ('FRETEOS', 123, false),
  ('DEV', 301, true), ('DEV', 302, true), ('DEV', 303, true), ('DEV', 304, true), ('DEV', 305, true),
  ('DEV', 306, true);

-- Each material as the demo buys it: its price and quantity ranges in the unit it is bought in (a
-- unit other than the stock unit converts through XELPA_MAT.CONVERSAO_UNIDADE), the ICMS situation
-- and CFOP (without its first digit) that replace its category's, the ISS rate of a service, the
-- commitment its cost goes to and the cost objects that share it (the first takes 60% when there
-- are two), and the shelf life of its lots in days.
CREATE TABLE xelpa_demo.material (
  tag             varchar(10)   NOT NULL,
  codigo_material numeric(12)   NOT NULL,
  preco_min       numeric(15,2) NOT NULL,
  preco_max       numeric(15,2) NOT NULL,
  qtd_min         integer       NOT NULL,
  qtd_max         integer       NOT NULL,
  unidade_compra  varchar(6),
  cst_icms        varchar(3),
  cfop            integer,
  aliquota_iss    numeric(7,4),
  codigo_empenho  numeric(12)   NOT NULL,
  objetos         integer[]     NOT NULL,
  validade_dias   integer,
  PRIMARY KEY (tag, codigo_material)
);
INSERT INTO xelpa_demo.material VALUES
  ('GADO', 1001, 9.80, 11.20, 12000, 24000, NULL, NULL, NULL, NULL, 31101, '{2}', NULL),
  ('GADO', 1002, 8.90, 10.10, 8000, 18000, NULL, NULL, NULL, NULL, 31101, '{2}', NULL),
  ('GADO', 1003, 9.40, 10.80, 6000, 15000, NULL, NULL, NULL, NULL, 31101, '{2}', NULL),
  ('EMB', 2001, 3100.00, 4400.00, 2, 12, 'MIL', NULL, NULL, NULL, 31102, '{5}', NULL),
  ('EMB', 2002, 38.00, 56.00, 20, 150, NULL, NULL, NULL, NULL, 31102, '{3,5}', NULL),
  ('EMB', 2003, 95.00, 145.00, 5, 40, NULL, NULL, NULL, NULL, 31102, '{3}', NULL),
  ('EMB', 2004, 22.00, 36.00, 20, 200, NULL, NULL, NULL, NULL, 31102, '{5}', NULL),
  ('INS', 3001, 28.00, 42.00, 40, 400, NULL, NULL, NULL, NULL, 31103, '{4}', 730),
  ('INS', 3002, 450.00, 725.00, 2, 20, 'SC', NULL, NULL, NULL, 31103, '{4}', 365),
  ('INS', 3003, 180.00, 260.00, 4, 40, NULL, NULL, NULL, NULL, 31110, '{7}', 540),
  ('INS', 3004, 210.00, 320.00, 4, 30, NULL, NULL, NULL, NULL, 31110, '{7}', 365),
  ('CONS', 4001, 32.00, 48.00, 20, 200, NULL, NULL, NULL, NULL, 31104, '{2,3}', NULL),
  ('CONS', 4002, 55.00, 85.00, 10, 80, NULL, NULL, NULL, NULL, 31104, '{2,3}', NULL),
  ('CONS', 4003, 18.00, 30.00, 20, 150, NULL, NULL, NULL, NULL, 31104, '{3}', NULL),
  ('CONS', 4004, 5.60, 6.40, 500, 5000, NULL, '060', 653, NULL, 31105, '{10}', NULL),
  ('LENHA', 4005, 85.00, 120.00, 30, 150, NULL, NULL, NULL, NULL, 31105, '{8}', NULL),
  ('ATIVO', 5001, 38000.00, 52000.00, 1, 2, NULL, NULL, NULL, NULL, 12301, '{2}', NULL),
  ('ATIVO', 5002, 145000.00, 185000.00, 1, 1, NULL, NULL, NULL, NULL, 12302, '{5}', NULL),
  ('PECAS', 5101, 28.00, 45.00, 4, 40, NULL, NULL, NULL, NULL, 31106, '{9}', NULL),
  ('PECAS', 5102, 35.00, 60.00, 4, 30, NULL, NULL, NULL, NULL, 31106, '{9}', NULL),
  ('PECAS', 5103, 95.00, 160.00, 5, 50, NULL, NULL, NULL, NULL, 31106, '{2,9}', NULL),
  ('SERV', 6001, 2500.00, 12000.00, 1, 1, NULL, NULL, NULL, 3, 31106, '{6}', NULL),
  ('SERV', 6002, 8000.00, 22000.00, 1, 1, NULL, NULL, NULL, 5, 31107, '{7}', NULL),
  ('FRETE', 6003, 850.00, 6500.00, 1, 1, NULL, NULL, NULL, NULL, 31108, '{10}', NULL),
  ('FRETEOS', 6004, 4500.00, 15000.00, 1, 1, NULL, NULL, NULL, NULL, 31109, '{13}', NULL),
  ('DEV', 7001, 18.00, 26.00, 50, 800, NULL, NULL, NULL, NULL, 41201, '{12}', 365),
  ('DEV', 7002, 59.00, 79.00, 10, 150, NULL, NULL, NULL, NULL, 41201, '{12}', 30),
  ('DEV', 7003, 19.00, 27.00, 40, 600, NULL, NULL, NULL, NULL, 41201, '{12}', 365),
  ('DEV', 7004, 16.00, 22.00, 20, 300, NULL, NULL, NULL, NULL, 41201, '{12}', 60);

-- How each category's invoices look: its share of the invoices, parties and materials, the
-- models it is typed on (a model listed twice is drawn twice as often), the kind of own NF-e
-- (Null for a received document), taxes, freight and discount, the CFOP without its first digit,
-- whether the values are services and whether the invoice names the producer's property; the ICMS
-- situation of its items when they carry no ICMS (deferred cattle and firewood, services outside
-- the ICMS) and their PIS/COFINS situation (50 with credit, 70 acquisitions without credit, 72
-- suspended cattle purchases, 73 zero-rated meat coming back).
CREATE TABLE xelpa_demo.perfil_categoria (
  sequencial_categoria_entrada numeric(12) PRIMARY KEY,
  peso        integer     NOT NULL,
  parte_tag   varchar(10) NOT NULL,
  material_tag varchar(10) NOT NULL,
  modelos     integer[]   NOT NULL,
  tipo_nota   varchar(3),
  itens_max   integer     NOT NULL,
  icms        boolean     NOT NULL,
  ipi         boolean     NOT NULL,
  frete       boolean     NOT NULL,
  desconto    boolean     NOT NULL,
  cfop        integer     NOT NULL,
  servico     boolean     NOT NULL,
  propriedade boolean     NOT NULL,
  cst_icms_sem varchar(3) NOT NULL,
  cst_pis     varchar(2)  NOT NULL
);
INSERT INTO xelpa_demo.perfil_categoria VALUES
  (1, 8, 'GADOPJ', 'GADO', '{4}', NULL, 2, false, false, false, false, 101, false, false, '051', '72'),
  (2, 5, 'GADOPF', 'GADO', '{3}', NULL, 1, false, false, false, false, 101, false, true, '051', '70'),
  (3, 5, 'GADOPF', 'GADO', '{4}', 'NEP', 1, false, false, false, false, 101, false, true, '051', '70'),
  (4, 12, 'EMB', 'EMB', '{4,4,4,4,4,4,4,4,4,1}', NULL, 4, true, true, true, true, 101, false, false, '090', '50'),
  (5, 10, 'INS', 'INS', '{4}', NULL, 4, true, true, true, true, 101, false, false, '090', '50'),
  (6, 12, 'CONS', 'CONS', '{4,4,4,4,4,4,4,2,2,1}', NULL, 4, true, false, true, true, 556, false, false, '090', '70'),
  (7, 2, 'ATIVO', 'ATIVO', '{4}', NULL, 1, true, true, true, true, 551, false, false, '090', '50'),
  (8, 6, 'SERV', 'SERV', '{1}', NULL, 1, false, false, false, false, 933, true, false, '041', '50'),
  (9, 14, 'FRETE', 'FRETE', '{5}', NULL, 1, true, false, false, false, 352, true, false, '090', '50'),
  (10, 3, 'FRETEOS', 'FRETEOS', '{6}', NULL, 1, false, false, false, false, 352, true, false, '041', '70'),
  (11, 7, 'DEV', 'DEV', '{4}', NULL, 4, true, false, false, false, 201, false, false, '090', '73'),
  (12, 5, 'DEV', 'DEV', '{4}', 'DS', 4, true, false, false, false, 201, false, false, '090', '73'),
  (13, 3, 'GADOPF', 'LENHA', '{4}', 'NE', 1, false, false, false, false, 556, false, true, '051', '70'),
  (14, 2, 'CONS', 'CONS', '{4}', NULL, 3, true, false, false, true, 556, false, false, '090', '70'),
  (15, 4, 'PECAS', 'PECAS', '{4,4,4,2}', NULL, 3, true, false, true, true, 556, false, false, '090', '50'),
  (16, 2, 'EMB', 'EMB', '{1}', NULL, 3, true, true, false, true, 101, false, false, '090', '50');

-- A pseudo-random number in [0, 2^31) for invoice p_n and draw p_chave: a hash, so the same
-- arguments always give the same number, in any order of evaluation.
CREATE OR REPLACE FUNCTION xelpa_demo.aleatorio(p_n bigint, p_chave bigint)
RETURNS bigint
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT hashint8extended(p_n, p_chave) & 2147483647; $$;

-- Check digit of the first 43 digits of an access key: modulo 11, weights 2 to 9 from the right,
-- a remainder of 0 or 1 gives 0.
CREATE OR REPLACE FUNCTION xelpa_demo.dv_chave(p_chave text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT (CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END)::text
    FROM (SELECT sum(substr(p_chave, 44 - i, 1)::integer * (2 + (i - 1) % 8)) AS s
            FROM generate_series(1, 43) AS i) AS soma;
$$;

-- The day the demo's invoices were generated up to, and with what: ./run builds the demo again
-- once it is a week old, so that the register's opening list (the last 60 days) stays full.
CREATE TABLE xelpa_demo.carga (
  data_base  date         NOT NULL,
  quantidade integer      NOT NULL,
  semente    integer      NOT NULL,
  data_carga timestamp(0) NOT NULL
);

-- Every row the generator writes, children before their invoices: the generator starts from an
-- empty set of invoices.
CREATE OR REPLACE FUNCTION xelpa_demo.apaga_notas()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  DELETE FROM xelpa_demo.carga;
  PERFORM xelpa_demo.apaga_titulos_pagar();
  DELETE FROM xelpa_fin.custo_titulo_pagar c USING xelpa_fin.titulo_pagar t
   WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar AND t.sequencial_nota_entrada IS NOT NULL;
  DELETE FROM xelpa_fin.titulo_pagar_anexos a USING xelpa_fin.titulo_pagar t
   WHERE a.sequencial_titulo_pagar = t.sequencial_titulo_pagar AND t.sequencial_nota_entrada IS NOT NULL;
  DELETE FROM xelpa_fin.titulo_pagar WHERE sequencial_nota_entrada IS NOT NULL;
  DELETE FROM xelpa_mat.nota_entrada_anexos;
  DELETE FROM xelpa_mat.historico_nota_equipamento;
  DELETE FROM xelpa_mat.objeto_custo_item_entrada;
  DELETE FROM xelpa_mat.nota_entrada_custo;
  DELETE FROM xelpa_mat.tributacao_entrada;
  DELETE FROM xelpa_mat.item_entrada_bem_ciap;
  DELETE FROM xelpa_mat.item_entrada_bem;
  DELETE FROM xelpa_fis.bem WHERE sequencial_item_entrada IS NOT NULL;
  DELETE FROM xelpa_mat.lote_validade;
  DELETE FROM xelpa_mat.nota_entrada_ocorr_item;
  DELETE FROM xelpa_mat.nota_entrada_ocorrencia;
  DELETE FROM xelpa_mat.nota_entrada_divergencia;
  DELETE FROM xelpa_ven.item_recepcao_material WHERE id_recepcao_produto >= 900000;
  DELETE FROM xelpa_ven.recepcao_produto WHERE id_recepcao_produto >= 900000;
  DELETE FROM xelpa_mat.frete_nota_entrada;
  DELETE FROM xelpa_mat.nota_entrada_documentos;
  DELETE FROM xelpa_mat.ordem_compra_entregue;
  DELETE FROM xelpa_mat.item_compra WHERE numero_ordem_compra = 1001;
  DELETE FROM xelpa_mat.ordem_compra WHERE numero_ordem_compra = 1001;
  DELETE FROM xelpa_ven.boletim_ocorrencia_dev_item WHERE id_boletim_ocorrencia_dev = 880001;
  DELETE FROM xelpa_ven.boletim_ocorrencia_dev WHERE id_boletim_ocorrencia_dev = 880001;
  DELETE FROM xelpa_mat.nota_saida WHERE sequencial_nota_saida = 880001;
  DELETE FROM xelpa_ven.pedido WHERE sequencial_pedido = 880001;
  DELETE FROM xelpa_nfe.historico_manifesto;
  DELETE FROM xelpa_mat.item_entrada;
  DELETE FROM xelpa_nfe.nota_fiscal WHERE emitente = 0 AND origem = 'ES';
  DELETE FROM xelpa_mat.nota_entrada;
END;
$$;

-- Sets a sequence to continue after the greatest key of its table (from 1 when it is empty).
CREATE OR REPLACE FUNCTION xelpa_demo.continua_sequencia(p_sequencia regclass, p_tabela regclass, p_coluna name)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  v_maior numeric;
BEGIN
  EXECUTE format('SELECT max(%I) FROM %s', p_coluna, p_tabela) INTO v_maior;
  PERFORM setval(p_sequencia, greatest(coalesce(v_maior, 1), 1)::bigint, v_maior IS NOT NULL);
END;
$$;

CREATE OR REPLACE FUNCTION xelpa_demo.gera_notas(p_quantidade integer, p_semente integer DEFAULT 1,
                                                 p_data_base date DEFAULT current_date)
RETURNS integer
LANGUAGE plpgsql VOLATILE
SET client_min_messages = warning
SET work_mem = '256MB'
AS $$
DECLARE
  s bigint := coalesce(p_semente, 1)::bigint * 1000; -- draw k of invoice n: aleatorio(n, s + k)
  v_recentes     integer; -- per 10,000 invoices, those of the last 60 days
  v_dias_antigos integer; -- the days before those 60 over which the others spread
  v_pontos       integer;
  v_categorias   integer;
  v_serie        record;
  v_ultimo       numeric;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM xelpa.parameters WHERE lower(name) = 'xelpa_demo') THEN
    RAISE EXCEPTION 'O gerador de notas de demonstração só roda na instalação de demonstração.';
  END IF;
  IF p_quantidade IS NULL OR p_quantidade < 0 THEN
    RAISE EXCEPTION 'Quantidade de notas inválida: %.', p_quantidade;
  END IF;

  -- 85% of the invoices fall in the last 60 days, at most some 40 a day as a plant receives
  -- them; the others spread at the same pace over the time before (at least ten months).
  v_recentes := least(8500, 8500 * 2400 / greatest(p_quantidade, 1));
  v_dias_antigos := greatest(305, (p_quantidade::bigint * (10000 - v_recentes) / 10000 / 40)::integer);

  PERFORM xelpa_demo.apaga_notas();

  -- Categories: each takes as many points of [0, total) as its share; the first invoices take
  -- one category each, in order.
  DROP TABLE IF EXISTS pg_temp.demo_categoria;
  CREATE TEMP TABLE demo_categoria AS
  SELECT p.*, coalesce(k.credita_icms, 0) AS credita_icms, coalesce(k.credita_ipi, 0) AS credita_ipi,
         coalesce(k.estoque, 0) AS estoque,
         row_number() OVER (ORDER BY p.sequencial_categoria_entrada) AS ordem,
         sum(p.peso) OVER (ORDER BY p.sequencial_categoria_entrada) - p.peso AS primeiro_ponto,
         (SELECT count(*) FROM xelpa_demo.material m WHERE m.tag = p.material_tag) AS materiais
    FROM xelpa_demo.perfil_categoria p
    JOIN xelpa_mat.categoria_nota_entrada k ON k.sequencial_categoria_entrada = p.sequencial_categoria_entrada;
  SELECT sum(peso), count(*) INTO v_pontos, v_categorias FROM demo_categoria;
  DROP TABLE IF EXISTS pg_temp.demo_ponto;
  CREATE TEMP TABLE demo_ponto AS
  SELECT c.primeiro_ponto + g AS ponto, c.sequencial_categoria_entrada
    FROM demo_categoria c
   CROSS JOIN LATERAL generate_series(0, c.peso - 1) AS g;

  -- Parties numbered within their tag ('*') and within their tag and state (an own NF-e takes a
  -- party of its company's state when there is one).
  DROP TABLE IF EXISTS pg_temp.demo_parte;
  CREATE TEMP TABLE demo_parte AS
  WITH p AS (
    SELECT t.tag, t.codigo, t.cliente, coalesce(f.uf, c.uf) AS uf, coalesce(f.cgc, c.cgc) AS documento,
           coalesce(f.razao_social, c.razao_social) AS nome, coalesce(f.id_entidade, c.id_entidade) AS id_entidade,
           coalesce(f.tipo_pessoa, c.tipo_pessoa) AS tipo_pessoa, ci.id_cidade
      FROM xelpa_demo.parte t
      LEFT JOIN xelpa_mat.fornecedor f ON NOT t.cliente AND f.codigo_fornecedor = t.codigo
      LEFT JOIN xelpa_fin.cliente c ON t.cliente AND c.codigo_cliente = t.codigo
      LEFT JOIN xelpa_ven.entidade en ON en.id_entidade = coalesce(f.id_entidade, c.id_entidade)
      LEFT JOIN xelpa_fin.cidade ci ON ci.descricao = en.cidade AND ci.uf = en.uf)
  SELECT p.*, '*'::varchar AS filtro, row_number() OVER (PARTITION BY p.tag ORDER BY p.codigo) AS ordem,
         count(*) OVER (PARTITION BY p.tag) AS quantas
    FROM p
  UNION ALL
  SELECT p.*, p.uf, row_number() OVER (PARTITION BY p.tag, p.uf ORDER BY p.codigo),
         count(*) OVER (PARTITION BY p.tag, p.uf)
    FROM p;
  DROP TABLE IF EXISTS pg_temp.demo_parte_quantas;
  CREATE TEMP TABLE demo_parte_quantas AS
  SELECT DISTINCT d.tag, d.filtro, d.quantas FROM demo_parte d;

  DROP TABLE IF EXISTS pg_temp.demo_material;
  CREATE TEMP TABLE demo_material AS
  SELECT m.*, u.codigo_unidade_medida AS unidade_estoque,
         coalesce(m.unidade_compra, u.codigo_unidade_medida) AS unidade_compra_item,
         coalesce(cv.fator_conversao, 1) AS fator, u.aplicacao_direta, xelpa.so_numero(cf.codigo_ncm) AS ncm,
         pr.peso_liquido AS peso_produto,
         row_number() OVER (PARTITION BY m.tag ORDER BY m.codigo_material) AS ordem,
         count(*) OVER (PARTITION BY m.tag) AS quantas
    FROM xelpa_demo.material m
    JOIN xelpa_mat.material u ON u.codigo_material = m.codigo_material
    LEFT JOIN xelpa_mat.conversao_unidade cv
           ON cv.codigo_material = m.codigo_material AND cv.unidade_medida_conversao = m.unidade_compra
    LEFT JOIN xelpa_fis.classificacao_fiscal cf ON cf.id_classificacao_fiscal = u.id_classificacao_fiscal
    LEFT JOIN LATERAL (SELECT p.peso_liquido FROM xelpa_ven.produto p WHERE p.codigo_material = m.codigo_material
                        ORDER BY p.sequencial_produto LIMIT 1) pr ON true;
  ANALYZE demo_categoria;
  ANALYZE demo_ponto;
  ANALYZE demo_parte;
  ANALYZE demo_parte_quantas;
  ANALYZE demo_material;

  -- The invoices: company, category, party, model, dates, state, number and access key. The
  -- first ones go through every category and every state, in the last 30 days, in the demo
  -- user's companies.
  DROP TABLE IF EXISTS pg_temp.demo_nota;
  CREATE TEMP TABLE demo_nota AS
  WITH sorteio AS MATERIALIZED (
    SELECT g AS n,
           CASE WHEN g <= v_categorias THEN 1 + (g - 1) % 3
                WHEN xelpa_demo.aleatorio(g, s + 1) % 100 < 45 THEN 1
                WHEN xelpa_demo.aleatorio(g, s + 1) % 100 < 75 THEN 2
                WHEN xelpa_demo.aleatorio(g, s + 1) % 100 < 90 THEN 3
                ELSE 4 END AS codigo_empresa,
           CASE WHEN g <= v_categorias THEN (SELECT c.primeiro_ponto FROM demo_categoria c WHERE c.ordem = g)
                ELSE xelpa_demo.aleatorio(g, s + 2) % v_pontos END AS ponto
      FROM generate_series(1, p_quantidade) AS g),
  escolha AS MATERIALIZED (
    SELECT o.n, o.codigo_empresa, c.*, e.uf AS uf_empresa, xelpa.so_numero(e.cgc) AS cnpj_empresa,
           (SELECT ci.id_cidade FROM xelpa_fin.cidade ci WHERE ci.descricao = e.cidade AND ci.uf = e.uf)
             AS cidade_empresa,
           CASE WHEN o.n <= v_categorias THEN (o.n * 3) % 30
                WHEN c.sequencial_categoria_entrada = 16 THEN 90 + xelpa_demo.aleatorio(o.n, s + 5) % 240
                WHEN xelpa_demo.aleatorio(o.n, s + 4) % 10000 < v_recentes THEN xelpa_demo.aleatorio(o.n, s + 5) % 60
                ELSE 60 + xelpa_demo.aleatorio(o.n, s + 5) % v_dias_antigos END AS idade,
           xelpa_demo.aleatorio(o.n, s + 8) % 100 AS r_situacao,
           coalesce(u.filtro, '*') AS filtro,
           1 + xelpa_demo.aleatorio(o.n, s + 3) % coalesce(u.quantas, t.quantas) AS ordem_parte
      FROM sorteio o
      JOIN xelpa_fis.empresa e ON e.codigo_empresa = o.codigo_empresa
      JOIN demo_ponto pt ON pt.ponto = o.ponto
      JOIN demo_categoria c ON c.sequencial_categoria_entrada = pt.sequencial_categoria_entrada
      JOIN demo_parte_quantas t ON t.tag = c.parte_tag AND t.filtro = '*'
      LEFT JOIN demo_parte_quantas u ON c.tipo_nota IS NOT NULL AND u.tag = c.parte_tag AND u.filtro = e.uf),
  -- The state: open ones recent, closed ones old; a paper document is never denied.
  sorteada AS (
    SELECT e.*,
           CASE WHEN e.n <= 8 THEN (ARRAY['A', 'D', 'R', 'O', 'L', 'F', 'C', 'V'])[e.n]
                WHEN e.idade <= 7 THEN
                  CASE WHEN e.r_situacao < 30 THEN 'A' WHEN e.r_situacao < 45 THEN 'D' WHEN e.r_situacao < 60 THEN 'V'
                       WHEN e.r_situacao < 68 THEN 'O' WHEN e.r_situacao < 75 THEN 'L' WHEN e.r_situacao < 95 THEN 'F'
                       WHEN e.r_situacao < 98 THEN 'C' ELSE 'R' END
                WHEN e.idade <= 30 THEN
                  CASE WHEN e.r_situacao < 10 THEN 'A' WHEN e.r_situacao < 18 THEN 'D' WHEN e.r_situacao < 26 THEN 'V'
                       WHEN e.r_situacao < 31 THEN 'O' WHEN e.r_situacao < 38 THEN 'L' WHEN e.r_situacao < 93 THEN 'F'
                       WHEN e.r_situacao < 98 THEN 'C' ELSE 'R' END
                ELSE
                  CASE WHEN e.r_situacao < 2 THEN 'V' WHEN e.r_situacao < 4 THEN 'L' WHEN e.r_situacao < 94 THEN 'F'
                       WHEN e.r_situacao < 99 THEN 'C' ELSE 'R' END
           END AS situacao_sorteada
      FROM escolha e),
  nota AS (
    SELECT t.n, t.codigo_empresa, t.uf_empresa, t.cnpj_empresa, t.sequencial_categoria_entrada, t.parte_tag,
           t.material_tag, t.materiais, t.tipo_nota, t.itens_max, t.icms, t.ipi, t.frete, t.desconto, t.cfop,
           t.servico, t.propriedade, t.idade, t.credita_icms, t.credita_ipi, t.cst_icms_sem, t.cst_pis,
           t.cidade_empresa, p.id_cidade AS cidade_parte, t.estoque,
           CASE WHEN t.situacao_sorteada = 'R' AND m.eletronico = 0 THEN 'F' ELSE t.situacao_sorteada END AS situacao,
           p.codigo AS codigo_parte, p.cliente, p.uf AS uf_parte, p.documento, p.nome AS nome_parte,
           p.id_entidade, p.tipo_pessoa,
           m.id_modelo_documento_efd, m.codigo AS codigo_modelo, m.especie_padrao AS especie, m.eletronico,
           (p_data_base - t.idade)::timestamp(0) AS data_entrada,
           (p_data_base - t.idade - CASE WHEN t.parte_tag LIKE 'GADO%' THEN 0
                                         ELSE xelpa_demo.aleatorio(t.n, s + 7) % 4 END::integer)::timestamp(0)
             AS data_emissao,
           CASE WHEN t.tipo_nota = 'NEP' THEN '920'
                WHEN t.tipo_nota IS NOT NULL THEN '2'
                WHEN m.codigo = '01' THEN '001'
                WHEN m.codigo = '04' THEN NULL
                WHEN m.eletronico = 1 THEN (1 + p.codigo % 3)::text
                ELSE '1' END AS serie,
           CASE WHEN t.tipo_nota IS NULL THEN 1
                WHEN xelpa_demo.aleatorio(t.n, s + 11) % 100 < 94 THEN 1
                WHEN xelpa_demo.aleatorio(t.n, s + 11) % 100 < 97 THEN 5
                ELSE 4 END AS forma_emissao,
           CASE WHEN t.desconto AND xelpa_demo.aleatorio(t.n, s + 12) % 100 < 20
                THEN (1 + xelpa_demo.aleatorio(t.n, s + 13) % 50) / 1000.0 ELSE 0 END AS taxa_desconto,
           CASE WHEN t.frete AND xelpa_demo.aleatorio(t.n, s + 14) % 100 < 30
                THEN (5 + xelpa_demo.aleatorio(t.n, s + 15) % 30) / 1000.0 ELSE 0 END AS taxa_frete,
           CASE WHEN t.ipi AND xelpa_demo.aleatorio(t.n, s + 16) % 100 < 40
                THEN 5 * (1 + xelpa_demo.aleatorio(t.n, s + 17) % 2) ELSE 0 END AS aliquota_ipi,
           CASE WHEN NOT t.icms THEN 0 WHEN p.uf = t.uf_empresa THEN 18 ELSE 12 END AS aliquota_icms,
           xelpa_demo.aleatorio(t.n, s + 9) AS r_extra,
           xelpa_demo.aleatorio(t.n, s + 10) % 100000000 AS codigo_numerico
      FROM sorteada t
      JOIN demo_parte p ON p.tag = t.parte_tag AND p.filtro = t.filtro AND p.ordem = t.ordem_parte
      JOIN xelpa_fis.modelo_documento_efd m
        ON m.id_modelo_documento_efd = t.modelos[1 + xelpa_demo.aleatorio(t.n, s + 6) % array_length(t.modelos, 1)]),
  -- A received document continues its issuer's run on its model; an own NF-e takes the next
  -- number of its company's series (own entries and returns share series 2).
  numerada AS (
    SELECT x.*,
           CASE WHEN x.tipo_nota IS NOT NULL
                THEN row_number() OVER (PARTITION BY x.codigo_empresa, x.serie, x.tipo_nota IS NOT NULL
                                        ORDER BY x.data_emissao, x.n)
                ELSE 1000 + (x.codigo_parte * 37) % 900 * 1000
                     + row_number() OVER (PARTITION BY x.codigo_parte, x.cliente, x.codigo_modelo,
                                                       x.tipo_nota IS NOT NULL
                                          ORDER BY x.data_emissao, x.n)
           END AS numero
      FROM nota x),
  -- Access key: the issuer's state, year and month of issue, the issuer's CNPJ (or CPF), model,
  -- series, number, emission mode and a random code; the check digit follows.
  chave AS (
    SELECT x.*,
           CASE WHEN x.eletronico = 1
                THEN lpad(uf.codigo_orgao_sefaz::text, 2, '0') || to_char(x.data_emissao, 'YYMM')
                     || lpad(CASE WHEN x.tipo_nota IS NOT NULL THEN x.cnpj_empresa ELSE x.documento END, 14, '0')
                     || x.codigo_modelo || lpad(x.serie, 3, '0') || lpad(x.numero::text, 9, '0')
                     || x.forma_emissao::text || lpad(x.codigo_numerico::text, 8, '0') END AS parcial
      FROM numerada x
      JOIN xelpa_mat.estado uf ON uf.uf = CASE WHEN x.tipo_nota IS NOT NULL THEN x.uf_empresa ELSE x.uf_parte END)
  SELECT c.*, (c.parcial || xelpa_demo.dv_chave(c.parcial))::varchar(44) AS chave
    FROM chave c;
  ANALYZE demo_nota;

  -- Items: distinct materials of the category, quantities (in the unit they are bought in) and
  -- prices in their ranges, and the invoice's discount, freight, IPI and ICMS spread over them to
  -- the cent; items of a category that keeps no stock store their value alone, no quantities. The
  -- tax situations agree with the values: an item with ICMS is taxed (000), one without takes its
  -- material's or its category's situation; IPI is 00 where it is credited, else 49; PIS/COFINS 50
  -- credit 1.65% and 7.6% of the value less discount plus freight; a service with an ISS rate
  -- carries its ISS.
  DROP TABLE IF EXISTS pg_temp.demo_item;
  CREATE TEMP TABLE demo_item AS
  WITH linha AS (
    SELECT n.n, k, n.codigo_empresa, n.taxa_desconto, n.taxa_frete, n.aliquota_ipi, n.credita_icms, n.credita_ipi,
           n.cst_pis, n.estoque, CASE WHEN m.cst_icms IS NOT NULL THEN 0 ELSE n.aliquota_icms END AS aliquota_icms,
           coalesce(m.cst_icms, CASE WHEN n.aliquota_icms > 0 THEN '000' ELSE n.cst_icms_sem END) AS cst_icms,
           CASE WHEN n.uf_parte = n.uf_empresa THEN 1000 ELSE 2000 END + coalesce(m.cfop, n.cfop) AS cfop,
           m.codigo_material, m.unidade_estoque, m.unidade_compra_item, m.fator, m.aplicacao_direta, m.ncm,
           m.peso_produto, m.aliquota_iss,
           (m.qtd_min + xelpa_demo.aleatorio(n.n, s + 200 + k) % (m.qtd_max - m.qtd_min + 1))::numeric AS quantidade,
           m.preco_min + (xelpa_demo.aleatorio(n.n, s + 300 + k) % ((m.preco_max - m.preco_min) * 100 + 1)::bigint) / 100.0
             AS valor_unitario
      FROM demo_nota n
      CROSS JOIN LATERAL generate_series(1, 1 + (xelpa_demo.aleatorio(n.n, s + 100) % least(n.itens_max, n.materiais))::integer) AS k
      JOIN demo_material m
        ON m.tag = n.material_tag
       AND m.ordem = 1 + (xelpa_demo.aleatorio(n.n, s + 101) + k) % n.materiais),
  valor AS (
    SELECT l.*, round(l.quantidade * l.valor_unitario, 2) AS valor_total, l.quantidade * l.fator AS quantidade_und
      FROM linha l),
  rateio AS (
    SELECT v.*, round(v.valor_total * v.taxa_desconto, 2) AS desconto_nota,
           round(v.valor_total * v.taxa_frete, 2) AS valor_frete,
           round(v.valor_total * v.aliquota_ipi / 100, 2) AS valor_ipi
      FROM valor v),
  base AS (
    SELECT r.*, CASE WHEN r.aliquota_icms > 0 THEN r.valor_total - r.desconto_nota + r.valor_frete ELSE 0 END AS base_icms,
           CASE WHEN r.cst_pis = '50' THEN r.valor_total - r.desconto_nota + r.valor_frete ELSE 0 END AS base_pis,
           CASE WHEN r.aliquota_iss > 0 THEN r.valor_total ELSE 0 END AS base_iss
      FROM rateio r)
  SELECT b.*, round(b.base_icms * b.aliquota_icms / 100, 2) AS valor_icms,
         CASE WHEN b.aliquota_ipi > 0 AND b.credita_ipi = 1 THEN '00' ELSE '49' END AS cst_ipi,
         CASE WHEN b.cst_pis = '50' THEN 1.65 ELSE 0 END AS aliquota_pis,
         CASE WHEN b.cst_pis = '50' THEN 7.6 ELSE 0 END AS aliquota_cofins,
         round(b.base_pis * 1.65 / 100, 2) AS valor_pis, round(b.base_pis * 7.6 / 100, 2) AS valor_cofins,
         round(b.base_iss * coalesce(b.aliquota_iss, 0) / 100, 2) AS valor_iss,
         -- the net weight of the invoice counts the items that are products
         CASE WHEN b.peso_produto IS NULL OR b.estoque = 0 THEN 0
              WHEN b.unidade_estoque = 'KG' THEN b.quantidade_und
              ELSE b.quantidade_und * b.peso_produto END AS peso
    FROM base b;
  ANALYZE demo_item;

  -- The headers, their totals the sums of their items: VALOR_TOTAL = products - discounts +
  -- freight + accessory expenses + IPI + ICMS-ST + services.
  INSERT INTO xelpa_mat.nota_entrada
    (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, codigo_cliente, nota_entrada, serie, especie,
     data_emissao, data_entrada, senha, origem, conferida, situacao, situacao_anterior, sequencial_categoria_entrada,
     total_produtos, valor_servico, descontos, despesas_acessorias, frete, valor_ipi, substituicao_icms, valor_total,
     valor_imposto_importacao, valor_ressarcimento, base_icms, valor_icms, codigo_indice, id_propriedade_rural, uf,
     chave_acesso_nfe, tipo_frete, peso_bruto, peso_liquido, id_modelo_documento_efd, importada,
     tipo_documentos_relacionados, rateio_manual, voucher, voucher_utilizado, usuario_baixa_divergencia,
     data_baixa_divergencia, justificativa_baixa_divergen, usuario, observacoes, id_nota_fiscal, origem_frete,
     destino_frete, uf_destino)
  SELECT n.n, n.codigo_empresa,
         CASE WHEN n.cliente THEN NULL ELSE n.codigo_parte END,
         CASE WHEN n.cliente THEN n.codigo_parte END,
         n.numero, n.serie, n.especie, n.data_emissao, n.data_entrada, n.n,
         CASE WHEN n.tipo_nota IS NOT NULL THEN 'D' ELSE 'M' END,
         CASE WHEN n.situacao = 'F' THEN 'S' ELSE 'N' END,
         n.situacao, CASE WHEN n.situacao = 'O' THEN 'D' END, n.sequencial_categoria_entrada,
         CASE WHEN n.servico THEN 0 ELSE i.mercadoria END,
         CASE WHEN n.servico THEN i.mercadoria ELSE 0 END,
         i.desconto, 0, i.frete, i.ipi, 0,
         i.mercadoria - i.desconto + i.frete + i.ipi,
         0, 0, i.base_icms, i.valor_icms, 1,
         CASE WHEN n.propriedade THEN n.codigo_parte END, n.uf_parte,
         n.chave, CASE WHEN n.taxa_frete > 0 THEN 'F' ELSE 'C' END, i.peso, i.peso,
         n.id_modelo_documento_efd,
         CASE WHEN n.tipo_nota IS NULL AND n.eletronico = 1 AND n.r_extra % 100 < 55 THEN 1 ELSE 0 END,
         'NE', 0, 0, 0,
         CASE WHEN n.situacao = 'F' AND n.idade > 2 AND n.r_extra % 12 = 0 THEN 'XELPA_DEMO' END,
         CASE WHEN n.situacao = 'F' AND n.idade > 2 AND n.r_extra % 12 = 0 THEN n.data_entrada + interval '1 day' END,
         CASE WHEN n.situacao = 'F' AND n.idade > 2 AND n.r_extra % 12 = 0
              THEN 'Diferença de preço aceita pelo comprador.' END,
         'XELPA_DEMO',
         CASE n.r_extra % 23 WHEN 0 THEN 'Mercadoria conferida na recepção.'
                             WHEN 1 THEN 'Entrega parcial; saldo na próxima carga.'
                             WHEN 2 THEN 'Conferir lote e validade no recebimento.' END,
         CASE WHEN n.tipo_nota IS NOT NULL THEN n.n END,
         -- a transport document runs from its carrier's city (a freight CT-e from the city of the
         -- goods it carried, see gera_vinculos) to the company's, a freight CT-e into its state
         CASE WHEN n.codigo_modelo IN ('57', '67') THEN n.cidade_parte END,
         CASE WHEN n.codigo_modelo IN ('57', '67') THEN n.cidade_empresa END,
         CASE WHEN n.codigo_modelo = '57' THEN n.uf_empresa END
    FROM demo_nota n
    JOIN (SELECT d.n, sum(d.valor_total) AS mercadoria, sum(d.desconto_nota) AS desconto, sum(d.valor_frete) AS frete,
                 sum(d.valor_ipi) AS ipi, sum(d.base_icms) AS base_icms, sum(d.valor_icms) AS valor_icms,
                 sum(d.peso) AS peso
            FROM demo_item d
           GROUP BY d.n) AS i ON i.n = n.n;

  INSERT INTO xelpa_mat.item_entrada
    (sequencial_item_entrada, sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_unidade_medida,
     unidade_entrada, quantidade, quantidade_und, quantidade_conversao, valor_unitario, valor_unitario_item,
     valor_total, valor_mercadoria, desconto_nota, valor_desconto_item, acrescimo_nota, despesas_acessorias,
     valor_frete, ipi, valor_ipi, base_calculo_ipi, valor_ipi_nfe, aliquota_ipi_nfe, situacao_tributaria_ipi,
     credita_ipi, icms, base_calculo_icms, valor_icms_nfe, aliquota_icms_nfe, codigo_situacao_tributaria,
     situacao_tributaria_icms, credita_icms, valor_icms_st, situacao_tributaria_pis, situacao_tributaria_cofins,
     credita_pis, credita_cofins, aliquota_percentual_pis, aliquota_percentual_cofins, base_calculo_pis,
     base_calculo_cofins, valor_pis_nfe, valor_cofins_nfe, codigo_base_credito, codigo_tipo_credito,
     base_calculo_iss, aliquota_iss, valor_iss, codigo_natureza_operacao, aplicacao_direta, ncm,
     tributacao_alterada_manual, codigo_tipo_tributacao)
  SELECT row_number() OVER (ORDER BY d.n, d.k), d.n, d.codigo_material, d.codigo_empresa, d.unidade_compra_item,
         d.unidade_estoque, d.quantidade_und * d.estoque, d.quantidade_und * d.estoque, d.quantidade * d.estoque,
         -- the stock unit cost as xelpa_mat.calcula_valores_unitarios gives it at the header's save
         -- (each material once per invoice): goods, IPI and freight less the item's share of the
         -- invoice discount, per unit in stock
         (d.valor_total + d.valor_ipi + d.valor_frete
          - CASE WHEN n.total_produtos > 0 AND n.descontos > 0
                 THEN xelpa.arredonda_par(n.descontos * d.valor_total, 2, n.total_produtos) ELSE 0 END)
           / CASE WHEN d.quantidade_und * d.estoque = 0 THEN 1 ELSE d.quantidade_und END,
         d.valor_unitario * d.estoque,
         d.valor_total, d.valor_total, d.desconto_nota, 0, 0, 0,
         d.valor_frete, d.aliquota_ipi, d.valor_ipi, CASE WHEN d.aliquota_ipi > 0 THEN d.valor_total ELSE 0 END,
         d.valor_ipi, d.aliquota_ipi, d.cst_ipi, CASE WHEN d.cst_ipi = '00' THEN 1 ELSE 0 END,
         d.aliquota_icms, d.base_icms, d.valor_icms, d.aliquota_icms, d.cst_icms, d.cst_icms,
         CASE WHEN d.cst_icms = '000' THEN d.credita_icms ELSE 0 END, 0, d.cst_pis, d.cst_pis,
         CASE WHEN d.cst_pis = '50' THEN 1 ELSE 0 END, CASE WHEN d.cst_pis = '50' THEN 1 ELSE 0 END,
         d.aliquota_pis, d.aliquota_cofins, d.base_pis, d.base_pis, d.valor_pis, d.valor_cofins,
         -- the CFOP's credit base and type, which the item editor's CFOP exit gives every item
         bc.codigo_base_credito, tc.codigo_tipo_credito,
         d.base_iss, d.aliquota_iss, d.valor_iss, d.cfop, d.aplicacao_direta, d.ncm, 0,
         -- the tax type of the ICMS code, which the item's tax computation keeps with the item
         (SELECT s.codigo_tipo_tributacao FROM xelpa_fis.situacao_tributaria s
           WHERE s.codigo_situacao_tributaria = d.cst_icms)
    FROM demo_item d
    JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = d.n
    LEFT JOIN (SELECT b.codigo_natureza_operacao, min(b.codigo_base_credito) AS codigo_base_credito
                 FROM xelpa_fis.base_credito_cfop b
                GROUP BY b.codigo_natureza_operacao) bc ON bc.codigo_natureza_operacao = d.cfop
    LEFT JOIN (SELECT t.codigo_natureza_operacao, min(t.codigo_tipo_credito) AS codigo_tipo_credito
                 FROM xelpa_fis.tipo_credito_cfop t
                GROUP BY t.codigo_natureza_operacao) tc ON tc.codigo_natureza_operacao = d.cfop;

  -- The differential-rate method, base and value the item editor computes and stores with every
  -- item: the supplier's method (single base without a supplier), except on categories that take
  -- the occurrence report's, where the item keeps its own.
  UPDATE xelpa_mat.item_entrada i
     SET forma_calculo_difal = v.forma,
         base_diferencial_aliquota = v.base,
         valor_diferencial_aliquota = xelpa_mat_pkg_item_entrada.calcula_valor_dif_aliquota(
           v.forma, i.base_calculo_icms, v.base, i.diferencial_aliquota, i.aliquota_icms_interno,
           i.aliquota_estado_origem)
    FROM (SELECT i.sequencial_item_entrada, f.forma,
                 xelpa_mat_pkg_item_entrada.calcula_base_dif_aliquota(
                   f.forma, i.base_calculo_icms, i.diferencial_aliquota, i.aliquota_estado_origem,
                   i.aliquota_icms_interno, 0, i.base_diferencial_aliquota) AS base
            FROM xelpa_mat.item_entrada i
            JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada
            JOIN xelpa_mat.categoria_nota_entrada c
              ON c.sequencial_categoria_entrada = n.sequencial_categoria_entrada
            LEFT JOIN xelpa_mat.fornecedor fo ON fo.codigo_fornecedor = n.codigo_fornecedor
            CROSS JOIN LATERAL (SELECT CASE WHEN coalesce(c.solicitar_boletim_ocorrencia, 0) = 1
                                            THEN i.forma_calculo_difal
                                            ELSE coalesce(fo.forma_calculo_difal, 'U') END AS forma) f
           WHERE i.valor_mercadoria > 0) v
   WHERE v.sequencial_item_entrada = i.sequencial_item_entrada;

  -- The NF-e the plant issued for its own invoices: authorised once the invoice is closed,
  -- cancelled or denied with it, typed or authorised while it is open.
  INSERT INTO xelpa_nfe.nota_fiscal
    (id_nota_fiscal, emitente, tipo_documento, sequencial_nota, origem, especie, serie, numero_documento,
     chave_acesso, codigo_empresa, data_emissao, data_saida_entrada, situacao, forma_emissao, finalidade_emissao,
     categoria, id_modelo_documento_efd, id_entidade_dest, nome_dest, tipo_dest, valor_total, peso_bruto,
     peso_liquido, visualizar, usuario_criacao, data_criacao, usuario_transmissao, data_autorizacao,
     numero_protocolo, data_cancelamento, justificativa_cancelamento)
  SELECT x.n, 0, 0, x.n, 'ES', x.especie, x.serie, x.numero, x.chave, x.codigo_empresa, x.data_emissao,
         x.data_entrada, x.situacao_nfe, x.forma_emissao, CASE WHEN x.tipo_nota = 'DS' THEN 4 ELSE 1 END,
         x.sequencial_categoria_entrada::text, x.id_modelo_documento_efd, x.id_entidade, x.nome_parte, x.tipo_pessoa,
         e.valor_total, e.peso_bruto, e.peso_liquido, 1, 'XELPA_DEMO', x.data_emissao + interval '9 hours',
         CASE WHEN x.situacao_nfe <> 'D' THEN 'XELPA_DEMO' END,
         CASE WHEN x.situacao_nfe IN ('A', 'C') THEN x.data_emissao + interval '9 hours 5 minutes' END,
         CASE WHEN x.situacao_nfe IN ('A', 'C')
              THEN '1' || lpad(x.codigo_empresa::text, 2, '0') || to_char(x.data_emissao, 'YYMMDD') || lpad(x.n::text, 8, '0') END,
         CASE WHEN x.situacao_nfe = 'C' THEN x.data_emissao + interval '1 day' END,
         CASE WHEN x.situacao_nfe = 'C' THEN 'Nota emitida com quantidade divergente da pesagem.' END
    FROM (SELECT n.*,
                 CASE n.situacao WHEN 'C' THEN 'C' WHEN 'R' THEN 'G' WHEN 'F' THEN 'A'
                                 ELSE CASE WHEN n.r_extra % 3 = 0 THEN 'A' ELSE 'D' END END AS situacao_nfe
            FROM demo_nota n
           WHERE n.tipo_nota IS NOT NULL) AS x
    JOIN xelpa_mat.nota_entrada e ON e.sequencial_nota_entrada = x.n;

  -- Recipient manifests of the received NF-e: acknowledged, most then confirmed; a cancelled
  -- one was declared not done; a few never manifested.
  INSERT INTO xelpa_nfe.historico_manifesto
    (id_historico_manifesto, chave_acesso, evento, data_evento, usuario, justificativa)
  SELECT 2 * m.n - 1 + e.segundo, m.chave,
         CASE WHEN e.segundo = 0 THEN 'CC' WHEN m.situacao = 'C' THEN 'OR' ELSE 'CO' END,
         m.data_entrada + CASE WHEN e.segundo = 0 THEN interval '8 hours' ELSE interval '1 day 10 hours' END,
         'XELPA_DEMO',
         CASE WHEN e.segundo = 1 AND m.situacao = 'C' THEN 'Mercadoria não recebida pelo destinatário.' END
    FROM demo_nota m
    CROSS JOIN (VALUES (0), (1)) AS e (segundo)
   WHERE m.tipo_nota IS NULL AND m.codigo_modelo = '55' AND m.r_extra % 100 >= 15
     AND (e.segundo = 0 OR m.situacao IN ('C', 'F', 'L') OR m.r_extra % 2 = 0);

  -- Keys and numbers continue after the generated rows: new invoices, tickets and items, and each
  -- company's own NF-e series (the numbering is set up here for every company and kind).
  PERFORM setval('xelpa_mat.sq_nota_entrada', greatest(p_quantidade, 1), p_quantidade > 0);
  PERFORM setval('xelpa_mat.sq_senha_nota', greatest(p_quantidade, 1), p_quantidade > 0);
  PERFORM setval('xelpa_mat.sq_item_entrada', greatest((SELECT count(*) FROM demo_item), 1),
                 EXISTS (SELECT 1 FROM demo_item));
  FOR v_serie IN
    SELECT e.codigo_empresa, t.tipo_nota,
           CASE t.tipo_nota WHEN 'NEP' THEN p.serie_nfe_ent_produtor_rural
                            WHEN 'DS' THEN p.serie_devolucao_saida
                            ELSE p.serie_materia_prima END AS serie
      FROM xelpa_fis.empresa e
      JOIN xelpa_ven.parametros p ON p.codigo_empresa = e.codigo_empresa
     CROSS JOIN (VALUES ('NE'), ('DS'), ('NEP')) AS t (tipo_nota)
  LOOP
    PERFORM xelpa_mat.define_numeracao_nfe(v_serie.codigo_empresa, v_serie.tipo_nota, v_serie.serie);
    SELECT max(n.numero) INTO v_ultimo
      FROM demo_nota n
     WHERE n.codigo_empresa = v_serie.codigo_empresa AND n.tipo_nota IS NOT NULL
       AND n.serie::integer = v_serie.serie::integer;
    PERFORM setval(xelpa_mat.sequencia_numero_nfe(v_serie.codigo_empresa, v_serie.serie)::regclass,
                   coalesce(v_ultimo, 1)::bigint, v_ultimo IS NOT NULL);
  END LOOP;

  DROP TABLE demo_categoria, demo_ponto, demo_parte, demo_parte_quantas, demo_material, demo_nota, demo_item;
  ANALYZE xelpa_mat.nota_entrada;
  ANALYZE xelpa_mat.item_entrada;
  ANALYZE xelpa_nfe.nota_fiscal;
  -- The fields and items the TX2 builder reads of the own NF-e being entered (91_nfe_tx2.sql,
  -- loaded after the first run).
  IF to_regprocedure('xelpa_demo.nfe_propria_tx2()') IS NOT NULL THEN
    PERFORM xelpa_demo.nfe_propria_tx2();
  END IF;
  ANALYZE xelpa_nfe.historico_manifesto;

  -- What hangs off the invoices, each from the rows above: the tax book; the documents, orders,
  -- receptions and divergences; the cost distribution, payables and attachments; lots and assets.
  PERFORM xelpa_demo.gera_livro_fiscal();
  PERFORM xelpa_demo.gera_vinculos(s, p_data_base);
  PERFORM xelpa_demo.gera_financeiro(s, p_data_base);
  PERFORM xelpa_demo.gera_titulos_pagar(p_data_base);
  PERFORM xelpa_demo.gera_historico_titulos_pagar(p_data_base);
  -- The payables the receipts need (96_recibos_pagar.sql, loaded after this generator's first run).
  IF to_regprocedure('xelpa_demo.gera_recibos_pagar(date)') IS NOT NULL THEN
    EXECUTE 'SELECT xelpa_demo.gera_recibos_pagar($1)' USING p_data_base;
  END IF;
  -- The occurrences and attachments the payable editor shows (97_ocorrencias_anexos_pagar.sql).
  IF to_regprocedure('xelpa_demo.gera_ocorrencias_anexos_pagar(date)') IS NOT NULL THEN
    EXECUTE 'SELECT xelpa_demo.gera_ocorrencias_anexos_pagar($1)' USING p_data_base;
  END IF;
  PERFORM xelpa_demo.gera_estoque(s);
  -- The morning's inbox of received documents, one of them among the invoices above.
  PERFORM xelpa_demo.gera_caixa_entrada(p_data_base);
  DELETE FROM xelpa_demo.carga;
  INSERT INTO xelpa_demo.carga (data_base, quantidade, semente, data_carga)
  VALUES (p_data_base, p_quantidade, coalesce(p_semente, 1), localtimestamp(0));
  RETURN p_quantidade;
END;
$$;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_demo FROM PUBLIC, xelpa_user;
