-- Finance schema: early due-date releases of payables.
CREATE SCHEMA IF NOT EXISTS xelpa_fin;
GRANT USAGE ON SCHEMA xelpa_fin TO xelpa_user;

-- Early due dates released by the finance manager, read by
-- xelpa_fin_pkg_titulo_pagar.liberacaovencimentopagar. USUARIO_LIBERADO (upper case) is the user
-- the release is for; Null releases it for every user. Maintained by the administrator:
-- xelpa_user only reads it, or a user could release his own due dates.
CREATE TABLE xelpa_fin.liberacao_vencimento_pagar (
  codigo_empresa    numeric(12) NOT NULL,
  codigo_fornecedor numeric(12) NOT NULL,
  numero_titulo     varchar(30) NOT NULL,
  usuario_liberado  varchar(30),
  data_vencimento   timestamp(0) NOT NULL,
  usuario_liberacao varchar(30),
  data_liberacao    timestamp(0)
);
CREATE INDEX liberacao_vencimento_pagar_titulo
  ON xelpa_fin.liberacao_vencimento_pagar (codigo_empresa, codigo_fornecedor, numero_titulo);

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_fin TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_fin TO xelpa_user;
REVOKE INSERT, UPDATE, DELETE ON xelpa_fin.liberacao_vencimento_pagar FROM xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_titulo_pagar;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_custo_titulo_pagar;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_titulo_pagar_modalidade;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_historico_ocorrencia;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_titulo_pagar_anexos;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_tipo_codbar;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_config_boleto;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_banco_produto_financeiro;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_histor_conciliacao_extrato;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_titulo_receber_boleto;
CREATE SEQUENCE IF NOT EXISTS xelpa_fin.sq_historico_homologacao;

-- Supplier advances (payables paid in advance against purchase orders).
CREATE TABLE IF NOT EXISTS xelpa_fin.adiantamento_fornecedor (
  id_adiantamento_fornecedor numeric(12) PRIMARY KEY,
  sequencial_titulo_pagar    numeric(12),
  ano_ordem_compra           numeric(4),
  numero_ordem_compra        numeric(12)
);

-- Advance ↔ refund receivable (table name spelled with one S).
CREATE TABLE IF NOT EXISTS xelpa_fin.adiantamento_resarcimento (
  id_adiantamento_fornecedor numeric(12),
  sequencial_titulo_receber  numeric(12)
);

-- Bank agencies.
CREATE TABLE IF NOT EXISTS xelpa_fin.agencia (
  sequencial_agencia numeric(12) PRIMARY KEY,
  codigo_banco       numeric(12),
  codigo_agencia     varchar(10),
  digito_agencia     varchar(2),
  nome               varchar,
  cnpj               varchar(18),
  uf                 varchar(2)
);

-- Banks: cheque print positions, electronic-payment and slip settings.
CREATE TABLE IF NOT EXISTS xelpa_fin.banco (
  codigo_banco                  numeric(12) PRIMARY KEY,
  nome                          varchar,
  home_page                     varchar,
  banco_correspondente          numeric(1),
  codigo_ispb                   varchar(8),
  quantidade_cheques            numeric(4),
  quantidade_linhas             numeric(4),
  largura                       numeric(4),
  digito_impressora_cheque      varchar(2),
  impressao_oitavos             numeric(1),
  linha_valor                   numeric(4),
  coluna_valor                  numeric(4),
  linha_extenso1                numeric(4),
  coluna_extenso1               numeric(4),
  linha_extenso2                numeric(4),
  coluna_extenso2               numeric(4),
  linha_nominal                 numeric(4),
  coluna_nominal                numeric(4),
  linha_data                    numeric(4),
  coluna_data                   numeric(4),
  linha_ano                     numeric(4),
  coluna_ano                    numeric(4),
  ano_quantidade_casas          numeric(4),
  linha_vencimento              numeric(4),
  coluna_vencimento             numeric(4),
  descricao_vencimento          varchar,
  coluna_valor_cheque2          numeric(4),
  coluna_extenso1_cheque2       numeric(4),
  coluna_extenso2_cheque2       numeric(4),
  coluna_nominal_cheque2        numeric(4),
  coluna_data_cheque2           numeric(4),
  coluna_ano_cheque2            numeric(4),
  coluna_valor_cheque3          numeric(4),
  coluna_extenso1_cheque3       numeric(4),
  coluna_extenso2_cheque3       numeric(4),
  coluna_nominal_cheque3        numeric(4),
  coluna_data_cheque3           numeric(4),
  coluna_ano_cheque3            numeric(4),
  remessa_pagamento_eletronico  varchar,
  retorno_pagamento_eletronico  varchar,
  leiaute_pagfor                varchar(10),
  versao_leiaute_arquivo_pagfor varchar(3),
  densidade_gravacao_pagfor     varchar(5),
  numero_inicial_remessa_pagfor numeric(12),
  tipo_numeracao_boleto         varchar(1),
  numero_documento_boleto       varchar(1),
  numero_boleto                 numeric(12),
  taxa                          numeric(15,2),
  endereco                      varchar,
  cidade                        varchar,
  cep                           varchar(10),
  sequencial_conta_garantida    numeric(12),
  incide_fluxo                  numeric(1),
  sequencial_conta_cobranca     numeric(12),
  sequencial_conta_corrente     numeric(12),
  procedure_imprime_boleto      varchar,
  codigo_empresa_banco          varchar(20),
  digito_empresa_banco          varchar(2),
  pos_id_titulo_codigo_barra    numeric(4),
  tam_id_titulo_codigo_barra    numeric(4),
  observacao_boleto             varchar,
  local_pagamento               varchar,
  prefixo_boleto                varchar,
  remessa_cobranca_eletronica   varchar,
  retorno_cobranca_eletronica   varchar,
  prefixo_remessa               varchar,
  extensao_remessa              varchar,
  prefixo_retorno               varchar,
  extensao_retorno              varchar,
  versao_leiaute_arquivo        varchar(3),
  versao_leiaute_lote           varchar(3),
  densidade_gravacao            varchar(5),
  html_boleto_cobrebemx         text
);

