-- Materials and purchasing schema: outside-service configuration.
CREATE SCHEMA IF NOT EXISTS xelpa_mat;
GRANT USAGE ON SCHEMA xelpa_mat TO xelpa_user;

-- Outside services (webhooks, card links, trip monitoring, ...). SENHA and TOKEN are secrets:
-- read them where a request needs them, never log or show them.
CREATE TABLE xelpa_mat.integracao_api (
  id_integracao_api numeric(12) PRIMARY KEY,
  nome              varchar,
  url               varchar,
  usuario           varchar,
  senha             varchar,
  token             varchar(4000),
  validade_token    timestamp(0),
  dominio           varchar
);

-- Resources (service paths) of an outside service.
CREATE TABLE xelpa_mat.integracao_recurso (
  id_integracao_recurso numeric(12) PRIMARY KEY,
  id_integracao_api     numeric(12),
  nome_recurso          varchar,
  stored_procedure      varchar,
  ponteiro_integracao   varchar(30),
  ultima_mensagem       varchar,
  frequencia            numeric(4),
  id_job                numeric(12),
  resolve_automatico    numeric(1)
);
CREATE INDEX integracao_recurso_api ON xelpa_mat.integracao_recurso (id_integracao_api);

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_mat TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_mat TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_nota_entrada;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_senha_nota;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_item_entrada;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_tributacao_entrada;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_aprovacao_diverg_workflow;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_nota_entrada_ord_comp_gado;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_historico_nota_equipamento;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_frete_nota_entrada;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_nota_entrada_custo;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_nota_entrada_invoice;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_nota_entrada_documentos;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_nota_entrada_anexos;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_nota_entrada_compensacao;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_objeto_custo_item_entrada;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_lote_validade;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_item_entrada_adicao;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_item_entrada_processo;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_material_fornecedor;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_depara_natureza_operacao;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_depara_situacao_tributaria;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_depara_st_ipi;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_depara_st_pis_cofins;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_parametro_import_xml_cte;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_inutilizacao_nfe;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_integracao_log;
-- Asset units and CIAP instalments of an item.
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_item_entrada_bem;
CREATE SEQUENCE IF NOT EXISTS xelpa_mat.sq_item_entrada_bem_ciap;
GRANT USAGE, SELECT ON SEQUENCE xelpa_mat.sq_item_entrada_bem, xelpa_mat.sq_item_entrada_bem_ciap TO xelpa_user;

-- Warehouses.
CREATE TABLE IF NOT EXISTS xelpa_mat.almoxarifado (
  codigo_almoxarifado numeric(12) PRIMARY KEY,
  nome                varchar,
  codigo_empresa      numeric(12)
);

-- Divergence approval requests of an invoice.
CREATE TABLE IF NOT EXISTS xelpa_mat.aprovacao_divergencia_workflow (
  id_aprovacao_diverg_workflow numeric(12) PRIMARY KEY,
  sequencial_nota_entrada      numeric(12),
  data                         timestamp(0),
  usuario                      varchar(30),
  situacao                     varchar(1),
  justificativa                varchar
);

-- NF-e text file of an outbound invoice (upsert).
CREATE TABLE IF NOT EXISTS xelpa_mat.arquivo_texto_nfe (
  sequencial_nota_saida numeric(12) PRIMARY KEY,
  nfe                   text,
  data_criacao          timestamp(0),
  usuario_criacao       varchar(30)
);

-- NF-e text file of an inbound (own-issued) invoice (upsert).
CREATE TABLE IF NOT EXISTS xelpa_mat.arquivo_texto_nfe_entrada (
  sequencial_nota_entrada numeric(12) PRIMARY KEY,
  nfe                     text,
  data_criacao            timestamp(0),
  usuario_criacao         varchar(30)
);

-- EFD adjustment codes per category and state.
CREATE TABLE IF NOT EXISTS xelpa_mat.categoria_ajustes_efd (
  codigo_ajuste                varchar(10),
  uf                           varchar(2),
  finalidade                   varchar(2),
  sequencial_categoria_entrada numeric(12)
);

-- Users allowed to use a category (when the category has UTILIZA_PERMISSAO_USUARIO).
CREATE TABLE IF NOT EXISTS xelpa_mat.categoria_entrada_usuario (
  sequencial_categoria_entrada numeric(12),
  usuario                      varchar(30)
);

-- States exempt from the CFOP rule of a category.
CREATE TABLE IF NOT EXISTS xelpa_mat.categoria_excecao_uf_cfop (
  uf                           varchar(2),
  sequencial_categoria_entrada numeric(12)
);

-- Entry category: the switchboard of the invoice editor (tabs, party kind, numbering, checks).
CREATE TABLE IF NOT EXISTS xelpa_mat.categoria_nota_entrada (
  sequencial_categoria_entrada   numeric(12) PRIMARY KEY,
  descricao                      varchar,
  ativa                          numeric(1),
  utiliza_permissao_usuario      numeric(1),
  devolucao                      numeric(1),
  imprime_nota_devolucao         numeric(1),
  nota_complemento               numeric(1),
  categoria_nota_complemento     numeric(1),
  nota_transferencia_icms        numeric(1),
  nfe_estorno                    numeric(1),
  nfe_produtor_rural             numeric(1),
  frete                          numeric(1),
  estoque                        numeric(1),
  servicos                       numeric(1),
  objeto_custo_item_nota_entrada numeric(1),
  livro_fiscal                   numeric(1),
  conta_debito                   numeric(12),
  incluir_esc_pis_cofins         numeric(1),
  contabilizar                   numeric(1),
  solicita_numero_recepcao       numeric(1),
  atualiza_estoque_entrada       char(1),
  efd_registroc100               numeric(1),
  registro_88_grf                numeric(1),
  importacao                     numeric(1),
  portaria_cat108_2013           numeric(1),
  informar_equipamento_item      numeric(1),
  utiliza_invoice                numeric(1),
  solicitar_boletim_ocorrencia   numeric(1),
  valida_comissao                numeric(1),
  valida_comissao_compra         numeric(1),
  valida_fechamento_frete_compra numeric(1),
  exige_ordem_compra_animais     numeric(1),
  exige_ordem_abastecimento      numeric(1),
  exige_os_mnt_aplicacao_direta  numeric(1),
  tipo_os_aplicacao_direta       varchar(1),
  contrato_despesa               numeric(1),
  obrigatorio_ordem_compra       numeric(1),
  obrigatorio_titulo_pagar       numeric(1),
  relacionar_documentos          numeric(1),
  permitir_digitacao_manual      numeric(1),
  permite_relacionar_romaneio    numeric(1),
  id_modelo_documento_efd        numeric(12),
  credito_icms_ativo_permanente  numeric(1),
  credito_ciap                   numeric(1),
  possui_recepcao_fisica         numeric(1),
  possui_recepcao_material       numeric(1),
  possui_regime_especial         numeric(1),
  utiliza_quantidade_caixa       numeric(1),
  utiliza_despesa_viagem         numeric(1),
  informar_qtde_aux_mov_estoque  numeric(1),
  realizar_apontamento_ret_rem   numeric(1),
  validar_emissao_ordem_compra   numeric(1),
  tipo_frete                     varchar(1),
  id_modalidade_transporte       numeric(12),
  credita_icms                   numeric(1),
  credita_ipi                    numeric(1),
  credita_diferencial_aliquota   numeric(1),
  ressarcimento_st               numeric(1),
  controle_patrimonial           numeric(1),
  operacao_controle_patrimonial  varchar(1),
  sequencial_especie_titulo      numeric(12),
  empenho_frete                  numeric(12),
  objeto_custo_frete             numeric(12),
  permitir_transp_interestadual  numeric(1),
  obter_conta_doc_referenciado   numeric(1),
  tipo_movimentacao_cancelamento varchar(2)
);

