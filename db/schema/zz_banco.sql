-- The bank registry: bar-code types and their field maps, what the database keeps of their rules.

-- The field map of a bar-code type with the label of its kind: 0 counts positions in the 44-digit
-- bar code, 1 in the typed line. The field editor reads it and writes xelpa_fin.config_boleto.
CREATE OR REPLACE VIEW xelpa_fin.v_config_boleto WITH (security_invoker = true) AS
SELECT c.sequencial_config_boleto, c.id_tipo_codbar, c.codigo_banco, c.tipo, c.ordem, c.descricao,
       c.nome_campo, c.posicao, c.tamanho,
       CASE c.tipo WHEN 0 THEN 'Código Barra'::varchar WHEN 1 THEN 'Linha Digitável'::varchar END
         AS descricao_tipo
  FROM xelpa_fin.config_boleto c;

-- The columns of the payment modality row that a field map may fill, named in upper case as the
-- catalogue names them. A field name is checked against it exactly as typed: "valor" is no column.
CREATE OR REPLACE VIEW xelpa_fin.v_campo_titulo_pagar_modalidade WITH (security_invoker = true) AS
SELECT upper(a.attname)::varchar(63) AS nome_campo
  FROM pg_catalog.pg_attribute a
 WHERE a.attrelid = 'xelpa_fin.titulo_pagar_modalidade'::regclass
   AND a.attnum > 0
   AND NOT a.attisdropped;

GRANT SELECT ON xelpa_fin.v_config_boleto, xelpa_fin.v_campo_titulo_pagar_modalidade TO xelpa_user;

-- At most one default bar-code type per bank, whoever writes the rows.
CREATE UNIQUE INDEX IF NOT EXISTS tipo_codbar_um_padrao_por_banco
  ON xelpa_fin.tipo_codbar (codigo_banco) WHERE codigo_barra_padrao = 1;

CREATE INDEX IF NOT EXISTS config_boleto_tipo ON xelpa_fin.config_boleto (id_tipo_codbar, tipo, ordem);
CREATE INDEX IF NOT EXISTS historico_conciliacao_extrato_banco
  ON xelpa_fin.historico_conciliacao_extrato (codigo_banco);
CREATE INDEX IF NOT EXISTS banco_produto_financeiro_banco ON xelpa_fin.banco_produto_financeiro (codigo_banco);