-- Financial products of a bank (insert and delete only).
CREATE TABLE IF NOT EXISTS xelpa_fin.banco_produto_financeiro (
  id_banco_produto_financeiro numeric(12) PRIMARY KEY,
  id_produto_financeiro       numeric(12),
  codigo_banco                numeric(12)
);

-- Slip wallets.
CREATE TABLE IF NOT EXISTS xelpa_fin.carteira (
  carteira               varchar(5) PRIMARY KEY,
  carteira_impressao     varchar(5),
  tipo_cobranca_carteira varchar(2),
  dias_protesto          numeric(4)
);

-- Postal codes.
CREATE TABLE IF NOT EXISTS xelpa_fin.cep (
  cep           varchar(10) PRIMARY KEY,
  codigo_cidade numeric(12)
);

-- Cities.
CREATE TABLE IF NOT EXISTS xelpa_fin.cidade (
  id_cidade             numeric(12) PRIMARY KEY,
  descricao             varchar,
  uf                    varchar(2),
  codigo_municipio_ibge numeric(12),
  latitude              numeric(18,8),
  longitude             numeric(18,8)
);

-- Clients.
CREATE TABLE IF NOT EXISTS xelpa_fin.cliente (
  codigo_cliente                 numeric(12) PRIMARY KEY,
  razao_social                   varchar,
  nome_fantazia                  varchar,
  cgc                            varchar(18),
  cgc_matriz                     varchar(18),
  tipo_pessoa                    varchar(1),
  tipo_inscricao                 varchar(1),
  inscricao_estadual             varchar(20),
  id_entidade                    numeric(12),
  consumidor_final               numeric(1),
  orgao_publico                  numeric(1),
  suframa                        varchar(12),
  data_validade_suframa          timestamp(0),
  endereco                       varchar,
  numero                         varchar(10),
  bairro                         varchar,
  cidade                         varchar,
  codigo_cidade                  numeric(12),
  cep                            varchar(10),
  uf                             varchar(2),
  fone                           varchar(20),
  fax                            varchar(20),
  e_mail                         varchar,
  contato                        varchar,
  latitude                       numeric(18,8),
  longitude                      numeric(18,8),
  endereco_cobranca              varchar,
  ativo_safe_trace               numeric(1),
  sequencial_tipo_cliente        numeric(12),
  forma_analise_credito          numeric(12),
  enviar_arquivo_expedicao_email numeric(1),
  id_layout_arquivo_exp_rec      numeric(12),
  id_integracao_ravex            varchar,
  id_uf_ravex                    varchar,
  id_cidade_ravex                varchar
);

-- Field map of a bar-code type (positions in the bar code / typed line).
CREATE TABLE IF NOT EXISTS xelpa_fin.config_boleto (
  sequencial_config_boleto numeric(12) PRIMARY KEY,
  id_tipo_codbar           numeric(12),
  codigo_banco             numeric(12),
  tipo                     numeric(4),
  ordem                    numeric(4),
  descricao                varchar,
  nome_campo               varchar(30),
  posicao                  numeric(4),
  tamanho                  numeric(4)
);

-- Bank accounts of the company, with slip settings.
CREATE TABLE IF NOT EXISTS xelpa_fin.conta_corrente (
  sequencial_conta_corrente  numeric(12) PRIMARY KEY,
  sequencial_agencia         numeric(12),
  numero_conta               varchar(20),
  digito                     varchar(2),
  nome                       varchar,
  tipo_conta                 varchar(2),
  posto_agencia              varchar(5),
  prefixo_boleto             varchar,
  numero_boleto              numeric(12),
  nosso_numero_ini           numeric(12),
  nosso_numero_fim           numeric(12),
  flag_mensagem              numeric(1),
  quantidade_resta_msg       numeric(12),
  observacao_boleto          varchar,
  utiliza_observacao_boleto  numeric(1),
  gerar_obs_padrao_variaveis numeric(1),
  utiliza_cobrebemx          numeric(1),
  tipo_remessa               varchar(2),
  seq_conta_correspondente   numeric(12)
);

-- Agent (representative) commission closings.
CREATE TABLE IF NOT EXISTS xelpa_fin.conta_corrente_agente (
  id_conta_corrente_agente      numeric(12) PRIMARY KEY,
  codigo_representante          numeric(12),
  valor                         numeric(15,2),
  data_criacao                  timestamp(0),
  id_historico_calculo_comissao numeric(12)
);

-- Bank accounts of entities (favoured parties).
CREATE TABLE IF NOT EXISTS xelpa_fin.conta_corrente_entidade (
  id_conta_corrente_entidade numeric(12) PRIMARY KEY,
  id_entidade                numeric(12),
  id_entidade_favorecido     numeric(12),
  codigo_banco               numeric(12),
  agencia                    varchar(10),
  digito_agencia             varchar(2),
  conta                      varchar(20),
  digito_conta               varchar(2),
  tipo_pessoa_favorecido     varchar(1),
  ativa                      numeric(1)
);

