-- What the CT-e TX2 builder reads: the stored fields of an own CT-e that the layout asks for, the
-- keys of the group rows, the measure types, the parties in the layout's form (v_cte_parte) and
-- one row per CT-e with every header field under its layout id (v_cte). The builder's tag queries
-- (src/edocs/tx2/ConsultasCTe.cpp) name these columns; the views format, the builder writes what
-- it reads. "3.00" and "4.00" are the CT-e's versao_modal; any other value is an older layout.
-- Loaded after every schema, since the views span them.

-- ---------------------------------------------------------------------------------------------
-- Fields of an own CT-e.
-- ---------------------------------------------------------------------------------------------

ALTER TABLE xelpa_fis.cte
  ADD COLUMN IF NOT EXISTS cfop                        numeric(4),
  ADD COLUMN IF NOT EXISTS natureza_operacao           varchar(60),
  -- Older layouts: 0 paid, 1 to pay, 2 other.
  ADD COLUMN IF NOT EXISTS forma_pagamento             numeric(1),
  ADD COLUMN IF NOT EXISTS tipo_impressao              numeric(1),
  -- 0 normal, 1 subcontracting, 2 redispatch, 3 intermediate redispatch, 4 multimodal.
  ADD COLUMN IF NOT EXISTS tipo_servico                numeric(1),
  ADD COLUMN IF NOT EXISTS id_cidade_inicio            numeric(12),
  ADD COLUMN IF NOT EXISTS id_cidade_fim               numeric(12),
  -- 0 the receiver picks the cargo up, 1 not.
  ADD COLUMN IF NOT EXISTS retira                      numeric(1),
  -- Older layouts: the referenced CT-e.
  ADD COLUMN IF NOT EXISTS chave_cte_referenciado      varchar(44),
  -- A complement CT-e (type 1): the key of the CT-e it complements.
  ADD COLUMN IF NOT EXISTS chave_cte_complementado     varchar(44),
  ADD COLUMN IF NOT EXISTS simples_nacional            numeric(1),
  ADD COLUMN IF NOT EXISTS cst_icms                    varchar(2),
  ADD COLUMN IF NOT EXISTS base_icms                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms               numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS reducao_base_icms           numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms_desonerado       numeric(15,2),
  ADD COLUMN IF NOT EXISTS codigo_beneficio            varchar(10),
  ADD COLUMN IF NOT EXISTS valor_receber               numeric(15,2),
  ADD COLUMN IF NOT EXISTS informacoes_fisco           varchar(2000),
  ADD COLUMN IF NOT EXISTS produto_predominante        varchar(60),
  ADD COLUMN IF NOT EXISTS numero_fatura               varchar(60),
  -- A substitute CT-e (type 3): what the payer issued for the substituted service.
  ADD COLUMN IF NOT EXISTS tomador_contribuinte        numeric(1),
  ADD COLUMN IF NOT EXISTS subst_chave_nfe             varchar(44),
  ADD COLUMN IF NOT EXISTS subst_chave_cte             varchar(44),
  ADD COLUMN IF NOT EXISTS subst_chave_anulacao        varchar(44),
  ADD COLUMN IF NOT EXISTS subst_doc_cnpj              varchar(18),
  ADD COLUMN IF NOT EXISTS subst_doc_modelo            varchar(2),
  ADD COLUMN IF NOT EXISTS subst_doc_serie             varchar(3),
  ADD COLUMN IF NOT EXISTS subst_doc_numero            numeric(12),
  ADD COLUMN IF NOT EXISTS subst_doc_valor             numeric(15,2),
  ADD COLUMN IF NOT EXISTS subst_doc_data              timestamp(0),
  -- An annulment CT-e (type 2): the payer's declaration date.
  ADD COLUMN IF NOT EXISTS data_declaracao_anulacao    timestamp(0),
  ADD COLUMN IF NOT EXISTS rntrc                       varchar(20),
  ADD COLUMN IF NOT EXISTS data_prevista_entrega       timestamp(0),
  ADD COLUMN IF NOT EXISTS lotacao                     numeric(1),
  ADD COLUMN IF NOT EXISTS ciot                        varchar(20),
  -- ICMS shared with the destination state; the rate is a text with a point as separator.
  ADD COLUMN IF NOT EXISTS base_uf_fim                 numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_uf_fim             varchar(10),
  ADD COLUMN IF NOT EXISTS aliquota_interestadual      numeric(7,4),
  ADD COLUMN IF NOT EXISTS percentual_partilha         numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms_uf_fim           numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms_uf_inicio        numeric(15,2),
  ADD COLUMN IF NOT EXISTS percentual_fcp_uf_fim       numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_fcp_uf_fim            numeric(15,2);

