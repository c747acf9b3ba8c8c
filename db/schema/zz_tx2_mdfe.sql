-- What the MDF-e TX2 builder reads besides the manifest's detail tables: the header's own values
-- on xelpa_fis.mdfe, the vehicles of a manifest, the one-row view xelpa_fis.v_mdfe, the freight
-- component types and the contingency bar code of an NF-e.

-- The header values a manifest carries of its own (the rest comes from the company).
ALTER TABLE xelpa_fis.mdfe
  ADD COLUMN IF NOT EXISTS tipo_ambiente               numeric(4),
  ADD COLUMN IF NOT EXISTS tipo_emitente               numeric(4),
  ADD COLUMN IF NOT EXISTS tipo_transportador          varchar(3),
  ADD COLUMN IF NOT EXISTS modalidade_transporte       numeric(4),
  ADD COLUMN IF NOT EXISTS processo_emissao            numeric(4),
  ADD COLUMN IF NOT EXISTS processo_emissao_versao     varchar(20),
  ADD COLUMN IF NOT EXISTS uf_carregamento_inicial     varchar(2),
  ADD COLUMN IF NOT EXISTS uf_descarregamento_final    varchar(2),
  ADD COLUMN IF NOT EXISTS total_unidade_medida_carga  varchar(2),
  ADD COLUMN IF NOT EXISTS total_peso_bruto_carga      numeric(15,4),
  ADD COLUMN IF NOT EXISTS informacao_fisco            varchar,
  ADD COLUMN IF NOT EXISTS tipo_carga                  varchar(2),
  ADD COLUMN IF NOT EXISTS produto_predominante        varchar,
  ADD COLUMN IF NOT EXISTS cean                        varchar(14),
  ADD COLUMN IF NOT EXISTS id_classificacao_fiscal     numeric(12),
  ADD COLUMN IF NOT EXISTS cep_inicial                 varchar(8),
  ADD COLUMN IF NOT EXISTS cep_final                   varchar(8),
  ADD COLUMN IF NOT EXISTS rntrc                       varchar(20);

-- The vehicles of a manifest: 1 the traction unit, 2 to 4 the trailers. The owner fields matter
-- only when outro_proprietario is not 0 (another owner than the emitter).
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_veiculo (
  id_mdfe                numeric(12) NOT NULL REFERENCES xelpa_fis.mdfe ON DELETE CASCADE,
  ordem                  numeric(1) NOT NULL CHECK (ordem BETWEEN 1 AND 4),
  codigo                 varchar(10),
  placa                  varchar(8),
  tara                   numeric(6),
  capacidade_kg          numeric(6),
  capacidade_m3          numeric(3),
  proprietario_cpf_cnpj  varchar(14),
  proprietario_tipo      varchar(1),
  proprietario_rntc      varchar(20),
  proprietario_nome      varchar,
  proprietario_ie        varchar(20),
  proprietario_uf        varchar(2),
  tipo_rodado            varchar(2),
  tipo_carroceria        varchar(2),
  uf                     varchar(2),
  outro_proprietario     numeric(1),
  PRIMARY KEY (id_mdfe, ordem)
);
GRANT SELECT, INSERT, UPDATE, DELETE ON xelpa_fis.mdfe_veiculo TO xelpa_user;

