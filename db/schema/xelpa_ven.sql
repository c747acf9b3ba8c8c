-- Sales schema: business parties.
CREATE SCHEMA IF NOT EXISTS xelpa_ven;
GRANT USAGE ON SCHEMA xelpa_ven TO xelpa_user;

-- Parties (suppliers, clients, carriers, employees' entities).
CREATE TABLE xelpa_ven.entidade (
  id_entidade      numeric(12) PRIMARY KEY,
  codigo_entidade  numeric(12),
  nome             varchar,
  fantasia         varchar,
  cpf_cnpj         varchar(18),
  rg_inscricao     varchar(20),
  tipo_entidade    varchar(1),
  simples_nacional numeric(1),
  regime_especial  numeric(1),
  ativa            numeric(1),
  endereco         varchar,
  numero           varchar(10),
  bairro           varchar,
  cep              varchar(10),
  cidade           varchar,
  uf               varchar(2),
  fone             varchar(20),
  e_mail           varchar,
  codigo_pais      numeric(12)
);
CREATE INDEX entidade_cpf_cnpj ON xelpa_ven.entidade (cpf_cnpj);

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_ven TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_ven TO xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_entidade_email;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_item_pedido_lote;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_controle_etiqueta;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_historico_transacao_cartao;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_safetrace;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_safetrace_pedido;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_pedido_integracao;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_romaneio;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_retorno_roteirizador;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_retorno_roteirizador_pedido;
CREATE SEQUENCE IF NOT EXISTS xelpa_ven.sq_retorno_roteirizador_incon;

-- Trip advances linked to a payable.
CREATE TABLE IF NOT EXISTS xelpa_ven.adiantamento_viagem (
  sequencial_titulo_pagar numeric(12)
);

-- Return occurrence reports. GERA_REFATURAMENTO = 1: the report's order items are invoiced again
-- (their goods count as re-invoiced instead of received).
CREATE TABLE IF NOT EXISTS xelpa_ven.boletim_ocorrencia_dev (
  id_boletim_ocorrencia_dev     numeric(12) PRIMARY KEY,
  data                          timestamp(0),
  codigo_empresa                numeric(12),
  codigo_cliente                numeric(12),
  sequencial_pedido             numeric(12),
  sequencial_nota_saida         numeric(12),
  codigo_motivo_devolucao_venda numeric(12),
  gera_recepcao_fisica          numeric(1),
  operacao                      varchar(1),
  opcao_devolucao               varchar(1),
  sequencial_nota_entrada       numeric(12),
  nota_entrada                  numeric(1),
  situacao                      varchar(1),
  voucher_utilizado             numeric(1),
  gera_refaturamento            numeric(1)
);

-- Items of a return occurrence report.
CREATE TABLE IF NOT EXISTS xelpa_ven.boletim_ocorrencia_dev_item (
  id_boletim_ocorrencia_dev     numeric(12),
  sequencial_produto            numeric(12),
  sequencial_item_pedido        numeric(12),
  sequencial_pedido             numeric(12),
  codigo_unidade_medida         varchar(6),
  peso                          numeric(15,4),
  quantidade                    numeric(15,4),
  valor_unitario                numeric(21,10),
  operacao                      varchar(1),
  codigo_motivo_devolucao_venda numeric(12)
);

-- Sales order categories.
CREATE TABLE IF NOT EXISTS xelpa_ven.categoria_pedido (
  sequencial_categoria_pedido  numeric(12) PRIMARY KEY,
  descricao                    varchar,
  remessa_armazenagem          numeric(1),
  gera_consistencia_entrada    numeric(1),
  gera_doc_sem_validade_fiscal numeric(1),
  nota_complemento             numeric(1),
  venda_orgao_publico          numeric(1),
  calcula_icms_sobre_frete     numeric(1),
  categoria_serosa             numeric(1),
  valida_suframa               numeric(1),
  id_layout_nota_fiscal        numeric(12),
  cnpj_intermediador           varchar(14),
  identificacao_perfil         varchar,
  sub_operacao                 varchar(3),
  venda_exportacao_indireta    numeric(1),
  venda_exportacao_lote        numeric(1)
);

-- Product compositions (parent → child).
CREATE TABLE IF NOT EXISTS xelpa_ven.composicao (
  sequencial_produto       numeric(12),
  sequencial_produto_filho numeric(12),
  quantidade               numeric(15,4),
  codigo_almoxarifado      numeric(12)
);

-- Sales payment conditions.
CREATE TABLE IF NOT EXISTS xelpa_ven.condicao_pagamento (
  sequencial_condicao_pagamento numeric(12) PRIMARY KEY,
  tipo_condicao                 varchar(1)
);

-- Reception consistency rows (local database only).
CREATE TABLE IF NOT EXISTS xelpa_ven.consistencia_item_recepcao (
  id_consistencia_item_recepcao numeric(12) PRIMARY KEY,
  sequencial_pedido             numeric(12),
  numero_caixa                  numeric(12),
  codigo_empresa_origem         numeric(12)
);

-- Purchase commission ('CG') and freight ('FG') closings of an entity.
CREATE TABLE IF NOT EXISTS xelpa_ven.conta_corrente_entidade (
  id_conta_corrente_entidade     numeric(12) PRIMARY KEY,
  id_entidade                    numeric(12),
  valor                          numeric(15,2),
  tipo                           varchar(2),
  sequencial_especie_comissao    numeric(12),
  sequencial_titulo_pagar        numeric(12),
  data_criacao                   timestamp(0),
  id_historico_comissao_entidade numeric(12),
  origem                         varchar(1)
);

-- Product stock accounts.
CREATE TABLE IF NOT EXISTS xelpa_ven.conta_corrente_produto (
  sequencial_conta_corrente numeric(12) PRIMARY KEY,
  sequencial_produto        numeric(12)
);

-- Containers of indirect export, with their inbound invoices.
CREATE TABLE IF NOT EXISTS xelpa_ven.container_export_indireta (
  exportacao_indireta     numeric(1),
  sequencial_nota_entrada numeric(12),
  chave_acesso_nfe        varchar(44)
);

-- Products in a container of a sales order.
CREATE TABLE IF NOT EXISTS xelpa_ven.container_produto (
  sequencial_pedido  numeric(12),
  sequencial_produto numeric(12),
  drawback           varchar(20),
  numero_re          varchar(20)
);

-- Box transfer log (local only).
CREATE TABLE IF NOT EXISTS xelpa_ven.controle_etiqueta (
  id_controle_etiqueta      numeric(12) PRIMARY KEY,
  numero_caixa              numeric(12),
  sequencial_pedido_origem  numeric(12),
  sequencial_pedido_destino numeric(12),
  data_transferencia        timestamp(0),
  usuario_transferencia     varchar(30)
);

-- Retained ICMS-ST control per outbound invoice and inbound item (updated inside the caller's undo
-- transaction).
CREATE TABLE IF NOT EXISTS xelpa_ven.controle_icmsst_retido (
  id_controle_icmsst_retido numeric(12) PRIMARY KEY,
  sequencial_nota_saida     numeric(12),
  sequencial_nota_entrada   numeric(12),
  codigo_material           numeric(12),
  unidades_utilizadas       numeric(15,4),
  unidades_disponiveis      numeric(15,4)
);

-- Pallets of a sales order.
CREATE TABLE IF NOT EXISTS xelpa_ven.controle_pallet (
  sequencial_pedido numeric(12),
  quantidade_pallet numeric(15,4)
);

-- Customer returns (their inbound invoices are excluded from the register).
CREATE TABLE IF NOT EXISTS xelpa_ven.devolucao_cliente (
  id_devolucao_cliente      numeric(12) PRIMARY KEY,
  sequencial_nota_entrada   numeric(12),
  sequencial_transportadora numeric(12),
  tipo_frete                varchar(1)
);

-- Returned items.
CREATE TABLE IF NOT EXISTS xelpa_ven.devolucao_cliente_item (
  id_devolucao_cliente_item numeric(12) PRIMARY KEY,
  id_devolucao_cliente      numeric(12),
  quantidade                numeric(15,4),
  peso                      numeric(15,4)
);

-- Invoices of a customer return.
CREATE TABLE IF NOT EXISTS xelpa_ven.devolucao_cliente_nota (
  id_devolucao_cliente  numeric(12),
  sequencial_nota_saida numeric(12)
);

-- Document templates per carrier.
CREATE TABLE IF NOT EXISTS xelpa_ven.documentos_transportadora (
  codigo_empresa      numeric(12),
  id_entidade         numeric(12),
  id_modelo_documento numeric(12)
);

-- Packings.
CREATE TABLE IF NOT EXISTS xelpa_ven.embalagem (
  sequencial_produto numeric(12),
  peso               numeric(15,4)
);

-- E-mail addresses of a party.
CREATE TABLE IF NOT EXISTS xelpa_ven.entidade_email (
  id_entidade_email numeric(12) PRIMARY KEY,
  id_entidade       numeric(12),
  tipo_mail         varchar(2),
  email             varchar,
  id_cliente_mail   numeric(12)
);

-- Product substitution groups.
CREATE TABLE IF NOT EXISTS xelpa_ven.grupo_produto (
  sequencial_produto  numeric(12),
  produto_substituido numeric(12)
);

-- Card transaction history of a sales order (written by the checkout module).
CREATE TABLE IF NOT EXISTS xelpa_ven.historico_transacao_cartao (
  id_historico_transacao_cartao numeric(12) PRIMARY KEY,
  sequencial_pedido             numeric(12),
  operacao                      varchar(1),
  data                          timestamp(0),
  data_evento                   timestamp(0),
  vigencia_autorizacao          timestamp(0),
  valor                         numeric(15,2),
  status                        numeric(4),
  descricao_status              varchar,
  link_preautorizacao           varchar,
  motivo                        varchar,
  bandeira                      varchar(20),
  codigo_autorizacao            varchar(20)
);

-- Commercial invoices.
CREATE TABLE IF NOT EXISTS xelpa_ven.invoice (
  id_invoice     numeric(12) PRIMARY KEY,
  numero_invoice varchar(20),
  id_ordem_venda numeric(12)
);

-- ICMS group observations by product, order category and region.
CREATE TABLE IF NOT EXISTS xelpa_ven.item_grupo_icms (
  sequencial_produto          numeric(12),
  sequencial_categoria_pedido numeric(12),
  observacao                  varchar
);

-- Items of a return lot, with the quantity and the weight received back.
CREATE TABLE IF NOT EXISTS xelpa_ven.item_lote_devolucao (
  id_lote_devolucao  numeric(12),
  sequencial_produto numeric(12),
  quantidade         numeric(15,4),
  peso               numeric(15,4)
);

-- Multi CT-e integration items (freight documents issued by the carrier platform).
CREATE TABLE IF NOT EXISTS xelpa_ven.item_multicte (
  id_item_multicte           numeric(12) PRIMARY KEY,
  sequencial_romaneio        numeric(12),
  sequencial_pedido          numeric(12),
  integrado                  numeric(1),
  protocolo_integracao       varchar,
  protocolo_integracao_carga varchar,
  token_nf                   varchar,
  cte_numero                 numeric(12),
  cte_serie                  varchar(3),
  cte_chave_acesso           varchar(44),
  cte_data_emissao           timestamp(0),
  cte_situacao               varchar(1),
  cte_xml                    text,
  cte_pdf                    bytea,
  cte_log_erros              text,
  cte_finalizado             numeric(1)
);

-- Sales order items.
CREATE TABLE IF NOT EXISTS xelpa_ven.item_pedido (
  sequencial_item_pedido         numeric(12) PRIMARY KEY,
  sequencial_pedido              numeric(12),
  sequencial_produto             numeric(12),
  sequencial_produto_faturamento numeric(12),
  quantidade                     numeric(15,4),
  quantidade_peso                numeric(15,4),
  quantidade_expedido            numeric(15,4),
  expedido                       numeric(1),
  embalagem                      numeric(12),
  peso_medio_estoque             numeric(15,4),
  valor_unitario                 numeric(21,10),
  modo_embarque                  varchar(1),
  desconto_contratual            numeric(7,4),
  seq_conta_corrente_entrada     numeric(12),
  numero_drawnback               varchar(20),
  id_integracao_ravex            varchar
);

-- Export rows of order items.
CREATE TABLE IF NOT EXISTS xelpa_ven.item_pedido_exportacao (
  sequencial_item_pedido numeric(12)
);

-- Boxes of an order item (update, copy-insert, delete; local and over MASTER).
CREATE TABLE IF NOT EXISTS xelpa_ven.item_pedido_lote (
  id_item_pedido_lote       numeric(12) PRIMARY KEY,
  sequencial_item_pedido    numeric(12),
  id_lote                   numeric(12),
  peso                      numeric(15,4),
  numero_caixa              numeric(12),
  data_producao             timestamp(0),
  sequencial_produto        numeric(12),
  sequencial_conta_corrente numeric(12),
  quantidade                numeric(15,4),
  data_movimentacao         timestamp(0),
  peso_embalagem            numeric(15,4),
  data_devolucao            timestamp(0),
  id_item_recepcao_produto  numeric(12),
  distribuido               numeric(1),
  id_item_saida_produto     numeric(12),
  conta_corrente_cancelada  numeric(1),
  liberado                  numeric(1),
  id_lote_validade          numeric(12),
  usuario_criacao           varchar(30),
  id_item_prateleira        numeric(12),
  codigo_almoxarifado       numeric(12)
);

-- Received material weights/quantities.
CREATE TABLE IF NOT EXISTS xelpa_ven.item_recepcao_material (
  id_recepcao_produto numeric(12),
  codigo_material     numeric(12),
  quantidade          numeric(15,4),
  peso                numeric(15,4)
);

-- Received product items.
CREATE TABLE IF NOT EXISTS xelpa_ven.item_recepcao_produto (
  id_item_recepcao_produto numeric(12) PRIMARY KEY,
  id_recepcao_produto      numeric(12),
  sequencial_produto       numeric(12),
  codigo_almoxarifado      numeric(12),
  quantidade               numeric(15,4),
  peso                     numeric(15,4),
  data_abate               timestamp(0),
  sif                      varchar(10)
);

-- Outbound product items.
CREATE TABLE IF NOT EXISTS xelpa_ven.item_saida_produto (
  id_item_saida_produto numeric(12) PRIMARY KEY,
  sequencial_nota_saida numeric(12),
  sequencial_produto    numeric(12),
  quantidade            numeric(15,4),
  valor_unitario        numeric(21,10),
  peso                  numeric(15,4),
  codigo_unidade_medida varchar(6),
  modo_embarque         varchar(1),
  quantidade_peso_bruto numeric(15,4),
  quantidade_peso       numeric(15,4),
  quantidade_embalagem  numeric(15,4),
  tara_producao         numeric(15,4),
  quantidade_faturar    numeric(15,4)
);

-- Batch rows of outbound product items.
CREATE TABLE IF NOT EXISTS xelpa_ven.item_saida_produto_lote (
  id_item_saida_produto numeric(12)
);

-- Expedition/reception file layouts.
CREATE TABLE IF NOT EXISTS xelpa_ven.layout_arquivo_exp_rec (
  id_layout_arquivo_exp_rec numeric(12) PRIMARY KEY,
  formato                   varchar(1),
  ativo                     numeric(1),
  expedicao                 numeric(1)
);

-- Fields of a layout; CAMPO must be one of V_EXP_EXPEDICAO_CAMPOS_DISP (the data query is built
-- from these rows).
CREATE TABLE IF NOT EXISTS xelpa_ven.layout_exp_rec_campos (
  id_layout_arquivo_exp_rec numeric(12),
  campo                     varchar(30),
  formato                   varchar,
  ordem                     numeric(4)
);

-- Return lots.
CREATE TABLE IF NOT EXISTS xelpa_ven.lote_devolucao (
  id_lote_devolucao         numeric(12) PRIMARY KEY,
  id_boletim_ocorrencia_dev numeric(12),
  data_fim_processo         timestamp(0),
  usuario_fim_processo      varchar(30)
);

-- Sales return motives.
CREATE TABLE IF NOT EXISTS xelpa_ven.motivo_devolucao_venda (
  codigo_motivo_devolucao_venda numeric(12) PRIMARY KEY,
  gera_recepcao_fisica          numeric(1),
  quebra_peso                   numeric(1)
);

-- Complementary Multi CT-e items.
CREATE TABLE IF NOT EXISTS xelpa_ven.multicte_complementar (
  id_multicte_complementar numeric(12) PRIMARY KEY,
  protocolo_integracao     varchar,
  cte_numero               numeric(12),
  cte_serie                varchar(3),
  cte_chave_acesso         varchar(44),
  cte_data_emissao         timestamp(0),
  cte_situacao             varchar(1),
  cte_xml                  text,
  cte_pdf                  bytea,
  cte_log_erros            text,
  cte_finalizado           numeric(1)
);

-- Sales orders of commercial invoices.
CREATE TABLE IF NOT EXISTS xelpa_ven.ordem_venda (
  id_ordem_venda numeric(12) PRIMARY KEY,
  descricao      varchar,
  codigo_empresa numeric(12)
);

-- Instalments of a payment condition.
CREATE TABLE IF NOT EXISTS xelpa_ven.parcela_condicao (
  sequencial_condicao_pagamento numeric(12),
  quantidade_dias               numeric(4)
);

-- Sales orders (also read and written over the MASTER link by TF_ExportacaoProdutosExpedidos).
CREATE TABLE IF NOT EXISTS xelpa_ven.pedido (
  sequencial_pedido             numeric(12) PRIMARY KEY,
  numero_pedido                 numeric(12),
  codigo_empresa                numeric(12),
  codigo_cliente                numeric(12),
  codigo_cliente_remessa        numeric(12),
  codigo_representante          numeric(12),
  data_emissao                  timestamp(0),
  data_entrega                  timestamp(0),
  situacao                      varchar(1),
  sequencial_romaneio           numeric(12),
  sequencial_categoria_pedido   numeric(12),
  sequencial_local_entrega      numeric(12),
  sequencial_condicao_pagamento numeric(12),
  ordem_carregamento            numeric(4),
  redespacho                    numeric(1),
  id_especie_cobranca           numeric(12),
  valor_frete_pagar             numeric(15,2),
  valor                         numeric(15,2),
  observacao                    varchar,
  supplier_codigo_transacao     varchar,
  supplier_pay_data_cancelada   timestamp(0),
  rota_monitoramento_id         varchar,
  rota_monitoramento_poi        varchar,
  id_link                       varchar,
  url_link                      varchar,
  order_number_link             varchar,
  cartao_situacao               varchar(1),
  data_alteracao                timestamp(0),
  id_entrega_monitoramento      varchar,
  id_integracao_ravex           varchar,
  usuario_inclusao_romaneio     varchar(30),
  data_inclusao_romaneio        timestamp(0)
);

-- Order integration rows.
CREATE TABLE IF NOT EXISTS xelpa_ven.pedido_integracao (
  id_pedido_integracao numeric(12) PRIMARY KEY,
  sequencial_pedido    numeric(12),
  situacao_pedido      varchar(1),
  situacao_integracao  varchar(1),
  nome_arquivo         varchar
);

-- Sales products.
CREATE TABLE IF NOT EXISTS xelpa_ven.produto (
  sequencial_produto           numeric(12) PRIMARY KEY,
  codigo_produto               varchar(20),
  codigo_material              numeric(12),
  descricao                    varchar,
  descricao_faturamento        varchar,
  descricao_exportacao         varchar,
  descricao_certificado        varchar,
  codigo_unidade_medida        varchar(6),
  unidade_peso                 varchar(6),
  tipo_unidade                 varchar(1),
  quantidade_caixa             numeric(15,4),
  quantidade_embalagem         numeric(15,4),
  peso_liquido                 numeric(15,4),
  peso_bruto                   numeric(15,4),
  apuracao_quantidade_expedida numeric(1),
  embalagem_individual         numeric(12),
  embalagem_coletiva           numeric(12),
  romaneio_composicao          numeric(1),
  substituicao_pis_cofins      numeric(1),
  id_classificacao_fiscal      numeric(12),
  especie_volume               varchar,
  comestivel                   numeric(1),
  codigo_barra                 varchar(20),
  tipo_classificacao           varchar(3),
  unidade_medida_indea         varchar(6),
  preco_venda                  numeric(21,10),
  id_integracao_ravex          varchar
);

-- EAN codes of a product.
CREATE TABLE IF NOT EXISTS xelpa_ven.produto_ean (
  sequencial_produto numeric(12),
  codigo_ean         varchar(14),
  padrao             varchar(2),
  codigo_empresa     numeric(12)
);

-- Fuel origin of a product.
CREATE TABLE IF NOT EXISTS xelpa_ven.produto_origem_combustivel (
  sequencial_produto   numeric(12),
  indicador_exportacao numeric(1),
  percentual_origem_uf numeric(7,4),
  uf_origem            varchar(2)
);

-- Physical receptions.
CREATE TABLE IF NOT EXISTS xelpa_ven.recepcao_produto (
  id_recepcao_produto   numeric(12) PRIMARY KEY,
  codigo_empresa        numeric(12),
  id_entidade           numeric(12),
  numero_nota_entrada   numeric(12),
  serie                 varchar(3),
  tipo_documento        varchar(1),
  tipo_recepcao         varchar(1),
  data_recepcao         timestamp(0),
  data_encerramento     timestamp(0),
  numero_romaneio       numeric(12),
  sequencial_nota_saida numeric(12),
  data_fim_processo     timestamp(0),
  usuario_fim_processo  varchar(30)
);

-- Entity ↔ entity type.
CREATE TABLE IF NOT EXISTS xelpa_ven.relacionamento_entidade (
  id_entidade          numeric(12),
  codigo_tipo_entidade numeric(12)
);

-- Route-import headers.
CREATE TABLE IF NOT EXISTS xelpa_ven.retorno_roteirizador (
  id_retorno_roteirizador numeric(12) PRIMARY KEY,
  codigo_empresa          numeric(12),
  data_importacao         timestamp(0),
  nome_arquivo            varchar,
  situacao                varchar(1)
);

-- Route-import inconsistencies (the insert commits the shared connection's transaction).
CREATE TABLE IF NOT EXISTS xelpa_ven.retorno_roteirizador_inconsis (
  id_inconsistencia        numeric(12) PRIMARY KEY,
  sequencial_romaneio      numeric(12),
  descricao_inconsistencia varchar,
  codigo_empresa           numeric(12),
  data_importacao          timestamp(0),
  sequencial_pedido        numeric(12),
  placa                    varchar(8)
);

-- Orders of an imported route.
CREATE TABLE IF NOT EXISTS xelpa_ven.retorno_roteirizador_pedido (
  id_retorno_roteirizador_pedido numeric(12) PRIMARY KEY,
  id_retorno_roteirizador        numeric(12),
  codigo_empresa                 numeric(12),
  placa                          varchar(8),
  ordem_carregamento             numeric(4),
  sequencial_pedido              numeric(12)
);

-- Load manifests (also inserted by the route import with the defaults shown).
CREATE TABLE IF NOT EXISTS xelpa_ven.romaneio (
  sequencial_romaneio          numeric(12) PRIMARY KEY,
  sequencial_romaneio_mestre   numeric(12),
  codigo_empresa               numeric(12),
  situacao                     varchar(1),
  data                         timestamp(0),
  data_saida                   timestamp(0),
  sequencial_transportadora    numeric(12),
  sequencial_regiao_venda      numeric(12),
  codigo_motorista             numeric(12),
  codigo_entregador            numeric(12),
  codigo_entregador2           numeric(12),
  codigo_veiculo               numeric(12),
  placa_veiculo                varchar(8),
  uf_placa                     varchar(2),
  numero_lacre                 varchar(20),
  data_embarque                timestamp(0),
  id_pesagem                   numeric(12),
  transbordo_carga             numeric(1),
  possui_romaneio_transbordo   numeric(1),
  expedido                     numeric(1),
  distribuir                   varchar(1),
  observacoes                  varchar,
  km_inicial                   numeric(15,4),
  km_final                     numeric(15,4),
  km_total_viagem_roteirizacao numeric(15,4),
  polyline_roteirizador        text,
  exportacao                   numeric(1),
  tipo_transporte              varchar(2),
  liberado                     numeric(1),
  valor_frete                  numeric(15,2),
  local_expedicao              varchar(1),
  codigo_modalidade_frete      numeric(4),
  frete                        varchar(1),
  vale                         numeric(15,2),
  sobra                        numeric(15,2),
  em_expedicao                 numeric(1),
  impresso_faturamento         numeric(1),
  impresso_estoque             numeric(1),
  nao_possui_bo                numeric(1),
  nao_possui_cheque            numeric(1),
  pagar_descarga               numeric(1),
  pagar_entrega                numeric(1),
  despesa_adicional_frete      numeric(15,2),
  expedicao_palm               numeric(1),
  usuario_visto                varchar(30),
  valor_pedagio                numeric(15,2),
  id_integracao_ravex          varchar,
  id_retorno_roteirizador      numeric(12),
  status_monitoramento         varchar(2),
  xml_envio_monitoramento      text,
  xml_retorno_monitoramento    text,
  data_envio_monitoramento     timestamp(0),
  usuario_envio_monitoramento  varchar(30),
  protocolo_envio_moni         numeric(12),
  data_cancelamento_moni       timestamp(0),
  usuario_cancelamento_moni    varchar(30),
  id_integracao_apisul         varchar(20),
  id_viagem_trafegus           varchar,
  id_viagem_monitoramento      varchar
);

-- Traceability exports per load.
CREATE TABLE IF NOT EXISTS xelpa_ven.safetrace (
  id_safetrace        numeric(12) PRIMARY KEY,
  sequencial_romaneio numeric(12),
  xml_remessa         text,
  data_geracao        timestamp(0),
  usuario_geracao     varchar(30),
  situacao            varchar(1),
  enviado_manual      numeric(1),
  data_envio          timestamp(0),
  usuario_envio       varchar(30)
);

-- Traceability exports per order.
CREATE TABLE IF NOT EXISTS xelpa_ven.safetrace_pedido (
  id_safetrace_pedido numeric(12) PRIMARY KEY,
  sequencial_pedido   numeric(12),
  xml_remessa         text,
  data_geracao        timestamp(0),
  usuario_geracao     varchar(30),
  situacao            varchar(1),
  enviado_manual      numeric(1)
);

-- Entity types.
CREATE TABLE IF NOT EXISTS xelpa_ven.tipo_entidade (
  codigo_tipo_entidade numeric(12) PRIMARY KEY
);

-- Carrier instalment rules (freight closing).
CREATE TABLE IF NOT EXISTS xelpa_ven.transp_parametros_parcelas (
  id_transp_parametros_regras numeric(12),
  numero                      numeric(4),
  percentual                  numeric(7,4),
  dias_vencimento             numeric(4)
);

-- Carriers.
CREATE TABLE IF NOT EXISTS xelpa_ven.transportadora (
  sequencial_transportadora     numeric(12) PRIMARY KEY,
  razao_social                  varchar,
  cgc                           varchar(18),
  inscricao_estadual            varchar(20),
  endereco                      varchar,
  numero                        varchar(10),
  bairro                        varchar,
  cidade                        varchar,
  uf                            varchar(2),
  placa_veiculo                 varchar(8),
  uf_placa                      varchar(2),
  id_entidade                   numeric(12),
  id_transp_parametros_regras   numeric(12),
  criterio_aprovacao_parcelas   varchar(1),
  gerar_conhecimento_transporte numeric(1),
  enviar_email_transportadora   numeric(1),
  id_auto_texto                 numeric(12),
  utiliza_sistema_monitoramento numeric(1)
);

-- One row per company.
CREATE TABLE IF NOT EXISTS xelpa_ven.parametros (
  codigo_empresa                 numeric(12) PRIMARY KEY,
  fluxo_entrada                  varchar(2),
  utiliza_nfe                    numeric(1),
  identificacao_ambiente_nfe     numeric(1),
  tipo_emissor                   numeric(4),
  versao_xml_nfe                 varchar(10),
  versao_processo_emissao_nfe    varchar(20),
  ip_nfe                         varchar(40),
  porta_nfe                      varchar(10),
  pasta_destino_nfe              varchar,
  ativar_integracao_multi_cte    numeric(1),
  multicte_categoria             numeric(12),
  multicte_comp_categoria        numeric(12),
  multicte_conta_contabil        numeric(12),
  multicte_objeto_custo          numeric(12),
  serie_materia_prima            varchar(3),
  especie_materia_prima          varchar(10),
  controla_numeracao_nota        numeric(1),
  especie                        varchar(10),
  serie                          varchar(3),
  imprime_tipo_nota              numeric(1),
  especie_devolucao_saida        varchar(10),
  serie_devolucao_saida          varchar(3),
  serie_nfe_ent_produtor_rural   varchar(3),
  especie_nfe_ent_produtor_rural varchar(10),
  serie_nfe_sai_produtor_rural   varchar(3),
  especie_nfe_sai_produtor_rural varchar(10),
  fechamento_frete_faturamento   numeric(1),
  gera_desc_tit_acordo_comercial numeric(1),
  limite_quebra_peso             numeric(7,4),
  uf                             varchar(2),
  imprime_dados_certificado      numeric(1),
  serie_certificado              varchar(3),
  graus_certificado              varchar,
  vias_certificado               numeric(4),
  informar_numero_sif            numeric(1),
  id_modelo_documento_contrato   numeric(12),
  id_documento_termo_compromisso numeric(12),
  utiliza_monitoramento_viagem   numeric(1),
  tipo_monitoramento             varchar(1),
  layout_integracao              varchar(1),
  integra_safe_trace             numeric(1),
  host_safe_trace                varchar,
  url_safe_trace                 varchar,
  usuario_safe_trace             varchar,
  senha_safe_trace               varchar,
  destinatario_safe_trace        varchar,
  id_auto_texto_safe_trace       numeric(12),
  web_service_host               varchar,
  web_service_url                varchar,
  web_service_usuario            varchar,
  web_service_senha              varchar,
  caminho_exportacao_xml         varchar,
  codigo_cancelamento            varchar,
  temperatura_minima             numeric(7,4),
  temperatura_maxima             numeric(7,4),
  id_api_carga_pathfind          numeric(12),
  id_api_carga_trafegus          numeric(12),
  codigo_pgr_padrao              varchar,
  id_api_ravex                   numeric(12),
  id_empresa_ravex               varchar,
  id_embarcador_ravex            varchar,
  id_api_apisul                  numeric(12),
  frete_padrao                   varchar,
  sequencial_transportadora      numeric(12),
  retirar_cabecalho_carta_frete  numeric(1),
  permite_contigencia_fsda       numeric(1),
  nao_enviar_transp_op_intermun  numeric(1),
  tipo_pessoa                    varchar(1),
  nfe_tarja_cancelada            numeric(1),
  imprime_documento_pdf          numeric(1),
  imprime_danfe_conferencia      numeric(1),
  formato_impressao_danfe        numeric(4),
  exibe_valor_frete_nfe          numeric(1),
  exibe_peso_nfe_entrada         numeric(1),
  exibe_peso_nfe_saida           numeric(1),
  casa_decimal_peso_nfe          numeric(4),
  imprime_produtor_nfe           numeric(1),
  nome_produtor_nfe              varchar,
  imprime_icms_frete_nota        numeric(1),
  utiliza_selo_fiscal            numeric(1),
  serie_nfse                     varchar(5),
  valor_minimo_boleto            numeric(15,2),
  taxa_adicional                 numeric(15,2),
  desconto_abatimento_boleto     numeric(1),
  canhoto_pendente_dias          numeric(4),
  imprime_canhoto_pendente_fat   numeric(1),
  imp_rastreab_comprov_entrega   numeric(1),
  imprime_recibo_pgto_entrega    numeric(1),
  id_auto_texto_exped_fat_email  numeric(12),
  exige_recepcao_cancelamento    numeric(1),
  realiza_recepcao_auto          numeric(1)
);

-- Parties with trade name and country (the table spells the trade name FANTASIA).
CREATE OR REPLACE VIEW xelpa_ven.v_entidade AS
SELECT e.id_entidade, e.fantasia AS nome_fantasia, e.codigo_pais, e.tipo_entidade
  FROM xelpa_ven.entidade e;

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_ven.adiantamento_viagem,
  xelpa_ven.boletim_ocorrencia_dev, xelpa_ven.boletim_ocorrencia_dev_item,
  xelpa_ven.categoria_pedido, xelpa_ven.composicao, xelpa_ven.condicao_pagamento,
  xelpa_ven.consistencia_item_recepcao, xelpa_ven.conta_corrente_entidade,
  xelpa_ven.conta_corrente_produto, xelpa_ven.container_export_indireta,
  xelpa_ven.container_produto, xelpa_ven.controle_etiqueta, xelpa_ven.controle_icmsst_retido,
  xelpa_ven.controle_pallet, xelpa_ven.devolucao_cliente, xelpa_ven.devolucao_cliente_item,
  xelpa_ven.devolucao_cliente_nota, xelpa_ven.documentos_transportadora, xelpa_ven.embalagem,
  xelpa_ven.entidade_email, xelpa_ven.grupo_produto, xelpa_ven.historico_transacao_cartao,
  xelpa_ven.invoice, xelpa_ven.item_grupo_icms, xelpa_ven.item_lote_devolucao,
  xelpa_ven.item_multicte, xelpa_ven.item_pedido, xelpa_ven.item_pedido_exportacao,
  xelpa_ven.item_pedido_lote, xelpa_ven.item_recepcao_material, xelpa_ven.item_recepcao_produto,
  xelpa_ven.item_saida_produto, xelpa_ven.item_saida_produto_lote, xelpa_ven.layout_arquivo_exp_rec,
  xelpa_ven.layout_exp_rec_campos, xelpa_ven.lote_devolucao, xelpa_ven.motivo_devolucao_venda,
  xelpa_ven.multicte_complementar, xelpa_ven.ordem_venda, xelpa_ven.parcela_condicao,
  xelpa_ven.pedido, xelpa_ven.pedido_integracao, xelpa_ven.produto, xelpa_ven.produto_ean,
  xelpa_ven.produto_origem_combustivel, xelpa_ven.recepcao_produto,
  xelpa_ven.relacionamento_entidade, xelpa_ven.retorno_roteirizador,
  xelpa_ven.retorno_roteirizador_inconsis, xelpa_ven.retorno_roteirizador_pedido,
  xelpa_ven.romaneio, xelpa_ven.safetrace, xelpa_ven.safetrace_pedido, xelpa_ven.tipo_entidade,
  xelpa_ven.transp_parametros_parcelas, xelpa_ven.transportadora, xelpa_ven.parametros
  TO xelpa_user;
GRANT USAGE, SELECT ON SEQUENCE xelpa_ven.sq_entidade_email, xelpa_ven.sq_item_pedido_lote,
  xelpa_ven.sq_controle_etiqueta, xelpa_ven.sq_historico_transacao_cartao, xelpa_ven.sq_safetrace,
  xelpa_ven.sq_safetrace_pedido, xelpa_ven.sq_pedido_integracao, xelpa_ven.sq_romaneio,
  xelpa_ven.sq_retorno_roteirizador, xelpa_ven.sq_retorno_roteirizador_pedido,
  xelpa_ven.sq_retorno_roteirizador_incon
  TO xelpa_user;
GRANT SELECT ON xelpa_ven.v_entidade TO xelpa_user;
REVOKE INSERT, UPDATE, DELETE ON xelpa_ven.v_entidade FROM xelpa_user;

-- Rural properties of the entities (producers), as the invoice header reads them.
CREATE OR REPLACE VIEW xelpa_ven.v_propriedade_rural AS
SELECT p.id_propriedade_rural, p.id_entidade, p.descricao, p.inscricao_produtor, p.endereco, p.cep
  FROM xelpa_pec.propriedade_rural p;
GRANT SELECT ON xelpa_ven.v_propriedade_rural TO xelpa_user;