-- Whether a party is not an ICMS contributor (indIEToma 9).
ALTER TABLE xelpa_ven.entidade ADD COLUMN IF NOT EXISTS nao_contribuinte_icms numeric(1);

-- Keys of the group rows (each tag query ends with one and orders by it) and the fields the
-- groups ask for beyond the stored ones.
ALTER TABLE xelpa_fis.cte_documento
  ADD COLUMN IF NOT EXISTS id_cte_documento bigserial,
  ADD COLUMN IF NOT EXISTS pin              varchar(9),
  ADD COLUMN IF NOT EXISTS base_icms        numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms       numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_icms_st     numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms_st    numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_produtos   numeric(15,2),
  ADD COLUMN IF NOT EXISTS cfop             numeric(4),
  ADD COLUMN IF NOT EXISTS descricao        varchar(100),
  ADD COLUMN IF NOT EXISTS data_prevista    timestamp(0);
ALTER TABLE xelpa_fis.cte_componente_transporte
  ADD COLUMN IF NOT EXISTS id_cte_componente_transporte bigserial,
  ADD COLUMN IF NOT EXISTS codigo_material numeric(12);
ALTER TABLE xelpa_fis.cte_carga ADD COLUMN IF NOT EXISTS id_cte_carga bigserial;
ALTER TABLE xelpa_fis.cte_seguro
  ADD COLUMN IF NOT EXISTS nome_seguradora varchar(30),
  ADD COLUMN IF NOT EXISTS numero_apolice  varchar(20),
  ADD COLUMN IF NOT EXISTS valor_carga     numeric(15,2);
ALTER TABLE xelpa_fis.cte_docanterior ADD COLUMN IF NOT EXISTS id_cte_docanterior bigserial;
ALTER TABLE xelpa_fis.cte_complemento_componente
  ADD COLUMN IF NOT EXISTS id_cte_complemento_componente bigserial,
  ADD COLUMN IF NOT EXISTS codigo_material numeric(12);
ALTER TABLE xelpa_fis.cte_vale_pedagio ADD COLUMN IF NOT EXISTS id_cte_vale_pedagio bigserial;
ALTER TABLE xelpa_fis.cte_veiculo
  ADD COLUMN IF NOT EXISTS id_cte_veiculo        bigserial,
  ADD COLUMN IF NOT EXISTS codigo_interno        varchar(10),
  -- "F" natural person, "J" company.
  ADD COLUMN IF NOT EXISTS tipo_pessoa_proprietario varchar(1),
  ADD COLUMN IF NOT EXISTS uf_proprietario       varchar(2);
ALTER TABLE xelpa_fis.cte_motorista ADD COLUMN IF NOT EXISTS id_cte_motorista bigserial;

ALTER TABLE xelpa_fis.viagem_pedido_docanterior ADD COLUMN IF NOT EXISTS id_viagem_pedido_docanterior bigserial;
CREATE INDEX IF NOT EXISTS viagem_pedido_docanterior_pedido
  ON xelpa_fis.viagem_pedido_docanterior (id_cte_viagem_pedido);

-- Measure types of the cargo (tpMed) by unit code.
CREATE OR REPLACE VIEW xelpa_fis.v_cte_tipo_medida WITH (security_invoker = true) AS
SELECT codigo::varchar(2) AS codigo, descricao::varchar AS descricao
  FROM (VALUES ('00', 'M3'), ('01', 'KG'), ('02', 'TON'), ('03', 'UNIDADE'), ('04', 'LITROS'),
               ('05', 'MMBTU')) AS t (codigo, descricao);