-- Expense contracts.
CREATE TABLE IF NOT EXISTS xelpa_fin.contrato (
  id_contrato       numeric(12) PRIMARY KEY,
  descricao         varchar,
  id_tipo_contrato  numeric(12),
  codigo_fornecedor numeric(12),
  codigo_empresa    numeric(12),
  data              timestamp(0),
  data_vencimento   timestamp(0),
  valor             numeric(15,2)
);

-- Exchange contracts of a payable.
CREATE TABLE IF NOT EXISTS xelpa_fin.contrato_cambio (
  id_contrato_cambio      numeric(12) PRIMARY KEY,
  sequencial_titulo_pagar numeric(12),
  valor_cambio            numeric(18,8)
);

-- Payable conversions.
CREATE TABLE IF NOT EXISTS xelpa_fin.conversao_titulo_pagar (
  sequencial_conversao numeric(12) PRIMARY KEY,
  codigo_empresa       numeric(12),
  data                 timestamp(0),
  valor                numeric(15,2)
);

-- Card acquirers.
CREATE TABLE IF NOT EXISTS xelpa_fin.credenciadora_cartao (
  id_credenciadora_cartao numeric(12) PRIMARY KEY,
  nome                    varchar,
  cnpj                    varchar(18)
);

-- Cost distribution of a payable.
CREATE TABLE IF NOT EXISTS xelpa_fin.custo_titulo_pagar (
  id_custo_titulo_pagar   numeric(12) PRIMARY KEY,
  sequencial_titulo_pagar numeric(12),
  codigo_empenho          numeric(12),
  codigo_objeto_custo     numeric(12),
  valor                   numeric(15,2),
  origem                  varchar(1),
  observacao              varchar(500),
  id_historico            numeric(12)
);

-- Differences found by the slip homologation check. Each session keeps the divergences of its own last check: a check deletes only the session's
-- rows, so two clerks printing slips do not wipe each other's list.
CREATE TABLE IF NOT EXISTS xelpa_fin.divergencia_homologacao_boleto (
  sessao                    varchar(40) NOT NULL DEFAULT xelpa.sessao_atual(),
  sequencial_conta_corrente numeric(12),
  id_especie_cobranca       numeric(12),
  sequencial_titulo_receber numeric(12),
  campo_alterado            varchar,
  valor_antigo              varchar,
  valor_novo                varchar
);

-- Charging species.
CREATE TABLE IF NOT EXISTS xelpa_fin.especie_cobranca (
  id_especie_cobranca          numeric(12) PRIMARY KEY,
  descricao                    varchar,
  tipo                         varchar(2),
  impressao_vencimento_fat     varchar(1),
  nao_emite_boleto_faturamento numeric(1),
  mora_diaria                  numeric(15,2),
  multa                        numeric(7,4),
  percentual_mora_diaria       numeric(7,4),
  tipo_integracao_api          numeric(4),
  id_integracao_api            numeric(12)
);

-- Commission species.
CREATE TABLE IF NOT EXISTS xelpa_fin.especie_comissao (
  sequencial_especie_comissao numeric(12) PRIMARY KEY,
  gerar_titulo                numeric(1)
);

-- Bank movement species.
CREATE TABLE IF NOT EXISTS xelpa_fin.especie_movimento (
  codigo_especie_movimento numeric(12) PRIMARY KEY,
  tipo                     varchar(1)
);

-- Payable species.
CREATE TABLE IF NOT EXISTS xelpa_fin.especie_titulo (
  sequencial_especie_titulo      numeric(12) PRIMARY KEY,
  codigo_especie                 varchar(5),
  descricao                      varchar,
  necessita_aprovacao            numeric(1),
  id_tipo_alcada                 numeric(12),
  obrigatorio_rateio_custo_pagar numeric(1)
);

-- Species a user may use.
CREATE TABLE IF NOT EXISTS xelpa_fin.especie_titulo_usuario (
  id_especie_titulo numeric(12),
  usuario           varchar(30)
);

-- Payment reversals.
CREATE TABLE IF NOT EXISTS xelpa_fin.estorno_pagamento (
  id_estorno_pagamento          numeric(12) PRIMARY KEY,
  sequencial_movimento_bancario numeric(12),
  sequencial_movimento_gerado   numeric(12)
);

-- Reversal lines per payable.
CREATE TABLE IF NOT EXISTS xelpa_fin.estorno_pagamento_titulo (
  id_estorno_pagamento    numeric(12),
  sequencial_titulo_pagar numeric(12),
  moeda                   numeric(12),
  valor                   numeric(15,2)
);

-- Credit-analysis types of clients.
CREATE TABLE IF NOT EXISTS xelpa_fin.forma_analise_credito (
  forma_analise_credito   numeric(12) PRIMARY KEY,
  supplier_envio_nfe_fsda numeric(1)
);

-- Bank statement histories.
CREATE TABLE IF NOT EXISTS xelpa_fin.historico_bancario (
  codigo_historico_bancario numeric(12) PRIMARY KEY,
  descricao                 varchar,
  codigo_especie_movimento  numeric(12)
);

-- Cancelled settlements.
CREATE TABLE IF NOT EXISTS xelpa_fin.historico_cancelamento_liquida (
  tipo         varchar(1),
  id_documento numeric(12),
  data_criacao timestamp(0),
  usuario      varchar(30),
  data         timestamp(0),
  valor        numeric(15,2)
);

