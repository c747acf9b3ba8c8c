-- Fiscal schema: companies, accounting inconsistencies.
CREATE SCHEMA IF NOT EXISTS xelpa_fis;
GRANT USAGE ON SCHEMA xelpa_fis TO xelpa_user;

-- Companies.
CREATE TABLE xelpa_fis.empresa (
  codigo_empresa               numeric(12) PRIMARY KEY,
  razao_social                 varchar,
  nome_fantasia                varchar,
  cgc                          varchar(18),
  inscricao_estadual           varchar(20),
  inscricao_municipal          varchar(20),
  cnae                         varchar(10),
  tipo_pessoa                  varchar(1),
  uf                           varchar(2),
  endereco                     varchar,
  numero                       varchar(10),
  bairro                       varchar,
  cep                          varchar(10),
  cidade                       varchar,
  fone                         varchar(20),
  logotipo                     bytea,
  ramo_atividade               varchar(4),
  sif                          varchar(10),
  id_pais                      numeric(12),
  codigo_objeto_custo          numeric(12),
  codigo_indice                numeric(12),
  regime_tributario            numeric(4),
  mail_faturamento_saida       varchar,
  email_financeiro             varchar,
  deduz_icms_pis               numeric(1),
  deduz_icms_cofins            numeric(1),
  deduz_fecp_base_pis          numeric(1),
  deduz_fecp_base_cofins       numeric(1),
  exige_beneficio_fiscal_icms  numeric(1),
  incidencia_trib_pis_cofins   numeric(4)
);

-- Inconsistencies of a failed online accounting, listed by the error dialog and then deleted
-- whole. Session-private like xelpa.clausula_in (see xelpa.sql): the view shows, and the
-- dialog's DELETE removes, only the rows of the session that stored them.
CREATE TABLE xelpa_fis.inconsistencia_contabilizacao_dados (
  sessao         varchar(40) NOT NULL DEFAULT xelpa.sessao_atual(),
  codigo_empresa numeric(12),
  data           timestamp(0),
  chave          varchar,
  especie        varchar(10),
  documento      varchar,
  descricao_erro varchar
);
CREATE INDEX inconsistencia_contab_dados_sessao ON xelpa_fis.inconsistencia_contabilizacao_dados (sessao);

CREATE VIEW xelpa_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
  FROM xelpa_fis.inconsistencia_contabilizacao_dados
 WHERE sessao = xelpa.sessao_atual();

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA xelpa_fis TO xelpa_user;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA xelpa_fis TO xelpa_user;
REVOKE ALL ON xelpa_fis.inconsistencia_contabilizacao_dados FROM xelpa_user;

-- xelpa.empresas_permitidas belongs to the base schema but reads the companies, so it is created
-- here, after them. A superuser and the schema owner XELPA see every company; any other user sees
-- the companies that xelpa.usuario_empresa lists for him (none when he has no row). A security
-- barrier, like the session views: the reader's own conditions never see the other companies.
CREATE OR REPLACE FUNCTION xelpa.ve_todas_empresas()
RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT upper(session_user) = 'XELPA'
      OR EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = session_user AND r.rolsuper);
$$;

CREATE VIEW xelpa.empresas_permitidas WITH (security_barrier) AS
SELECT e.codigo_empresa
  FROM xelpa_fis.empresa e
 WHERE xelpa.ve_todas_empresas()
    OR EXISTS (SELECT 1
                 FROM xelpa.usuario_empresa u
                WHERE u.usuario = upper(session_user)
                  AND u.codigo_empresa = e.codigo_empresa);
GRANT SELECT ON xelpa.empresas_permitidas TO xelpa_user;
REVOKE INSERT, UPDATE, DELETE ON xelpa.empresas_permitidas FROM xelpa_user;

-- Tables of the invoice module's wider schema (from the design reference)

CREATE SEQUENCE IF NOT EXISTS xelpa_fis.sq_localizacao_bem;
CREATE SEQUENCE IF NOT EXISTS xelpa_fis.sq_layout_nota_fiscal;
CREATE SEQUENCE IF NOT EXISTS xelpa_fis.sq_cte_numero_lote;
CREATE SEQUENCE IF NOT EXISTS xelpa_fis.sq_cte_inutilizacao;
CREATE SEQUENCE IF NOT EXISTS xelpa_fis.sq_cte_carta_frete_emissao;
CREATE SEQUENCE IF NOT EXISTS xelpa_fis.sq_mdfe_numero_lote;
CREATE SEQUENCE IF NOT EXISTS xelpa_fis.sq_mdfe_motorista;
CREATE SEQUENCE IF NOT EXISTS xelpa_fis.sq_mdfe_seguro_averbacao;
-- Fixed assets.
CREATE SEQUENCE IF NOT EXISTS xelpa_fis.sq_bem;
GRANT USAGE, SELECT ON SEQUENCE xelpa_fis.sq_bem TO xelpa_user;

-- ICMS assessment periods.
CREATE TABLE IF NOT EXISTS xelpa_fis.apuracao_icms (
  codigo_empresa  numeric(12),
  data_inicial    timestamp(0),
  data_final      timestamp(0),
  data_fechamento timestamp(0)
);

-- PIS/COFINS assessment periods.
CREATE TABLE IF NOT EXISTS xelpa_fis.apuracao_pis_cofins (
  codigo_empresa  numeric(12),
  data_inicial    timestamp(0),
  data_final      timestamp(0),
  data_fechamento timestamp(0)
);

-- PIS/COFINS credit bases allowed per CFOP.
CREATE TABLE IF NOT EXISTS xelpa_fis.base_credito_cfop (
  codigo_base_credito      varchar(3),
  codigo_natureza_operacao numeric(6)
);

-- PIS/COFINS credit bases.
CREATE TABLE IF NOT EXISTS xelpa_fis.base_credito_pis_cofins (
  codigo_credito varchar(3) PRIMARY KEY,
  descricao      varchar
);

