-- Demo entry categories: purchases (cattle, packaging, supplies, consumables, assets, parts),
-- services and freight (CT-e and CT-e OS), sales returns, and the NF-e the plant issues itself
-- (IMPRIME_NOTA_DEVOLUCAO = 1: a producer's entry, a firewood purchase from a producer, a return).
-- Two categories are restricted to named users and one is no longer active. Categories that keep
-- no stock (services, freight, the board's office material) carry no quantities on their items;
-- assets are counted (one asset per unit), without a stock entry.
INSERT INTO xelpa_mat.categoria_nota_entrada
  (sequencial_categoria_entrada, descricao, ativa, utiliza_permissao_usuario, devolucao, imprime_nota_devolucao,
   nfe_produtor_rural, frete, estoque, servicos, livro_fiscal, contabilizar, atualiza_estoque_entrada,
   id_modelo_documento_efd, controle_patrimonial, credito_ciap, relacionar_documentos, credita_icms, credita_ipi)
VALUES
  (1, 'COMPRA DE GADO PARA ABATE (NF-E)', 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 'S', 4, 0, 0, 0, 0, 0),
  (2, 'COMPRA DE GADO - NOTA DE PRODUTOR', 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 'S', 3, 0, 0, 0, 0, 0),
  (3, 'NF-E PRÓPRIA - ENTRADA DE GADO DE PRODUTOR RURAL', 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 'S', 4, 0, 0, 0, 0, 0),
  (4, 'COMPRA DE EMBALAGENS', 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 'S', 4, 0, 0, 0, 1, 1),
  (5, 'COMPRA DE INSUMOS INDUSTRIAIS', 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 'S', 4, 0, 0, 0, 1, 1),
  (6, 'COMPRA DE MATERIAL DE USO E CONSUMO', 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 'S', 4, 0, 0, 0, 0, 0),
  (7, 'COMPRA DE ATIVO IMOBILIZADO', 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 'N', 4, 1, 1, 0, 1, 0),
  (8, 'SERVIÇOS TOMADOS', 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 'N', 1, 0, 0, 0, 0, 0),
  (9, 'FRETE SOBRE COMPRAS (CT-E)', 1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 'N', 5, 0, 0, 1, 1, 0),
  (10, 'TRANSPORTE DE FUNCIONÁRIOS (CT-E OS)', 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 'N', 6, 0, 0, 0, 0, 0),
  (11, 'DEVOLUÇÃO DE VENDA', 1, 0, 1, 0, 0, 0, 1, 0, 1, 1, 'S', 4, 0, 0, 1, 1, 0),
  (12, 'DEVOLUÇÃO DE VENDA - NF-E PRÓPRIA', 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 'S', 4, 0, 0, 1, 1, 0),
  (13, 'NF-E PRÓPRIA - COMPRA DE LENHA DE PRODUTOR RURAL', 1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 'S', 4, 0, 0, 0, 0, 0),
  (14, 'COMPRA DE MATERIAL DE ESCRITÓRIO - DIRETORIA', 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 'N', 4, 0, 0, 0, 0, 0),
  (15, 'COMPRA DE PEÇAS DE MANUTENÇÃO', 1, 1, 0, 0, 0, 0, 1, 0, 1, 1, 'S', 4, 0, 0, 0, 1, 0),
  (16, 'COMPRA DE EMBALAGENS - MODELO ANTIGO', 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 'S', 1, 0, 0, 0, 1, 1);

UPDATE xelpa_mat.categoria_nota_entrada
   SET nota_complemento = 0, obrigatorio_ordem_compra = 0, obrigatorio_titulo_pagar = 0,
       permitir_digitacao_manual = 1, solicita_numero_recepcao = 0, possui_recepcao_fisica = 0,
       exige_ordem_compra_animais = 0, contrato_despesa = 0, importacao = 0, registro_88_grf = 0,
       nfe_estorno = 0, nota_transferencia_icms = 0, tipo_frete = 'C';

-- The board's office purchases are the administrator's alone; maintenance parts are the demo
-- user's and the administrator's.
INSERT INTO xelpa_mat.categoria_entrada_usuario (sequencial_categoria_entrada, usuario) VALUES
  (14, 'XELPA'), (15, 'XELPA_DEMO'), (15, 'XELPA');

-- Sales returns ask for the occurrence report of the return.
UPDATE xelpa_mat.categoria_nota_entrada SET solicitar_boletim_ocorrencia = 1
 WHERE sequencial_categoria_entrada = 11;

-- Cattle and the returns of the plant's own NF-e are weighed at the physical reception: the
-- editor's conference shows what the reception weighed against the invoice.
UPDATE xelpa_mat.categoria_nota_entrada SET possui_recepcao_fisica = 1
 WHERE sequencial_categoria_entrada IN (1, 2, 3, 12);

-- The ways the divergence console resolves a divergence.
INSERT INTO xelpa_mat.ocorrencias_compras (id_ocorrencias_compras, descricao, necessita_justificativa,
                                           necessita_aprovacao)
VALUES
  (1, 'ACEITAR DIFERENÇA DE PREÇO', 1, 1),
  (2, 'SOLICITAR NOTA DE COMPLEMENTO AO FORNECEDOR', 1, 0),
  (3, 'DEVOLVER A DIFERENÇA AO FORNECEDOR', 1, 1),
  (4, 'ACEITAR ENTREGA PARCIAL DA ORDEM DE COMPRA', 0, 0);
