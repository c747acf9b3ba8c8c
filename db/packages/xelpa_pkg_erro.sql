-- Translation of database error texts into the user's Portuguese text.
--
-- Reading a text: libpq's decorations are dropped first (a leading "ERROR:"/"FATAL:" with an
-- optional SQLSTATE, and everything from the first DETAIL/HINT/CONTEXT/QUERY/STATEMENT/LOCATION/
-- LINE n line on). The remaining message is compared with the rules below, in order; the first
-- rule whose pattern matches gives the text, with the pattern's captures put in its %n$s places.
-- A message no rule knows (among them the messages the routines raise for the user) comes back
-- as it was given, or stripped of its decorations when it had any.
CREATE SCHEMA IF NOT EXISTS xelpa_pkg_erro;
GRANT USAGE ON SCHEMA xelpa_pkg_erro TO xelpa_user;

-- The message without libpq's decorations.
CREATE OR REPLACE FUNCTION xelpa_pkg_erro.mensagem_primaria(p_mensagem text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  SELECT btrim(
           regexp_replace(
             regexp_replace(p_mensagem,
                            '\n[ \t]*(DETAIL|HINT|CONTEXT|QUERY|STATEMENT|LOCATION|LINE [0-9]+):.*$', ''),
             '^\s*(ERROR|ERRO|FATAL|PANIC):\s+([0-9A-Z]{5}:\s+)?', ''),
           E' \t\r\n');
$$;

-- The rules: (order, pattern on the message, text). Patterns are PostgreSQL regular expressions
-- on the server's English texts (lc_messages C); connection texts are found anywhere, because
-- the client puts its own words before libpq's.
CREATE OR REPLACE FUNCTION xelpa_pkg_erro.regras()
RETURNS TABLE (ordem integer, padrao text, texto text)
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
  VALUES
    (10, '^duplicate key value violates unique constraint "([^"]+)"',
         'Registro já cadastrado: já existe um registro com esta chave (%1$s).'),
    (20, '^insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"',
         'Registro relacionado não encontrado: o valor informado não existe no cadastro de origem (%2$s).'),
    (21, '^update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"',
         'Registro não pode ser excluído ou alterado: existem registros dependentes em %3$s (%2$s).'),
    (30, '^null value in column "([^"]+)"',
         'Campo obrigatório não informado: %1$s.'),
    (40, 'violates check constraint "([^"]+)"',
         'Valor inválido: a regra %1$s não foi atendida.'),
    (50, '^value too long for type character(?: varying)?\(([0-9]+)\)',
         'Texto maior que o tamanho permitido para o campo (máximo de %1$s caracteres).'),
    (51, '^numeric field overflow',
         'Número maior que o permitido para o campo.'),
    (52, '^value "(.*)" is out of range for type',
         'Número fora dos limites permitidos: "%1$s".'),
    (53, '^(?:smallint|integer|bigint) out of range',
         'Número fora dos limites permitidos.'),
    (60, '^invalid input syntax for type (?:numeric|integer|bigint|smallint|real|double precision): "(.*)"$',
         'Número inválido: "%1$s".'),
    (61, '^invalid input syntax for type (?:date|time|timestamp)[a-z ]*: "(.*)"$',
         'Data inválida: "%1$s".'),
    (62, '^date/time field value out of range: "(.*)"$',
         'Data inválida: "%1$s".'),
    (63, '^invalid value "(.*)" for "[A-Za-z0-9]+"',
         'Data inválida: "%1$s".'),
    (64, '^(?:date|timestamp) out of range',
         'Data fora dos limites permitidos.'),
    (70, '^permission denied for (?:table|relation|view|materialized view|sequence|schema|function|procedure|routine|database) (.+)$',
         'Usuário sem permissão de acesso a %1$s.'),
    (71, '^(?:permission denied|must be owner of|new row violates row-level security policy)',
         'Usuário sem permissão para esta operação.'),
    (80, 'password authentication failed for user',
         'Usuário ou senha inválidos.'),
    (81, 'server closed the connection unexpectedly|no connection to the server|could not (?:send data to|receive data from) server|terminating connection due to|SSL SYSCALL error|the database system is shutting down',
         'A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.'),
    (82, 'could not connect to server|connection to server .* failed|the database system is starting up',
         'Não foi possível conectar ao banco de dados. Verifique o servidor e tente novamente.'),
    (90, 'deadlock detected',
         'Conflito de bloqueio com outro usuário (deadlock): a operação foi desfeita. Tente novamente.'),
    (91, 'canceling statement due to lock timeout|could not obtain lock on (?:row|relation)',
         'Registro em uso por outro usuário. Tente novamente em instantes.'),
    (92, 'could not serialize access',
         'Registro alterado por outro usuário durante a operação. Tente novamente.'),
    (93, 'canceling statement due to statement timeout',
         'Tempo limite da operação esgotado.'),
    (94, 'canceling statement due to user request',
         'Operação cancelada pelo usuário.'),
    (95, '^division by zero',
         'Divisão por zero.')
$$;

-- The user's text for a raw database error. Null gives Null, a blank text comes back as given.
CREATE OR REPLACE FUNCTION xelpa_pkg_erro.mensagem_erro(p_mensagem text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
AS $$
DECLARE
  v_mensagem text;
  v_regra record;
  v_partes text[];
BEGIN
  IF p_mensagem IS NULL OR btrim(p_mensagem, E' \t\r\n') = '' THEN
    RETURN p_mensagem;
  END IF;
  v_mensagem := xelpa_pkg_erro.mensagem_primaria(p_mensagem);
  FOR v_regra IN SELECT r.padrao, r.texto FROM xelpa_pkg_erro.regras() r ORDER BY r.ordem LOOP
    v_partes := regexp_match(v_mensagem, v_regra.padrao);
    IF v_partes IS NOT NULL THEN
      RETURN format(v_regra.texto, VARIADIC v_partes);
    END IF;
  END LOOP;
  IF v_mensagem = btrim(p_mensagem, E' \t\r\n') THEN
    RETURN p_mensagem;
  END IF;
  RETURN v_mensagem;
END;
$$;

-- Readable text of a server message for the packages' callers: the same translation; Null or
-- blank gives '' (the caller then keeps the text it had).
CREATE OR REPLACE FUNCTION xelpa_pkg_erro.mensagem_pkg(p_mensagem text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT coalesce(nullif(btrim(xelpa_pkg_erro.mensagem_erro(p_mensagem), E' \t\r\n'), ''), ''); $$;
