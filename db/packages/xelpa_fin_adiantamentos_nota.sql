-- The advances an inbound invoice uses and the receivables it compensates.

CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_adiantamento_fornecedor;
CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_titulo_pagar;
CREATE SCHEMA IF NOT EXISTS xelpa_fin_pkg_titulo_receber;

-- What is still open of a receivable: its value until it is settled, 0 afterwards.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_receber.valor_aberto(p_sequencial_titulo_receber numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN r.data_baixa IS NOT NULL THEN 0 ELSE coalesce(r.valor, 0) END
    FROM xelpa_fin.titulo_receber r
   WHERE r.sequencial_titulo_receber = p_sequencial_titulo_receber;
$$;

-- What of an advance the supplier is asked to give back: the value of the refund receivables
-- raised for it (ADIANTAMENTO_RESARCIMENTO); 0 when none.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_adiantamento_fornecedor.valor_ressarcimento(
  p_id_adiantamento_fornecedor numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(sum(r.valor), 0)
    FROM xelpa_fin.adiantamento_resarcimento ar
    JOIN xelpa_fin.titulo_receber r ON r.sequencial_titulo_receber = ar.sequencial_titulo_receber
   WHERE ar.id_adiantamento_fornecedor = p_id_adiantamento_fornecedor;
$$;

-- What of an advance was compensated against receivables outside the invoices; this installation
-- records no such compensation, so nothing.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.valorcompensacaoadiantamento(p_sequencial_titulo_pagar numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT CAST(0 AS numeric) WHERE p_sequencial_titulo_pagar IS NOT NULL;
$$;

-- What is still free of an advance or contract payable for invoices: its value less what invoices
-- already use of it, what was compensated otherwise and what is being refunded.
CREATE OR REPLACE FUNCTION xelpa_fin_pkg_titulo_pagar.valor_livre_adiantamento(p_sequencial_titulo_pagar numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
  SELECT coalesce(t.valor, 0)
         - coalesce((SELECT sum(vn.valor_pago) FROM xelpa_mat.vencimentos_nota vn
                      WHERE vn.sequencial_titulo_pagar = t.sequencial_titulo_pagar), 0)
         - coalesce(xelpa_fin_pkg_titulo_pagar.valorcompensacaoadiantamento(t.sequencial_titulo_pagar), 0)
         - coalesce((SELECT sum(xelpa_fin_pkg_adiantamento_fornecedor.valor_ressarcimento(a.id_adiantamento_fornecedor))
                       FROM xelpa_fin.adiantamento_fornecedor a
                      WHERE a.sequencial_titulo_pagar = t.sequencial_titulo_pagar), 0)
    FROM xelpa_fin.titulo_pagar t
   WHERE t.sequencial_titulo_pagar = p_sequencial_titulo_pagar;
$$;

-- Binding an advance or contract payable to an invoice (its SEQUENCIAL_NOTA_ENTRADA set) records
-- in VENCIMENTOS_NOTA how much of it the invoice uses: what is free of it, up to what the invoice
-- still lacks of its total. An invoice already covered uses nothing of it.
CREATE OR REPLACE FUNCTION xelpa_fin.vincula_adiantamento_nota() RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  v_usado numeric;
BEGIN
  IF EXISTS (SELECT 1 FROM xelpa_mat.vencimentos_nota vn
              WHERE vn.sequencial_nota_entrada = NEW.sequencial_nota_entrada
                AND vn.sequencial_titulo_pagar = NEW.sequencial_titulo_pagar) THEN
    RETURN NEW;
  END IF;
  SELECT least(xelpa_fin_pkg_titulo_pagar.valor_livre_adiantamento(NEW.sequencial_titulo_pagar),
               coalesce(n.valor_total, 0)
               - coalesce((SELECT sum(vn.valor_pago) FROM xelpa_mat.vencimentos_nota vn
                            WHERE vn.sequencial_nota_entrada = n.sequencial_nota_entrada), 0))
    INTO v_usado
    FROM xelpa_mat.nota_entrada n
   WHERE n.sequencial_nota_entrada = NEW.sequencial_nota_entrada;
  IF coalesce(v_usado, 0) > 0 THEN
    INSERT INTO xelpa_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar, codigo_fornecedor,
                                            valor_pago)
    VALUES (NEW.sequencial_nota_entrada, NEW.sequencial_titulo_pagar, NEW.codigo_fornecedor, v_usado);
  END IF;
  RETURN NEW;
END;
$$;

DROP TRIGGER IF EXISTS titulo_pagar_vincula_adiantamento ON xelpa_fin.titulo_pagar;
CREATE TRIGGER titulo_pagar_vincula_adiantamento
  AFTER UPDATE OF sequencial_nota_entrada ON xelpa_fin.titulo_pagar
  FOR EACH ROW WHEN (NEW.sequencial_nota_entrada IS NOT NULL
                     AND NEW.sequencial_nota_entrada IS DISTINCT FROM OLD.sequencial_nota_entrada
                     AND NEW.origem IN ('A', 'T'))
  EXECUTE FUNCTION xelpa_fin.vincula_adiantamento_nota();

GRANT USAGE ON SCHEMA xelpa_fin_pkg_adiantamento_fornecedor, xelpa_fin_pkg_titulo_receber TO xelpa_user;
GRANT EXECUTE ON FUNCTION
  xelpa_fin_pkg_titulo_receber.valor_aberto(numeric),
  xelpa_fin_pkg_adiantamento_fornecedor.valor_ressarcimento(numeric),
  xelpa_fin_pkg_titulo_pagar.valorcompensacaoadiantamento(numeric),
  xelpa_fin_pkg_titulo_pagar.valor_livre_adiantamento(numeric)
  TO xelpa_user;