-- Fixed assets.
CREATE TABLE IF NOT EXISTS xelpa_fis.bem (
  id_bem                      numeric(12) PRIMARY KEY,
  codigo_bem                  numeric(12),
  codigo_empresa              numeric(12),
  sequencial_item_entrada     numeric(12),
  descricao                   varchar,
  complemento                 varchar,
  id_categoria                numeric(12),
  id_marca_bem                numeric(12),
  id_modelo_bem               numeric(12),
  numero_serie                varchar,
  valor_aquisicao             numeric(15,2),
  valor_base_depreciacao      numeric(15,2),
  valor_depreciacao_acumulada numeric(15,2),
  vida_util                   numeric(4),
  taxa_depreciacao            numeric(7,4),
  codigo_objeto_custo         numeric(12),
  id_local                    numeric(12),
  responsavel                 numeric(12),
  observacao_local            varchar,
  valor_base_ciap             numeric(15,2),
  credita_pis                 numeric(1),
  aliquota_pis                numeric(7,4),
  credita_cofins              numeric(1),
  aliquota_cofins             numeric(7,4),
  numero_parcela_ciap         numeric(4),
  valor_original_ciap         numeric(15,2),
  data_baixa                  timestamp(0)
);

-- Asset categories.
CREATE TABLE IF NOT EXISTS xelpa_fis.categoria (
  id_categoria         numeric(12) PRIMARY KEY,
  descricao            varchar,
  calcular_depreciacao numeric(1),
  taxa_depreciacao     numeric(7,4),
  vida_util            numeric(4)
);

-- CT-e categories.
CREATE TABLE IF NOT EXISTS xelpa_fis.categoria_cte (
  id_categoria_cte               numeric(12) PRIMARY KEY,
  documento_manual               numeric(1),
  documento_emitido_fora_sistema numeric(1)
);

-- NCM classifications.
CREATE TABLE IF NOT EXISTS xelpa_fis.classificacao_fiscal (
  id_classificacao_fiscal      numeric(12) PRIMARY KEY,
  codigo_ncm                   varchar(12),
  codigo_classificacao         varchar,
  possui_excecao_regra_difal   numeric(1),
  forma_calculo_difal          varchar(1),
  credito_presumido_pis_cofins numeric(7,4)
);

-- IVA withholding receipts (designer data of the custom layouts).
CREATE TABLE IF NOT EXISTS xelpa_fis.comprovante_retencao_iva (
  id_relacionamento_retencao_iva numeric(12) PRIMARY KEY,
  numero_comprovante_retencao    varchar(20),
  data_pagamento_fatura          timestamp(0),
  data_criacao                   timestamp(0),
  valor_transacao                numeric(15,2),
  iva_incluido                   numeric(1),
  valor_total_transacao          numeric(15,2),
  valor_retencao5                numeric(15,2),
  valor_retencao10               numeric(15,2),
  valor_total_retencao           numeric(15,2),
  id_layout_comprovante_retencao numeric(12),
  codigo_empresa                 numeric(12),
  codigo_fornecedor              numeric(12),
  codigo_indice                  numeric(12)
);

-- Chart of accounts.
CREATE TABLE IF NOT EXISTS xelpa_fis.conta_contabil (
  codigo_conta_contabil     numeric(12) PRIMARY KEY,
  conta                     varchar(30),
  classificacao             varchar(30),
  descricao                 varchar,
  ativa                     numeric(1),
  possui_centro_custo       numeric(1),
  codigo_empresa            numeric(12),
  codigo_grupo_empenho      numeric(12),
  codigo_conta_contabil_pai numeric(12)
);

-- Cost objects allowed per account (count = POSSUI_OBJETO_CUSTO).
CREATE TABLE IF NOT EXISTS xelpa_fis.conta_contabil_objeto_custo (
  codigo_conta_contabil numeric(12),
  codigo_objeto_custo   numeric(12),
  PRIMARY KEY (codigo_conta_contabil, codigo_objeto_custo)
);

-- Billing-date control per company.
CREATE TABLE IF NOT EXISTS xelpa_fis.controle_data_faturamento (
  data_faturamento timestamp(0),
  codigo_empresa   numeric(12),
  situacao         varchar(1)
);

-- Stamp numbers (country 5860).
CREATE TABLE IF NOT EXISTS xelpa_fis.controle_timbrado (
  id_controle_timbrado numeric(12) PRIMARY KEY,
  codigo_fornecedor    numeric(12),
  numero_timbrado      varchar(20),
  data_validade        timestamp(0)
);

-- Conhecimentos de transporte (CT-e), own and imported.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte (
  id_cte                        numeric(12) PRIMARY KEY,
  numero_documento              numeric(12),
  serie                         varchar(3),
  especie                       varchar(10),
  modelo_documento_fiscal       varchar(2),
  chave_acesso                  varchar(44),
  data_emissao                  timestamp(0),
  codigo_empresa                numeric(12),
  situacao                      varchar(1),
  fechado                       numeric(1),
  forma_emissao                 numeric(4),
  contingencia_data             timestamp(0),
  contingencia_justificativa    varchar,
  usuario_criacao               varchar(30),
  usuario_transmissao           varchar(30),
  arquivo_cte                   text,
  arquivo_tx2                   text,
  numero_protocolo              varchar(20),
  data_autorizacao              timestamp(0),
  numero_protocolo_cancelamento varchar(20),
  justificativa_cancelamento    varchar(255),
  usuario_cancelamento          varchar(30),
  xml_cancelamento              text,
  data_cancelamento             timestamp(0),
  observacoes_gerais            varchar,
  tipo_cte                      numeric(4),
  id_cte_substituido            numeric(12),
  versao_modal                  varchar(5),
  tomador_papel                 numeric(4),
  id_categoria_cte              numeric(12),
  valor_prestacao_servico_total numeric(15,2),
  valor_total_carga             numeric(15,2),
  cte_importado_terceiro        numeric(1),
  emissor_doc_anterior_papel    numeric(4),
  retirada_diferente            numeric(1),
  subcontratado_adiantamento    numeric(15,2),
  subcontratado_id_entidade     numeric(12),
  id_entidade_email             numeric(12),
  emitente_id_entidade          numeric(12),
  remetente_id_entidade         numeric(12),
  remetente_razao_social        varchar,
  expedidor_id_entidade         numeric(12),
  expedidor_razao_social        varchar,
  recebedor_id_entidade         numeric(12),
  recebedor_razao_social        varchar,
  destinatario_id_entidade      numeric(12),
  destinatario_razao_social     varchar,
  tomador_id_entidade           numeric(12),
  tomador_razao_social          varchar
);