-- Payment conditions of purchase quotations.
CREATE TABLE IF NOT EXISTS xelpa_mat.condicao_pagamento_compra (
  id_condicao_pagamento_compra numeric(12) PRIMARY KEY,
  descricao                    varchar
);

-- Stock ledger.
CREATE TABLE IF NOT EXISTS xelpa_mat.conta_corrente_estoque (
  sequencial_estoque  numeric(12),
  sequencial_material numeric(12),
  documento           varchar,
  codigo_material     numeric(12)
);

-- Manual stock adjustments linked to an invoice: 'E' takes the difference into stock, 'S' out of
-- it, in pieces and in kilograms (the conference tab shows them beside the reception).
CREATE TABLE IF NOT EXISTS xelpa_mat.conta_corrente_estoque_ajuste (
  codigo_material         numeric(12),
  sequencial_nota_entrada numeric(12),
  operacao                varchar(1),
  quantidade              numeric(15,4),
  peso                    numeric(15,4)
);

-- Unit conversions of a material.
CREATE TABLE IF NOT EXISTS xelpa_mat.conversao_unidade (
  codigo_material          numeric(12),
  unidade_medida_conversao varchar(6),
  fator_conversao          numeric(18,8),
  unidade_default          numeric(1),
  PRIMARY KEY (codigo_material, unidade_medida_conversao)
);

-- Purchase quotation of a purchase process.
CREATE TABLE IF NOT EXISTS xelpa_mat.cotacao_compra (
  id_cotacao_compra numeric(12) PRIMARY KEY,
  ano_processo      numeric(4),
  numero_processo   numeric(12)
);

-- A supplier's quotation.
CREATE TABLE IF NOT EXISTS xelpa_mat.cotacao_compra_fornecedor (
  id_cotacao_compra            numeric(12),
  codigo_fornecedor            numeric(12),
  id_condicao_pagamento_compra numeric(12)
);

