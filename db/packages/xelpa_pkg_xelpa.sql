-- Session state of the application: current company, current program, rights flags, user.
--
-- The state lives in session settings (set_config(..., false)): it lasts until the session
-- ends, and, like any setting, a change made inside a transaction that is rolled back is
-- undone with it. Users are the login user in upper case: session_user, not current_user,
-- because the application's SET ROLE xelpa_user changes current_user but not who logged in.
CREATE SCHEMA IF NOT EXISTS xelpa_pkg_xelpa;
GRANT USAGE ON SCHEMA xelpa_pkg_xelpa TO xelpa_user;

-- Makes p_empresa the session's current company (Null clears it).
CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.set_empresa(p_empresa numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT set_config('xelpa.empresa', coalesce(p_empresa::text, ''), false); $$;

-- The session's current company, Null when none was set.
CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.get_empresa()
RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT nullif(current_setting('xelpa.empresa', true), '')::numeric; $$;

-- The program the session works in, as the rights flags see it. Written by the host (or a
-- test) when a screen opens; stored upper case, Null or blank clears it.
CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.set_programa(p_programa varchar)
RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT set_config('xelpa.programa', upper(btrim(coalesce(p_programa, ''))), false); $$;

CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.get_programa()
RETURNS varchar
LANGUAGE sql STABLE
AS $$ SELECT nullif(current_setting('xelpa.programa', true), '')::varchar; $$;

-- The user the cancellation routines act for (they are handed USER). Defaults to the login user.
CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.set_usuario(p_usuario varchar)
RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT set_config('xelpa.usuario', upper(btrim(coalesce(p_usuario, ''))), false); $$;

CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.get_usuario()
RETURNS varchar
LANGUAGE sql STABLE
AS $$ SELECT coalesce(nullif(current_setting('xelpa.usuario', true), ''), upper(session_user))::varchar; $$;

-- Rights flags: 1 = the login user may not insert / update / delete in the current program.
-- Rule: the row of xelpa.permissao_programa for (login user, current program) decides; without
-- one, the user's row for program '*' decides; without either the user may (0).
CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.permissao_atual()
RETURNS xelpa.permissao_programa
LANGUAGE sql STABLE
AS $$
  SELECT p.*
    FROM xelpa.permissao_programa p
   WHERE p.usuario = upper(session_user)
     AND p.programa IN (coalesce(xelpa_pkg_xelpa.get_programa(), '*'), '*')
   ORDER BY (p.programa = '*')
   LIMIT 1;
$$;

CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.get_no_insert()
RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT coalesce((xelpa_pkg_xelpa.permissao_atual()).no_insert, 0); $$;

CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.get_no_update()
RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT coalesce((xelpa_pkg_xelpa.permissao_atual()).no_update, 0); $$;

CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.get_no_delete()
RETURNS numeric
LANGUAGE sql STABLE
AS $$ SELECT coalesce((xelpa_pkg_xelpa.permissao_atual()).no_delete, 0); $$;

-- Administration and tests: store one flag for the login user and the current program ('*' when
-- none is set), keeping the row's other flags. They write xelpa.permissao_programa, which
-- xelpa_user may only read, so an ordinary user gets "permission denied".
CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.grava_permissao(p_no_insert numeric, p_no_update numeric,
                                                           p_no_delete numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  INSERT INTO xelpa.permissao_programa AS p (usuario, programa, no_insert, no_update, no_delete)
  VALUES (upper(session_user), coalesce(xelpa_pkg_xelpa.get_programa(), '*'),
          coalesce(p_no_insert, 0), coalesce(p_no_update, 0), coalesce(p_no_delete, 0))
  ON CONFLICT (usuario, programa) DO UPDATE
     SET no_insert = coalesce(p_no_insert, p.no_insert),
         no_update = coalesce(p_no_update, p.no_update),
         no_delete = coalesce(p_no_delete, p.no_delete);
$$;

CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.set_no_insert(p_valor numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT xelpa_pkg_xelpa.grava_permissao(coalesce(p_valor, 0), NULL, NULL); $$;

CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.set_no_update(p_valor numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT xelpa_pkg_xelpa.grava_permissao(NULL, coalesce(p_valor, 0), NULL); $$;

CREATE OR REPLACE FUNCTION xelpa_pkg_xelpa.set_no_delete(p_valor numeric)
RETURNS void
LANGUAGE sql VOLATILE
AS $$ SELECT xelpa_pkg_xelpa.grava_permissao(NULL, NULL, coalesce(p_valor, 0)); $$;