-- Cargo quantities of a CT-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_carga (
  id_cte         numeric(12),
  quantidade     numeric(15,4),
  codigo_unidade varchar(2),
  tipo_medida    varchar
);

-- Freight letters of a CT-e (subcontracting).
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_carta_frete (
  sequencial_carta_frete numeric(12) PRIMARY KEY,
  id_cte                 numeric(12),
  numero                 numeric(12),
  ciot                   varchar(20),
  valor_subcontratacao   numeric(15,2),
  total_subcontratacao   numeric(15,2),
  quantidade_entregue    numeric(15,4),
  percentual_tolerancia  numeric(7,4),
  tipo_tolerancia        varchar(1),
  outros_descontos       numeric(15,2),
  valor_seguro           numeric(15,2),
  valor_pedagio          numeric(15,2),
  valor_inss             numeric(15,2),
  valor_sest_senat       numeric(15,2),
  valor_irrf             numeric(15,2)
);

-- Printing log of freight letters (applied at once after post).
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_carta_frete_emissao (
  id_cte_carta_frete_emissao numeric(12) PRIMARY KEY,
  id_cte_carta_frete         numeric(12),
  usuario                    varchar(30),
  data                       timestamp(0)
);

-- Complemented CT-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_complemento (
  id_cte_complemento         numeric(12) PRIMARY KEY,
  id_cte                     numeric(12),
  chave_acesso_complementado varchar(44)
);

-- Components of a complement.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_complemento_componente (
  id_cte_complemento numeric(12),
  nome               varchar,
  valor              numeric(15,2)
);

-- Value components of a CT-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_componente_transporte (
  id_cte numeric(12),
  nome   varchar,
  valor  numeric(15,2)
);

-- Previous-document keys of a CT-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_docanterior (
  id_cte       numeric(12),
  chave_acesso varchar(44)
);

-- Documents carried by a CT-e (models 01, 04, 55, 00, 10, 99: key, PIN, series, number, dates,
-- values, CFOP, pick-up data; key order).
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_documento (
  id_cte           numeric(12),
  modelo           varchar(2),
  chave_acesso     varchar(44),
  numero_documento numeric(12),
  serie            varchar(3),
  data_emissao     timestamp(0),
  valor_total      numeric(15,2)
);

-- CT-e number voids.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_inutilizacao (
  id_cte_inutilizacao numeric(12) PRIMARY KEY,
  serie               varchar(3),
  numero_inicial      numeric(12),
  numero_final        numeric(12),
  data_criacao        timestamp(0),
  usuario_criacao     varchar(30),
  motivo              varchar(255),
  codigo_empresa      numeric(12),
  numero_protocolo    varchar(20),
  id_entidade_emit    numeric(12)
);

-- Drivers of a CT-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_motorista (
  id_cte numeric(12),
  nome   varchar,
  cpf    varchar(11)
);

-- Cargo insurance of a CT-e; updates use WHERE ID_CTE (every row of the CT-e).
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_seguro (
  id_cte_seguro            numeric(12) PRIMARY KEY,
  id_cte                   numeric(12),
  id_seguradora            numeric(12),
  responsavel_seguro       numeric(4),
  situacao_averbacao       varchar(1),
  origem_averbacao         varchar(1),
  numero_averbacao         varchar(40),
  xml_retorno_averbacao    text,
  usuario_averbacao        varchar(30),
  data_averbacao           timestamp(0),
  xml_retorno_cancelamento text,
  numero_cancelamento      varchar(40),
  usuario_cancelamento     varchar(30),
  data_cancelamento        timestamp(0)
);

-- Service components of a CT-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_servico_componente (
  id_cte numeric(12),
  nome   varchar,
  valor  numeric(15,2)
);

-- Receivables of a CT-e (> 0 received blocks a cancellation).
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_titulo_receber (
  id_cte                    numeric(12),
  sequencial_titulo_receber numeric(12)
);

-- Toll vouchers of a CT-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_vale_pedagio (
  id_cte           numeric(12),
  cnpj_fornecedor  varchar(18),
  cnpj_responsavel varchar(18),
  numero_compra    varchar(20)
);

-- Vehicles of a CT-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_veiculo (
  id_cte                numeric(12),
  renavam               varchar(11),
  placa_veiculo         varchar(8),
  tara                  numeric(15,4),
  capacidade_kg         numeric(15,4),
  capacidade_m3         numeric(15,4),
  tipo_rodado           varchar(2),
  tipo_carroceria       varchar(2),
  tipo_proprietario     varchar(1),
  proprietario_cpf_cnpj varchar(18),
  rntrc_proprietario    varchar(20),
  proprietario_nome     varchar,
  proprietario_ie       varchar(20),
  uf                    varchar(2)
);

-- Trips.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_viagem (
  id_cte_viagem  numeric(12) PRIMARY KEY,
  data_emissao   timestamp(0),
  subcontratacao numeric(1),
  cnpj_emitente  varchar(18)
);

-- Fuel orders of a trip.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_viagem_abastecimento (
  id_cte_viagem_abastecimento numeric(12) PRIMARY KEY,
  id_cte_viagem               numeric(12),
  codigo_ordem_abastecimento  numeric(12),
  codigo_fornecedor           numeric(12),
  completar_tanque            numeric(1),
  quantidade                  numeric(15,4),
  id_entidade_gerente         numeric(12),
  data_cancelamento           timestamp(0),
  usuario_cancelamento        varchar(30),
  sequencial_nota_entrada     numeric(12)
);

-- Trip expenses of a supplier; linked to an item's cost row.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_viagem_despesa (
  id_cte_viagem_despesa        numeric(12) PRIMARY KEY,
  id_cte_viagem                numeric(12),
  codigo_fornecedor            numeric(12),
  id_bem                       numeric(12),
  codigo_conta_contabil        numeric(12),
  codigo_objeto_custo          numeric(12),
  despesa_valor                numeric(15,2),
  quantidade                   numeric(15,4),
  id_objeto_custo_item_entrada numeric(12)
);

