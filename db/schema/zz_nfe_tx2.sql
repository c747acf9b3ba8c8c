-- What the NF-e TX2 builder reads: the stored fields of an own NF-e and of its items, the groups
-- that hang off them (import declarations, presumed credit, invoice and instalments, export,
-- contributor notes, referenced documents), the technical notes' validity dates and the views
-- that give each layout field in the layout's form. The builder's tag queries (src/edocs/tx2)
-- name these columns and alias them with the layout identifiers; the views format, the builder
-- writes what it reads. Loaded after every schema, since the views span them.

-- ---------------------------------------------------------------------------------------------
-- Fields of an own NF-e and of its items that the layout asks for.
-- ---------------------------------------------------------------------------------------------

ALTER TABLE xelpa_nfe.nota_fiscal
  ADD COLUMN IF NOT EXISTS natureza_operacao          varchar(60),
  ADD COLUMN IF NOT EXISTS consumidor_final           numeric(1),
  ADD COLUMN IF NOT EXISTS indicador_presenca         numeric(1),
  -- 1: sold through an intermediary's platform (indIntermed).
  ADD COLUMN IF NOT EXISTS indicador_intermediador    numeric(1),
  ADD COLUMN IF NOT EXISTS modalidade_frete           numeric(1),
  ADD COLUMN IF NOT EXISTS especie_volumes            varchar(60),
  ADD COLUMN IF NOT EXISTS marca_volumes              varchar(60),
  ADD COLUMN IF NOT EXISTS data_contingencia          timestamp(0),
  ADD COLUMN IF NOT EXISTS informacoes_fisco          varchar(2000),
  ADD COLUMN IF NOT EXISTS informacoes_complementares text;

ALTER TABLE xelpa_nfe.item_nota
  ADD COLUMN IF NOT EXISTS numero_item           numeric(4),
  ADD COLUMN IF NOT EXISTS ean                   varchar(14),
  ADD COLUMN IF NOT EXISTS ncm                   varchar(8),
  ADD COLUMN IF NOT EXISTS cest                  varchar(7),
  ADD COLUMN IF NOT EXISTS cfop                  numeric(4),
  -- The product of an outbound item (fuel origins, export containers).
  ADD COLUMN IF NOT EXISTS sequencial_produto    numeric(12),
  ADD COLUMN IF NOT EXISTS valor_produto         numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_frete           numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_seguro          numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_desconto        numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_outras          numeric(15,2),
  ADD COLUMN IF NOT EXISTS informacoes_adicionais text,
  -- Origin of the goods (first digit of the ICMS situation); cst_icms holds origin and situation
  -- ("051") for a normal issuer, the three-digit CSOSN ("900") for a Simples Nacional one.
  ADD COLUMN IF NOT EXISTS origem_mercadoria     numeric(1),
  ADD COLUMN IF NOT EXISTS base_icms             numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms         numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms            numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_icms_st          numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms_st      numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms_st         numeric(15,2),
  ADD COLUMN IF NOT EXISTS cst_ipi               varchar(2),
  ADD COLUMN IF NOT EXISTS base_ipi              numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_ipi          numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_ipi             numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_ii              numeric(15,2),
  ADD COLUMN IF NOT EXISTS cst_pis               varchar(2),
  ADD COLUMN IF NOT EXISTS base_pis              numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_pis          numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_pis             numeric(15,2),
  ADD COLUMN IF NOT EXISTS cst_cofins            varchar(2),
  ADD COLUMN IF NOT EXISTS base_cofins           numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_cofins       numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_cofins          numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_tributos        numeric(15,2);

CREATE INDEX IF NOT EXISTS item_nota_nota ON xelpa_nfe.item_nota (id_nota_fiscal, numero_item);
CREATE INDEX IF NOT EXISTS nota_fiscal_autoriza_xml_nota ON xelpa_nfe.nota_fiscal_autoriza_xml (id_nota_fiscal);
CREATE INDEX IF NOT EXISTS nota_fiscal_devolucao_nota ON xelpa_nfe.nota_fiscal_devolucao (id_nota_fiscal);