-- A party (entity) in the layout's form: CNPJ or CPF by the number of digits, digits-only phone and
-- postal code, the municipality's code by its name and state.
CREATE OR REPLACE VIEW xelpa_fis.v_cte_parte WITH (security_invoker = true) AS
SELECT e.id_entidade,
       CASE WHEN length(xelpa_nfe.tx2_digitos(e.cpf_cnpj)) = 14 THEN xelpa_nfe.tx2_digitos(e.cpf_cnpj) END AS cnpj,
       CASE WHEN length(xelpa_nfe.tx2_digitos(e.cpf_cnpj)) = 11 THEN xelpa_nfe.tx2_digitos(e.cpf_cnpj) END AS cpf,
       CASE WHEN upper(trim(e.rg_inscricao)) = 'ISENTO' THEN 'ISENTO'
            ELSE nullif(xelpa_nfe.tx2_digitos(e.rg_inscricao), '') END AS ie,
       e.nome, e.fantasia, nullif(xelpa_nfe.tx2_digitos(e.fone), '') AS fone, e.endereco, e.numero, e.bairro,
       (SELECT min(c.codigo_municipio_ibge) FROM xelpa_fin.cidade c
         WHERE upper(c.descricao) = upper(e.cidade) AND c.uf = e.uf)::varchar AS cmun,
       e.cidade, nullif(xelpa_nfe.tx2_digitos(e.cep), '') AS cep, e.uf, e.e_mail,
       CASE WHEN e.nao_contribuinte_icms = 1 THEN 9
            WHEN upper(trim(e.rg_inscricao)) = 'ISENTO' THEN 2 ELSE 1 END AS ind_ie
  FROM xelpa_ven.entidade e;

