#!/usr/bin/env bash
# The embedded PostgreSQL 15 cluster: private, listening only on a Unix socket inside DIR.
#
#   db/cluster.sh start DIR          create the cluster once, then start it
#   db/cluster.sh stop DIR           stop it
#   db/cluster.sh template DIR NAME  (re)build template database NAME from db/schema and db/packages
#   db/cluster.sh demo DIR NAME      (re)build database NAME from the template and db/demo
#   db/cluster.sh env DIR            print the libpq environment that reaches the cluster
#   db/cluster.sh fingerprint        print the fingerprint of db/schema, db/packages and db/demo
#
# PostgreSQL refuses to run as root: as root the cluster belongs to the postgres system user.
# The superuser role is always named postgres; the socket folder is private to the cluster owner.
# A demo database is built under a temporary name and takes its name only when complete; its
# comment holds the fingerprint of the files it was built from.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PGBIN=/usr/lib/postgresql/15/bin
CMD=${1:-}
DIR=${2:-}

# Names and contents of the files a database is built from, as one SHA-256.
fingerprint() {
  local f
  (
    cd "$HERE"
    for f in $(ls schema/*.sql packages/*.sql demo/*.sql 2>/dev/null | sort); do
      echo "$f $(sha256sum <"$f" | cut -d' ' -f1)"
    done
  ) | sha256sum | cut -d' ' -f1
}
if [ "$CMD" = fingerprint ]; then
  echo "xelpa-demo sha256:$(fingerprint)"
  exit 0
fi

[ -n "$CMD" ] && [ -n "$DIR" ] || { sed -n '2,9p' "$0"; exit 2; }
mkdir -p "$DIR"
DIR=$(cd "$DIR" && pwd)
DATA=$DIR/pgdata
SOCK=$DIR/socket
PORT=${XELPA_PGPORT:-5432}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
psql_su() { "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$SOCK" -p "$PORT" -U postgres "$@"; }

init_cluster() {
  [ -f "$DATA/PG_VERSION" ] && return 0
  mkdir -p "$DATA" "$SOCK"
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || useradd --system --home-dir /var/lib/postgresql postgres
    chown postgres:postgres "$DIR" "$DATA" "$SOCK"
    runuser -u postgres -- test -x "$DIR" \
      || { echo "cluster.sh: the postgres user cannot reach $DIR; choose a folder whose parents it can enter" >&2; exit 1; }
  fi
  chmod 700 "$DATA" "$SOCK"
  as_owner "$PGBIN/initdb" -D "$DATA" -U postgres -E UTF8 --locale=C.UTF-8 --auth-local=trust >"$DIR/initdb.log" 2>&1 \
    || { cat "$DIR/initdb.log"; exit 1; }
  cat >>"$DATA/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$SOCK'
unix_socket_permissions = 0700
port = $PORT
search_path = '"\$user", public, oracle'
datestyle = 'iso, dmy'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
shared_buffers = 128MB
CONF
  # The superuser reaches the private socket without a password; every other role needs one.
  cat >"$DATA/pg_hba.conf" <<HBA
local all postgres trust
local all all scram-sha-256
HBA
}

start_cluster() {
  init_cluster
  if as_owner "$PGBIN/pg_ctl" -D "$DATA" status >/dev/null 2>&1; then return 0; fi
  as_owner "$PGBIN/pg_ctl" -D "$DATA" -l "$DATA/server.log" -w -t 60 start >/dev/null \
    || { tail -20 "$DATA/server.log"; exit 1; }
}

build_template() {
  local name=$1
  psql_su -d postgres <<SQL
SET client_min_messages = warning;
DO \$\$BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'xelpa_user') THEN CREATE ROLE xelpa_user NOLOGIN; END IF;
END\$\$;
UPDATE pg_database SET datistemplate = false WHERE datname = '$name';
DROP DATABASE IF EXISTS "$name";
CREATE DATABASE "$name";
SQL
  {
    echo "SET client_min_messages = warning;"
    echo "SET check_function_bodies = off;"
    echo "CREATE EXTENSION IF NOT EXISTS orafce;"
    # xelpa first: the other schemas refer to it.
    [ -f "$HERE/schema/xelpa.sql" ] && echo "\\i $HERE/schema/xelpa.sql"
    for f in $(ls "$HERE"/schema/*.sql 2>/dev/null | sort); do
      [ "$(basename "$f")" = xelpa.sql ] || echo "\\i $f"
    done
    for f in $(ls "$HERE"/packages/*.sql 2>/dev/null | sort); do echo "\\i $f"; done
  } | psql_su -d "$name"
  psql_su -d postgres -c "UPDATE pg_database SET datistemplate = true WHERE datname = '$name'"
}

build_demo() {
  local name=$1 template=${XELPA_TEMPLATE:-xelpa_template}
  local building="${name}_em_construcao"
  PGOPTIONS='-c client_min_messages=warning' psql_su -d postgres -c "DROP DATABASE IF EXISTS \"$building\"" -c "CREATE DATABASE \"$building\" TEMPLATE \"$template\""
  for f in $(ls "$HERE"/demo/*.sql 2>/dev/null | sort); do
    psql_su -d "$building" -f "$f"
  done
  # Complete: it takes the place of the old one.
  PGOPTIONS='-c client_min_messages=warning' psql_su -d postgres \
    -c "COMMENT ON DATABASE \"$building\" IS 'xelpa-demo sha256:$(fingerprint)'" \
    -c "DROP DATABASE IF EXISTS \"$name\"" \
    -c "ALTER DATABASE \"$building\" RENAME TO \"$name\""
}

case "$CMD" in
  start) start_cluster ;;
  stop) [ -f "$DATA/PG_VERSION" ] && as_owner "$PGBIN/pg_ctl" -D "$DATA" -m fast -w stop >/dev/null 2>&1 || true ;;
  template) start_cluster; build_template "${3:-xelpa_template}" ;;
  demo) start_cluster; build_demo "${3:-xelpa}" ;;
  env) echo "PGHOST=$SOCK"; echo "PGPORT=$PORT"; echo "PGUSER=postgres" ;;
  *) sed -n '2,9p' "$0"; exit 2 ;;
esac