-- The order of an indirect-export container (the outbound sale whose NF-e references the
-- container's inbound invoices).
ALTER TABLE xelpa_ven.container_export_indireta ADD COLUMN IF NOT EXISTS sequencial_pedido numeric(12);

-- ---------------------------------------------------------------------------------------------
-- Groups of an NF-e and of its items. Each row goes with its NF-e or item.
-- ---------------------------------------------------------------------------------------------

-- Import declarations of an item and their additions.
CREATE TABLE IF NOT EXISTS xelpa_nfe.item_nota_di (
  id_item_nota_di     numeric(12) PRIMARY KEY,
  id_item_nota        numeric(12) NOT NULL REFERENCES xelpa_nfe.item_nota ON DELETE CASCADE,
  numero_di           varchar(15),
  data_di             timestamp(0),
  local_desembaraco   varchar(60),
  uf_desembaraco      varchar(2),
  uf_terceiro         varchar(2),
  data_desembaraco    timestamp(0),
  via_transporte      numeric(2),
  valor_afrmm         numeric(15,2),
  tipo_intermedio     numeric(1),
  cnpj_adquirente     varchar(14),
  cpf_adquirente      varchar(11),
  codigo_exportador   varchar(60)
);
CREATE INDEX IF NOT EXISTS item_nota_di_item ON xelpa_nfe.item_nota_di (id_item_nota);

CREATE TABLE IF NOT EXISTS xelpa_nfe.item_nota_di_adicao (
  id_item_nota_di_adicao numeric(12) PRIMARY KEY,
  id_item_nota_di        numeric(12) NOT NULL REFERENCES xelpa_nfe.item_nota_di ON DELETE CASCADE,
  numero_adicao          numeric(3),
  sequencia              numeric(3),
  codigo_fabricante      varchar(60),
  valor_desconto         numeric(15,2),
  numero_drawback        varchar(20)
);
CREATE INDEX IF NOT EXISTS item_nota_di_adicao_di ON xelpa_nfe.item_nota_di_adicao (id_item_nota_di);

-- Presumed ICMS credit of an item.
CREATE TABLE IF NOT EXISTS xelpa_nfe.item_nota_credito_presumido (
  id_item_nota numeric(12) PRIMARY KEY REFERENCES xelpa_nfe.item_nota ON DELETE CASCADE,
  codigo       varchar(10),
  percentual   numeric(7,4),
  valor        numeric(15,2)
);

-- The invoice of an NF-e (its billing group) and its instalments.
CREATE TABLE IF NOT EXISTS xelpa_nfe.nota_fiscal_fatura (
  id_nota_fiscal numeric(12) PRIMARY KEY REFERENCES xelpa_nfe.nota_fiscal ON DELETE CASCADE,
  numero_fatura  varchar(60),
  valor_original numeric(15,2),
  valor_desconto numeric(15,2),
  valor_liquido  numeric(15,2)
);

CREATE TABLE IF NOT EXISTS xelpa_nfe.nota_fiscal_duplicata (
  id_nota_fiscal  numeric(12) NOT NULL REFERENCES xelpa_nfe.nota_fiscal ON DELETE CASCADE,
  numero          numeric(4) NOT NULL,
  data_vencimento timestamp(0),
  valor           numeric(15,2),
  PRIMARY KEY (id_nota_fiscal, numero)
);

-- Export: the place of shipment (only the first row is sent).
CREATE TABLE IF NOT EXISTS xelpa_nfe.nota_fiscal_exportacao (
  id_nota_fiscal numeric(12) NOT NULL REFERENCES xelpa_nfe.nota_fiscal ON DELETE CASCADE,
  ordem          numeric(4) NOT NULL,
  uf_embarque    varchar(2),
  local_embarque varchar(60),
  local_despacho varchar(60),
  PRIMARY KEY (id_nota_fiscal, ordem)
);

-- The contributor's observation field (only the first row is sent).
CREATE TABLE IF NOT EXISTS xelpa_nfe.nota_fiscal_obs_contribuinte (
  id_nota_fiscal numeric(12) NOT NULL REFERENCES xelpa_nfe.nota_fiscal ON DELETE CASCADE,
  ordem          numeric(4) NOT NULL,
  campo          varchar(20),
  texto          varchar(60),
  PRIMARY KEY (id_nota_fiscal, ordem)
);

-- Access keys listed with an outbound NF-e (documents of its export batches and others).
CREATE TABLE IF NOT EXISTS xelpa_nfe.nota_fiscal_chave_referenciada (
  id_nota_fiscal numeric(12) NOT NULL REFERENCES xelpa_nfe.nota_fiscal ON DELETE CASCADE,
  chave_acesso   varchar(44) NOT NULL,
  PRIMARY KEY (id_nota_fiscal, chave_acesso)
);

-- Point-of-sale documents returned by an NF-e: fiscal coupons (models 2B, 2D: printer and
-- counter) and NFC-e / CF-e SAT (models 65, 59: access key).
CREATE TABLE IF NOT EXISTS xelpa_nfe.nota_fiscal_cupom_referenciado (
  id_nota_fiscal numeric(12) NOT NULL REFERENCES xelpa_nfe.nota_fiscal ON DELETE CASCADE,
  ordem          numeric(4) NOT NULL,
  modelo         varchar(2) NOT NULL,
  numero_ecf     numeric(3),
  numero_coo     numeric(6),
  chave_acesso   varchar(44),
  PRIMARY KEY (id_nota_fiscal, ordem)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON xelpa_nfe.item_nota_di, xelpa_nfe.item_nota_di_adicao,
  xelpa_nfe.item_nota_credito_presumido, xelpa_nfe.nota_fiscal_fatura, xelpa_nfe.nota_fiscal_duplicata,
  xelpa_nfe.nota_fiscal_exportacao, xelpa_nfe.nota_fiscal_obs_contribuinte,
  xelpa_nfe.nota_fiscal_chave_referenciada, xelpa_nfe.nota_fiscal_cupom_referenciado
  TO xelpa_user;

-- ---------------------------------------------------------------------------------------------
-- Technical notes: from which day a note's version is in force, per document model and
-- environment ('P' production, 'H' homologation), for every company or for one.
-- ---------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS xelpa_pdv.nota_tecnica_vigencia (
  codigo         varchar(10) NOT NULL,
  versao         numeric(5,2) NOT NULL,
  modelo         varchar(2) NOT NULL,
  ambiente       varchar(1) NOT NULL,
  codigo_empresa numeric(12),
  data_vigencia  timestamp(0) NOT NULL
);
GRANT SELECT ON xelpa_pdv.nota_tecnica_vigencia TO xelpa_user;
-- A company's own dates are seen only by its users (as every table with a company is bound).
ALTER TABLE xelpa_pdv.nota_tecnica_vigencia ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS empresa_permitida ON xelpa_pdv.nota_tecnica_vigencia;
CREATE POLICY empresa_permitida ON xelpa_pdv.nota_tecnica_vigencia
  USING (codigo_empresa IS NULL OR (SELECT xelpa.ve_todas_empresas())
         OR codigo_empresa = ANY (ARRAY(SELECT e.codigo_empresa FROM xelpa.empresas_permitidas e)));

-- The day the note's version comes into force: the company's own row, else the row for every
-- company; Null when the note is not listed (never in force).
CREATE OR REPLACE FUNCTION xelpa_pdv.datavigencianotatecnica(p_codigo varchar, p_codigo_empresa numeric,
                                                             p_modelo varchar, p_versao numeric,
                                                             p_ambiente varchar)
RETURNS timestamp(0)
LANGUAGE sql STABLE
AS $$
  SELECT v.data_vigencia
    FROM xelpa_pdv.nota_tecnica_vigencia v
   WHERE v.codigo = p_codigo AND v.versao = p_versao AND v.modelo = coalesce(p_modelo, '55')
     AND v.ambiente = upper(substr(coalesce(p_ambiente, 'P'), 1, 1))
     AND (v.codigo_empresa IS NULL OR v.codigo_empresa = p_codigo_empresa)
   ORDER BY v.codigo_empresa NULLS LAST
   LIMIT 1;
$$;

-- Whether the note's version is in force today.
CREATE OR REPLACE FUNCTION xelpa_pdv.nota_tecnica_vigente(p_codigo varchar, p_codigo_empresa numeric,
                                                          p_modelo varchar, p_versao numeric,
                                                          p_ambiente varchar)
RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(localtimestamp(0) >= xelpa_pdv.datavigencianotatecnica(p_codigo, p_codigo_empresa, p_modelo,
                                                                         p_versao, p_ambiente), false);
$$;

-- ---------------------------------------------------------------------------------------------
-- Layout forms.
-- ---------------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION xelpa_nfe.tx2_valor(p_valor numeric)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ SELECT to_char(p_valor, 'FM999999999999990.00') $$;
CREATE OR REPLACE FUNCTION xelpa_nfe.tx2_quantidade(p_valor numeric)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ SELECT to_char(p_valor, 'FM99999999990.0000') $$;
CREATE OR REPLACE FUNCTION xelpa_nfe.tx2_taxa(p_valor numeric)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ SELECT to_char(p_valor, 'FM9990.0000') $$;
-- The digits of a text; Null when it has none.
CREATE OR REPLACE FUNCTION xelpa_nfe.tx2_digitos(p_texto varchar)
RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '') $$;
-- A date-time with the state's time zone ("2026-12-19T10:30:00-03:00").
CREATE OR REPLACE FUNCTION xelpa_nfe.tx2_data_hora(p_data timestamp, p_fuso varchar)
RETURNS varchar LANGUAGE sql IMMUTABLE
AS $$ SELECT to_char(p_data, 'YYYY-MM-DD"T"HH24:MI:SS') || coalesce(p_fuso, '-03:00') $$;

-- The document model code of an NF-e ("55" without one).
CREATE OR REPLACE FUNCTION xelpa_nfe.modelo_nfe(p_id_nota_fiscal numeric)
RETURNS varchar LANGUAGE sql STABLE
AS $$
  SELECT coalesce((SELECT nullif(m.codigo, '')
                     FROM xelpa_nfe.nota_fiscal n
                     JOIN xelpa_fis.modelo_documento_efd m ON m.id_modelo_documento_efd = n.id_modelo_documento_efd
                    WHERE n.id_nota_fiscal = p_id_nota_fiscal), '55');
$$;

-- Instalments of an NF-e of positive value, numbered with three digits.
CREATE OR REPLACE VIEW xelpa_nfe.vw_fatura2 WITH (security_invoker = true) AS
SELECT d.id_nota_fiscal,
       lpad(d.numero::text, 3, '0')::varchar(60) AS ndup,
       xelpa_nfe.tx2_valor(d.valor)::varchar(20) AS vdup,
       to_char(d.data_vencimento, 'YYYY-MM-DD')::varchar(10) AS dvenc,
       d.data_vencimento
  FROM xelpa_nfe.nota_fiscal_duplicata d
 WHERE d.valor > 0;

-- One row per visible NF-e of a company whose layout version does not begin with 3: every header
-- field of the layout, named as the layout identifier in lower case, in the layout's form (Null
-- where the NF-e has nothing to send). The key's parts (state, number, model, series, emission
-- form, check digit) are read from the access key, which is what the tax authority checks.
CREATE OR REPLACE VIEW xelpa_nfe.vw_nfe2 WITH (security_invoker = true) AS
SELECT n.id_nota_fiscal AS id_nota,
       n.tipo_documento,
       n.numero_documento,
       n.serie,
       n.codigo_empresa,
       n.situacao,
       n.forma_pgto_sefaz AS forma_pagamento,
       em.fone AS fone_emit,
       xelpa_nfe.tx2_digitos(em.cgc) AS cnpj_emit,
       coalesce(em.tipo_pessoa, 'J') AS tipo_pessoa_emit,
       (cm_em.codigo_municipio_ibge IS DISTINCT FROM cm_de.codigo_municipio_ibge)::int AS intermunicipal,
       pa.versao_xml AS versao_a02,
       ('NFe' || coalesce(n.chave_acesso, ''))::varchar(47) AS id_a03,
       substr(n.chave_acesso, 1, 2) AS cuf_b02,
       substr(n.chave_acesso, 36, 8) AS cnf_b03,
       n.natureza_operacao AS natop_b04,
       NULL::varchar AS indpag_b05,
       xelpa_nfe.modelo_nfe(n.id_nota_fiscal) AS mod_b06,
       (n.serie::numeric)::text AS serie_b07,
       n.numero_documento::text AS nnf_b08,
       CASE WHEN pa.versao_xml LIKE '2%' THEN to_char(n.data_emissao, 'YYYY-MM-DD') END AS demi_b09,
       CASE WHEN pa.versao_xml NOT LIKE '2%' THEN xelpa_nfe.tx2_data_hora(n.data_emissao, es_em.fuso_horario) END
         AS dhemi_b09,
       CASE WHEN pa.versao_xml LIKE '2%' THEN to_char(n.data_saida_entrada, 'YYYY-MM-DD') END AS dsaient_b10,
       CASE WHEN pa.versao_xml NOT LIKE '2%' THEN xelpa_nfe.tx2_data_hora(n.data_saida_entrada, es_em.fuso_horario) END
         AS dhsaient_b10,
       CASE WHEN pa.versao_xml LIKE '2%' THEN to_char(n.data_saida_entrada, 'HH24:MI:SS') END AS hsaient_b10a,
       n.tipo_documento::text AS tpnf_b11,
       cm_em.codigo_municipio_ibge::text AS cmunfg_b12,
       '1'::text AS tpimp_b21,
       substr(n.chave_acesso, 35, 1) AS tpemis_b22,
       substr(n.chave_acesso, 44, 1) AS cdv_b23,
       coalesce(pa.identificacao_ambiente_nfe, 2)::text AS tpamb_b24,
       coalesce(n.finalidade_emissao, 1)::text AS finnfe_b25,
       coalesce(n.consumidor_final, 0)::text AS indfinal_b25a,
       coalesce(n.indicador_presenca, 9)::text AS indpres_b25b,
       n.indicador_intermediador::text AS indintermed_b25c,
       '0'::text AS procemi_b26,
       pv.versao_processo_emissao_nfe AS verproc_b27,
       CASE WHEN coalesce(n.forma_emissao, 1) <> 1
            THEN xelpa_nfe.tx2_data_hora(n.data_contingencia, es_em.fuso_horario) END AS dhcont_b28,
       CASE WHEN coalesce(n.forma_emissao, 1) <> 1 THEN n.justificativa_contingencia END AS xjust_b29,
       CASE WHEN coalesce(em.tipo_pessoa, 'J') <> 'F' THEN xelpa_nfe.tx2_digitos(em.cgc) END AS cnpj_c02,
       CASE WHEN em.tipo_pessoa = 'F' THEN xelpa_nfe.tx2_digitos(em.cgc) END AS cpf_c02a,
       em.razao_social AS xnome_c03,
       em.nome_fantasia AS xfant_c04,
       em.endereco AS xlgr_c06,
       em.numero AS nro_c07,
       NULL::varchar AS xcpl_c08,
       em.bairro AS xbairro_c09,
       cm_em.codigo_municipio_ibge::text AS cmun_c10,
       em.cidade AS xmun_c11,
       em.uf AS uf_c12,
       xelpa_nfe.tx2_digitos(em.cep) AS cep_c13,
       '1058'::text AS cpais_c14,
       'BRASIL'::text AS xpais_c15,
       xelpa_nfe.tx2_digitos(em.fone) AS fone_c16,
       xelpa_nfe.tx2_digitos(em.inscricao_estadual) AS ie_c17,
       NULL::varchar AS iest_c18,
       coalesce(em.regime_tributario, 3)::text AS crt_c21,
       CASE WHEN length(xelpa_nfe.tx2_digitos(de.cpf_cnpj)) = 14 THEN xelpa_nfe.tx2_digitos(de.cpf_cnpj) END AS cnpj_e02,
       CASE WHEN length(xelpa_nfe.tx2_digitos(de.cpf_cnpj)) = 11 THEN xelpa_nfe.tx2_digitos(de.cpf_cnpj) END AS cpf_e03,
       NULL::varchar AS idestrangeiro_e03a,
       coalesce(de.nome, n.nome_dest) AS xnome_e04,
       CASE WHEN nullif(xelpa_nfe.tx2_digitos(de.rg_inscricao), '') IS NOT NULL
                 AND length(xelpa_nfe.tx2_digitos(de.cpf_cnpj)) = 14 THEN '1'
            WHEN upper(de.rg_inscricao) = 'ISENTO' THEN '2' ELSE '9' END AS indiedest_e16a,
       de.endereco AS xlgr_e06,
       de.numero AS nro_e07,
       NULL::varchar AS xcpl_e08,
       de.bairro AS xbairro_e09,
       cm_de.codigo_municipio_ibge::text AS cmun_e10,
       de.cidade AS xmun_e11,
       de.uf AS uf_e12,
       xelpa_nfe.tx2_digitos(de.cep) AS cep_e13,
       '1058'::text AS cpais_e14,
       'BRASIL'::text AS xpais_e15,
       xelpa_nfe.tx2_digitos(de.fone) AS fone_e16,
       CASE WHEN length(xelpa_nfe.tx2_digitos(de.cpf_cnpj)) = 14 THEN nullif(xelpa_nfe.tx2_digitos(de.rg_inscricao), '') END
         AS ie_e17,
       NULL::varchar AS isuf_e18,
       nullif(de.e_mail, '') AS email_e19,
       xelpa_nfe.tx2_valor(t.vbc) AS vbc_w03,
       xelpa_nfe.tx2_valor(t.vicms) AS vicms_w04,
       '0.00'::text AS vicmsdeson_w04a,
       xelpa_nfe.tx2_valor(t.vbcst) AS vbcst_w05,
       xelpa_nfe.tx2_valor(t.vst) AS vst_w06,
       '0.00'::text AS vfcpst_w06a,
       '0.00'::text AS vfcpstret_w06b,
       CASE WHEN t.monofasica THEN '0.0000' END AS qbcmono_w06b1,
       CASE WHEN t.monofasica THEN '0.00' END AS vicmsmono_w06c,
       CASE WHEN t.monofasica THEN '0.0000' END AS qbcmonoreten_w06c1,
       CASE WHEN t.monofasica THEN '0.00' END AS vicmsmonoreten_w06d,
       CASE WHEN t.monofasica THEN '0.0000' END AS qbcmonoret_w06d1,
       CASE WHEN t.monofasica THEN '0.00' END AS vicmsmonoret_w06e,
       xelpa_nfe.tx2_valor(t.vprod) AS vprod_w07,
       xelpa_nfe.tx2_valor(t.vfrete) AS vfrete_w08,
       xelpa_nfe.tx2_valor(t.vseg) AS vseg_w09,
       xelpa_nfe.tx2_valor(t.vdesc) AS vdesc_w10,
       xelpa_nfe.tx2_valor(t.vii) AS vii_w11,
       xelpa_nfe.tx2_valor(t.vipi) AS vipi_w12,
       '0.00'::text AS vipidevol_w12a,
       xelpa_nfe.tx2_valor(t.vpis) AS vpis_w13,
       xelpa_nfe.tx2_valor(t.vcofins) AS vcofins_w14,
       xelpa_nfe.tx2_valor(t.voutro) AS voutro_w15,
       xelpa_nfe.tx2_valor(n.valor_total) AS vnf_w16,
       CASE WHEN t.vtottrib > 0 THEN xelpa_nfe.tx2_valor(t.vtottrib) END AS vtottrib_w16a,
       coalesce(n.modalidade_frete, 9)::text AS modfrete_x02,
       CASE WHEN length(xelpa_nfe.tx2_digitos(tr.cgc)) = 14 THEN xelpa_nfe.tx2_digitos(tr.cgc) END AS cnpj_x04,
       CASE WHEN length(xelpa_nfe.tx2_digitos(tr.cgc)) = 11 THEN xelpa_nfe.tx2_digitos(tr.cgc) END AS cpf_x05,
       tr.razao_social AS xnome_x06,
       nullif(xelpa_nfe.tx2_digitos(tr.inscricao_estadual), '') AS ie_x07,
       nullif(concat_ws(', ', tr.endereco, tr.numero), '') AS xender_x08,
       tr.cidade AS xmun_x09,
       tr.uf AS uf_x10,
       tr.placa_veiculo AS placa_x19,
       CASE WHEN tr.placa_veiculo IS NOT NULL THEN tr.uf_placa END AS uf_x20,
       NULL::varchar AS rntc_x21,
       NULL::varchar AS placa_x23,
       NULL::varchar AS uf_x24,
       CASE WHEN n.quantidade_volumes > 0 THEN (trunc(n.quantidade_volumes))::text END AS qvol_x27,
       CASE WHEN n.quantidade_volumes > 0 THEN n.especie_volumes END AS esp_x28,
       CASE WHEN n.quantidade_volumes > 0 THEN n.marca_volumes END AS marca_x29,
       CASE WHEN n.quantidade_volumes > 0 THEN to_char(n.peso_liquido, 'FM999999999990.000') END AS pesol_x31,
       CASE WHEN n.quantidade_volumes > 0 THEN to_char(n.peso_bruto, 'FM999999999990.000') END AS pesob_x32,
       NULL::varchar AS nlacre_x34,
       n.informacoes_fisco AS infadfisco_z02,
       n.informacoes_complementares AS infcpl_z03,
       CASE WHEN em.uf = de.uf THEN '1' ELSE '2' END AS iddest_b11a,
       NULL::varchar AS vfcpufdest_w04c,
       NULL::varchar AS vicmsufdest_w04e,
       NULL::varchar AS vicmsufremet_w04g,
       '0.00'::text AS vfcp_w04h,
       NULL::varchar AS vserv_x12,
       NULL::varchar AS vbcret_x13,
       NULL::varchar AS picmsret_x14,
       NULL::varchar AS vicmsret_x15,
       NULL::varchar AS cfop_x16,
       NULL::varchar AS cmunfg_x17,
       pa.cnpj_resp_tecnico AS cnpj_zd02,
       pa.nome_resp_tecnico AS xcontato_zd04,
       pa.email_resp_tecnico AS email_zd05,
       pa.fone_resp_tecnico AS fone_zd06,
       -- The technical manager's public CSRT id (idCSRT).
       CASE WHEN pa.envia_hash_resp_tecnico = 1 THEN pa.id_csrt_resp_tecnico::text END AS id_resp_tecnico_zd08
  FROM xelpa_nfe.nota_fiscal n
  JOIN xelpa_nfe.parametros pa ON pa.codigo_empresa = n.codigo_empresa
  JOIN xelpa_fis.empresa em ON em.codigo_empresa = n.codigo_empresa
  LEFT JOIN xelpa_ven.parametros pv ON pv.codigo_empresa = n.codigo_empresa
  LEFT JOIN xelpa_mat.estado es_em ON es_em.uf = em.uf
  LEFT JOIN xelpa_fin.cidade cm_em ON upper(cm_em.descricao) = upper(em.cidade) AND cm_em.uf = em.uf
  LEFT JOIN xelpa_ven.entidade de ON de.id_entidade = n.id_entidade_dest
  LEFT JOIN xelpa_fin.cidade cm_de ON upper(cm_de.descricao) = upper(de.cidade) AND cm_de.uf = de.uf
  LEFT JOIN xelpa_ven.transportadora tr ON tr.sequencial_transportadora = n.sequencial_transportadora
  CROSS JOIN LATERAL (
    SELECT coalesce(sum(i.base_icms), 0) AS vbc, coalesce(sum(i.valor_icms), 0) AS vicms,
           coalesce(sum(i.base_icms_st), 0) AS vbcst, coalesce(sum(i.valor_icms_st), 0) AS vst,
           coalesce(sum(i.valor_produto), 0) AS vprod, coalesce(sum(i.valor_frete), 0) AS vfrete,
           coalesce(sum(i.valor_seguro), 0) AS vseg, coalesce(sum(i.valor_desconto), 0) AS vdesc,
           coalesce(sum(i.valor_ii), 0) AS vii, coalesce(sum(i.valor_ipi), 0) AS vipi,
           coalesce(sum(i.valor_pis), 0) AS vpis, coalesce(sum(i.valor_cofins), 0) AS vcofins,
           coalesce(sum(i.valor_outras), 0) AS voutro, coalesce(sum(i.valor_tributos), 0) AS vtottrib,
           coalesce(bool_or(i.cst_icms IN ('002', '015', '053')), false) AS monofasica
      FROM xelpa_nfe.item_nota i
     WHERE i.id_nota_fiscal = n.id_nota_fiscal) t
 WHERE n.visualizar = 1
   AND coalesce(pa.versao_xml, '') NOT LIKE '3%';