-- Cancelled electronic payments.
CREATE TABLE IF NOT EXISTS xelpa_fin.historico_cancelamento_pagfor (
  sequencial_titulo_pagar    numeric(12),
  sequencial_pagamento       numeric(12),
  id_titulo_pagar_modalidade numeric(12),
  usuario                    varchar(30),
  data                       timestamp(0)
);

-- Bank-statement description mapping.
CREATE TABLE IF NOT EXISTS xelpa_fin.historico_conciliacao_extrato (
  id_histor_conciliacao_extrato numeric(12) PRIMARY KEY,
  codigo_banco                  numeric(12),
  historico_correspondente      varchar,
  forma_busca_hist_bancario     numeric(1),
  codigo_historico_bancario     numeric(12),
  codigo_historico_bancario_deb numeric(12),
  atualiza_extrato              numeric(1)
);

-- Slip homologation history.
CREATE TABLE IF NOT EXISTS xelpa_fin.historico_homologacao (
  id_historico_homologacao  numeric(12) PRIMARY KEY,
  sequencial_conta_corrente numeric(12),
  id_especie_cobranca       numeric(12),
  tipo                      varchar(1),
  sequencial_titulo_receber numeric(12),
  usuario                   varchar(30),
  data                      timestamp(0)
);

-- Occurrences of a payable.
CREATE TABLE IF NOT EXISTS xelpa_fin.historico_ocorrencia (
  id_historico_ocorrencia numeric(12) PRIMARY KEY,
  id_ocorrencia_pagar     numeric(12),
  sequencial_titulo_pagar numeric(12),
  data                    timestamp(0),
  usuario                 varchar(30),
  complemento             varchar,
  observacao              varchar(1024),
  data_criacao            timestamp(0),
  sequencial_nota_entrada numeric(12),
  origem                  varchar(1)
);

-- Slip homologation record per account and species.
CREATE TABLE IF NOT EXISTS xelpa_fin.homologacao_boleto (
  id_homologacao_boleto     numeric(12) PRIMARY KEY,
  homologado                varchar(1),
  chave_boleto              text,
  data_chave_boleto         timestamp(0),
  usuario_chave_boleto      varchar(30),
  versao_chave_boleto       varchar(10),
  id_especie_cobranca       numeric(12),
  sequencial_conta_corrente numeric(12)
);

-- Currency indexes.
CREATE TABLE IF NOT EXISTS xelpa_fin.indice (
  codigo_indice numeric(12) PRIMARY KEY,
  descricao     varchar,
  cifra         varchar(5),
  mascara       varchar(30)
);

-- Value of an index from a date on (its quotation in the national currency).
CREATE TABLE IF NOT EXISTS xelpa_fin.indice_valor (
  codigo_indice numeric(12),
  data          timestamp(0),
  valor         numeric(18,8),
  PRIMARY KEY (codigo_indice, data)
);

-- Instructions not sent to a bank.
CREATE TABLE IF NOT EXISTS xelpa_fin.instrucao_banco (
  codigo_banco     numeric(12),
  codigo_instrucao numeric(12),
  nao_enviar       numeric(1)
);

-- Client instructions (rebate instruction of the slip).
CREATE TABLE IF NOT EXISTS xelpa_fin.instrucao_cliente (
  codigo_instrucao     numeric(12) PRIMARY KEY,
  campo_modificacao    varchar(1),
  tipo_complemento     varchar(1),
  tipo_modificacao     varchar(1),
  complemento_numerico numeric(15,2)
);

-- Items of a payable conversion.
CREATE TABLE IF NOT EXISTS xelpa_fin.item_conversao_pagar (
  sequencial_conversao      numeric(12),
  sequencial_titulo_origem  numeric(12),
  sequencial_titulo_destino numeric(12),
  valor                     numeric(15,2)
);

-- Items of an electronic payment file.
CREATE TABLE IF NOT EXISTS xelpa_fin.item_pagamento_eletronico (
  id_titulo_pagar_modalidade numeric(12),
  sequencial_pagamento       numeric(12),
  sequencial_titulo_pagar    numeric(12),
  retorno                    varchar(1)
);

-- Delivery places of clients.
CREATE TABLE IF NOT EXISTS xelpa_fin.local_entrega (
  sequencial_local_entrega numeric(12) PRIMARY KEY,
  codigo_local             numeric(12),
  endereco                 varchar,
  numero                   varchar(10),
  bairro                   varchar,
  cidade                   varchar,
  codigo_cidade            numeric(12),
  uf                       varchar(2),
  cep                      varchar(10),
  latitude                 numeric(18,8),
  longitude                numeric(18,8),
  id_uf_ravex              varchar,
  id_cidade_ravex          varchar
);

-- Bank movements.
CREATE TABLE IF NOT EXISTS xelpa_fin.movimento_bancario (
  sequencial_movimento_bancario numeric(12) PRIMARY KEY,
  situacao                      varchar(1),
  codigo_especie_movimento      numeric(12),
  documento                     varchar,
  sequencial_conta_corrente     numeric(12)
);

-- Logistics occurrences tied to a payable occurrence.
CREATE TABLE IF NOT EXISTS xelpa_fin.ocorrencia_logistica (
  id_ocorrencia_logistica numeric(12) PRIMARY KEY,
  id_historico_ocorrencia numeric(12)
);