-- One row per manifest with every value its TX2 header and road modal need.
CREATE OR REPLACE VIEW xelpa_fis.v_mdfe WITH (security_invoker = true) AS
SELECT m.id_mdfe,
       m.chave_acesso,
       right(m.chave_acesso, 1)::varchar(1) AS chave_acesso_digito,
       m.emitente_uf_codigo_ibge,
       m.tipo_ambiente,
       m.tipo_emitente,
       m.tipo_transportador,
       coalesce(m.modelo_codigo_documento, '58')::varchar(2) AS modelo_codigo_documento,
       m.serie,
       m.numero_mdfe,
       m.modalidade_transporte,
       m.data_emissao,
       m.forma_emissao,
       m.processo_emissao,
       m.processo_emissao_versao,
       m.uf_carregamento_inicial,
       m.uf_descarregamento_final,
       xelpa_nfe.tx2_digitos(coalesce(m.emitente_cnpj, e.cgc))::varchar(14) AS emitente_cnpj,
       xelpa_nfe.tx2_digitos(e.inscricao_estadual)::varchar(20) AS emitente_inscricao_estadual,
       coalesce(m.emitente_razao_social, e.razao_social)::varchar AS emitente_razao_social,
       e.nome_fantasia::varchar AS emitente_nome_fantasia,
       e.endereco::varchar AS emitente_endereco,
       e.numero::varchar(10) AS emitente_endereco_numero,
       NULL::varchar AS emitente_complemento,
       e.bairro::varchar AS emitente_bairro,
       m.emitente_municipio_codigo,
       coalesce((SELECT max(c.descricao) FROM xelpa_fin.cidade c
                  WHERE c.codigo_municipio_ibge = m.emitente_municipio_codigo), e.cidade)::varchar
         AS emitente_municipio_nome,
       xelpa_nfe.tx2_digitos(e.cep)::varchar(8) AS emitente_cep,
       e.uf::varchar(2) AS emitente_uf,
       xelpa_nfe.tx2_digitos(e.fone)::varchar(20) AS emitente_fone,
       e.mail_faturamento_saida::varchar AS emitente_email,
       m.total_quantidade_cte,
       m.total_quantidade_ct,
       m.total_quantidade_nfe,
       m.total_quantidade_nf,
       m.total_valor_mercadoria_transp,
       m.total_unidade_medida_carga,
       m.total_peso_bruto_carga,
       m.informacao_fisco,
       m.informacao_complementar,
       m.tipo_carga,
       m.produto_predominante,
       m.cean,
       m.id_classificacao_fiscal,
       m.cep_inicial,
       m.cep_final,
       m.rntrc,
       v1.codigo AS veiculo1_codigo, coalesce(v1.placa, m.veiculo1_placa)::varchar(8) AS veiculo1_placa,
       v1.tara AS veiculo1_tara, v1.capacidade_kg AS veiculo1_capacidadekg,
       v1.capacidade_m3 AS veiculo1_capacidadem3, v1.proprietario_cpf_cnpj AS veiculo1_proprietario_cpf_cnpj,
       v1.proprietario_tipo AS veiculo1_proprietario_tipo, v1.proprietario_rntc AS veiculo1_proprietario_rntc,
       v1.proprietario_nome AS veiculo1_proprietario_nome, v1.proprietario_ie AS veiculo1_proprietario_ie,
       v1.proprietario_uf AS veiculo1_proprietario_uf, v1.tipo_rodado AS veiculo1_tipo_rodado,
       v1.tipo_carroceria AS veiculo1_tipo_carroceria, v1.uf AS veiculo1_uf,
       v1.outro_proprietario AS veiculo1_outro_proprietario,
       v2.codigo AS veiculo2_codigo, v2.placa AS veiculo2_placa, v2.tara AS veiculo2_tara,
       v2.capacidade_kg AS veiculo2_capacidadekg, v2.capacidade_m3 AS veiculo2_capacidadem3,
       v2.proprietario_cpf_cnpj AS veiculo2_proprietario_cpf_cnpj, v2.proprietario_tipo AS veiculo2_proprietario_tipo,
       v2.proprietario_rntc AS veiculo2_proprietario_rntc, v2.proprietario_nome AS veiculo2_proprietario_nome,
       v2.proprietario_ie AS veiculo2_proprietario_ie, v2.proprietario_uf AS veiculo2_proprietario_uf,
       v2.tipo_rodado AS veiculo2_tipo_rodado, v2.tipo_carroceria AS veiculo2_tipo_carroceria, v2.uf AS veiculo2_uf,
       v2.outro_proprietario AS veiculo2_outro_proprietario,
       v3.codigo AS veiculo3_codigo, v3.placa AS veiculo3_placa, v3.tara AS veiculo3_tara,
       v3.capacidade_kg AS veiculo3_capacidadekg, v3.capacidade_m3 AS veiculo3_capacidadem3,
       v3.proprietario_cpf_cnpj AS veiculo3_proprietario_cpf_cnpj, v3.proprietario_tipo AS veiculo3_proprietario_tipo,
       v3.proprietario_rntc AS veiculo3_proprietario_rntc, v3.proprietario_nome AS veiculo3_proprietario_nome,
       v3.proprietario_ie AS veiculo3_proprietario_ie, v3.proprietario_uf AS veiculo3_proprietario_uf,
       v3.tipo_rodado AS veiculo3_tipo_rodado, v3.tipo_carroceria AS veiculo3_tipo_carroceria, v3.uf AS veiculo3_uf,
       v3.outro_proprietario AS veiculo3_outro_proprietario,
       v4.codigo AS veiculo4_codigo, v4.placa AS veiculo4_placa, v4.tara AS veiculo4_tara,
       v4.capacidade_kg AS veiculo4_capacidadekg, v4.capacidade_m3 AS veiculo4_capacidadem3,
       v4.proprietario_cpf_cnpj AS veiculo4_proprietario_cpf_cnpj, v4.proprietario_tipo AS veiculo4_proprietario_tipo,
       v4.proprietario_rntc AS veiculo4_proprietario_rntc, v4.proprietario_nome AS veiculo4_proprietario_nome,
       v4.proprietario_ie AS veiculo4_proprietario_ie, v4.proprietario_uf AS veiculo4_proprietario_uf,
       v4.tipo_rodado AS veiculo4_tipo_rodado, v4.tipo_carroceria AS veiculo4_tipo_carroceria, v4.uf AS veiculo4_uf,
       v4.outro_proprietario AS veiculo4_outro_proprietario
  FROM xelpa_fis.mdfe m
  LEFT JOIN xelpa_fis.empresa e ON e.codigo_empresa = m.codigo_empresa
  LEFT JOIN xelpa_fis.mdfe_veiculo v1 ON v1.id_mdfe = m.id_mdfe AND v1.ordem = 1
  LEFT JOIN xelpa_fis.mdfe_veiculo v2 ON v2.id_mdfe = m.id_mdfe AND v2.ordem = 2
  LEFT JOIN xelpa_fis.mdfe_veiculo v3 ON v3.id_mdfe = m.id_mdfe AND v3.ordem = 3
  LEFT JOIN xelpa_fis.mdfe_veiculo v4 ON v4.id_mdfe = m.id_mdfe AND v4.ordem = 4;