GRANT SELECT ON xelpa_nfe.vw_fatura2, xelpa_nfe.vw_nfe2 TO xelpa_user;
GRANT EXECUTE ON FUNCTION xelpa_nfe.tx2_valor(numeric), xelpa_nfe.tx2_digitos(varchar), xelpa_nfe.tx2_quantidade(numeric),
  xelpa_nfe.tx2_taxa(numeric), xelpa_nfe.tx2_data_hora(timestamp, varchar), xelpa_nfe.modelo_nfe(numeric),
  xelpa_pdv.datavigencianotatecnica(varchar, numeric, varchar, numeric, varchar),
  xelpa_pdv.nota_tecnica_vigente(varchar, numeric, varchar, numeric, varchar)
  TO xelpa_user;

-- The items of an NF-e as its conference DANFE prints them (the unit value as a text with ".",
-- the other values as numbers).
CREATE OR REPLACE VIEW xelpa_nfe.vw_item_nfe2 WITH (security_invoker = true) AS
SELECT i.id_nota_fiscal,
       i.id_item_nota,
       i.numero_item,
       i.codigo_produto,
       i.descricao,
       i.ncm,
       i.cst_icms AS cst,
       i.cfop,
       i.unidade_medida AS unidade,
       i.quantidade,
       to_char(i.valor_unitario, 'FM9999999999990.0000')::varchar(30) AS valor_unitario,
       i.valor_produto AS valor_total,
       i.base_icms,
       i.valor_icms,
       i.valor_ipi,
       i.aliquota_icms,
       i.aliquota_ipi
  FROM xelpa_nfe.item_nota i;

GRANT SELECT ON xelpa_nfe.vw_item_nfe2 TO xelpa_user;