-- Remembered CFOP mapping (supplier's CFOP → entry CFOP) per entry category, shared by all
-- suppliers.
CREATE TABLE IF NOT EXISTS xelpa_mat.depara_natureza_operacao (
  id_depara_natureza_operacao   numeric(12) PRIMARY KEY,
  sequencial_categoria_entrada  numeric(12),
  codigo_natureza_operacao_de   numeric(6),
  codigo_natureza_operacao_para numeric(6)
);

-- Remembered ICMS CST mapping per category.
CREATE TABLE IF NOT EXISTS xelpa_mat.depara_situacao_tributaria (
  id_depara_st                 numeric(12) PRIMARY KEY,
  sequencial_categoria_entrada numeric(12),
  codigo_st_de                 varchar(3),
  codigo_st_para               varchar(3)
);

-- Remembered IPI CST mapping per category.
CREATE TABLE IF NOT EXISTS xelpa_mat.depara_situacao_tributaria_ipi (
  id_depara_st_ipi             numeric(12) PRIMARY KEY,
  sequencial_categoria_entrada numeric(12),
  codigo_situacao_ipi_de       varchar(3),
  codigo_situacao_ipi_para     varchar(3)
);

-- Remembered PIS/COFINS CST mapping per category.
CREATE TABLE IF NOT EXISTS xelpa_mat.depara_st_pis_cofins (
  id_depara_st_pis_cofins      numeric(12) PRIMARY KEY,
  sequencial_categoria_entrada numeric(12),
  codigo_st_pis_cofins_de      varchar(3),
  codigo_st_pis_cofins_para    varchar(3)
);

-- Tax-authority key-check results of imported XMLs (written outside the module).
CREATE TABLE IF NOT EXISTS xelpa_mat.divergencia_xml (
  data_importacao      timestamp(0),
  usuario_importacao   varchar(30),
  chave_nfe            varchar(44),
  codigo_empresa       numeric(12),
  codigo_retorno_sefaz varchar(10)
);

-- Texts of the tax authority's return codes.
CREATE TABLE IF NOT EXISTS xelpa_mat.divergencias_sefaz (
  codigo_retorno_sefaz varchar(10) PRIMARY KEY,
  descricao_sefaz      varchar
);

-- Invoice → return invoice link.
CREATE TABLE IF NOT EXISTS xelpa_mat.entrada_nota_devolucao (
  sequencial_nota_entrada   numeric(12),
  sequencial_nota_devolucao numeric(12)
);

-- Transfer rows of an invoice; the register shows their count as TRANSFERENCIA.
CREATE TABLE IF NOT EXISTS xelpa_mat.entrada_transferencia (
  sequencial_nota_entrada numeric(12)
);

-- States.
CREATE TABLE IF NOT EXISTS xelpa_mat.estado (
  uf                 varchar(2) PRIMARY KEY,
  nome               varchar,
  codigo_orgao_sefaz numeric(4),
  fuso_horario       varchar(6)
);

-- Material per warehouse.
CREATE TABLE IF NOT EXISTS xelpa_mat.estoque (
  codigo_almoxarifado numeric(12),
  codigo_material     numeric(12),
  ativo               numeric(1),
  PRIMARY KEY (codigo_almoxarifado, codigo_material)
);

-- Instalments (days) of a purchase payment plan.
CREATE TABLE IF NOT EXISTS xelpa_mat.forma_pagamento (
  id_forma_pagamento numeric(12) PRIMARY KEY,
  dias               numeric(4)
);

-- Suppliers.
CREATE TABLE IF NOT EXISTS xelpa_mat.fornecedor (
  codigo_fornecedor             numeric(12) PRIMARY KEY,
  razao_social                  varchar,
  nome_fantasia                 varchar,
  cgc                           varchar(18),
  cgc_matriz                    varchar(18),
  uf                            varchar(2),
  endereco                      varchar,
  situacao                      varchar(1),
  id_entidade                   numeric(12),
  tipo_pessoa                   varchar(1),
  forma_calculo_difal           varchar(1),
  codigo_empenho                numeric(12),
  liminar_excluir_icms_base_pis numeric(1),
  natureza_estabelecimento      numeric(4),
  previdencia_sobre_receita_bru numeric(1),
  codigo_banco                  numeric(12),
  codigo_agencia                varchar(10),
  digito_agencia                varchar(2),
  conta_corrente_fornecedor     varchar(20),
  digito_conta_corrente         varchar(2),
  tipo_conta                    varchar(2),
  tipo_chave                    varchar(2),
  chave_pix                     varchar(100)
);

-- Freight invoice ↔ goods invoices.
CREATE TABLE IF NOT EXISTS xelpa_mat.frete_nota_entrada (
  sequencial_frete_nota_entrada numeric(12) PRIMARY KEY,
  sequencial_nota_frete         numeric(12),
  sequencial_nota_entrada       numeric(12)
);

-- Material groups (family + group).
CREATE TABLE IF NOT EXISTS xelpa_mat.grupo (
  codigo_familia               numeric(12),
  codigo_grupo                 numeric(12),
  codigo_empenho               numeric(12),
  permite_todas_contas_consumo numeric(1),
  PRIMARY KEY (codigo_familia, codigo_grupo)
);

-- Accounts per company and material group.
CREATE TABLE IF NOT EXISTS xelpa_mat.grupo_conta_contabil (
  codigo_empresa        numeric(12),
  codigo_familia        numeric(12),
  codigo_grupo          numeric(12),
  conta_despesa_estoque numeric(12),
  conta_estoque         numeric(12),
  PRIMARY KEY (codigo_empresa, codigo_familia, codigo_grupo)
);

-- Commitments allowed per material group.
CREATE TABLE IF NOT EXISTS xelpa_mat.grupo_objeto_empenho (
  codigo_familia numeric(12),
  codigo_grupo   numeric(12),
  codigo_empenho numeric(12)
);

-- Notes on assets present in the item cost distribution.
CREATE TABLE IF NOT EXISTS xelpa_mat.historico_nota_equipamento (
  id_historico_nota_equipamento numeric(12) PRIMARY KEY,
  id_bem                        numeric(12),
  sequencial_nota_entrada       numeric(12),
  observacoes                   varchar(512)
);

-- Integration log.
CREATE TABLE IF NOT EXISTS xelpa_mat.integracao_log (
  id_integracao_log     numeric(12) PRIMARY KEY,
  id_integracao_recurso numeric(12),
  timestamp_log         timestamp(0),
  identificador         varchar,
  chave                 varchar,
  situacao              varchar(100),
  json_envio            text,
  json_retorno          text,
  mensagem_retorno      varchar,
  resolve_integracao    numeric(1),
  id_resolve_integracao numeric(12)
);

-- NF-e number-range voids.
CREATE TABLE IF NOT EXISTS xelpa_mat.inutilizacao_nfe (
  id_inutilizacao_nfe numeric(12) PRIMARY KEY,
  serie               varchar(3),
  numero_inicial      numeric(12),
  numero_final        numeric(12),
  data_criacao        timestamp(0),
  usuario_criacao     varchar(30),
  motivo              varchar(255),
  codigo_empresa      numeric(12),
  numero_protocolo    varchar(20),
  indicador_operacao  numeric(1)
);

-- Purchase-order items.
CREATE TABLE IF NOT EXISTS xelpa_mat.item_compra (
  id_item_compra        numeric(12) PRIMARY KEY,
  ano_ordem_compra      numeric(4),
  numero_ordem_compra   numeric(12),
  codigo_material       numeric(12),
  quantidade            numeric(15,4),
  quantidade_recebida   numeric(15,4),
  codigo_unidade_medida varchar(6),
  valor_unitario        numeric(21,10),
  frete                 numeric(15,2),
  valor_icms_st         numeric(15,2),
  valor_ipi             numeric(15,2),
  desconto_valor        numeric(15,2),
  acrescimo_valor       numeric(15,2),
  valor_total           numeric(15,2),
  aprovado              numeric(1),
  tipo_aplicacao        varchar(1),
  situacao              varchar(1),
  usuario               varchar(30)
);

-- Cost distribution of a purchase-order item.
CREATE TABLE IF NOT EXISTS xelpa_mat.item_compra_custo (
  id_item_compra      numeric(12),
  codigo_empenho      numeric(12),
  codigo_objeto_custo numeric(12),
  valor               numeric(15,2)
);

-- Invoice item (181 stored columns).
CREATE TABLE IF NOT EXISTS xelpa_mat.item_entrada (
  sequencial_item_entrada        numeric(12) PRIMARY KEY,
  sequencial_nota_entrada        numeric(12),
  sequencial_material            numeric(12),
  codigo_material                numeric(12),
  codigo_almoxarifado            numeric(12),
  codigo_unidade_medida          varchar(6),
  unidade_entrada                varchar(6),
  quantidade                     numeric(15,4),
  quantidade_conferida           numeric(15,4),
  quantidade_und                 numeric(15,4),
  quantidade_conversao           numeric(15,4),
  quantidade_caixa               numeric(15,4),
  quantidade_auxiliar            numeric(15,4),
  utilizacao                     varchar(1),
  aplicacao_direta               numeric(1),
  detalhes                       text,
  ncm                            varchar(12),
  destaca_ipi_base_calculo_icms  numeric(1),
  valor_unitario                 numeric(21,10),
  valor_unitario_item            numeric(21,10),
  valor_total                    numeric(15,2),
  valor_mercadoria               numeric(15,2),
  percentual_desconto            numeric(7,4),
  valor_desconto                 numeric(15,2),
  percentual_acrescimo           numeric(7,4),
  valor_acrescimo                numeric(15,2),
  percentual_desconto_item       numeric(7,4),
  valor_desconto_item            numeric(15,2),
  valor_frete                    numeric(15,2),
  despesas_acessorias            numeric(15,2),
  desconto_nota                  numeric(15,2),
  acrescimo_nota                 numeric(15,2),
  nao_considera_desconto         numeric(1),
  codigo_natureza_operacao       numeric(6),
  codigo_situacao_tributaria     varchar(3),
  situacao_tributaria_icms       varchar(3),
  situacao_tributaria_ipi        varchar(3),
  situacao_tributaria_pis        varchar(3),
  situacao_tributaria_cofins     varchar(3),
  codigo_tipo_tributacao         numeric(4),
  codigo_tipo_credito            varchar(3),
  codigo_base_credito            varchar(3),
  operacao_st_dief               varchar(10),
  icms                           numeric(7,4),
  reducao_icms                   numeric(7,4),
  base_calculo_icms              numeric(15,2),
  valor_icms_nfe                 numeric(15,2),
  aliquota_icms_nfe              numeric(7,4),
  credita_icms                   numeric(1),
  icms_diferido                  numeric(7,4),
  modalidade_icms                numeric(4),
  modalidade_icms_st             numeric(4),
  valor_unitario_pauta           numeric(21,10),
  valor_icms_destacado_nfe       numeric(15,2),
  aliquota_desoneracao           numeric(7,4),
  valor_desoneracao              numeric(15,2),
  libera_valor_desoneracao       numeric(1),
  motivo_desoneracao_icms        numeric(4),
  cod_ajuste_icms_desonerado     varchar(10),
  possui_resolucao_icms_sefaz    numeric(1),
  base_calculo_icms_st           numeric(15,2),
  aliquota_icms_st               numeric(7,4),
  aliquota_reducao_icms_st       numeric(7,4),
  valor_icms_st                  numeric(15,2),
  credita_icms_st                numeric(1),
  formato_icms_st_retido         numeric(4),
  base_calculo_icms_st_retido    numeric(15,2),
  aliquota_icms_st_retido        numeric(7,4),
  aliquota_red_icms_st_retido    numeric(7,4),
  valor_icms_st_retido           numeric(15,2),
  ipi                            numeric(7,4),
  valor_ipi                      numeric(15,2),
  base_calculo_ipi               numeric(15,2),
  valor_ipi_nfe                  numeric(15,2),
  aliquota_ipi_nfe               numeric(7,4),
  credita_ipi                    numeric(1),
  credita_pis                    numeric(1),
  credita_cofins                 numeric(1),
  aliquota_pis                   numeric(7,4),
  aliquota_cofins                numeric(7,4),
  aliquota_percentual_pis        numeric(7,4),
  aliquota_percentual_cofins     numeric(7,4),
  base_calculo_pis               numeric(15,2),
  base_calculo_cofins            numeric(15,2),
  valor_pis_nfe                  numeric(15,2),
  valor_cofins_nfe               numeric(15,2),
  credito_presumido_pis_cofins   numeric(1),
  base_calculo_iss               numeric(15,2),
  aliquota_iss                   numeric(7,4),
  valor_iss                      numeric(15,2),
  diferencial_aliquota           numeric(7,4),
  aliquota_icms_interno          numeric(7,4),
  aliquota_estado_origem         numeric(7,4),
  base_diferencial_aliquota      numeric(15,2),
  libera_base_dif_aliquota       numeric(1),
  valor_diferencial_aliquota     numeric(15,2),
  credita_diferencial_aliquota   numeric(1),
  forma_calculo_difal            varchar(1),
  difal_base_icms_destino        numeric(15,2),
  difal_aliquota_icms_destino    numeric(7,4),
  difal_valor_icms_destino       numeric(15,2),
  difal_aliquota_reducao_destino numeric(7,4),
  difal_percentual_partilha      numeric(7,4),
  difal_percentual_pobreza       numeric(7,4),
  difal_valor_combate_pobreza    numeric(15,2),
  difal_valor_icms_inicio        numeric(15,2),
  difal_aliquota_interestadual   numeric(7,4),
  tributacao_alterada_manual     numeric(1),
  liberado_valor_icms_nfe        numeric(1),
  liberado_valor_ipi_nfe         numeric(1),
  liberado_valor_pis_nfe         numeric(1),
  liberado_valor_cofins_nfe      numeric(1),
  liberado_valor_iss             numeric(1),
  id_parametro_imp_ent_icms      numeric(12),
  id_parametro_imp_ent_ipi       numeric(12),
  id_parametro_imp_ent_piscofins numeric(12),
  imprime_obs_livros             numeric(1),
  imprime_obs_aliquota_icms      numeric(7,4),
  imprime_obs_valor_icms         numeric(15,2),
  imprime_obs_base_calculo_icms  numeric(15,2),
  imprime_obs_cst_icms_nota      varchar(3),
  imprime_obs_aliquota_reducao   numeric(7,4),
  iva_inciso                     varchar(10),
  iva_caixa                      varchar(10),
  id_bem                         numeric(12),
  descricao_bem                  varchar,
  complemento_bem                varchar,
  id_categoria_bem               numeric(12),
  id_marca_bem                   numeric(12),
  id_modelo_bem                  numeric(12),
  numero_serie_bem               varchar,
  valor_base_depreciacao_bem     numeric(15,2),
  vida_util_bem                  numeric(4),
  taxa_depreciacao_bem           numeric(7,4),
  valor_depreciacao_acumulada    numeric(15,2),
  codigo_objeto_custo_bem        numeric(12),
  id_local_bem                   numeric(12),
  responsavel_bem                numeric(12),
  observacao_local_bem           varchar,
  codigo_bem_inicial             numeric(12),
  id_agregado                    numeric(12),
  numero_placa_registro          varchar,
  gerar_ciap_bem                 numeric(1),
  valor_base_ciap_bem            numeric(15,2),
  numero_parcela_ciap_bem        numeric(4),
  valor_original_ciap_bem        numeric(15,2),
  numero_di                      varchar(20),
  data_registro_di               timestamp(0),
  tipo_di                        numeric(1),
  id_entidade_exportador         numeric(12),
  numero_acdraw                  varchar(20),
  local_desembaraco              varchar,
  uf_desembaraco                 varchar(2),
  data_desembaraco               timestamp(0),
  base_calculo_importacao        numeric(15,2),
  despesas_aduaneiras            numeric(15,2),
  valor_imposto_importacao       numeric(15,2),
  iof                            numeric(15,2),
  import_tipo_intermediador      numeric(4),
  import_id_entidade_inter       numeric(12),
  import_valor_adicional_renov   numeric(15,2),
  tpvia_transporte_intermediario numeric(4),
  prev_possui_contribuicao       numeric(1),
  codigo_tipo_imposto            numeric(4),
  codigo_tipo_servico            varchar(10),
  prev_base_calculo              numeric(15,2),
  prev_aliquota                  numeric(7,4),
  prev_retencao_principal        numeric(15,2),
  prev_retencao_subcontratado    numeric(15,2),
  prev_retencao_adicional        numeric(15,2),
  prev_base_15_anos              numeric(15,2),
  prev_base_20_anos              numeric(15,2),
  prev_base_25_anos              numeric(15,2),
  prev_aliquota_15_anos          numeric(7,4),
  prev_aliquota_20_anos          numeric(7,4),
  prev_aliquota_25_anos          numeric(7,4),
  libera_retencao_principal      numeric(1),
  libera_retencao_adicional      numeric(1),
  sequencial_nota_saida          numeric(12),
  id_item_nota                   numeric(12),
  id_boletim_ocorrencia_dev      numeric(12)
);

-- Import additions of an item.
CREATE TABLE IF NOT EXISTS xelpa_mat.item_entrada_adicao (
  id_item_entrada_adicao  numeric(12) PRIMARY KEY,
  sequencial_item_entrada numeric(12),
  numero_adicao           varchar(3),
  codigo_fabricante       numeric(12),
  desconto                numeric(15,2)
);

-- One asset row per stock unit of an item.
CREATE TABLE IF NOT EXISTS xelpa_mat.item_entrada_bem (
  id_item_entrada_bem     numeric(12) PRIMARY KEY,
  sequencial_item_entrada numeric(12),
  id_bem                  numeric(12),
  numero_serie            varchar,
  numero_placa_registro   varchar
);

-- CIAP instalments of an item's asset.
CREATE TABLE IF NOT EXISTS xelpa_mat.item_entrada_bem_ciap (
  id_item_entrada_bem_ciap numeric(12) PRIMARY KEY,
  sequencial_item_entrada  numeric(12),
  numero_parcela           numeric(4),
  valor                    numeric(15,2)
);

-- Composite items: item and component materials.
CREATE TABLE IF NOT EXISTS xelpa_mat.item_entrada_composto (
  sequencial_item_entrada    numeric(12),
  codigo_material            numeric(12),
  codigo_material_componente numeric(12)
);

-- Withholding suspension processes of an item.
CREATE TABLE IF NOT EXISTS xelpa_mat.item_entrada_processo (
  id_item_entrada_processo    numeric(12) PRIMARY KEY,
  sequencial_item_entrada     numeric(12),
  tipo                        varchar(1),
  id_reinf_processo_suspensao numeric(12),
  valor                       numeric(15,2)
);

-- Material lines of supplier returns, with the quantity and the weight returned as typed.
CREATE TABLE IF NOT EXISTS xelpa_mat.item_nota_devolucao (
  sequencial_nota_devolucao numeric(12),
  codigo_material           numeric(12),
  codigo_unidade_digitada   varchar(6),
  quantidade                numeric(15,4),
  peso                      numeric(15,4)
);

-- Export rows of a service-invoice item (registration, linked invoice, quantity).
CREATE TABLE IF NOT EXISTS xelpa_mat.item_nota_exportacao (
  sequencial_item_nota_servico numeric(12)
);

-- Items of an outbound invoice.
CREATE TABLE IF NOT EXISTS xelpa_mat.item_nota_servico (
  sequencial_item_nota_servico numeric(12) PRIMARY KEY,
  sequencial_nota_saida        numeric(12),
  id_item_nota                 numeric(12),
  codigo_produto               varchar,
  codigo_material              numeric(12),
  descricao                    varchar,
  codigo_unidade_medida        varchar(6),
  quantidade                   numeric(15,4),
  peso                         numeric(15,4),
  valor_unitario               numeric(21,10),
  desconto_valor               numeric(15,2),
  reducao_base_icms_st         numeric(7,4),
  numero_drawnback             varchar(20)
);

-- Lots and expiry dates of an item.
CREATE TABLE IF NOT EXISTS xelpa_mat.lote_validade (
  id_lote_validade          numeric(12) PRIMARY KEY,
  sequencial_item_entrada   numeric(12),
  sequencial_produto        numeric(12),
  quantidade                numeric(15,4),
  data_validade             timestamp(0),
  numero_lote_fabrica       varchar,
  documento                 varchar,
  referencia                varchar,
  referencia2               varchar,
  id_item_compra            numeric(12),
  id_devolucao_cliente_item numeric(12),
  etiqueta_impressa         numeric(1)
);

-- Lots transferred from an item.
CREATE TABLE IF NOT EXISTS xelpa_mat.lote_validade_transferencia (
  id_lote_validade        numeric(12),
  sequencial_item_entrada numeric(12),
  quantidade              numeric(15,4)
);

-- Materials.
CREATE TABLE IF NOT EXISTS xelpa_mat.material (
  codigo_material               numeric(12) PRIMARY KEY,
  nome                          varchar,
  codigo_unidade_medida         varchar(6),
  destaca_ipi_base_calculo_icms numeric(1),
  id_classificacao_fiscal       numeric(12),
  situacao                      varchar(1),
  codigo_almoxarifado           numeric(12),
  utiliza_lote_validade         char(1),
  tipo_material                 varchar(1),
  aplicacao_direta              numeric(1),
  codigo_familia                numeric(12),
  codigo_grupo                  numeric(12),
  iva_codigo_cfop               numeric(6),
  iva_rubro                     varchar(3),
  iva_inciso                    varchar(10),
  iva_caixa                     varchar(10),
  iva_aliquota                  numeric(7,4)
);

-- Remembered supplier product code → own material (also the "supplier product codes" table behind
-- the editor grid's CODIGO_MATERIAL_FORNECEDOR).
CREATE TABLE IF NOT EXISTS xelpa_mat.material_fornecedor (
  sequencial_material_fornecedor numeric(12) PRIMARY KEY,
  codigo_fornecedor              numeric(12),
  codigo_material                numeric(12),
  codigo_material_fornecedor     varchar(60),
  descricao                      varchar,
  codigo_unidade_medida          varchar(6)
);

-- Transport modalities.
CREATE TABLE IF NOT EXISTS xelpa_mat.modalidade_transporte (
  id_modalidade_transporte     numeric(12) PRIMARY KEY,
  codigo_modalidade_transporte varchar(10),
  descricao_modalidade_transp  varchar,
  utiliza_placa                numeric(1)
);

-- CFOP table.
CREATE TABLE IF NOT EXISTS xelpa_mat.natureza_operacao (
  codigo_natureza_operacao numeric(6) PRIMARY KEY,
  nome                     varchar,
  tipo_natureza            varchar(2),
  operacao                 varchar(1),
  operacao_st_dief         varchar(10),
  operacao_st_dief_sem     varchar(10),
  cst_padrao_ipi           varchar(3)
);

-- Supplier returns (outbound return invoices).
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_devolucao (
  sequencial_nota_devolucao numeric(12) PRIMARY KEY,
  sequencial_nota_saida     numeric(12),
  sequencial_transportadora numeric(12),
  tipo_frete                varchar(1),
  placa_veiculo             varchar(8),
  quantidade_volumes        numeric(15,4),
  peso_bruto                numeric(15,4),
  peso_liquido              numeric(15,4)
);

-- Return invoice used as a rebate in a settlement.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_devolucao_abatimento (
  sequencial_nota_devolucao numeric(12),
  sequencial_titulo_pagar   numeric(12)
);

-- Inbound invoice header.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada (
  sequencial_nota_entrada       numeric(12) PRIMARY KEY,
  codigo_empresa                numeric(12),
  codigo_fornecedor             numeric(12),
  codigo_cliente                numeric(12),
  nota_entrada                  numeric(12),
  serie                         varchar(3),
  especie                       varchar(10),
  data_emissao                  timestamp(0),
  data_entrada                  timestamp(0),
  data_livro                    timestamp(0),
  senha                         numeric(12),
  nota_saida                    numeric(12),
  origem                        varchar(1),
  conferida                     char(1),
  situacao                      varchar(1),
  situacao_anterior             varchar(1),
  sequencial_categoria_entrada  numeric(12),
  total_produtos                numeric(15,2),
  valor_servico                 numeric(15,2),
  descontos                     numeric(15,2),
  despesas_acessorias           numeric(15,2),
  frete                         numeric(15,2),
  valor_ipi                     numeric(15,2),
  substituicao_icms             numeric(15,2),
  valor_total                   numeric(15,2),
  valor_imposto_importacao      numeric(15,2),
  valor_ressarcimento           numeric(15,2),
  base_icms                     numeric(15,2),
  aliquota_icms                 numeric(7,4),
  valor_icms                    numeric(15,2),
  isentos_icms                  numeric(15,2),
  outras_icms                   numeric(15,2),
  base_ipi                      numeric(15,2),
  aliquota_ipi                  numeric(7,4),
  isentos_ipi                   numeric(15,2),
  outras_ipi                    numeric(15,2),
  valor_transferido             numeric(15,2),
  complemento                   numeric(15,2),
  impressao_base_icms           numeric(1),
  necessita_ajuste_manual       numeric(1),
  acerto_pessoa_juridica        numeric(1),
  observacoes                   varchar(512),
  observacoes_adicionais        varchar,
  informacoes_adicionais_fisco  varchar(2000),
  codigo_objeto_custo           numeric(12),
  codigo_empenho                numeric(12),
  documento                     varchar,
  numero_complemento            numeric(12),
  nota_complemento              numeric(12),
  serie_complemento             varchar(3),
  codigo_indice                 numeric(12),
  id_propriedade_rural          numeric(12),
  uf                            varchar(2),
  uf_destino                    varchar(2),
  codigo_funcionario            numeric(12),
  chave_acesso_nfe              varchar(44),
  id_boletim_ocorrencia_dev     numeric(12),
  placa_veiculo                 varchar(8),
  uf_placa                      varchar(2),
  tipo_frete                    varchar(1),
  sequencial_transportadora     numeric(12),
  id_recepcao_produto           numeric(12),
  id_modalidade_transporte      numeric(12),
  id_conta_corrente_agente      numeric(12),
  id_conta_corrente_entidade    numeric(12),
  peso_bruto                    numeric(15,4),
  peso_liquido                  numeric(15,4),
  especie_volumes               varchar,
  quantidade_volumes            numeric(15,4),
  id_ordem_compra_animal        numeric(12),
  id_modelo_documento_efd       numeric(12),
  id_controle_timbrado          numeric(12),
  forma_pagamento               varchar(2),
  sequencial_condicao_pagamento numeric(12),
  importada                     numeric(1),
  tipo_documentos_relacionados  varchar(2),
  rateio_manual                 numeric(1),
  id_contrato                   numeric(12),
  sequencial_titulo_pagar       numeric(12),
  vencimento_parcela            timestamp(0),
  codigo_tipo_ligacao           varchar(3),
  codigo_grupo_tensao           varchar(3),
  origem_frete                  numeric(12),
  destino_frete                 numeric(12),
  regra_financeira_devolucao    varchar(1),
  voucher                       numeric(1),
  voucher_utilizado             numeric(1),
  usuario_baixa_divergencia     varchar(30),
  data_baixa_divergencia        timestamp(0),
  justificativa_baixa_divergen  varchar,
  usuario                       varchar(30),
  arquivo_xml                   text COMPRESSION lz4, -- stored whole at every import: lz4 writes it in a tenth of the time
  uso_interno                   varchar(1),
  sequencial_lancamento         numeric(12),
  importacao_tramonel_api       numeric(1),
  id_nota_fiscal                numeric(12),
  sequencial_carta_frete        numeric(12)
);

-- Attachments of an invoice.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_anexos (
  id_nota_entrada_anexos  numeric(12) PRIMARY KEY,
  sequencial_nota_entrada numeric(12),
  descricao               varchar(250),
  nome_arquivo            varchar,
  arquivo                 bytea
);

-- Receivables compensated against an invoice's payables.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_compensacao (
  id_nota_entrada_compensacao numeric(12) DEFAULT nextval('xelpa_mat.sq_nota_entrada_compensacao') PRIMARY KEY,
  sequencial_nota_entrada     numeric(12),
  sequencial_titulo_receber   numeric(12),
  sequencial_titulo_pagar     numeric(12),
  id_transacao_liquidacao     numeric(12)
);

-- Cost distribution of an invoice.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_custo (
  id_nota_entrada_custo   numeric(12) PRIMARY KEY,
  sequencial_nota_entrada numeric(12),
  codigo_empenho          numeric(12),
  codigo_objeto_custo     numeric(12),
  codigo_conta_contabil   numeric(12),
  valor                   numeric(15,2),
  origem                  varchar(1)
);

-- Divergences of an invoice, (re)filled by validar_nota.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_divergencia (
  id_nota_entrada_divergencia numeric(12) PRIMARY KEY,
  sequencial_nota_entrada     numeric(12),
  tipo                        varchar(1),
  situacao                    varchar(1),
  tipo_divergencia            varchar(2),
  descricao                   varchar,
  valor_a                     numeric(15,2),
  valor_b                     numeric(15,2)
);

-- Documents referenced by an invoice.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_documentos (
  id_nota_entrada_documentos     numeric(12) PRIMARY KEY,
  sequencial_nota_entrada        numeric(12),
  tipo                           varchar(1),
  nota_entrada_relacionada       numeric(12),
  nota_saida_relacionada         numeric(12),
  id_nota_fiscal_produtor        numeric(12),
  id_recebimento_gado            numeric(12),
  sequencial_romaneio            numeric(12),
  valor_rateio                   numeric(15,2),
  id_cte                         numeric(12),
  np_modelo_documento_fiscal     varchar(2),
  np_especie                     varchar(10),
  np_serie                       varchar(3),
  np_numero_nota_fiscal_produtor numeric(12),
  np_data_emissao                timestamp(0),
  np_chave_acesso                varchar(44),
  np_id_entidade                 numeric(12),
  np_id_propriedade_rural        numeric(12),
  modelo                         varchar(3),
  numero_documento               varchar,
  serie                          varchar(3),
  data_emissao                   timestamp(0),
  chave_acesso                   varchar(44)
);

-- Expense shares of an invoice over commercial invoices.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_invoice (
  id_nota_entrada_invoice numeric(12) PRIMARY KEY,
  sequencial_nota_entrada numeric(12),
  id_invoice              numeric(12),
  valor                   numeric(15,2)
);

-- Occurrence items of a divergence.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_ocorr_item (
  id_nota_entrada_divergencia  numeric(12),
  id_nota_entrada_ocorrencia   numeric(12),
  id_ocorrencias_compras       numeric(12),
  situacao                     varchar(1),
  justificativa                varchar,
  usuario_criacao              varchar(30),
  data_criacao                 timestamp(0),
  usuario_aprovacao            varchar(30),
  data_aprovacao               timestamp(0),
  tipo_divergencia             varchar(2),
  necessita_devolucao_integral numeric(1),
  necessita_ajustes            numeric(1),
  necessita_complemento        numeric(1),
  necessita_devolucao_parcial  numeric(1),
  aceita_entrega_parcial       numeric(1)
);

-- Occurrence of an invoice.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_ocorrencia (
  id_nota_entrada_ocorrencia numeric(12) PRIMARY KEY,
  situacao                   varchar(1)
);

-- Cattle purchase orders of an invoice.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_ordem_compra_gado (
  id_nota_entrada_ord_comp_gado numeric(12) PRIMARY KEY,
  sequencial_nota_entrada       numeric(12),
  id_ordem_compra_gado          numeric(12)
);

-- Outbound invoices.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_saida (
  sequencial_nota_saida       numeric(12) PRIMARY KEY,
  nota_saida                  numeric(12),
  especie                     varchar(10),
  serie                       varchar(3),
  data_emissao                timestamp(0),
  data_saida                  timestamp(0),
  codigo_empresa              numeric(12),
  codigo_cliente              numeric(12),
  valor_total                 numeric(15,2),
  situacao                    varchar(1),
  id_nota_fiscal              numeric(12),
  id_nota_fiscal_referencia   numeric(12),
  chave_acesso_nfe            varchar(44),
  sequencial_romaneio         numeric(12),
  sequencial_pedido           numeric(12),
  sequencial_pedido_faturado  numeric(12),
  sequencial_categoria_pedido numeric(12),
  origem                      varchar(1),
  marca                       varchar,
  observacoes                 varchar,
  observacoes_corpo           varchar,
  observacoes_adicionais      varchar,
  desconto_valor              numeric(15,2),
  valor_ipi                   numeric(15,2),
  selo_fiscal                 varchar,
  placa_veiculo               varchar(8),
  peso_bruto                  numeric(15,4),
  peso_liquido                numeric(15,4),
  quantidade_volumes          numeric(15,4),
  codigo_atividade_servico    varchar(10),
  uf                          varchar(2),
  uf_dest                     varchar(2)
);

-- Discount values of an outbound invoice.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_saida_desconto (
  sequencial_nota_saida numeric(12),
  valor                 numeric(15,2)
);

-- Own invoice numbering per company.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_saida_sequencia (
  codigo_empresa numeric(12),
  sequencia_nota numeric(12)
);

-- Cost distribution of an invoice item.
CREATE TABLE IF NOT EXISTS xelpa_mat.objeto_custo_item_entrada (
  id_objeto_custo_item_entrada numeric(12) PRIMARY KEY,
  sequencial_nota_entrada      numeric(12),
  codigo_material              numeric(12),
  codigo_almoxarifado          numeric(12),
  codigo_empenho               numeric(12),
  codigo_objeto_custo          numeric(12),
  id_bem                       numeric(12),
  valor                        numeric(15,2),
  quantidade_combustivel       numeric(15,4),
  km_atual                     numeric(15,4),
  num_os_manutencao_industrial numeric(12),
  quantidade_os_manutencao     numeric(15,4),
  num_os_frotas                numeric(12)
);

-- Tax observations and rates per CFOP, tax type and company.
CREATE TABLE IF NOT EXISTS xelpa_mat.observacao_imposto (
  sequencial_natureza_operacao numeric(6),
  codigo_tipo_imposto          numeric(4),
  codigo_tipo_tributacao       numeric(4),
  codigo_empresa               numeric(12),
  observacao                   varchar,
  aliquota                     numeric(7,4)
);

-- Purchase occurrence types.
CREATE TABLE IF NOT EXISTS xelpa_mat.ocorrencias_compras (
  id_ocorrencias_compras  numeric(12) PRIMARY KEY,
  descricao               varchar,
  necessita_justificativa numeric(1),
  necessita_aprovacao     numeric(1),
  operacao                varchar(1)
);

-- Purchase orders.
CREATE TABLE IF NOT EXISTS xelpa_mat.ordem_compra (
  ano_ordem_compra    numeric(4),
  numero_ordem_compra numeric(12),
  numero_ordem        varchar(20),
  codigo_fornecedor   numeric(12),
  codigo_empresa      numeric(12),
  codigo_empenho      numeric(12),
  data_emissao        timestamp(0),
  previsao_entrega    timestamp(0),
  enviada             numeric(1),
  aprovado            char(1),
  data_baixa          timestamp(0),
  direta              numeric(1),
  id_integracao       numeric(12),
  valor_total         numeric(15,2),
  valor_descontos     numeric(15,2),
  valor_acrescimos    numeric(15,2),
  ipi                 numeric(15,2),
  frete               numeric(15,2),
  codigo_indice       numeric(12),
  ano_processo        numeric(4),
  numero_processo     numeric(12),
  -- The approval authority the order went through (purchasing writes it): 'E' a special one, of
  -- usuario_alcada_especial, 'N' a normal one, of usuario_alcada; Null while it has none.
  tipo_alcada         varchar(1),
  sequencial_alcada   numeric(12),
  PRIMARY KEY (ano_ordem_compra, numero_ordem_compra)
);

-- Orders delivered by an invoice (composite key).
CREATE TABLE IF NOT EXISTS xelpa_mat.ordem_compra_entregue (
  sequencial_nota_entrada numeric(12),
  ano_ordem_compra        numeric(4),
  numero_ordem_compra     numeric(12),
  PRIMARY KEY (sequencial_nota_entrada, ano_ordem_compra, numero_ordem_compra)
);

-- Payment plan lines of a purchase (with FORMA_PAGAMENTO).
CREATE TABLE IF NOT EXISTS xelpa_mat.pagamento_compra (
  ano_ordem_compra    numeric(4),
  numero_ordem_compra numeric(12),
  id_forma_pagamento  numeric(12)
);

-- CT-e freight component → material and codes per category (remembered by the importers).
CREATE TABLE IF NOT EXISTS xelpa_mat.parametro_import_xml_cte (
  id_parametro_import_xml_cte  numeric(12) PRIMARY KEY,
  sequencial_categoria_entrada numeric(12),
  material_descricao_de        varchar,
  codigo_material              numeric(12),
  unidade_medida               varchar(6),
  cst_icms                     varchar(3),
  aliquota_icms                numeric(7,4),
  cst_ipi                      varchar(3),
  aliquota_ipi                 numeric(7,4),
  cst_pis_cofins               varchar(3),
  aliquota_pis                 numeric(7,4),
  aliquota_cofins              numeric(7,4)
);

-- Users allowed to write off divergences.
CREATE TABLE IF NOT EXISTS xelpa_mat.parametro_materiais_usuario_cp (
  codigo_empresa numeric(12),
  usuario        varchar(30)
);

-- Purchase processes.
CREATE TABLE IF NOT EXISTS xelpa_mat.processo_compra (
  ano_processo    numeric(4),
  numero_processo numeric(12),
  PRIMARY KEY (ano_processo, numero_processo)
);

-- Purchase requisitions (per order item).
CREATE TABLE IF NOT EXISTS xelpa_mat.solicitacao_compra (
  id_item_compra           numeric(12),
  codigo_empenho           numeric(12),
  codigo_objeto_custo      numeric(12),
  tipo                     numeric(4),
  codigo_almoxarifado      numeric(12),
  ano_processo             numeric(4),
  numero_processo          numeric(12),
  sequencial_ordem_servico numeric(12)
);

-- Tax book rows of an invoice.
CREATE TABLE IF NOT EXISTS xelpa_mat.tributacao_entrada (
  sequencial_tributacao_entrada numeric(12) PRIMARY KEY,
  sequencial_nota_entrada       numeric(12),
  codigo_tipo_imposto           numeric(4),
  codigo_tipo_tributacao        numeric(4),
  codigo_natureza_operacao      numeric(6),
  base_calculo                  numeric(15,2),
  aliquota                      numeric(7,4),
  imposto_creditado             numeric(15,2),
  reducao_base_icms             numeric(7,4),
  imposto_calculado             numeric(15,2),
  id_tributacao_base            numeric(12),
  aliquota_icms_corresp         numeric(7,4),
  observacoes                   varchar,
  origem                        varchar(1),
  destacado                     numeric(1),
  id_tipo_retencao_irrf         numeric(12),
  liberado_imposto_creditado    numeric(1),
  diferencial_aliquota          numeric(7,4)
);

-- Units of measure.
CREATE TABLE IF NOT EXISTS xelpa_mat.unidade_medida (
  codigo_unidade_medida varchar(6) PRIMARY KEY,
  descricao             varchar
);

-- Users of an approval authority.
CREATE TABLE IF NOT EXISTS xelpa_mat.usuario_alcada (
  sequencial_alcada numeric(12),
  codigo_usuario    varchar(30)
);

-- Users of a special approval authority.
CREATE TABLE IF NOT EXISTS xelpa_mat.usuario_alcada_especial (
  sequencial_alcada_especial numeric(12),
  codigo_usuario             varchar(30)
);

-- Payables of an invoice (advance/contract payables bound to it).
CREATE TABLE IF NOT EXISTS xelpa_mat.vencimentos_nota (
  sequencial_nota_entrada numeric(12),
  sequencial_titulo_pagar numeric(12),
  codigo_fornecedor       numeric(12),
  valor_pago              numeric(15,2),
  PRIMARY KEY (sequencial_nota_entrada, sequencial_titulo_pagar)
);

-- One row per company.
CREATE TABLE IF NOT EXISTS xelpa_mat.nota_entrada_parametros (
  codigo_empresa               numeric(12) PRIMARY KEY,
  mascara_numero_documento     varchar(20),
  permite_varias_ordens_compra numeric(1),
  utiliza_console_divergencia  numeric(1),
  consulta_chave_acesso_sefaz  numeric(1),
  forma_baixar_divergencia     varchar(1)
);

-- One row per company.
CREATE TABLE IF NOT EXISTS xelpa_mat.parametro_materiais (
  codigo_empresa                 numeric(12) PRIMARY KEY,
  codigo_tipo_ligacao            varchar(3),
  codigo_grupo_tensao            varchar(3),
  ressarcimento_automatico       varchar(1),
  permite_baixar_divergencia_ne  numeric(1),
  gerar_titulo_pagar_difal       numeric(1),
  considera_desc_oc_ne           numeric(1),
  sequencial_especie_default     numeric(12),
  complemento_titulo             varchar,
  marcar_auto_nota_entrada_difal numeric(1),
  desconto_automatico_custo      numeric(1),
  percentual_desconto_custo      numeric(7,4)
);

-- Warehouses (view over ALMOXARIFADO); a Null company means every company.
CREATE OR REPLACE VIEW xelpa_mat.v_almoxarifado AS
SELECT a.codigo_almoxarifado, a.nome, a.codigo_empresa
  FROM xelpa_mat.almoxarifado a;

-- Unit conversions of the materials.
CREATE OR REPLACE VIEW xelpa_mat.v_conversao_unidade AS
SELECT c.codigo_material, c.unidade_medida_conversao, c.fator_conversao
  FROM xelpa_mat.conversao_unidade c;

-- Orders delivered by an invoice, with their order data; read with the reader's rights, so the
-- company policy of the orders applies through it.
CREATE OR REPLACE VIEW xelpa_mat.v_ordem_compra_entregue WITH (security_invoker = true) AS
SELECT o.numero_ordem, o.ano_ordem_compra, o.numero_ordem_compra, o.codigo_empenho,
       o.valor_total, o.ano_processo, o.numero_processo, o.codigo_fornecedor,
       o.data_emissao, e.sequencial_nota_entrada
  FROM xelpa_mat.ordem_compra_entregue e
  JOIN xelpa_mat.ordem_compra o
    ON o.ano_ordem_compra = e.ano_ordem_compra
   AND o.numero_ordem_compra = e.numero_ordem_compra;

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_mat.almoxarifado,
  xelpa_mat.aprovacao_divergencia_workflow, xelpa_mat.arquivo_texto_nfe,
  xelpa_mat.arquivo_texto_nfe_entrada, xelpa_mat.categoria_ajustes_efd,
  xelpa_mat.categoria_entrada_usuario, xelpa_mat.categoria_excecao_uf_cfop,
  xelpa_mat.categoria_nota_entrada, xelpa_mat.condicao_pagamento_compra,
  xelpa_mat.conta_corrente_estoque, xelpa_mat.conta_corrente_estoque_ajuste,
  xelpa_mat.conversao_unidade, xelpa_mat.cotacao_compra, xelpa_mat.cotacao_compra_fornecedor,
  xelpa_mat.depara_natureza_operacao, xelpa_mat.depara_situacao_tributaria,
  xelpa_mat.depara_situacao_tributaria_ipi, xelpa_mat.depara_st_pis_cofins,
  xelpa_mat.divergencia_xml, xelpa_mat.divergencias_sefaz, xelpa_mat.entrada_nota_devolucao,
  xelpa_mat.entrada_transferencia, xelpa_mat.estado, xelpa_mat.estoque, xelpa_mat.forma_pagamento,
  xelpa_mat.fornecedor, xelpa_mat.frete_nota_entrada, xelpa_mat.grupo,
  xelpa_mat.grupo_conta_contabil, xelpa_mat.grupo_objeto_empenho,
  xelpa_mat.historico_nota_equipamento, xelpa_mat.integracao_log, xelpa_mat.inutilizacao_nfe,
  xelpa_mat.item_compra, xelpa_mat.item_compra_custo, xelpa_mat.item_entrada,
  xelpa_mat.item_entrada_adicao, xelpa_mat.item_entrada_bem, xelpa_mat.item_entrada_bem_ciap,
  xelpa_mat.item_entrada_composto, xelpa_mat.item_entrada_processo, xelpa_mat.item_nota_devolucao,
  xelpa_mat.item_nota_exportacao, xelpa_mat.item_nota_servico, xelpa_mat.lote_validade,
  xelpa_mat.lote_validade_transferencia, xelpa_mat.material, xelpa_mat.material_fornecedor,
  xelpa_mat.modalidade_transporte, xelpa_mat.natureza_operacao, xelpa_mat.nota_devolucao,
  xelpa_mat.nota_devolucao_abatimento, xelpa_mat.nota_entrada, xelpa_mat.nota_entrada_anexos,
  xelpa_mat.nota_entrada_compensacao, xelpa_mat.nota_entrada_custo,
  xelpa_mat.nota_entrada_divergencia, xelpa_mat.nota_entrada_documentos,
  xelpa_mat.nota_entrada_invoice, xelpa_mat.nota_entrada_ocorr_item,
  xelpa_mat.nota_entrada_ocorrencia, xelpa_mat.nota_entrada_ordem_compra_gado, xelpa_mat.nota_saida,
  xelpa_mat.nota_saida_desconto, xelpa_mat.nota_saida_sequencia,
  xelpa_mat.objeto_custo_item_entrada, xelpa_mat.observacao_imposto, xelpa_mat.ocorrencias_compras,
  xelpa_mat.ordem_compra, xelpa_mat.ordem_compra_entregue, xelpa_mat.pagamento_compra,
  xelpa_mat.parametro_import_xml_cte, xelpa_mat.parametro_materiais_usuario_cp,
  xelpa_mat.processo_compra, xelpa_mat.solicitacao_compra, xelpa_mat.tributacao_entrada,
  xelpa_mat.unidade_medida, xelpa_mat.usuario_alcada, xelpa_mat.usuario_alcada_especial,
  xelpa_mat.vencimentos_nota, xelpa_mat.nota_entrada_parametros, xelpa_mat.parametro_materiais
  TO xelpa_user;
GRANT USAGE, SELECT ON SEQUENCE xelpa_mat.sq_nota_entrada, xelpa_mat.sq_senha_nota,
  xelpa_mat.sq_item_entrada, xelpa_mat.sq_tributacao_entrada,
  xelpa_mat.sq_aprovacao_diverg_workflow, xelpa_mat.sq_nota_entrada_ord_comp_gado,
  xelpa_mat.sq_historico_nota_equipamento, xelpa_mat.sq_frete_nota_entrada,
  xelpa_mat.sq_nota_entrada_custo, xelpa_mat.sq_nota_entrada_invoice,
  xelpa_mat.sq_nota_entrada_documentos, xelpa_mat.sq_nota_entrada_anexos,
  xelpa_mat.sq_nota_entrada_compensacao, xelpa_mat.sq_objeto_custo_item_entrada,
  xelpa_mat.sq_lote_validade, xelpa_mat.sq_item_entrada_adicao, xelpa_mat.sq_item_entrada_processo,
  xelpa_mat.sq_material_fornecedor, xelpa_mat.sq_depara_natureza_operacao,
  xelpa_mat.sq_depara_situacao_tributaria, xelpa_mat.sq_depara_st_ipi,
  xelpa_mat.sq_depara_st_pis_cofins, xelpa_mat.sq_parametro_import_xml_cte,
  xelpa_mat.sq_inutilizacao_nfe, xelpa_mat.sq_integracao_log
  TO xelpa_user;
GRANT SELECT ON xelpa_mat.v_almoxarifado, xelpa_mat.v_conversao_unidade,
  xelpa_mat.v_ordem_compra_entregue TO xelpa_user;
REVOKE INSERT, UPDATE, DELETE ON xelpa_mat.v_almoxarifado, xelpa_mat.v_conversao_unidade,
  xelpa_mat.v_ordem_compra_entregue FROM xelpa_user;

-- ---------------------------------------------------------------------------------------------
-- Inbound-invoice register
-- ---------------------------------------------------------------------------------------------

-- Categories the session user may use: those that do not restrict their users, and those that
-- list him in CATEGORIA_ENTRADA_USUARIO (user names upper case; a Null flag restricts nothing).
-- The one rule of the register's list and of the header's category check.
CREATE OR REPLACE VIEW xelpa_mat.categorias_entrada_permitidas AS
SELECT c.sequencial_categoria_entrada
  FROM xelpa_mat.categoria_nota_entrada c
 WHERE coalesce(c.utiliza_permissao_usuario, 0) = 0
    OR (c.utiliza_permissao_usuario = 1
        AND EXISTS (SELECT 1
                      FROM xelpa_mat.categoria_entrada_usuario u
                     WHERE u.sequencial_categoria_entrada = c.sequencial_categoria_entrada
                       AND u.usuario = upper(session_user)));
GRANT SELECT ON xelpa_mat.categorias_entrada_permitidas TO xelpa_user;
REVOKE INSERT, UPDATE, DELETE ON xelpa_mat.categorias_entrada_permitidas FROM xelpa_user;

-- The series each kind of own NF-e of a company is numbered on (xelpa_mat.gerar_numero_nfe):
-- 'NE' own entry, 'DS' return, 'NEP' rural producer's entry. Set up by the administrator with
-- xelpa_mat.define_numeracao_nfe, which also creates the series' sequence.
CREATE TABLE xelpa_mat.numeracao_nfe (
  codigo_empresa numeric(12) NOT NULL,
  tipo_nota      varchar(3)  NOT NULL CHECK (tipo_nota IN ('NE', 'DS', 'NEP')),
  serie          varchar(3)  NOT NULL CHECK (serie ~ '^[0-9]{1,3}$'),
  CONSTRAINT pk_numeracao_nfe PRIMARY KEY (codigo_empresa, tipo_nota)
);
REVOKE INSERT, UPDATE, DELETE ON xelpa_mat.numeracao_nfe FROM xelpa_user;

-- Outbox of the messages sent to outside services (webhooks). A save writes its message here
-- inside its own transaction (xelpa_mat.enfileira_integracao_saida), so the message exists
-- exactly when the save was committed; a sender posts it after the commit and retries it.
--   situacao           'P' waiting to be sent, 'E' sent, 'F' given up after repeated failures
--   tentativas         posts tried so far; ultimo_erro the last failure (never a credential)
--   proxima_tentativa  the sender takes a waiting message from this time on
CREATE SEQUENCE xelpa_mat.sq_integracao_saida;
CREATE TABLE xelpa_mat.integracao_saida (
  id_integracao_saida numeric(12)  PRIMARY KEY DEFAULT nextval('xelpa_mat.sq_integracao_saida'),
  nome_api            varchar(60)  NOT NULL,
  nome_recurso        varchar(60)  NOT NULL,
  tabela              varchar(61),
  chave               varchar(60),
  conteudo            jsonb        NOT NULL,
  situacao            varchar(1)   NOT NULL DEFAULT 'P' CHECK (situacao IN ('P', 'E', 'F')),
  tentativas          numeric(4)   NOT NULL DEFAULT 0,
  proxima_tentativa   timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  ultimo_erro         varchar,
  usuario_criacao     varchar(30)  NOT NULL DEFAULT upper(session_user),
  data_criacao        timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  data_envio          timestamp(0)
);
CREATE INDEX integracao_saida_pendente ON xelpa_mat.integracao_saida (proxima_tentativa)
  WHERE situacao = 'P';
