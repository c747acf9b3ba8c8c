-- The per-bank lists the modality editor offers for banks whose launch forms, purposes and service
-- types come from the installation rather than from a fixed table (Banrisul, Safra, Sofisa,
-- SICOOB): one table per list, kept by the installation, read through a view of the name the
-- editor reads. A bank's code may be changed in the bank registry: its lists follow it.

CREATE TABLE IF NOT EXISTS xelpa_fin.descricao_modalidade_pagto (
  codigo_banco          numeric(12) NOT NULL REFERENCES xelpa_fin.banco (codigo_banco) ON DELETE CASCADE ON UPDATE CASCADE,
  modalidade_pagamento  varchar(3) NOT NULL,
  descricao_modalidade  varchar NOT NULL,
  tipo                  varchar(2),
  eviar_observacao      numeric(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_banco, modalidade_pagamento)
);

CREATE TABLE IF NOT EXISTS xelpa_fin.finalidade_doc_pagto (
  codigo_banco             numeric(12) NOT NULL REFERENCES xelpa_fin.banco (codigo_banco) ON DELETE CASCADE ON UPDATE CASCADE,
  finalidade_doc           varchar(5) NOT NULL,
  descricao_finalidade_doc varchar NOT NULL,
  PRIMARY KEY (codigo_banco, finalidade_doc)
);

CREATE TABLE IF NOT EXISTS xelpa_fin.comp_tipo_servico_pagto (
  codigo_banco                numeric(12) NOT NULL REFERENCES xelpa_fin.banco (codigo_banco) ON DELETE CASCADE ON UPDATE CASCADE,
  comp_tipo_servico           varchar(5) NOT NULL,
  descricao_comp_tipo_servico varchar NOT NULL,
  PRIMARY KEY (codigo_banco, comp_tipo_servico)
);

CREATE TABLE IF NOT EXISTS xelpa_fin.finalidade_ted_pagto (
  codigo_banco             numeric(12) NOT NULL REFERENCES xelpa_fin.banco (codigo_banco) ON DELETE CASCADE ON UPDATE CASCADE,
  finalidade_ted           varchar(5) NOT NULL,
  descricao_finalidade_ted varchar NOT NULL,
  PRIMARY KEY (codigo_banco, finalidade_ted)
);

CREATE OR REPLACE VIEW xelpa_fin.v_descricao_modalidade_pagto WITH (security_invoker = true) AS
SELECT modalidade_pagamento, descricao_modalidade, codigo_banco, tipo, eviar_observacao
  FROM xelpa_fin.descricao_modalidade_pagto;

CREATE OR REPLACE VIEW xelpa_fin.v_finalidade_doc_pagto WITH (security_invoker = true) AS
SELECT finalidade_doc, descricao_finalidade_doc, codigo_banco FROM xelpa_fin.finalidade_doc_pagto;

CREATE OR REPLACE VIEW xelpa_fin.v_comp_tipo_servico_pagto WITH (security_invoker = true) AS
SELECT comp_tipo_servico, descricao_comp_tipo_servico, codigo_banco FROM xelpa_fin.comp_tipo_servico_pagto;

CREATE OR REPLACE VIEW xelpa_fin.v_finalidade_ted_pagto WITH (security_invoker = true) AS
SELECT finalidade_ted, descricao_finalidade_ted, codigo_banco FROM xelpa_fin.finalidade_ted_pagto;

GRANT SELECT ON xelpa_fin.descricao_modalidade_pagto, xelpa_fin.finalidade_doc_pagto,
  xelpa_fin.comp_tipo_servico_pagto, xelpa_fin.finalidade_ted_pagto, xelpa_fin.v_descricao_modalidade_pagto,
  xelpa_fin.v_finalidade_doc_pagto, xelpa_fin.v_comp_tipo_servico_pagto, xelpa_fin.v_finalidade_ted_pagto
  TO xelpa_user;