-- Trip orders: CT-e, outbound invoice, trip, subcontracting values.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_viagem_pedido (
  id_cte_viagem_pedido       numeric(12) PRIMARY KEY,
  id_cte                     numeric(12),
  id_cte_viagem              numeric(12),
  sequencial_nota_saida      numeric(12),
  registro_ciot              varchar(20),
  valor_seguro               numeric(15,2),
  valor_pedagio              numeric(15,2),
  valor_inss                 numeric(15,2),
  valor_sistsenat            numeric(15,2),
  valor_irrf                 numeric(15,2),
  emissor_doc_anterior_papel numeric(4)
);

-- Insurance rows of a trip order.
CREATE TABLE IF NOT EXISTS xelpa_fis.cte_viagem_pedido_seguro (
  id_cte_viagem_pedido_seguro numeric(12) PRIMARY KEY,
  id_cte_viagem_pedido        numeric(12),
  id_seguradora               numeric(12),
  numero_averbacao            varchar(40)
);

-- ICMS benefit CSTs of a company.
CREATE TABLE IF NOT EXISTS xelpa_fis.empresa_beneficio_icms (
  codigo_empresa             numeric(12),
  codigo_situacao_tributaria varchar(3)
);

-- Company → branch companies.
CREATE TABLE IF NOT EXISTS xelpa_fis.filial (
  codigo_empresa        numeric(12),
  codigo_empresa_filial numeric(12),
  coligada              numeric(1)
);

-- Accounting histories.
CREATE TABLE IF NOT EXISTS xelpa_fis.historico (
  id_historico     numeric(12) PRIMARY KEY,
  codigo_historico numeric(12),
  descricao        varchar
);