-- Payable occurrence types.
CREATE TABLE IF NOT EXISTS xelpa_fin.ocorrencia_pagar (
  id_ocorrencia_pagar numeric(12) PRIMARY KEY,
  descricao           varchar,
  complemento         numeric(1),
  tipo_complemento    varchar(1),
  campo_modificacao   varchar(1),
  tipo_modificacao    varchar(1),
  atualiza_titulo     numeric(1)
);

-- Electronic payment files.
CREATE TABLE IF NOT EXISTS xelpa_fin.pagamento_eletronico (
  sequencial_pagamento numeric(12) PRIMARY KEY,
  numero_pagamento     numeric(12),
  data_pagamento       timestamp(0),
  retorno              varchar(1),
  data_liquidacao      timestamp(0)
);

-- Payments of invoices (settlements).
CREATE TABLE IF NOT EXISTS xelpa_fin.pagamento_fatura (
  sequencial_titulo_pagar numeric(12),
  codigo_especie          varchar(5),
  numero_titulo           varchar(30),
  data                    timestamp(0),
  usuario                 varchar(30),
  valor_liquido           numeric(15,2),
  valor_bruto             numeric(15,2)
);

-- Payables paid with an advance.
CREATE TABLE IF NOT EXISTS xelpa_fin.pagamento_tit_com_adiantamento (
  sequencial_titulo_adiantamento numeric(12),
  sequencial_titulo_pagar        numeric(12),
  valor_pago                     numeric(15,2)
);

-- Payments of a payable.
CREATE TABLE IF NOT EXISTS xelpa_fin.pagamento_titulo (
  sequencial_titulo_pagar       numeric(12),
  id_titulo_pagar_modalidade    numeric(12),
  sequencial_movimento_bancario numeric(12),
  moeda_pagamento               numeric(12),
  data                          timestamp(0),
  usuario                       varchar(30),
  data_criacao                  timestamp(0),
  acrescimo1                    numeric(15,2),
  acrescimo2                    numeric(15,2),
  desconto1                     numeric(15,2),
  desconto2                     numeric(15,2),
  valor_liquido                 numeric(15,2),
  valor_bruto                   numeric(15,2),
  valor_cotacao                 numeric(18,8),
  observacao                    varchar,
  codigo_tipo_baixa             numeric(12)
);

-- Collection place per user and company.
CREATE TABLE IF NOT EXISTS xelpa_fin.parametro_local_cobranca (
  usuario              varchar(30),
  codigo_empresa       numeric(12),
  codigo_empresa_local numeric(12)
);

-- Financial products.
CREATE TABLE IF NOT EXISTS xelpa_fin.produto_financeiro (
  id_produto_financeiro numeric(12) PRIMARY KEY,
  descricao             varchar
);

-- Receivable settlements; VALOR_LIQUIDO per settlement transaction.
CREATE TABLE IF NOT EXISTS xelpa_fin.recebimento_fatura (
  id_transacao_liquidacao numeric(12),
  valor_liquido           numeric(15,2)
);

-- Sales regions.
CREATE TABLE IF NOT EXISTS xelpa_fin.regiao_venda (
  sequencial_regiao_venda numeric(12) PRIMARY KEY,
  nome                    varchar
);

-- Receivable ↔ outbound invoice / order.
CREATE TABLE IF NOT EXISTS xelpa_fin.relacionamento_titulo_receber (
  sequencial_titulo_receber numeric(12),
  sequencial_nota_saida     numeric(12),
  sequencial_pedido         numeric(12)
);

-- Sales representatives.
CREATE TABLE IF NOT EXISTS xelpa_fin.representante (
  codigo_representante numeric(12) PRIMARY KEY,
  nome_fantasia        varchar,
  razao_social         varchar,
  id_entidade          numeric(12),
  fone                 varchar(20),
  e_mail               varchar
);

-- Settlement types.
CREATE TABLE IF NOT EXISTS xelpa_fin.tipo_baixa (
  codigo_tipo_baixa numeric(12) PRIMARY KEY,
  descricao         varchar,
  pagar             numeric(1),
  tipo              varchar(1)
);

-- Client types.
CREATE TABLE IF NOT EXISTS xelpa_fin.tipo_cliente (
  sequencial_tipo_cliente numeric(12) PRIMARY KEY,
  descricao               varchar,
  id_integracao_ravex     varchar
);

-- Bar-code types per bank.
CREATE TABLE IF NOT EXISTS xelpa_fin.tipo_codbar (
  id_tipo_codbar      numeric(12) PRIMARY KEY,
  codigo_banco        numeric(12),
  descricao           varchar,
  codigo_barra_padrao numeric(1)
);

-- Commission types.
CREATE TABLE IF NOT EXISTS xelpa_fin.tipo_comissao (
  codigo_tipo_comissao numeric(12) PRIMARY KEY,
  composicao           varchar(1)
);

-- Contract types.
CREATE TABLE IF NOT EXISTS xelpa_fin.tipo_contrato (
  id_tipo_contrato      numeric(12) PRIMARY KEY,
  descricao             varchar,
  tipo                  varchar(2),
  codigo_fornecedor_tit numeric(12)
);

