-- Custom printed-invoice layouts of the demo (the layout register lists them): 1 the export invoice
-- form on the 18 x 18 cm paper, 2 a layout whose template is not drawn yet.
INSERT INTO xelpa_fis.layout_nota_fiscal (id_layout_nota_fiscal, descricao, layout) VALUES
(1, 'NOTA FISCAL EXPORTACAO 18X18', '{
 "consulta": "RBpp_NotaFiscal",
 "tamanho_fonte": 9,
 "pagina": {"margens": [8, 8, 8, 8], "papel": {"nome": "Custom", "largura": 180, "altura": 180}},
 "bandas": [
  {"tipo": "detalhe", "altura": 24, "itens": [
   {"tipo": "campo", "campo": "NOME_DEST", "x": 0, "y": 0, "largura": 110, "altura": 5, "negrito": true},
   {"tipo": "campo", "campo": "NUMERO_DOCUMENTO", "x": 124, "y": 0, "largura": 40, "altura": 6,
    "alinhamento": "direita", "negrito": true, "tamanho": 12},
   {"tipo": "campo", "campo": "TIPO", "x": 0, "y": 7, "largura": 40, "altura": 5},
   {"tipo": "campo", "campo": "DESC_CATEGORIA", "x": 0, "y": 13, "largura": 110, "altura": 5}]},
  {"tipo": "subdetalhe", "consulta": "RBpp_ItemNota", "altura": 5, "itens": [
   {"tipo": "campo", "campo": "CODIGO_PRODUTO", "x": 0, "y": 0, "largura": 20, "altura": 5},
   {"tipo": "campo", "campo": "DESCRICAO", "x": 22, "y": 0, "largura": 80, "altura": 5},
   {"tipo": "campo", "campo": "QUANTIDADE", "formato": "###,##0.00", "x": 104, "y": 0, "largura": 22,
    "altura": 5, "alinhamento": "direita"},
   {"tipo": "campo", "campo": "VALOR_ITEM", "formato": "###,###,##0.00", "x": 130, "y": 0, "largura": 34,
    "altura": 5, "alinhamento": "direita"}]},
  {"tipo": "resumo", "altura": 12, "itens": [
   {"tipo": "texto", "texto": "TOTAL", "x": 104, "y": 4, "largura": 22, "altura": 5, "negrito": true},
   {"tipo": "campo", "consulta": "RBpp_NotaFiscal", "campo": "VALOR_TOTAL", "formato": "###,###,##0.00",
    "x": 130, "y": 4, "largura": 34, "altura": 5, "alinhamento": "direita", "negrito": true},
   {"tipo": "campo", "consulta": "RBpp_NotaFiscal", "campo": "RODAPE", "x": 0, "y": 4, "largura": 100,
    "altura": 5, "tamanho": 7}]}
 ]
}'),
(2, 'NOTA FISCAL SERVICOS', NULL);
SELECT setval('xelpa_fis.sq_layout_nota_fiscal', 2);
