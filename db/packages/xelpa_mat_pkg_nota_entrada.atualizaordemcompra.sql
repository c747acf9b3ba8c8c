-- The purchase orders an invoice delivers (XELPA_MAT.ORDEM_COMPRA_ENTREGUE), updated from its items:
-- each material's quantity of the invoice is received on the approved items of that material still
-- open in those orders, in order of order and item, each up to what it still waits for, the last
-- taking what is left; an order whose approved items are all received is written off on the
-- invoice's entry date. The import calls it once, after the deliveries, for an entry before the
-- configured start of the orders' write-off at the close (CONFIG_XELPA.INICIO_BAIXA_OC_FECHAMENTO).
-- The quantities are the items' stock quantities. The caller commits.
CREATE SCHEMA IF NOT EXISTS xelpa_mat_pkg_nota_entrada;
GRANT USAGE ON SCHEMA xelpa_mat_pkg_nota_entrada TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_mat_pkg_nota_entrada.atualizaordemcompra(p_sequencial_nota_entrada numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  WITH recebido AS (
    SELECT i.codigo_material, sum(coalesce(i.quantidade, 0)) AS quantidade
      FROM xelpa_mat.item_entrada i
     WHERE i.sequencial_nota_entrada = p_sequencial_nota_entrada
     GROUP BY i.codigo_material),
  aberto AS (
    SELECT ic.id_item_compra, ic.codigo_material,
           greatest(ic.quantidade - coalesce(ic.quantidade_recebida, 0), 0) AS saldo,
           sum(greatest(ic.quantidade - coalesce(ic.quantidade_recebida, 0), 0))
             OVER (PARTITION BY ic.codigo_material
                   ORDER BY ic.ano_ordem_compra, ic.numero_ordem_compra, ic.id_item_compra) AS acumulado,
           row_number() OVER (PARTITION BY ic.codigo_material
                              ORDER BY ic.ano_ordem_compra DESC, ic.numero_ordem_compra DESC,
                                       ic.id_item_compra DESC) = 1 AS ultimo
      FROM xelpa_mat.ordem_compra_entregue e
      JOIN xelpa_mat.item_compra ic
        ON ic.ano_ordem_compra = e.ano_ordem_compra AND ic.numero_ordem_compra = e.numero_ordem_compra
     WHERE e.sequencial_nota_entrada = p_sequencial_nota_entrada
       AND ic.aprovado = 1 AND coalesce(ic.quantidade_recebida, 0) < ic.quantidade),
  parte AS (
    SELECT a.id_item_compra,
           CASE WHEN a.ultimo THEN greatest(r.quantidade - (a.acumulado - a.saldo), 0)
                ELSE least(a.saldo, greatest(r.quantidade - (a.acumulado - a.saldo), 0)) END AS quantidade
      FROM aberto a
      JOIN recebido r ON r.codigo_material = a.codigo_material),
  item AS (
    UPDATE xelpa_mat.item_compra ic
       SET quantidade_recebida = coalesce(ic.quantidade_recebida, 0) + p.quantidade
      FROM parte p
     WHERE ic.id_item_compra = p.id_item_compra AND p.quantidade > 0
    RETURNING ic.id_item_compra, ic.ano_ordem_compra, ic.numero_ordem_compra, ic.quantidade_recebida)
  UPDATE xelpa_mat.ordem_compra oc
     SET data_baixa = (SELECT n.data_entrada FROM xelpa_mat.nota_entrada n
                        WHERE n.sequencial_nota_entrada = p_sequencial_nota_entrada)
    FROM xelpa_mat.ordem_compra_entregue e
   WHERE e.sequencial_nota_entrada = p_sequencial_nota_entrada
     AND oc.ano_ordem_compra = e.ano_ordem_compra AND oc.numero_ordem_compra = e.numero_ordem_compra
     AND oc.data_baixa IS NULL
     AND NOT EXISTS (
           SELECT 1 FROM xelpa_mat.item_compra ic
             LEFT JOIN item u ON u.id_item_compra = ic.id_item_compra
            WHERE ic.ano_ordem_compra = oc.ano_ordem_compra AND ic.numero_ordem_compra = oc.numero_ordem_compra
              AND ic.aprovado = 1
              AND coalesce(u.quantidade_recebida, ic.quantidade_recebida, 0) < ic.quantidade);
$$;

GRANT EXECUTE ON FUNCTION xelpa_mat_pkg_nota_entrada.atualizaordemcompra(numeric) TO xelpa_user;