-- Payables.
CREATE TABLE IF NOT EXISTS xelpa_fin.titulo_pagar (
  sequencial_titulo_pagar       numeric(12) PRIMARY KEY,
  codigo_empresa                numeric(12),
  codigo_empresa_local          numeric(12),
  codigo_fornecedor             numeric(12),
  codigo_cliente                numeric(12),
  codigo_favorecido             numeric(12),
  razao_social_favorecido       varchar,
  tipo_pessoa_favorecido        varchar(1),
  cnpj_cpf_favorecido           varchar(18),
  id_conta_corrente_entidade    numeric(12),
  sequencial_especie_titulo     numeric(12),
  numero_titulo                 varchar(30),
  numero_titulo_banco           varchar(30),
  documento                     varchar,
  origem                        varchar(1),
  sequencial_nota_entrada       numeric(12),
  sequencial_tributacao_entrada numeric(12),
  id_contrato                   numeric(12),
  id_contrato_cambio            numeric(12),
  id_cte_viagem                 numeric(12),
  id_boletim_ocorrencia_dev     numeric(12),
  id_boletim_ocorrencia_gnre    numeric(12),
  id_adiantamento_fornecedor    numeric(12),
  sequencial_romaneio           numeric(12),
  codigo_empenho                numeric(12),
  codigo_objeto_custo           numeric(12),
  codigo_representante          numeric(12),
  codigo_indice                 numeric(12),
  usuario_criacao               varchar(30),
  codigo_usuario                numeric(12),
  data_criacao                  timestamp(0),
  data_emissao                  timestamp(0),
  data_vencimento_original      timestamp(0),
  data_vencimento               timestamp(0),
  data_desconto                 timestamp(0),
  data_baixa                    timestamp(0),
  data_fechamento_cambio        timestamp(0),
  valor                         numeric(15,2),
  valor_pago                    numeric(15,2),
  valor_documento               numeric(15,2),
  valor_carteira                numeric(15,2),
  taxa_boleto                   numeric(15,2),
  valor_fechamento_cambio       numeric(15,2),
  valor_juros                   numeric(15,2),
  multa                         numeric(15,2),
  mora_diaria                   numeric(15,2),
  juros_multa                   numeric(15,2),
  juros_mora                    numeric(15,2),
  desconto                      numeric(15,2),
  tipo_desconto                 varchar(1),
  desconto_diario               numeric(15,2),
  abatimento                    numeric(15,2),
  despesas                      numeric(15,2),
  situacao_aprovacao            varchar(1),
  usuario_aprovacao_pagto       varchar(30),
  data_aprovacao_pagto          timestamp(0),
  modalidade_pagamento          varchar(2),
  codigo_banco                  numeric(12),
  campo_livre                   varchar(25),
  codigo_banco_fornecedor       numeric(12),
  codigo_agencia_fornecedor     varchar(10),
  digito_agencia_fornecedor     varchar(2),
  conta_corrente_fornecedor     varchar(20),
  digito_conta_fornecedor       varchar(2),
  tipo_documento                varchar(2),
  finalidade_doc                varchar(5),
  tipo_conta                    varchar(2),
  instrucao                     varchar,
  carteira                      varchar(5),
  fator_vencimento              varchar(4),
  digito_codigo_barra           varchar(1),
  nosso_numero                  varchar(20),
  ano_nosso_numero              numeric(4),
  observacao_pagfor             varchar,
  observacao                    varchar(4000),
  status_pagfor                 varchar(2),
  data_baixa_pagfor             timestamp(0),
  compra_gado_aprovada          numeric(1),
  usuario_baixa                 varchar(30),
  codigo_tipo_baixa             numeric(12),
  justificativa                 varchar,
  pedido_cheque                 numeric(1),
  finalidade_cheque             varchar,
  finalidade_titulo             varchar,
  numero_recno_dataflex         numeric(12),
  usuario_redirecionamento      varchar(30),
  data_redirecionamento         timestamp(0),
  data_integracao               timestamp(0),
  data_envio                    timestamp(0),
  excluir_fluxo_caixa           numeric(1),
  id_integracao_contabil        numeric(12),
  titulo_icms_frete             numeric(1),
  pagamento_antecipado_liberado numeric(1)
);

-- Attachments of a payable (ARQUIVO written by a separate UPDATE).
CREATE TABLE IF NOT EXISTS xelpa_fin.titulo_pagar_anexos (
  id_titulo_pagar_anexos  numeric(12) PRIMARY KEY,
  sequencial_titulo_pagar numeric(12),
  descricao               varchar(250),
  nome_arquivo            varchar,
  arquivo                 bytea
);

-- Approval history of a payable.
CREATE TABLE IF NOT EXISTS xelpa_fin.titulo_pagar_aprovacao (
  id_titulo_pagar_aprovacao numeric(12) PRIMARY KEY,
  sequencial_titulo_pagar   numeric(12),
  tipo                      varchar(1),
  usuario                   varchar(30),
  data                      timestamp(0)
);

