-- The expedition layout file: the invoice's expedition data, the catalogue of the fields a layout
-- may name (the only column names its data query can select) and the layout's fields as the send
-- reads them.

CREATE OR REPLACE VIEW xelpa_ven.v_dados_layout_arquivo_exp_rec WITH (security_invoker = true) AS
SELECT n.id_nota_fiscal, n.numero_documento, n.serie, n.chave_acesso, CAST(n.data_emissao AS date) AS data_emissao,
       n.data_saida_entrada, n.nome_dest, n.peso_bruto, n.peso_liquido, n.quantidade_volumes,
       n.valor_total, n.codigo_empresa, CAST(NULL AS varchar) AS texto_fixo_1,
       CAST(NULL AS varchar) AS texto_fixo_2, CAST(NULL AS varchar) AS zeros
  FROM xelpa_nfe.nota_fiscal n;

CREATE OR REPLACE VIEW xelpa_ven.v_exp_expedicao_campos_disp WITH (security_invoker = true) AS
SELECT c.campo::varchar(30) AS campo, c.descricao::varchar AS descricao, 1::numeric(1) AS permite_edicao
  FROM (VALUES ('NUMERO_DOCUMENTO', 'Número da Nota'), ('SERIE', 'Série'),
               ('CHAVE_ACESSO', 'Chave de Acesso'), ('DATA_EMISSAO', 'Data de Emissão'),
               ('DATA_SAIDA_ENTRADA', 'Hora da Saída'), ('NOME_DEST', 'Destinatário'),
               ('PESO_BRUTO', 'Peso Bruto'), ('PESO_LIQUIDO', 'Peso Líquido'),
               ('QUANTIDADE_VOLUMES', 'Volumes'), ('VALOR_TOTAL', 'Valor Total'),
               ('CODIGO_EMPRESA', 'Empresa'), ('TEXTO_FIXO_1', 'Texto Fixo 1'),
               ('TEXTO_FIXO_2', 'Texto Fixo 2'), ('ZEROS', 'Zeros')) AS c (campo, descricao);

CREATE OR REPLACE VIEW xelpa_ven.v_arquivo_expedicao WITH (security_invoker = true) AS
SELECT c.id_layout_arquivo_exp_rec, c.campo, d.descricao, c.formato, c.ordem
  FROM xelpa_ven.layout_exp_rec_campos c
  JOIN xelpa_ven.v_exp_expedicao_campos_disp d ON upper(d.campo) = upper(c.campo);

GRANT SELECT ON xelpa_ven.v_dados_layout_arquivo_exp_rec, xelpa_ven.v_exp_expedicao_campos_disp,
  xelpa_ven.v_arquivo_expedicao TO xelpa_user;