-- Custom printed-invoice layouts (report templates in the report engine's text format).
CREATE TABLE IF NOT EXISTS xelpa_fis.layout_nota_fiscal (
  id_layout_nota_fiscal numeric(12) PRIMARY KEY,
  descricao             varchar(40),
  layout                text
);

-- Asset locations.
CREATE TABLE IF NOT EXISTS xelpa_fis.local (
  id_local            numeric(12) PRIMARY KEY,
  descricao           varchar,
  codigo_objeto_custo numeric(12)
);

-- Asset location rows of an item.
CREATE TABLE IF NOT EXISTS xelpa_fis.localizacao_bem (
  id_localizacao_bem      numeric(12) PRIMARY KEY,
  sequencial_item_entrada numeric(12),
  codigo_objeto_custo     numeric(12),
  quantidade              numeric(15,4)
);

-- Asset brands.
CREATE TABLE IF NOT EXISTS xelpa_fis.marca_bem (
  id_marca_bem     numeric(12) PRIMARY KEY,
  codigo_marca_bem numeric(12),
  descricao        varchar
);

-- Received-document inbox, filled by the company's document-manager service outside the module.
CREATE TABLE IF NOT EXISTS xelpa_fis.mde_consultaretorno (
  id_mdeconsultaretorno      numeric(12) PRIMARY KEY,
  codigo_empresa             numeric(12),
  chave                      varchar(44),
  situacao_nfe               varchar(20),
  serie                      varchar(3),
  nnf                        numeric(12),
  cnpj_emitente              varchar(18),
  nome_emitente              varchar,
  valor_total                numeric(15,2),
  dhemi                      varchar(30),
  data_autorizacao           timestamp(0),
  handle                     varchar,
  nsu                        varchar(20),
  tipo_consulta              varchar(3),
  xml_download               char(1),
  arquivo_xml_invalido       numeric(1),
  cienciaoperacao_confirmada numeric(1),
  ignorar_importacao         numeric(1)
);

-- Downloaded XML of a received document.
CREATE TABLE IF NOT EXISTS xelpa_fis.mde_xmlnfe (
  chave            varchar(44) PRIMARY KEY,
  arquivo_xml      text,
  arquivo_zip_nome varchar
);

-- Transport manifests (MDF-e).
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe (
  id_mdfe                       numeric(12) PRIMARY KEY,
  numero_mdfe                   numeric(12),
  serie                         varchar(3),
  chave_acesso                  varchar(44),
  modelo_codigo_documento       varchar(2),
  codigo_empresa                numeric(12),
  sequencial_romaneio           numeric(12),
  id_cte_viagem                 numeric(12),
  data_emissao                  timestamp(0),
  emitente_cnpj                 varchar(18),
  emitente_razao_social         varchar,
  emitente_uf_codigo_ibge       numeric(4),
  emitente_municipio_codigo     numeric(12),
  emitente_id_entidade          numeric(12),
  veiculo1_placa                varchar(8),
  total_valor_mercadoria_transp numeric(15,2),
  total_quantidade_cte          numeric(4),
  total_quantidade_ct           numeric(4),
  total_quantidade_nfe          numeric(4),
  total_quantidade_nf           numeric(4),
  usuario_criacao               varchar(30),
  situacao_fechamento           varchar(1),
  situacao_mdfe                 varchar(1),
  forma_emissao                 numeric(4),
  contingencia_data             timestamp(0),
  contingencia_justificativa    varchar,
  usuario_transmissao           varchar(30),
  arquivo_tx2                   text,
  data_autorizacao              timestamp(0),
  numero_protocolo              varchar(20),
  arquivo_mdfe                  text,
  data_encerramento             timestamp(0),
  numero_protocolo_encerramento varchar(20),
  usuario_encerramento          varchar(30),
  usuario_cancelamento          varchar(30),
  xml_cancelamento              text,
  data_cancelamento             timestamp(0),
  numero_protocolo_cancelamento varchar(20),
  justificativa_cancelamento    varchar(255),
  informacao_complementar       varchar
);

-- CIOT of an MDF-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_ciot (
  id_mdfe               numeric(12),
  registro_ciot         varchar(20),
  cnpj_responsavel_ciot varchar(18)
);

-- Components of a freight payment.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_componentes_pag_frete (
  id_mdfe          numeric(12),
  tipo_componente  varchar(2),
  valor_componente numeric(15,2)
);

-- Contracting parties.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_contratante (
  id_mdfe               numeric(12),
  cpf_contratante       varchar(11),
  cnpj_contratante      varchar(14),
  nome_contratante      varchar,
  id_estrangeiro        varchar(20),
  numero_contrato       varchar(20),
  valor_global_contrato numeric(15,2)
);

-- Documents of an MDF-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_documento (
  id_mdfe                      numeric(12),
  municipio_descarregamento_id numeric(12),
  modelo_tipo                  numeric(4),
  id_cte                       numeric(12),
  id_nota_fiscal               numeric(12),
  chave_acesso                 varchar(44),
  numero_documento             numeric(12),
  serie                        varchar(3),
  data_emissao                 timestamp(0),
  valor_total_carga            numeric(15,2),
  emitente_cnpj                varchar(18),
  emitente_pin_suframa         varchar(10),
  destinatario_id_entidade     numeric(12)
);

-- Seals.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_lacre (
  id_mdfe numeric(12),
  lacre   varchar(20)
);

-- Loading places.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_local_carregamento (
  id_mdfe          numeric(12),
  municipio_codigo numeric(12),
  municipio_nome   varchar
);

-- Drivers of an MDF-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_motorista (
  id_mdfe_motorista numeric(12) PRIMARY KEY,
  id_mdfe           numeric(12),
  id_entidade       numeric(12),
  nome              varchar,
  cpf               varchar(11)
);

-- Freight payment data.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_pagamento_frete (
  id_mdfe                        numeric(12),
  id_responsavel_pagamento       numeric(12),
  valor_contrato                 numeric(15,2),
  transporte_alto_desempenho     numeric(1),
  tipo_pagamento                 numeric(4),
  chave_pix                      varchar(100),
  codigo_banco                   numeric(12),
  agencia                        varchar(10),
  digito_agencia                 varchar(2),
  cnpj_epef                      varchar(14),
  valor_adiantamento             numeric(15,2),
  permite_antecipar_adiantamento numeric(1),
  antecipacao_parcela            numeric(1)
);

-- Instalments of a freight payment.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_pagamento_prazo (
  id_mdfe         numeric(12),
  data_vencimento timestamp(0),
  valor_contrato  numeric(15,2)
);

-- Insurance of an MDF-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_seguro (
  id_mdfe_seguro     numeric(12) PRIMARY KEY,
  id_mdfe            numeric(12),
  responsavel_seguro numeric(4),
  cnpj_responsavel   varchar(14),
  nome_seguradora    varchar,
  cnpj_seguradora    varchar(14),
  numero_apolice     varchar(20)
);

-- Insurance registrations of an MDF-e; insert and delete commit at once (Q_insereAverbacao,
-- Q_ExcluiAverbacao).
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_seguro_averbacao (
  id_mdfe_seguro_averbacao numeric(12) PRIMARY KEY,
  id_mdfe_seguro           numeric(12),
  numero_averbacao         varchar(40)
);

-- States crossed.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_uf_percurso (
  id_mdfe_uf_percurso numeric(12) PRIMARY KEY,
  id_mdfe             numeric(12),
  uf                  varchar(2)
);

-- Toll vouchers of an MDF-e.
CREATE TABLE IF NOT EXISTS xelpa_fis.mdfe_vale_pedagio (
  id_mdfe                       numeric(12),
  vale_pedagio_fornecedor_cnpj  varchar(14),
  vale_pedagio_responsavel_cnpj varchar(14),
  vale_pedagio_num_comprovante  varchar(20),
  valor                         numeric(15,2),
  tipo                          numeric(4),
  combinacao_veicular           numeric(4)
);

-- NF-e freight modes.
CREATE TABLE IF NOT EXISTS xelpa_fis.modalidade_frete_nfe (
  codigo_modalidade_frete numeric(4) PRIMARY KEY,
  descricao               varchar
);

-- Asset models.
CREATE TABLE IF NOT EXISTS xelpa_fis.modelo_bem (
  id_modelo_bem     numeric(12) PRIMARY KEY,
  codigo_modelo_bem numeric(12),
  descricao         varchar,
  id_marca_bem      numeric(12)
);

-- Fiscal document models.
CREATE TABLE IF NOT EXISTS xelpa_fis.modelo_documento_efd (
  id_modelo_documento_efd numeric(12) PRIMARY KEY,
  codigo                  varchar(2),
  descricao               varchar,
  especie_padrao          varchar(10),
  serie_padrao            varchar(3),
  formato_serie           varchar(20),
  eletronico              numeric(1)
);

-- Countries.
CREATE TABLE IF NOT EXISTS xelpa_fis.pais (
  id_pais      numeric(12) PRIMARY KEY,
  codigo_pais  numeric(12),
  codigo_bacen numeric(12),
  nome         varchar
);

-- Tax types per country.
CREATE TABLE IF NOT EXISTS xelpa_fis.pais_tipo_imposto (
  id_pais             numeric(12),
  codigo_tipo_imposto numeric(4)
);

-- Entry tax rules for ICMS.
CREATE TABLE IF NOT EXISTS xelpa_fis.parametro_imp_ent_icms (
  id_parametro_imp_ent_icms     numeric(12) PRIMARY KEY,
  sequencial_categoria_entrada  numeric(12),
  uf_origem                     varchar(2),
  uf_destino                    varchar(2),
  natureza_estabelecimento      numeric(4),
  enquadramento_estabelecimento numeric(4),
  data_inicial                  timestamp(0),
  data_final                    timestamp(0),
  codigo_natureza_operacao      numeric(6),
  codigo_situacao_tributaria    varchar(3),
  aliquota                      numeric(7,4),
  aliquota_reducao              numeric(7,4),
  perc_st_interno               numeric(7,4),
  perc_st_mva                   numeric(7,4),
  perc_st_reducao               numeric(7,4),
  aliquota_diferimento          numeric(7,4),
  usuario_criacao               varchar(30),
  data_criacao                  timestamp(0),
  usuario_alteracao             varchar(30),
  data_alteracao                timestamp(0),
  id_classificacao_fiscal       numeric(12),
  aliquota_diferencial          numeric(7,4),
  credita_icms                  numeric(1),
  credita_icms_st               numeric(1),
  credita_diferencial_aliquota  numeric(1),
  formato_icms_st_retido        numeric(4),
  aliquota_origem               numeric(7,4),
  aliquota_icms_interno         numeric(7,4),
  difal_forma_calculo           varchar(1)
);

-- Entry tax rules for IPI (select-list order is the contract).
CREATE TABLE IF NOT EXISTS xelpa_fis.parametro_imp_ent_ipi (
  id_parametro_imp_ent_ipi     numeric(12) PRIMARY KEY,
  sequencial_categoria_entrada numeric(12),
  id_entidade                  numeric(12),
  data_inicial                 timestamp(0),
  data_final                   timestamp(0),
  codigo_situacao_tributaria   varchar(3),
  aliquota                     numeric(7,4),
  usuario_criacao              varchar(30),
  data_criacao                 timestamp(0),
  usuario_alteracao            varchar(30),
  data_alteracao               timestamp(0),
  id_classificacao_fiscal      numeric(12),
  credita_ipi                  numeric(1),
  debita_ipi                   numeric(1)
);

-- Entry tax rules for PIS/COFINS (select-list order is the contract).
CREATE TABLE IF NOT EXISTS xelpa_fis.parametro_imp_ent_piscofins (
  id_parametro_imp_ent_piscofins numeric(12) PRIMARY KEY,
  sequencial_categoria_entrada   numeric(12),
  enquadramento_estabelecimento  numeric(4),
  id_entidade                    numeric(12),
  data_inicial                   timestamp(0),
  data_final                     timestamp(0),
  codigo_base_credito            varchar(3),
  codigo_tipo_credito            varchar(3),
  codigo_situacao_tributaria     varchar(3),
  aliquota_pis                   numeric(7,4),
  aliquota_cofins                numeric(7,4),
  credito_presumido              numeric(1),
  usuario_criacao                varchar(30),
  data_criacao                   timestamp(0),
  usuario_alteracao              varchar(30),
  data_alteracao                 timestamp(0),
  id_classificacao_fiscal        numeric(12),
  credita_pis                    numeric(1),
  credita_cofins                 numeric(1)
);

-- Users allowed to reprint freight letters.
CREATE TABLE IF NOT EXISTS xelpa_fis.parametros_usuario_2via (
  usuario varchar(30) PRIMARY KEY
);

-- REINF processes.
CREATE TABLE IF NOT EXISTS xelpa_fis.reinf_processo (
  id_reinf_processo    numeric(12) PRIMARY KEY,
  numero_processo      varchar(30),
  codigo_tipo_processo numeric(4),
  codigo_empresa       numeric(12),
  inicio_validade      timestamp(0),
  fim_validade         timestamp(0)
);

-- Suspensions of a REINF process.
CREATE TABLE IF NOT EXISTS xelpa_fis.reinf_processo_suspensao (
  id_reinf_processo_suspensao numeric(12) PRIMARY KEY,
  id_reinf_processo           numeric(12),
  codigo_suspensao            varchar(20),
  codigo_indicativo_suspensao varchar(2),
  data_decisao                timestamp(0)
);

-- Insurers and their registration web service.
CREATE TABLE IF NOT EXISTS xelpa_fis.seguradora (
  id_seguradora                numeric(12) PRIMARY KEY,
  utiliza_web_service          numeric(1),
  codigo_atm                   varchar(20),
  usuario_web_service          varchar,
  senha_web_service            varchar,
  bo_enviar_averbacao_pendente numeric(1),
  numero_dia_envio             numeric(4)
);

-- ICMS CST (also the IVA "rubro").
CREATE TABLE IF NOT EXISTS xelpa_fis.situacao_tributaria (
  codigo_situacao_tributaria varchar(3) PRIMARY KEY,
  descricao                  varchar,
  codigo_tipo_tributacao     numeric(4),
  diferimento                numeric(1),
  codigo_tipo_diferimento    numeric(4),
  substituicao_tributaria    numeric(1),
  codigo_tipo_reducao        numeric(4)
);

-- IPI CST.
CREATE TABLE IF NOT EXISTS xelpa_fis.situacao_tributaria_ipi (
  codigo_situacao_ipi     varchar(3) PRIMARY KEY,
  descricao               varchar,
  operacao                varchar(1),
  codigo_tipo_tributacao  numeric(4),
  tributado_aliquota_zero numeric(1)
);

-- PIS/COFINS CST.
CREATE TABLE IF NOT EXISTS xelpa_fis.situacao_tributaria_pis_cofins (
  codigo_situacao_pis_cofins     varchar(3) PRIMARY KEY,
  descricao                      varchar,
  operacao                       varchar(1),
  codigo_tipo_tributacao         numeric(4),
  tributado_aliquota_zero        numeric(1),
  permite_pessoa_fisica          numeric(1),
  incide_custo_medio             numeric(1),
  aliq_pis_nao_cumulativo        numeric(7,4),
  aliq_pis_cumulativo            numeric(7,4),
  aliq_cofins_nao_cumulativo     numeric(7,4),
  aliq_cofins_cumulativo         numeric(7,4),
  possui_excecao_base_pis_cofins numeric(1),
  deduz_icms_base_pis            numeric(1),
  deduz_icms_base_cofins         numeric(1),
  deduz_fecp_base_pis            numeric(1),
  deduz_fecp_base_cofins         numeric(1)
);

-- PIS/COFINS credit types allowed per CFOP (smallest = default).
CREATE TABLE IF NOT EXISTS xelpa_fis.tipo_credito_cfop (
  codigo_tipo_credito      varchar(3),
  codigo_natureza_operacao numeric(6)
);

-- PIS/COFINS credit types.
CREATE TABLE IF NOT EXISTS xelpa_fis.tipo_credito_pis_cofins (
  codigo_credito varchar(3) PRIMARY KEY,
  descricao      varchar
);

-- Tax types.
CREATE TABLE IF NOT EXISTS xelpa_fis.tipo_imposto (
  codigo_tipo_imposto           numeric(4) PRIMARY KEY,
  descricao                     varchar,
  entrada                       numeric(1),
  retencao_fonte                numeric(1),
  incluir_dirf                  numeric(1),
  tipo_aliquota_imp_retencao    varchar(1),
  aliquota_fixa_imp_retencao    numeric(7,4),
  base_calculo_cumulativa       numeric(1),
  permitir_todas_categorias     numeric(1),
  gera_titulo_pagar             numeric(1),
  considera_valor_financeiro    numeric(1),
  reinf_retencao_previdenciaria numeric(1),
  reinf_aliquota_principal      numeric(7,4),
  reinf_aliquota_cprb           numeric(7,4),
  reinf_aliquota_15_anos        numeric(7,4),
  reinf_aliquota_20_anos        numeric(7,4),
  reinf_aliquota_25_anos        numeric(7,4),
  permitir_aliquotas_diversas   numeric(1)
);

-- Tax types allowed per entry category.
CREATE TABLE IF NOT EXISTS xelpa_fis.tipo_imposto_categoria_entrada (
  codigo_tipo_imposto          numeric(4),
  sequencial_categoria_entrada numeric(12)
);

-- Withholding codes allowed per tax type.
CREATE TABLE IF NOT EXISTS xelpa_fis.tipo_imposto_ret_permitido (
  codigo_tipo_imposto   numeric(4),
  id_tipo_retencao_irrf numeric(12)
);

-- Payable configuration per tax type and company.
CREATE TABLE IF NOT EXISTS xelpa_fis.tipo_imposto_titulo (
  codigo_tipo_imposto numeric(4),
  codigo_empresa      numeric(12)
);

-- EFD item type of a material.
CREATE TABLE IF NOT EXISTS xelpa_fis.tipo_item_efd (
  tipo_item       varchar(2),
  codigo_material numeric(12)
);

-- Withholding codes.
CREATE TABLE IF NOT EXISTS xelpa_fis.tipo_retencao_irrf (
  id_tipo_retencao_irrf numeric(12) PRIMARY KEY,
  codigo_retencao       varchar(10),
  descricao             varchar
);

-- Tax rows of outbound invoices.
CREATE TABLE IF NOT EXISTS xelpa_fis.tributacao_saida (
  sequencial_nota_saida    numeric(12),
  codigo_tipo_imposto      numeric(4),
  codigo_tipo_tributacao   numeric(4),
  imposto_debitado         numeric(15,2),
  base_calculo             numeric(15,2),
  aliquota                 numeric(7,4),
  codigo_natureza_operacao numeric(6),
  observacoes              varchar
);

-- Previous-document keys of a trip order.
CREATE TABLE IF NOT EXISTS xelpa_fis.viagem_pedido_docanterior (
  id_cte_viagem_pedido numeric(12),
  chave_acesso         varchar(44)
);

-- Name/value rows.
CREATE TABLE IF NOT EXISTS xelpa_fis.parametro_contabil (
  nome    varchar(60),
  valor_n numeric
);

-- Per company.
CREATE TABLE IF NOT EXISTS xelpa_fis.parametro_livros (
  codigo_empresa numeric(12),
  caminho_base   varchar
);

-- Per company.
CREATE TABLE IF NOT EXISTS xelpa_fis.parametro_retencao_iva (
  codigo_empresa       numeric(12),
  retencao_aliquota_5  numeric(7,4),
  retencao_aliquota_10 numeric(7,4)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE xelpa_fis.apuracao_icms,
  xelpa_fis.apuracao_pis_cofins, xelpa_fis.base_credito_cfop, xelpa_fis.base_credito_pis_cofins,
  xelpa_fis.bem, xelpa_fis.categoria, xelpa_fis.categoria_cte, xelpa_fis.classificacao_fiscal,
  xelpa_fis.comprovante_retencao_iva, xelpa_fis.conta_contabil,
  xelpa_fis.conta_contabil_objeto_custo, xelpa_fis.controle_data_faturamento,
  xelpa_fis.controle_timbrado, xelpa_fis.cte, xelpa_fis.cte_carga, xelpa_fis.cte_carta_frete,
  xelpa_fis.cte_carta_frete_emissao, xelpa_fis.cte_complemento,
  xelpa_fis.cte_complemento_componente, xelpa_fis.cte_componente_transporte,
  xelpa_fis.cte_docanterior, xelpa_fis.cte_documento, xelpa_fis.cte_inutilizacao,
  xelpa_fis.cte_motorista, xelpa_fis.cte_seguro, xelpa_fis.cte_servico_componente,
  xelpa_fis.cte_titulo_receber, xelpa_fis.cte_vale_pedagio, xelpa_fis.cte_veiculo,
  xelpa_fis.cte_viagem, xelpa_fis.cte_viagem_abastecimento, xelpa_fis.cte_viagem_despesa,
  xelpa_fis.cte_viagem_pedido, xelpa_fis.cte_viagem_pedido_seguro, xelpa_fis.empresa_beneficio_icms,
  xelpa_fis.filial, xelpa_fis.historico, xelpa_fis.layout_nota_fiscal, xelpa_fis.local,
  xelpa_fis.localizacao_bem, xelpa_fis.marca_bem, xelpa_fis.mde_consultaretorno,
  xelpa_fis.mde_xmlnfe, xelpa_fis.mdfe, xelpa_fis.mdfe_ciot, xelpa_fis.mdfe_componentes_pag_frete,
  xelpa_fis.mdfe_contratante, xelpa_fis.mdfe_documento, xelpa_fis.mdfe_lacre,
  xelpa_fis.mdfe_local_carregamento, xelpa_fis.mdfe_motorista, xelpa_fis.mdfe_pagamento_frete,
  xelpa_fis.mdfe_pagamento_prazo, xelpa_fis.mdfe_seguro, xelpa_fis.mdfe_seguro_averbacao,
  xelpa_fis.mdfe_uf_percurso, xelpa_fis.mdfe_vale_pedagio, xelpa_fis.modalidade_frete_nfe,
  xelpa_fis.modelo_bem, xelpa_fis.modelo_documento_efd, xelpa_fis.pais, xelpa_fis.pais_tipo_imposto,
  xelpa_fis.parametro_imp_ent_icms, xelpa_fis.parametro_imp_ent_ipi,
  xelpa_fis.parametro_imp_ent_piscofins, xelpa_fis.parametros_usuario_2via,
  xelpa_fis.reinf_processo, xelpa_fis.reinf_processo_suspensao, xelpa_fis.seguradora,
  xelpa_fis.situacao_tributaria, xelpa_fis.situacao_tributaria_ipi,
  xelpa_fis.situacao_tributaria_pis_cofins, xelpa_fis.tipo_credito_cfop,
  xelpa_fis.tipo_credito_pis_cofins, xelpa_fis.tipo_imposto,
  xelpa_fis.tipo_imposto_categoria_entrada, xelpa_fis.tipo_imposto_ret_permitido,
  xelpa_fis.tipo_imposto_titulo, xelpa_fis.tipo_item_efd, xelpa_fis.tipo_retencao_irrf,
  xelpa_fis.tributacao_saida, xelpa_fis.viagem_pedido_docanterior, xelpa_fis.parametro_contabil,
  xelpa_fis.parametro_livros, xelpa_fis.parametro_retencao_iva
  TO xelpa_user;
GRANT USAGE, SELECT ON SEQUENCE xelpa_fis.sq_localizacao_bem, xelpa_fis.sq_layout_nota_fiscal,
  xelpa_fis.sq_cte_numero_lote, xelpa_fis.sq_cte_inutilizacao, xelpa_fis.sq_cte_carta_frete_emissao,
  xelpa_fis.sq_mdfe_numero_lote, xelpa_fis.sq_mdfe_motorista, xelpa_fis.sq_mdfe_seguro_averbacao
  TO xelpa_user;

-- Connection types and voltage groups of energy bills (models 06, 28, 29 and 66), as the fiscal
-- books code them.
CREATE VIEW xelpa_fis.v_tipo_ligacao (codigo, descricao) AS
VALUES ('1'::varchar(3), 'Monofásico'::varchar), ('2', 'Bifásico'), ('3', 'Trifásico');
CREATE VIEW xelpa_fis.v_grupo_tensao (codigo, descricao) AS
VALUES ('01'::varchar(3), 'A1 - Alta Tensão (230kV ou mais)'::varchar), ('02', 'A2 - Alta Tensão (88 a 138kV)'),
       ('03', 'A3 - Alta Tensão (69kV)'), ('04', 'A3a - Alta Tensão (30kV a 44kV)'),
       ('05', 'A4 - Alta Tensão (2,3kV a 25kV)'), ('06', 'AS - Alta Tensão Subterrâneo'),
       ('07', 'B1 - Residencial'), ('08', 'B1 - Residencial Baixa Renda'), ('09', 'B2 - Rural'),
       ('10', 'B2 - Cooperativa de Eletrificação Rural'), ('11', 'B2 - Serviço Público de Irrigação'),
       ('12', 'B3 - Demais Classes'), ('13', 'B4a - Iluminação Pública - rede de distribuição'),
       ('14', 'B4b - Iluminação Pública - bulbo de lâmpada');
GRANT SELECT ON xelpa_fis.v_tipo_ligacao, xelpa_fis.v_grupo_tensao TO xelpa_user;

-- Social-security withholding codes of the withholding returns: process types, suspension
-- indicators and the service classification of a withheld service.
CREATE VIEW xelpa_fis.v_reinf_tipo_processo (codigo, descricao) AS
VALUES (1::numeric(4), 'Administrativo'::varchar), (2, 'Judicial');
CREATE VIEW xelpa_fis.v_reinf_indicativo_suspensao (codigo, descricao) AS
VALUES ('01'::varchar(2), 'Liminar em Mandado de Segurança'::varchar),
       ('02', 'Depósito Judicial do Montante Integral'),
       ('03', 'Depósito Administrativo do Montante Integral'), ('04', 'Antecipação de Tutela'),
       ('05', 'Liminar em Medida Cautelar'),
       ('08', 'Sentença em Mandado de Segurança Favorável ao Contribuinte'),
       ('09', 'Sentença em Ação Ordinária Favorável ao Contribuinte e Confirmada pelo TRF'),
       ('10', 'Acórdão do TRF Favorável ao Contribuinte'),
       ('11', 'Acórdão do STJ em Recurso Especial Favorável ao Contribuinte'),
       ('12', 'Acórdão do STF em Recurso Extraordinário Favorável ao Contribuinte'),
       ('13', 'Sentença 1ª instância não transitada em julgado com efeito suspensivo'),
       ('90', 'Decisão Definitiva a favor do contribuinte'), ('92', 'Sem suspensão da exigibilidade');
CREATE VIEW xelpa_fis.v_reinf_classificacao_servicos (codigo, descricao) AS
VALUES ('100000001'::varchar(10), 'Limpeza, conservação ou zeladoria'::varchar),
       ('100000002', 'Vigilância ou segurança'), ('100000003', 'Construção civil'),
       ('100000004', 'Serviços de natureza rural'), ('100000005', 'Digitação'),
       ('100000006', 'Preparação de dados para processamento'), ('100000007', 'Acabamento'),
       ('100000008', 'Embalagem'), ('100000009', 'Acondicionamento'), ('100000010', 'Cobrança'),
       ('100000011', 'Coleta ou reciclagem de lixo ou de resíduos'), ('100000012', 'Copa'),
       ('100000013', 'Hotelaria'), ('100000014', 'Corte e ligação de serviços públicos'),
       ('100000015', 'Distribuição'), ('100000016', 'Treinamento e ensino'),
       ('100000017', 'Entrega de contas e de documentos'), ('100000018', 'Ligação de medidores'),
       ('100000019', 'Leitura de medidores'),
       ('100000020', 'Manutenção de instalações, de máquinas ou de equipamentos'), ('100000021', 'Montagem'),
       ('100000022', 'Operação de máquinas, de equipamentos e de veículos'),
       ('100000023', 'Operação de pedágio ou de terminal de transporte'),
       ('100000024', 'Operação de transporte de passageiros'),
       ('100000025', 'Portaria, recepção ou ascensorista'),
       ('100000026', 'Recepção, triagem ou movimentação de materiais'),
       ('100000027', 'Promoção de vendas ou de eventos'), ('100000028', 'Secretaria e expediente'),
       ('100000029', 'Saúde'), ('100000030', 'Telefonia ou telemarketing'),
       ('100000031', 'Trabalho temporário na forma da Lei nº 6.019, de janeiro de 1974');
GRANT SELECT ON xelpa_fis.v_reinf_tipo_processo, xelpa_fis.v_reinf_indicativo_suspensao,
  xelpa_fis.v_reinf_classificacao_servicos TO xelpa_user;