-- Payment modality rows of a payable (73 stored columns, in insert order).
CREATE TABLE IF NOT EXISTS xelpa_fin.titulo_pagar_modalidade (
  id_titulo_pagar_modalidade    numeric(12) PRIMARY KEY,
  sequencial_titulo_pagar       numeric(12),
  valor                         numeric(15,2),
  modalidade_pagamento          varchar(2),
  razao_social_favorecido       varchar,
  tipo_pessoa_favorecido        varchar(1),
  cnpj_cpf_favorecido           varchar(18),
  codigo_banco_fornecedor       numeric(12),
  codigo_agencia_fornecedor     varchar(10),
  digito_agencia_fornecedor     varchar(2),
  conta_corrente_fornecedor     varchar(20),
  digito_conta_fornecedor       varchar(2),
  tipo_documento                varchar(2),
  campo_livre                   varchar(25),
  finalidade_doc                varchar(5),
  tipo_conta                    varchar(2),
  instrucao                     varchar,
  carteira                      varchar(5),
  valor_documento               numeric(15,2),
  fator_vencimento              varchar(4),
  codigo_banco                  numeric(12),
  codigo_empresa_local          numeric(12),
  digito_codigo_barra           varchar(1),
  nosso_numero                  varchar(20),
  hora_consulta_saldo           varchar(8),
  codigo_banco_modalidade       numeric(12),
  codigo_compensacao            varchar(5),
  id_parametro_pagamento_inss   numeric(12),
  descricao_modalidade          varchar,
  tipo_contribuinte             varchar(2),
  id_contribuinte               varchar(18),
  nome_contribuinte             varchar,
  codigo_receita_tributo        varchar(6),
  numero_referencia_tributo     varchar(20),
  codigo_divida_ativa           varchar(20),
  inscricao_estadual            varchar(20),
  numero_parcela_notificacao    varchar(20),
  exercicio                     numeric(4),
  renavam                       varchar(11),
  unidade_federativa            varchar(2),
  codigo_municipio              numeric(12),
  placa                         varchar(8),
  valor_receita_bruta_acumulada numeric(15,2),
  pagamento_fgts                numeric(1),
  id_fgts                       varchar(20),
  numero_lacre_conect_social    varchar(20),
  digito_lacre_conect_social    varchar(2),
  codigo_filial                 varchar(10),
  linha_digitavel_boleto        varchar(48),
  valor_honorario               numeric(15,2),
  codigo_indice                 numeric(12),
  codigo_barra_boleto           varchar(48),
  valor_outras_entidades        numeric(15,2),
  id_tipo_codbar                numeric(12),
  novo_renavam                  varchar(11),
  codigo_rastreamento           varchar,
  reconhecimento_divida         varchar(2),
  codigo_motivo_alegacao        varchar(4),
  moeda                         varchar(1),
  data_vencimento_boleto        timestamp(0),
  data_pagamento_boleto         timestamp(0),
  razao_social_pagador          varchar,
  tipo_pessoa_pagador           varchar(1),
  cnpj_cpf_pagador              varchar(18),
  razao_social_sacador          varchar,
  tipo_pessoa_sacador           varchar(1),
  cnpj_cpf_sacador              varchar(18),
  tipo_chave                    varchar(2),
  chave_pix                     varchar(100),
  pix_qrcode                    text,
  indicativo_forma_pagamento    varchar(2),
  comp_tipo_servico             varchar(5),
  finalidade_ted                varchar(5)
);

-- Receivables.
CREATE TABLE IF NOT EXISTS xelpa_fin.titulo_receber (
  sequencial_titulo_receber   numeric(12) PRIMARY KEY,
  codigo_empresa              numeric(12),
  codigo_empresa_local        numeric(12),
  codigo_cliente              numeric(12),
  codigo_representante        numeric(12),
  codigo_empenho              numeric(12),
  codigo_indice               numeric(12),
  numero_titulo               varchar(30),
  numero_titulo_banco         varchar(30),
  data_emissao                timestamp(0),
  data_vencimento             timestamp(0),
  data_vencimento_original    timestamp(0),
  data_baixa                  timestamp(0),
  valor                       numeric(15,2),
  mora_diaria                 numeric(15,2),
  multa                       numeric(15,2),
  percentual_desconto         numeric(7,4),
  desconto                    numeric(15,2),
  data_desconto               timestamp(0),
  id_especie_cobranca         numeric(12),
  sequencial_conta_corrente   numeric(12),
  seq_conta_correspondente    numeric(12),
  seq_conta_corrente_default  numeric(12),
  linha_digitavel_boleto      varchar(54),
  id_integracao_plugboleto    varchar,
  tipo_impressao_plugboleto   varchar,
  tipo_remessa                varchar(2),
  supplier_codigo_autorizacao varchar,
  nota_saida                  numeric(12)
);

-- Stored slips (PDF) of a receivable.
CREATE TABLE IF NOT EXISTS xelpa_fin.titulo_receber_boleto (
  id_titulo_receber_boleto  numeric(12) PRIMARY KEY,
  sequencial_titulo_receber numeric(12),
  nome_arquivo              varchar,
  boleto_impresso           bytea,
  usuario_criacao           varchar(30),
  data_criacao              timestamp(0),
  origem                    varchar(1),
  valor_boleto              numeric(15,2),
  linha_instrucao_1         varchar(70),
  linha_instrucao_2         varchar(70),
  linha_instrucao_3         varchar(70),
  linha_instrucao_4         varchar(70),
  linha_instrucao_5         varchar(70),
  linha_instrucao_6         varchar(70),
  linha_instrucao_7         varchar(70),
  linha_instrucao_8         varchar(70),
  mensagem_completa         text,
  justificativa             varchar
);

-- Settlement transactions (VALOR_LIQUIDO per transaction).
CREATE TABLE IF NOT EXISTS xelpa_fin.transacao_baixas_efetuadas (
  id_transacao_liquidacao numeric(12),
  valor_liquido           numeric(15,2)
);

-- Settlement transactions between receivables and payables.
CREATE TABLE IF NOT EXISTS xelpa_fin.transacao_receber_pagar (
  id_transacao_liquidacao numeric(12),
  valor_liquido           numeric(15,2)
);

-- Settlement transactions of receivables.
CREATE TABLE IF NOT EXISTS xelpa_fin.transacao_titulo_receber (
  id_transacao_liquidacao numeric(12),
  valor_liquido           numeric(15,2)
);

