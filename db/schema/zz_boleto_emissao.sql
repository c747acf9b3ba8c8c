-- The slip settings of a collection account that the slip issue run prints on each slip: its
-- wallet, the assignor's and beneficiary's names and address as printed, the acceptance, the
-- document species, the registered-collection switch and the bank's own fields. Null keeps the
-- slip's defaults (not accepted, registered, identifier 4, responsibility "B", CIP "000").
ALTER TABLE xelpa_fin.conta_corrente
  ADD COLUMN IF NOT EXISTS carteira varchar(5) REFERENCES xelpa_fin.carteira (carteira),
  ADD COLUMN IF NOT EXISTS aceite_cobranca varchar(1),
  ADD COLUMN IF NOT EXISTS especie_boleto varchar(5),
  ADD COLUMN IF NOT EXISTS cobranca_registrada numeric(1),
  ADD COLUMN IF NOT EXISTS tipo_identificador_boleto numeric(1),
  ADD COLUMN IF NOT EXISTS boleto_responsabilidade varchar(1),
  ADD COLUMN IF NOT EXISTS cip varchar(3),
  ADD COLUMN IF NOT EXISTS uso_banco_cobranca varchar(10),
  ADD COLUMN IF NOT EXISTS identificacao_empresa_cobranca varchar(20),
  ADD COLUMN IF NOT EXISTS codigo_convenio_pagamento varchar(20),
  ADD COLUMN IF NOT EXISTS imprime_digito_verificador numeric(1),
  ADD COLUMN IF NOT EXISTS nosso_numero_regra_padrao numeric(1),
  ADD COLUMN IF NOT EXISTS linha_digitavel_recib_pagador varchar(1),
  ADD COLUMN IF NOT EXISTS nome_cedente varchar,
  ADD COLUMN IF NOT EXISTS nome_beneficiario varchar,
  ADD COLUMN IF NOT EXISTS imprime_endereco_cedente numeric(1),
  ADD COLUMN IF NOT EXISTS endereco_cedente varchar,
  ADD COLUMN IF NOT EXISTS complemento_cedente varchar,
  ADD COLUMN IF NOT EXISTS imprime_sacador_avalista numeric(1),
  ADD COLUMN IF NOT EXISTS sacador_avalista varchar,
  ADD COLUMN IF NOT EXISTS sacador_avalista_cnpj varchar(18);

-- The title's discount date, printed on its slip.
ALTER TABLE xelpa_fin.titulo_receber ADD COLUMN IF NOT EXISTS data_desconto timestamp(0);

-- The slips stored for a title, newest first (the run reads the newest, and whether one exists).
CREATE INDEX IF NOT EXISTS titulo_receber_boleto_titulo
  ON xelpa_fin.titulo_receber_boleto (sequencial_titulo_receber, data_criacao DESC);
CREATE INDEX IF NOT EXISTS entidade_email_entidade ON xelpa_ven.entidade_email (id_entidade, tipo_mail);
-- A title's invoices and an invoice's titles: the run's selection by invoice and its lookups.
CREATE INDEX IF NOT EXISTS relacionamento_titulo_receber_titulo
  ON xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber);
CREATE INDEX IF NOT EXISTS relacionamento_titulo_receber_nota
  ON xelpa_fin.relacionamento_titulo_receber (sequencial_nota_saida);
