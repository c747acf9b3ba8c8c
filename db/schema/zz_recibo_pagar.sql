-- Payables as the receipts and the cheque request read them: every column of the payable with its
-- species, its party (the client when the payable has one, else the supplier, with the entity's
-- address, city and phone) and its company. Read with the reader's rights, so the company policy
-- of xelpa_fin.titulo_pagar holds.
CREATE OR REPLACE VIEW xelpa_fin.v_titulo_pagar WITH (security_invoker = true) AS
SELECT t.*,
       e.codigo_especie,
       e.descricao AS descricao_especie_titulo,
       coalesce(t.codigo_cliente, t.codigo_fornecedor) AS codigo_parte,
       CASE WHEN t.codigo_cliente IS NOT NULL THEN cl.razao_social ELSE f.razao_social END AS razao_social_fornecedor,
       CASE WHEN t.codigo_cliente IS NOT NULL THEN cl.cgc ELSE f.cgc END AS cgc_fornecedor,
       CASE WHEN t.codigo_cliente IS NOT NULL THEN cl.tipo_pessoa ELSE f.tipo_pessoa END AS tipo_pessoa_fornecedor,
       CASE WHEN t.codigo_cliente IS NOT NULL THEN btrim(cl.endereco || ' ' || coalesce(cl.numero, ''))
            ELSE coalesce(f.endereco, btrim(en.endereco || ' ' || coalesce(en.numero, ''))) END AS endereco_fornecedor,
       CASE WHEN t.codigo_cliente IS NOT NULL THEN cl.cidade ELSE en.cidade END AS cidade_fornecedor,
       CASE WHEN t.codigo_cliente IS NOT NULL THEN cl.uf ELSE coalesce(f.uf, en.uf) END AS uf_fornecedor,
       CASE WHEN t.codigo_cliente IS NOT NULL THEN cl.fone ELSE en.fone END AS fone_fornecedor,
       CASE WHEN t.codigo_cliente IS NULL THEN f.codigo_banco END AS banco_fornecedor,
       CASE WHEN t.codigo_cliente IS NULL AND f.codigo_agencia IS NOT NULL
            THEN f.codigo_agencia || coalesce('-' || f.digito_agencia, '') END AS agencia_fornecedor,
       CASE WHEN t.codigo_cliente IS NULL AND f.conta_corrente_fornecedor IS NOT NULL
            THEN f.conta_corrente_fornecedor || coalesce('-' || f.digito_conta_corrente, '') END AS conta_fornecedor,
       emp.razao_social AS razao_social_empresa,
       emp.cidade AS cidade_empresa
  FROM xelpa_fin.titulo_pagar t
  JOIN xelpa_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo
  LEFT JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor
  LEFT JOIN xelpa_ven.entidade en ON en.id_entidade = f.id_entidade
  LEFT JOIN xelpa_fin.cliente cl ON cl.codigo_cliente = t.codigo_cliente
  LEFT JOIN xelpa_fis.empresa emp ON emp.codigo_empresa = t.codigo_empresa;
GRANT SELECT ON xelpa_fin.v_titulo_pagar TO xelpa_user;