-- One row per company (the editor payables' query also takes :data_entrada).
CREATE TABLE IF NOT EXISTS xelpa_fin.parametros (
  codigo_empresa                 numeric(12) PRIMARY KEY,
  id_parametro                   numeric(12),
  codigo_empresa_local_tit_pagar numeric(12),
  utiliza_compensacao_financeira numeric(1),
  aprova_titulo_fechamento_nota  numeric(1),
  permite_aprovacao_criador      numeric(1),
  dias_minimo_vencimento         numeric(4),
  dias_vencimento_futuro_pagar   numeric(4),
  altera_titulo_pagar            numeric(1),
  qtde_aprovacao_financeira      numeric(4),
  ocorrencia_adiantamento        numeric(12),
  enviar_email_boleto            numeric(1),
  imprime_comprovante_entrega    numeric(1),
  caminho_imagens_cobrebemx      varchar,
  id_auto_texto                  numeric(12),
  id_processo_notificacao        numeric(12)
);

-- Minimum due days per commitment.
CREATE TABLE IF NOT EXISTS xelpa_fin.parametros_empenho (
  id_parametro           numeric(12),
  codigo_empenho         numeric(12),
  dias_minimo_vencimento numeric(4)
);

-- Collection settings of an account (slip "avulsa" text).
CREATE TABLE IF NOT EXISTS xelpa_fin.parametros_cobranca (
  sequencial_conta_corrente numeric(12),
  codigo_operacao_daycoval  varchar,
  codigo_daycoval           varchar,
  digito_daycoval           varchar(2)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_fin.adiantamento_fornecedor,
  xelpa_fin.adiantamento_resarcimento, xelpa_fin.agencia, xelpa_fin.banco,
  xelpa_fin.banco_produto_financeiro, xelpa_fin.carteira, xelpa_fin.cep, xelpa_fin.cidade,
  xelpa_fin.cliente, xelpa_fin.config_boleto, xelpa_fin.conta_corrente,
  xelpa_fin.conta_corrente_agente, xelpa_fin.conta_corrente_entidade, xelpa_fin.contrato,
  xelpa_fin.contrato_cambio, xelpa_fin.conversao_titulo_pagar, xelpa_fin.credenciadora_cartao,
  xelpa_fin.custo_titulo_pagar, xelpa_fin.divergencia_homologacao_boleto,
  xelpa_fin.especie_cobranca, xelpa_fin.especie_comissao, xelpa_fin.especie_movimento,
  xelpa_fin.especie_titulo, xelpa_fin.especie_titulo_usuario, xelpa_fin.estorno_pagamento,
  xelpa_fin.estorno_pagamento_titulo, xelpa_fin.forma_analise_credito, xelpa_fin.historico_bancario,
  xelpa_fin.historico_cancelamento_liquida, xelpa_fin.historico_cancelamento_pagfor,
  xelpa_fin.historico_conciliacao_extrato, xelpa_fin.historico_homologacao,
  xelpa_fin.historico_ocorrencia, xelpa_fin.homologacao_boleto, xelpa_fin.indice, xelpa_fin.indice_valor,
  xelpa_fin.instrucao_banco, xelpa_fin.instrucao_cliente, xelpa_fin.item_conversao_pagar,
  xelpa_fin.item_pagamento_eletronico, xelpa_fin.local_entrega, xelpa_fin.movimento_bancario,
  xelpa_fin.ocorrencia_logistica, xelpa_fin.ocorrencia_pagar, xelpa_fin.pagamento_eletronico,
  xelpa_fin.pagamento_fatura, xelpa_fin.pagamento_tit_com_adiantamento, xelpa_fin.pagamento_titulo,
  xelpa_fin.parametro_local_cobranca, xelpa_fin.produto_financeiro, xelpa_fin.recebimento_fatura,
  xelpa_fin.regiao_venda, xelpa_fin.relacionamento_titulo_receber, xelpa_fin.representante,
  xelpa_fin.tipo_baixa, xelpa_fin.tipo_cliente, xelpa_fin.tipo_codbar, xelpa_fin.tipo_comissao,
  xelpa_fin.tipo_contrato, xelpa_fin.titulo_pagar, xelpa_fin.titulo_pagar_anexos,
  xelpa_fin.titulo_pagar_aprovacao, xelpa_fin.titulo_pagar_modalidade, xelpa_fin.titulo_receber,
  xelpa_fin.titulo_receber_boleto, xelpa_fin.transacao_baixas_efetuadas,
  xelpa_fin.transacao_receber_pagar, xelpa_fin.transacao_titulo_receber, xelpa_fin.parametros,
  xelpa_fin.parametros_empenho, xelpa_fin.parametros_cobranca
  TO xelpa_user;
GRANT USAGE, SELECT ON SEQUENCE xelpa_fin.sq_titulo_pagar, xelpa_fin.sq_custo_titulo_pagar,
  xelpa_fin.sq_titulo_pagar_modalidade, xelpa_fin.sq_historico_ocorrencia,
  xelpa_fin.sq_titulo_pagar_anexos, xelpa_fin.sq_tipo_codbar, xelpa_fin.sq_config_boleto,
  xelpa_fin.sq_banco_produto_financeiro, xelpa_fin.sq_histor_conciliacao_extrato,
  xelpa_fin.sq_titulo_receber_boleto, xelpa_fin.sq_historico_homologacao
  TO xelpa_user;
