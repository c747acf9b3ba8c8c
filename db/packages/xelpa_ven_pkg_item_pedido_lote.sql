-- Shipped boxes of sales orders (xelpa_ven.item_pedido_lote) and the master database.
--
-- Stand-ins of the routines the box transfer calls, in every database built from the template
-- (the local one and the master one alike):
--   xelpa_ven_pkg_item_pedido_lote.atualiza_consist_item_recepcao(box): the reception-consistency
--     rows of the box follow it to the order that now owns it;
--   xelpa_ven_pkg_item_pedido_lote.atualiza_item_pedido(item): the item's shipped quantity is the
--     sum of its boxes;
--   xelpa_mat.composicao_virtual(material): 1 for a material marked as a virtual composition.
--
-- The master database is a second database reached through postgres_fdw: its tables appear
-- locally as foreign tables in the schemas master_xelpa_ven and master_xelpa_fin, and their writes
-- take part in the local transaction (the remote transaction commits and rolls back with it).
-- Two objects of the master make its sequence and its routines reachable through a foreign table:
--   xelpa_ven.proximo_item_pedido_lote: one row, the next value of the master's box sequence;
--   xelpa_ven.chamada_master: a row inserted there runs the named routine in the master (inside
--     the remote transaction) and is not kept.
-- xelpa.liga_master(...) makes the link; the database, host, port and login are settings of the
-- installation handed to it as values, never spliced into the statements it runs.

CREATE EXTENSION IF NOT EXISTS postgres_fdw;

ALTER TABLE xelpa_mat.material ADD COLUMN IF NOT EXISTS composicao_virtual numeric(1);

CREATE OR REPLACE FUNCTION xelpa_mat.composicao_virtual(p_codigo_material numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT m.composicao_virtual FROM xelpa_mat.material m
                    WHERE m.codigo_material = p_codigo_material), 0)
$$;

CREATE SCHEMA IF NOT EXISTS xelpa_ven_pkg_item_pedido_lote;
GRANT USAGE ON SCHEMA xelpa_ven_pkg_item_pedido_lote TO xelpa_user;

CREATE OR REPLACE FUNCTION xelpa_ven_pkg_item_pedido_lote.atualiza_consist_item_recepcao(p_id_item_pedido_lote numeric)
RETURNS void LANGUAGE sql AS $$
  UPDATE xelpa_ven.consistencia_item_recepcao c
     SET sequencial_pedido = i.sequencial_pedido
    FROM xelpa_ven.item_pedido_lote l
    JOIN xelpa_ven.item_pedido i ON i.sequencial_item_pedido = l.sequencial_item_pedido
   WHERE l.id_item_pedido_lote = p_id_item_pedido_lote
     AND c.numero_caixa = l.numero_caixa
$$;

CREATE OR REPLACE FUNCTION xelpa_ven_pkg_item_pedido_lote.atualiza_item_pedido(p_sequencial_item_pedido numeric)
RETURNS void LANGUAGE sql AS $$
  UPDATE xelpa_ven.item_pedido i
     SET quantidade_expedido = (SELECT COALESCE(SUM(l.quantidade), 0) FROM xelpa_ven.item_pedido_lote l
                                 WHERE l.sequencial_item_pedido = i.sequencial_item_pedido)
   WHERE i.sequencial_item_pedido = p_sequencial_item_pedido
$$;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA xelpa_ven_pkg_item_pedido_lote TO xelpa_user;

CREATE OR REPLACE VIEW xelpa_ven.proximo_item_pedido_lote AS
SELECT nextval('xelpa_ven.sq_item_pedido_lote') AS id;
GRANT SELECT ON xelpa_ven.proximo_item_pedido_lote TO xelpa_user;

CREATE TABLE IF NOT EXISTS xelpa_ven.chamada_master (
  rotina    varchar(40) NOT NULL,
  argumento numeric
);
GRANT INSERT ON xelpa_ven.chamada_master TO xelpa_user;

-- Only the routines the box transfer calls; any other name is refused.
CREATE OR REPLACE FUNCTION xelpa_ven.executa_chamada_master()
RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  CASE NEW.rotina
    WHEN 'enable_replication_mode' THEN PERFORM xelpa_pkg_rpl.enable_replication_mode();
    WHEN 'disable_replication_mode' THEN PERFORM xelpa_pkg_rpl.disable_replication_mode();
    WHEN 'atualiza_consist_item_recepcao' THEN
      PERFORM xelpa_ven_pkg_item_pedido_lote.atualiza_consist_item_recepcao(NEW.argumento);
    WHEN 'atualiza_item_pedido' THEN
      PERFORM xelpa_ven_pkg_item_pedido_lote.atualiza_item_pedido(NEW.argumento);
    ELSE RAISE EXCEPTION 'Rotina desconhecida no banco mestre: %', NEW.rotina;
  END CASE;
  RETURN NULL;
END $$;

DROP TRIGGER IF EXISTS chamada_master_executa ON xelpa_ven.chamada_master;
CREATE TRIGGER chamada_master_executa BEFORE INSERT ON xelpa_ven.chamada_master
  FOR EACH ROW EXECUTE FUNCTION xelpa_ven.executa_chamada_master();

-- Links this database to the master database: the foreign server "master", one login for every
-- local user, and the master's tables of the box transfer as foreign tables. Run by the
-- installation (a superuser); running it again replaces the link.
CREATE OR REPLACE FUNCTION xelpa.liga_master(p_host text, p_porta text, p_banco text,
                                             p_usuario text, p_senha text)
RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  DROP SCHEMA IF EXISTS master_xelpa_ven CASCADE;
  DROP SCHEMA IF EXISTS master_xelpa_fin CASCADE;
  DROP SERVER IF EXISTS master CASCADE;
  EXECUTE format('CREATE SERVER master FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host %L, port %L, dbname %L)',
                 p_host, p_porta, p_banco);
  EXECUTE format('CREATE USER MAPPING FOR PUBLIC SERVER master OPTIONS (user %L, password %L)',
                 p_usuario, p_senha);
  CREATE SCHEMA master_xelpa_ven;
  CREATE SCHEMA master_xelpa_fin;
  IMPORT FOREIGN SCHEMA xelpa_ven LIMIT TO (pedido, item_pedido, item_pedido_lote, produto, composicao,
    grupo_produto, categoria_pedido, proximo_item_pedido_lote, chamada_master)
    FROM SERVER master INTO master_xelpa_ven;
  IMPORT FOREIGN SCHEMA xelpa_fin LIMIT TO (cliente) FROM SERVER master INTO master_xelpa_fin;
  GRANT USAGE ON SCHEMA master_xelpa_ven, master_xelpa_fin TO xelpa_user;
  GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA master_xelpa_ven TO xelpa_user;
  GRANT SELECT ON ALL TABLES IN SCHEMA master_xelpa_fin TO xelpa_user;
END $$;
REVOKE ALL ON FUNCTION xelpa.liga_master(text, text, text, text, text) FROM PUBLIC;