GRANT SELECT ON xelpa_fis.v_mdfe TO xelpa_user;

-- The freight payment's component types of the layout.
CREATE OR REPLACE VIEW xelpa_fis.v_tipo_componente_frete AS
SELECT t.codigo::varchar(2) AS codigo, t.descricao::varchar AS descricao
  FROM (VALUES ('01', 'Vale Pedágio'), ('02', 'Impostos, taxas e contribuições'),
               ('03', 'Despesas (bancárias, meios de pagamento, outras)'), ('99', 'Outros')) AS t(codigo, descricao);
GRANT SELECT ON xelpa_fis.v_tipo_componente_frete TO xelpa_user;

-- The second bar code of an NF-e issued on security paper (FS-DA): state code, emission form, the
-- recipient's CNPJ or CPF in 14 digits, the total in cents in 14 digits, whether the NF-e has its
-- own ICMS and ICMS ST (1 yes, 2 no; the total taxes of the invoice), the day of issue, and a
-- check digit modulo 11. Null for an NF-e that does not exist.
CREATE OR REPLACE FUNCTION xelpa_nfe.chave_acesso_contingencia(p_id_nota_fiscal numeric)
RETURNS varchar LANGUAGE sql STABLE
AS $$
  SELECT c.corpo || CASE WHEN c.resto < 2 THEN '0' ELSE (11 - c.resto)::text END
    FROM (SELECT b.corpo,
                 (SELECT sum(substr(b.corpo, 36 - i, 1)::int * (2 + (i - 1) % 8)) % 11
                    FROM generate_series(1, 35) AS i) AS resto
            FROM (SELECT lpad(coalesce(substr(n.chave_acesso, 1, 2), '00'), 2, '0')
                         || coalesce(n.forma_emissao, 5)::text
                         || lpad(coalesce(xelpa_nfe.tx2_digitos(d.cpf_cnpj), ''), 14, '0')
                         || lpad(round(coalesce(n.valor_total, 0) * 100)::bigint::text, 14, '0')
                         || CASE WHEN EXISTS (SELECT 1 FROM xelpa_nfe.item_nota i
                                               WHERE i.id_nota_fiscal = n.id_nota_fiscal AND i.valor_icms > 0)
                                 THEN '1' ELSE '2' END
                         || CASE WHEN EXISTS (SELECT 1 FROM xelpa_nfe.item_nota i
                                               WHERE i.id_nota_fiscal = n.id_nota_fiscal AND i.valor_icms_st > 0)
                                 THEN '1' ELSE '2' END
                         || to_char(coalesce(n.data_emissao, localtimestamp(0)), 'DD') AS corpo
                    FROM xelpa_nfe.nota_fiscal n
                    LEFT JOIN xelpa_ven.entidade d ON d.id_entidade = n.id_entidade_dest
                   WHERE n.id_nota_fiscal = p_id_nota_fiscal) b) c;
$$;
GRANT EXECUTE ON FUNCTION xelpa_nfe.chave_acesso_contingencia(numeric) TO xelpa_user;