-- One row per CT-e with every header field under its layout id, in the header's order (the builder
-- adds hashCSRT_476 and the key).
CREATE OR REPLACE VIEW xelpa_fis.v_cte WITH (security_invoker = true) AS
WITH c AS (
  SELECT t.*,
         CASE WHEN t.versao_modal IN ('3.00', '4.00') THEN t.versao_modal ELSE 'old' END AS lay,
         pa.identificacao_ambiente_nfe AS tpamb, pa.envia_hash_resp_tecnico, pa.id_csrt_resp_tecnico,
         pa.cnpj_resp_tecnico, pa.nome_resp_tecnico, pa.email_resp_tecnico, pa.fone_resp_tecnico,
         pv.versao_processo_emissao_nfe, em.regime_tributario, em.uf AS uf_empresa,
         (SELECT min(ci.codigo_municipio_ibge) FROM xelpa_fin.cidade ci
           WHERE upper(ci.descricao) = upper(em.cidade) AND ci.uf = em.uf)::varchar AS cmun_empresa,
         em.cidade AS cidade_empresa, es.fuso_horario,
         ini.codigo_municipio_ibge::varchar AS cmun_ini, ini.descricao AS xmun_ini, ini.uf AS uf_ini,
         fim.codigo_municipio_ibge::varchar AS cmun_fim, fim.descricao AS xmun_fim, fim.uf AS uf_fim,
         CASE WHEN coalesce(t.simples_nacional, 0) = 1 THEN NULL ELSE t.cst_icms END AS cst,
         s.chave_acesso AS chave_substituido,
         CASE WHEN t.tipo_cte = 3 AND (s.tomador_papel IS DISTINCT FROM t.tomador_papel
                                       OR s.tomador_id_entidade IS DISTINCT FROM t.tomador_id_entidade)
              THEN 1 WHEN t.tipo_cte = 3 THEN 0 END AS altera_toma,
         CASE t.tomador_papel WHEN 0 THEN t.remetente_id_entidade WHEN 1 THEN t.expedidor_id_entidade
              WHEN 2 THEN t.recebedor_id_entidade WHEN 3 THEN t.destinatario_id_entidade
              ELSE t.tomador_id_entidade END AS id_tomador,
         (SELECT m.nome FROM xelpa_fis.cte_motorista m WHERE m.id_cte = t.id_cte
           ORDER BY m.id_cte_motorista LIMIT 1) AS motorista_nome,
         (SELECT lpad(xelpa_nfe.tx2_digitos(m.cpf), 11, '0') FROM xelpa_fis.cte_motorista m
           WHERE m.id_cte = t.id_cte ORDER BY m.id_cte_motorista LIMIT 1) AS motorista_cpf
    FROM xelpa_fis.cte t
    LEFT JOIN xelpa_nfe.parametros pa ON pa.codigo_empresa = t.codigo_empresa
    LEFT JOIN xelpa_ven.parametros pv ON pv.codigo_empresa = t.codigo_empresa
    LEFT JOIN xelpa_fis.empresa em ON em.codigo_empresa = t.codigo_empresa
    LEFT JOIN xelpa_mat.estado es ON es.uf = em.uf
    LEFT JOIN xelpa_fin.cidade ini ON ini.id_cidade = t.id_cidade_inicio
    LEFT JOIN xelpa_fin.cidade fim ON fim.id_cidade = t.id_cidade_fim
    LEFT JOIN xelpa_fis.cte s ON s.id_cte = t.id_cte_substituido
)
SELECT c.id_cte,
       CASE WHEN c.lay = 'old' THEN '2.00' ELSE c.versao_modal END AS "versao_2",
       'CTe' || c.chave_acesso AS "id_3",
       substr(c.chave_acesso, 1, 2) AS "cUF_5",
       substr(c.chave_acesso, 36, 8) AS "cCT_6",
       c.cfop::varchar AS "CFOP_7",
       c.natureza_operacao AS "natOp_8",
       CASE WHEN c.lay = 'old' THEN c.forma_pagamento::varchar END AS "forpag_9",
       c.modelo_documento_fiscal AS "mod_10",
       (c.serie::numeric)::varchar AS "serie_11",
       c.numero_documento::varchar AS "nCT_12",
       CASE WHEN c.lay = 'old' THEN to_char(c.data_emissao, 'YYYY-MM-DD"T"HH24:MI:SS')
            ELSE xelpa_nfe.tx2_data_hora(c.data_emissao, c.fuso_horario) END AS "dhEmi_13",
       coalesce(c.tipo_impressao, 1)::varchar AS "tpImp_14",
       coalesce(c.forma_emissao, 1)::varchar AS "tpEmis_15",
       substr(c.chave_acesso, 44, 1) AS "cDV_16",
       c.tpamb::varchar AS "tpAmb_17",
       c.tipo_cte::varchar AS "tpCTE_18",
       CASE WHEN c.lay = '3.00' AND c.tipo_cte = 1 THEN c.chave_cte_complementado END AS "chCTE_1414",
       '0' AS "procEmi_19",
       c.versao_processo_emissao_nfe AS "verProc_20",
       CASE WHEN c.lay = 'old' THEN c.chave_cte_referenciado END AS "RefCTE_21",
       c.cmun_empresa AS "cMunEnv_672", c.cidade_empresa AS "xMunEnv_673", c.uf_empresa AS "UFEnv_674",
       '01' AS "modal_25",
       coalesce(c.tipo_servico, 0)::varchar AS "tpServ_26",
       c.cmun_ini AS "cMunIni_27", c.xmun_ini AS "xMunIni_28", c.uf_ini AS "UFini_29",
       c.cmun_fim AS "cMunFim_30", c.xmun_fim AS "xMunFim_31", c.uf_fim AS "UFFim_32",
       coalesce(c.retira, 1)::varchar AS "retira_33",
       CASE WHEN c.lay <> 'old' THEN tm.ind_ie::varchar END AS "indIEToma_1406",
       CASE WHEN c.tomador_papel BETWEEN 0 AND 3 THEN c.tomador_papel::varchar END AS "toma_36",
       CASE WHEN c.tomador_papel = 4 THEN '4' END AS "toma_38",
       CASE WHEN c.tomador_papel = 4 THEN o.cnpj END AS "cnpj_39",
       CASE WHEN c.tomador_papel = 4 THEN o.cpf END AS "cpf_40",
       CASE WHEN c.tomador_papel = 4 THEN o.ie END AS "IE_41",
       CASE WHEN c.tomador_papel = 4 THEN o.nome END AS "xNome_42",
       CASE WHEN c.tomador_papel = 4 THEN o.fantasia END AS "xFant_43",
       CASE WHEN c.tomador_papel = 4 THEN o.fone END AS "fone_44",
       CASE WHEN c.tomador_papel = 4 THEN o.endereco END AS "xlgr_46",
       CASE WHEN c.tomador_papel = 4 THEN o.numero END AS "nro_47",
       NULL::varchar AS "xcpl_48",
       CASE WHEN c.tomador_papel = 4 THEN o.bairro END AS "xBairro_49",
       CASE WHEN c.tomador_papel = 4 THEN o.cmun END AS "cMun_50",
       CASE WHEN c.tomador_papel = 4 THEN o.cidade END AS "xMun_51",
       CASE WHEN c.tomador_papel = 4 THEN o.cep END AS "cep_52",
       CASE WHEN c.tomador_papel = 4 THEN o.uf END AS "uf_53",
       CASE WHEN c.tomador_papel = 4 THEN '1058' END AS "cPais_54",
       CASE WHEN c.tomador_papel = 4 THEN 'BRASIL' END AS "xPais_55",
       CASE WHEN c.tomador_papel = 4 THEN o.e_mail END AS "Email_601",
       to_char(c.contingencia_data, 'YYYY-MM-DD"T"HH24:MI:SS') AS "dhCont_602",
       c.contingencia_justificativa AS "xJust_603",
       c.observacoes_gerais AS "xObs_87",
       em.cnpj AS "cnpj_95", em.ie AS "ie_96",
       CASE WHEN c.tpamb = 1 THEN em.nome WHEN c.lay = '4.00' THEN r.nome
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_97",
       em.fantasia AS "xFant_98", em.endereco AS "xLgr_100", em.numero AS "nro_101", NULL::varchar AS "xCpl_102",
       em.bairro AS "xBairro_103", em.cmun AS "cMun_104", em.cidade AS "xMun_105", em.cep AS "cep_106",
       em.uf AS "uf_107", em.fone AS "fone_110",
       CASE WHEN c.lay = '4.00' THEN c.regime_tributario::varchar END AS "CRT_1573",
       r.cnpj AS "cnpj_112", r.cpf AS "cpf_113", r.ie AS "ie_114",
       CASE WHEN c.tpamb = 1 OR c.lay = '4.00' THEN r.nome
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_115",
       r.fantasia AS "xFant_116", r.fone AS "fone_117", r.endereco AS "xLgr_119", r.numero AS "nro_120",
       NULL::varchar AS "xCpl_121", r.bairro AS "xBairro_122", r.cmun AS "cMun_123", r.cidade AS "xMun_124",
       r.cep AS "cep_125", r.uf AS "uf_126", CASE WHEN r.id_entidade IS NOT NULL THEN '1058' END AS "cPais_127",
       CASE WHEN r.id_entidade IS NOT NULL THEN 'BRASIL' END AS "xPais_128", r.e_mail AS "email_604",
       x.cnpj AS "cnpj_165", x.cpf AS "cpf_166", x.ie AS "ie_167",
       CASE WHEN x.cnpj IS NULL AND x.cpf IS NULL THEN NULL WHEN c.tpamb = 1 THEN x.nome
            WHEN c.lay = '4.00' THEN r.nome
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_168",
       x.fone AS "fone_169", x.endereco AS "xLgr_171", x.numero AS "nro_172", NULL::varchar AS "xCpl_173",
       x.bairro AS "xBairro_174", x.cmun AS "cMun_175", x.cidade AS "xMun_176", x.cep AS "CEP_177",
       x.uf AS "UF_178", CASE WHEN x.id_entidade IS NOT NULL THEN '1058' END AS "cpais_179",
       CASE WHEN x.id_entidade IS NOT NULL THEN 'BRASIL' END AS "xPais_180",
       b.cnpj AS "cnpj_182", b.cpf AS "cpf_183", b.ie AS "ie_184",
       CASE WHEN b.cnpj IS NULL AND b.cpf IS NULL THEN NULL WHEN c.tpamb = 1 THEN b.nome
            WHEN c.lay = '4.00' THEN r.nome
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_185",
       b.fone AS "fone_186", b.endereco AS "xLgr_188", b.numero AS "nro_189", NULL::varchar AS "xCpl_190",
       b.bairro AS "xBairro_191", b.cmun AS "cMun_192", b.cidade AS "xMun_193", b.cep AS "CEP_194",
       b.uf AS "UF_195", CASE WHEN b.id_entidade IS NOT NULL THEN '1058' END AS "cpais_196",
       CASE WHEN b.id_entidade IS NOT NULL THEN 'BRASIL' END AS "xPais_197",
       d.cnpj AS "cnpj_199", d.cpf AS "cpf_200", d.ie AS "ie_201",
       CASE WHEN c.tpamb = 1 THEN d.nome WHEN c.lay = '4.00' THEN r.nome
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_202",
       d.fone AS "fone_203", NULL::varchar AS "isuf_204", d.endereco AS "xLgr_206", d.numero AS "nro_207",
       NULL::varchar AS "xCpl_208", d.bairro AS "xBairro_209", d.cmun AS "cMun_210", d.cidade AS "xMun_211",
       d.cep AS "cep_212", d.uf AS "uf_213", CASE WHEN d.id_entidade IS NOT NULL THEN '1058' END AS "cPais_214",
       CASE WHEN d.id_entidade IS NOT NULL THEN 'BRASIL' END AS "xPais_215", d.e_mail AS "email_608",
       CASE WHEN ret THEN r.cnpj END AS "cnpj_217", CASE WHEN ret THEN r.nome END AS "xNome_219",
       CASE WHEN ret THEN r.endereco END AS "xLgr_220", CASE WHEN ret THEN r.numero END AS "nro_221",
       CASE WHEN ret THEN r.bairro END AS "xBairro_223", CASE WHEN ret THEN r.cmun END AS "cMun_224",
       CASE WHEN ret THEN r.cidade END AS "xMun_225", CASE WHEN ret THEN r.uf END AS "uf_226",
       xelpa_nfe.tx2_valor(c.valor_prestacao_servico_total) AS "vTPrest_228",
       xelpa_nfe.tx2_valor(coalesce(c.valor_receber, c.valor_prestacao_servico_total)) AS "vRec_229",
       CASE WHEN c.cst = '00' THEN '00' END AS "cst_609",
       CASE WHEN c.cst = '00' THEN xelpa_nfe.tx2_valor(c.base_icms) END AS "vBC_610",
       CASE WHEN c.cst = '00' THEN xelpa_nfe.tx2_valor(c.aliquota_icms) END AS "pICMS_611",
       CASE WHEN c.cst = '00' THEN xelpa_nfe.tx2_valor(c.valor_icms) END AS "vICMS_612",
       CASE WHEN c.cst = '20' THEN '20' END AS "cst_613",
       CASE WHEN c.cst = '20' THEN xelpa_nfe.tx2_valor(c.reducao_base_icms) END AS "pRedBC_614",
       CASE WHEN c.cst = '20' THEN xelpa_nfe.tx2_valor(c.base_icms) END AS "vBC_615",
       CASE WHEN c.cst = '20' THEN xelpa_nfe.tx2_valor(c.aliquota_icms) END AS "pICMS_616",
       CASE WHEN c.cst = '20' THEN xelpa_nfe.tx2_valor(c.valor_icms) END AS "vICMS_617",
       CASE WHEN c.cst = '20' AND nov THEN xelpa_nfe.tx2_valor(c.valor_icms_desonerado) END AS "vICMSDeson_522",
       CASE WHEN c.cst = '20' AND nov THEN c.codigo_beneficio END AS "cBenef_523",
       CASE WHEN c.cst IN ('40', '41', '51') THEN c.cst END AS "cst_618",
       CASE WHEN c.cst IN ('40', '41', '45', '51') AND nov THEN xelpa_nfe.tx2_valor(c.valor_icms_desonerado) END
         AS "vICMSDeson_524",
       CASE WHEN c.cst IN ('40', '41', '45', '51') AND nov THEN c.codigo_beneficio END AS "cBenef_525",
       CASE WHEN c.cst = '60' THEN '60' END AS "cst_619",
       CASE WHEN c.cst = '60' THEN xelpa_nfe.tx2_valor(c.base_icms) END AS "vBCSTRet_620",
       CASE WHEN c.cst = '60' THEN xelpa_nfe.tx2_valor(c.valor_icms) END AS "vICMSSTRet_621",
       CASE WHEN c.cst = '60' THEN xelpa_nfe.tx2_valor(c.aliquota_icms) END AS "pICMSSTRet_622",
       CASE WHEN c.cst = '60' AND nov THEN xelpa_nfe.tx2_valor(c.valor_icms_desonerado) END AS "vICMSDeson_526",
       CASE WHEN c.cst = '60' AND nov THEN c.codigo_beneficio END AS "cBenef_527",
       CASE WHEN c.cst = '90' AND mesma_uf THEN '90' END AS "cst_624",
       CASE WHEN c.cst = '90' AND mesma_uf THEN xelpa_nfe.tx2_valor(c.reducao_base_icms) END AS "pRedBC_625",
       CASE WHEN c.cst = '90' AND mesma_uf THEN xelpa_nfe.tx2_valor(c.base_icms) END AS "vBC_626",
       CASE WHEN c.cst = '90' AND mesma_uf THEN xelpa_nfe.tx2_valor(c.aliquota_icms) END AS "pICMS_627",
       CASE WHEN c.cst = '90' AND mesma_uf THEN xelpa_nfe.tx2_valor(c.valor_icms) END AS "vICMS_628",
       CASE WHEN c.cst = '90' AND mesma_uf AND nov THEN xelpa_nfe.tx2_valor(c.valor_icms_desonerado) END
         AS "vICMSDeson_528",
       CASE WHEN c.cst = '90' AND mesma_uf AND nov THEN c.codigo_beneficio END AS "cBenef_529",
       CASE WHEN c.cst = '90' AND NOT mesma_uf THEN '90' END AS "cst_630",
       CASE WHEN c.cst = '90' AND NOT mesma_uf THEN xelpa_nfe.tx2_valor(c.reducao_base_icms) END
         AS "pRedBCOutraUF_631",
       CASE WHEN c.cst = '90' AND NOT mesma_uf THEN xelpa_nfe.tx2_valor(c.base_icms) END AS "vBCOutraUF_632",
       CASE WHEN c.cst = '90' AND NOT mesma_uf THEN xelpa_nfe.tx2_valor(c.aliquota_icms) END AS "pICMSOutraUF_633",
       CASE WHEN c.cst = '90' AND NOT mesma_uf THEN xelpa_nfe.tx2_valor(c.valor_icms) END AS "vICMSOutraUF_634",
       CASE WHEN c.cst = '90' AND NOT mesma_uf AND nov THEN xelpa_nfe.tx2_valor(c.valor_icms_desonerado) END
         AS "vICMSDeson_530",
       CASE WHEN c.cst = '90' AND NOT mesma_uf AND nov THEN c.codigo_beneficio END AS "cBenef_531",
       CASE WHEN coalesce(c.simples_nacional, 0) = 1 THEN '1' END AS "indSN_635",
       c.informacoes_fisco AS "infAdFisco_267",
       CASE WHEN normal THEN xelpa_nfe.tx2_valor(c.valor_total_carga) END AS "vCarga_671",
       CASE WHEN normal THEN c.produto_predominante END AS "proPred_271",
       CASE WHEN normal THEN c.versao_modal END AS "versaoModal_636",
       CASE WHEN normal THEN c.numero_fatura END AS "nfat_637",
       CASE WHEN normal THEN xelpa_nfe.tx2_valor(c.valor_prestacao_servico_total) END AS "vOrig_638",
       NULL::varchar AS "vDesc_639",
       CASE WHEN normal THEN xelpa_nfe.tx2_valor(c.valor_prestacao_servico_total) END AS "vLiq_640",
       CASE WHEN c.tipo_cte = 3 THEN c.chave_substituido END AS "chcte_452",
       CASE WHEN c.tipo_cte = 3 AND c.lay = '4.00' THEN c.altera_toma::varchar END AS "indAlteraToma_1412",
       CASE WHEN c.tipo_cte = 3 AND c.tomador_contribuinte = 1 THEN c.subst_chave_nfe END AS "refNFe_454",
       CASE WHEN c.tipo_cte = 3 AND c.tomador_contribuinte = 1 AND c.lay <> '4.00' THEN c.subst_chave_cte END
         AS "refCTe_463",
       CASE WHEN c.tipo_cte = 3 AND c.tomador_contribuinte = 1 THEN xelpa_nfe.tx2_digitos(c.subst_doc_cnpj) END
         AS "cnpj_456",
       CASE WHEN c.tipo_cte = 3 AND c.tomador_contribuinte = 1 THEN c.subst_doc_modelo END AS "mod_457",
       CASE WHEN c.tipo_cte = 3 AND c.tomador_contribuinte = 1 THEN c.subst_doc_serie END AS "serie_458",
       CASE WHEN c.tipo_cte = 3 AND c.tomador_contribuinte = 1 THEN c.subst_doc_numero::varchar END AS "nro_460",
       CASE WHEN c.tipo_cte = 3 AND c.tomador_contribuinte = 1 THEN xelpa_nfe.tx2_valor(c.subst_doc_valor) END
         AS "valor_461",
       CASE WHEN c.tipo_cte = 3 AND c.tomador_contribuinte = 1 THEN to_char(c.subst_doc_data, 'YYYY-MM-DD') END
         AS "dEmi_462",
       CASE WHEN c.tipo_cte = 3 AND coalesce(c.tomador_contribuinte, 0) = 0 AND c.lay = 'old'
            THEN c.subst_chave_anulacao END AS "refCTeAnu_465",
       CASE WHEN c.tipo_cte = 2 AND c.lay <> '4.00' THEN c.chave_substituido END AS "chCTe_509",
       CASE WHEN c.tipo_cte = 2 AND c.lay <> '4.00' THEN to_char(c.data_declaracao_anulacao, 'YYYY-MM-DD') END
         AS "dEmi_510",
       CASE WHEN normal THEN c.rntrc END AS "rntrc_305",
       CASE WHEN c.lay = 'old' THEN to_char(c.data_prevista_entrega, 'YYYY-MM-DD') END AS "dPrev_306",
       CASE WHEN c.lay = 'old' THEN c.lotacao::varchar END AS "lota_307",
       CASE WHEN c.lay = 'old' THEN c.ciot END AS "CIOT_1001",
       c.motorista_nome AS "xNome_354", c.motorista_cpf AS "cpf_355",
       CASE WHEN c.lay = 'old' AND c.tipo_cte = 1 THEN c.chave_cte_complementado END AS "chave_467",
       CASE WHEN f.partilha THEN xelpa_nfe.tx2_valor(c.base_uf_fim) END AS "vBCUFFim_676",
       CASE WHEN f.partilha THEN c.aliquota_uf_fim END AS "pICMSUFFim_677",
       CASE WHEN f.partilha THEN xelpa_nfe.tx2_valor(c.aliquota_interestadual) END AS "pICMSInter_678",
       CASE WHEN f.partilha THEN xelpa_nfe.tx2_valor(c.percentual_partilha) END AS "pICMSInterPart_679",
       CASE WHEN f.partilha THEN xelpa_nfe.tx2_valor(c.valor_icms_uf_fim) END AS "vICMSUFFim_680",
       CASE WHEN f.partilha THEN xelpa_nfe.tx2_valor(c.valor_icms_uf_inicio) END AS "vICMSUFIni_681",
       CASE WHEN f.partilha THEN xelpa_nfe.tx2_valor(c.percentual_fcp_uf_fim) END AS "pFCPUFFim_682",
       CASE WHEN f.partilha THEN xelpa_nfe.tx2_valor(c.valor_fcp_uf_fim) END AS "vFCPUFFim_683",
       c.cnpj_resp_tecnico AS "CNPJ_471", c.nome_resp_tecnico AS "xContato_472",
       c.email_resp_tecnico AS "email_473", c.fone_resp_tecnico AS "fone_474",
       CASE WHEN coalesce(c.envia_hash_resp_tecnico, 0) = 1 THEN c.id_csrt_resp_tecnico::varchar END
         AS "idCSRT_475",
       c.codigo_empresa
  FROM c
  CROSS JOIN LATERAL (SELECT c.lay <> 'old' AS nov, c.tipo_cte IN (0, 3) AS normal,
                             coalesce(c.retirada_diferente, 0) = 1 AND c.lay = 'old' AS ret,
                             c.uf_ini IS NOT DISTINCT FROM c.uf_empresa AS mesma_uf,
                             coalesce(nullif(trim(c.aliquota_uf_fim), '')::numeric, 0) > 0 AS partilha) f
  LEFT JOIN xelpa_fis.v_cte_parte em ON em.id_entidade = c.emitente_id_entidade
  LEFT JOIN xelpa_fis.v_cte_parte r ON r.id_entidade = c.remetente_id_entidade
  LEFT JOIN xelpa_fis.v_cte_parte x ON x.id_entidade = c.expedidor_id_entidade
  LEFT JOIN xelpa_fis.v_cte_parte b ON b.id_entidade = c.recebedor_id_entidade
  LEFT JOIN xelpa_fis.v_cte_parte d ON d.id_entidade = c.destinatario_id_entidade
  LEFT JOIN xelpa_fis.v_cte_parte o ON o.id_entidade = c.tomador_id_entidade
  LEFT JOIN xelpa_fis.v_cte_parte tm ON tm.id_entidade = c.id_tomador;

GRANT SELECT ON xelpa_fis.v_cte, xelpa_fis.v_cte_parte, xelpa_fis.v_cte_tipo_medida TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_fis TO xelpa_user;
