#!/usr/bin/env bash
# The embedded PostgreSQL 15 cluster: private, listening only on a Unix socket inside DIR.
#
#   db/cluster.sh start DIR          create the cluster once, then start it and wait until it answers
#   db/cluster.sh stop DIR           stop it
#   db/cluster.sh template DIR NAME  (re)build template database NAME from db/schema and db/packages
#   db/cluster.sh demo DIR NAME [FOLDER]
#                                    (re)build database NAME from the template and db/FOLDER (demo)
#   db/cluster.sh master DIR NAME MASTER
#                                    link database NAME to database MASTER of the cluster as its
#                                    MASTER database (the password of its login kept in DIR)
#   db/cluster.sh env DIR            print the libpq environment that reaches the cluster
#   db/cluster.sh fingerprint        print the fingerprint of db/schema, db/packages and db/demo
#
# XELPA_PGPORT names the port (the socket file's number); a running cluster on another port is
# restarted on it. Unset, a cluster keeps the port it has (5432 for a new one).
# The cluster flushes every commit to disk (fsync, synchronous_commit, full_page_writes on);
# XELPA_PG_FAST=1 turns them off for a throwaway test cluster, whose data a crash may lose.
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
    for f in $(ls schema/*.sql packages/*.sql demo/*.sql demo/*/*.sql 2>/dev/null | sort); do
      echo "$f $(sha256sum <"$f" | cut -d' ' -f1)"
    done
  ) | sha256sum | cut -d' ' -f1
}
if [ "$CMD" = fingerprint ]; then
  echo "xelpa-demo sha256:$(fingerprint)"
  exit 0
fi

usage() { sed -n '2,13p' "$0"; exit 2; }
[ -n "$CMD" ] && [ -n "$DIR" ] || usage
mkdir -p "$DIR"
# The physical path: the server's working folder is compared with it.
DIR=$(cd "$DIR" && pwd -P)
DATA=$DIR/pgdata
SOCK=$DIR/socket
CONF=$DATA/postgresql.conf

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# The value of an uncommented setting KEY in postgresql.conf (the last one wins), empty if none.
conf_value() {
  [ -f "$CONF" ] || return 0
  sed -n "s/^$1[[:space:]]*=[[:space:]]*//p" "$CONF" | tail -1
}

# Sets KEY to VALUE in postgresql.conf; returns 0 when the file changed.
set_conf() {
  local key=$1 value=$2
  [ "$(grep -E "^$key[[:space:]]*=" "$CONF")" = "$key = $value" ] && return 1
  as_owner sed -i -E "/^$key[[:space:]]*=/d" "$CONF"
  echo "$key = $value" | as_owner tee -a "$CONF" >/dev/null
}

if [ -n "${XELPA_PGPORT:-}" ]; then
  PORT=$XELPA_PGPORT
else
  PORT=$(conf_value port)
  PORT=${PORT:-5432}
fi
[[ $PORT =~ ^[0-9]+$ ]] || { echo "cluster.sh: XELPA_PGPORT must be a port number: $PORT" >&2; exit 2; }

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
  # The socket folder, the port and the durability are set at every start (configure).
  as_owner tee -a "$CONF" >/dev/null <<CONF
listen_addresses = ''
unix_socket_permissions = 0700
search_path = '"\$user", public, oracle'
datestyle = 'iso, dmy'
max_connections = 200
shared_buffers = 128MB
CONF
  # The superuser reaches the private socket without a password; every other role needs one.
  as_owner tee "$DATA/pg_hba.conf" >/dev/null <<HBA
local all postgres trust
local all all scram-sha-256
HBA
}

# Writes the socket folder, the port and the durability wanted now into postgresql.conf. Sets
# RESTART when a running server must restart to take them, SYNC when fsync was off until now:
# what was written meanwhile may still sit in the system's cache, so every file is flushed once.
configure() {
  local durable=on was_fsync
  [ "${XELPA_PG_FAST:-0}" = 1 ] && durable=off
  was_fsync=$(conf_value fsync)
  RESTART=0
  SYNC=0
  set_conf unix_socket_directories "'$SOCK'" && RESTART=1
  set_conf port "$PORT" && RESTART=1
  set_conf fsync "$durable" && RESTART=1
  set_conf synchronous_commit "$durable" && RESTART=1
  set_conf full_page_writes "$durable" && RESTART=1
  # The module's statements read a few rows each; compiling its wide queries to machine code costs
  # seconds a statement (opening one payable took 8.7 s of compilation for 2 ms of work).
  set_conf jit off && RESTART=1
  if [ "$durable" = on ] && [ "$was_fsync" = off ]; then SYNC=1; fi
  return 0
}

# Whether PID is a server process of this cluster: a postgres whose working folder is the data
# folder. The lock file's number alone proves nothing: after a crash or a restart of the machine
# it may name any other process.
server_process() {
  local exe
  [ "$(readlink "/proc/$1/cwd" 2>/dev/null)" = "$DATA" ] || return 1
  exe=$(readlink "/proc/$1/exe" 2>/dev/null) || return 1
  case "$exe" in */postgres | */postgres" (deleted)") return 0 ;; *) return 1 ;; esac
}

# The postmaster of this cluster runs.
server_running() {
  local pid
  [ -f "$DATA/postmaster.pid" ] || return 1
  pid=$(head -1 "$DATA/postmaster.pid" 2>/dev/null)
  [[ $pid =~ ^[0-9]+$ ]] && server_process "$pid"
}

# Server processes of this cluster still running (a backend outlives a killed postmaster until it
# next waits, and keeps the shared memory that a new server refuses to share).
server_processes() {
  local link pid
  for link in $(find /proc -mindepth 2 -maxdepth 2 -name cwd -lname "$DATA" 2>/dev/null); do
    pid=${link#/proc/}
    pid=${pid%/cwd}
    server_process "$pid" && echo "$pid"
  done
  return 0
}

wait_old_processes() {
  local pids waited=0
  pids=$(server_processes)
  [ -z "$pids" ] && return 0
  echo "cluster.sh: waiting for the old server processes of $DATA to end:" $pids >&2
  while [ -n "$pids" ]; do
    if [ $waited -ge 600 ]; then
      echo "cluster.sh: old server processes of $DATA still run after 60 s:" $pids >&2
      echo "cluster.sh: end them (kill $(echo $pids)) and start again" >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
    pids=$(server_processes)
  done
}

# A lock file that names a live process which is no server of this cluster is left from a server
# that died: the server would refuse to start while it names a live process of its owner.
remove_stale_locks() {
  local pid
  [ -f "$DATA/postmaster.pid" ] || return 0
  pid=$(head -1 "$DATA/postmaster.pid" 2>/dev/null)
  if [[ $pid =~ ^[0-9]+$ ]] && [ -d "/proc/$pid" ] && ! server_process "$pid"; then
    rm -f "$DATA/postmaster.pid" "$SOCK"/.s.PGSQL.*
  fi
}

# Waits until the server runs a query; fails with the end of its log otherwise.
wait_answer() {
  local waited=0
  until [ "$(psql_su -d postgres -tAc 'select 1' 2>/dev/null)" = 1 ]; do
    if [ $waited -ge 1200 ] || ! server_running; then
      echo "cluster.sh: the server of $DATA does not answer on port $PORT" >&2
      tail -20 "$DATA/server.log" >&2
      exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
}

stop_cluster() {
  server_running || return 0
  as_owner "$PGBIN/pg_ctl" -D "$DATA" -m fast -w -t 120 stop >/dev/null
}

start_cluster() {
  init_cluster
  configure
  if server_running; then
    if [ $RESTART = 0 ]; then
      wait_answer
      return 0
    fi
    echo "cluster.sh: restarting the server of $DATA with its new settings (port $PORT)" >&2
    stop_cluster
  fi
  wait_old_processes
  remove_stale_locks
  if [ $SYNC = 1 ]; then as_owner "$PGBIN/initdb" -D "$DATA" --sync-only >/dev/null; fi
  as_owner "$PGBIN/pg_ctl" -D "$DATA" -l "$DATA/server.log" -w -t 120 start >/dev/null \
    || { tail -20 "$DATA/server.log" >&2; exit 1; }
  wait_answer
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
  local name=$1 folder=${2:-demo} template=${XELPA_TEMPLATE:-xelpa_template}
  local building="${name}_em_construcao"
  [[ $folder =~ ^[A-Za-z0-9_/-]+$ ]] && [ -d "$HERE/$folder" ] || { echo "cluster.sh: no folder db/$folder" >&2; exit 2; }
  PGOPTIONS='-c client_min_messages=warning' psql_su -d postgres -c "DROP DATABASE IF EXISTS \"$building\"" -c "CREATE DATABASE \"$building\" TEMPLATE \"$template\""
  for f in $(ls "$HERE/$folder"/*.sql 2>/dev/null | sort); do
    psql_su -d "$building" -f "$f"
  done
  # Complete: it takes the place of the old one.
  PGOPTIONS='-c client_min_messages=warning' psql_su -d postgres \
    -c "COMMENT ON DATABASE \"$building\" IS 'xelpa-demo sha256:$(fingerprint)'" \
    -c "DROP DATABASE IF EXISTS \"$name\"" \
    -c "ALTER DATABASE \"$building\" RENAME TO \"$name\""
}

# A value as the text of a psql literal ('...'): backslashes and single quotes escaped.
psql_literal() {
  local v=${1//\\/\\\\}
  printf '%s' "${v//\'/\\\'}"
}

# Database NAME reaches database MASTER of this cluster through postgres_fdw (xelpa.liga_master),
# over the socket, as the login xelpa_master_link. Its password is made once and kept in
# DIR/master_password, which its owner alone can read; every value reaches psql on its standard
# input, never on a command line. Run again, it links again (the socket folder or port may have
# changed).
link_master() {
  local name=$1 master=$2 pwfile=$DIR/master_password pw
  if [ ! -s "$pwfile" ]; then
    (umask 077 && head -c 24 /dev/urandom | base64 | tr -d '/+=' | head -c 24 >"$pwfile")
  fi
  pw=$(psql_literal "$(cat "$pwfile")")
  printf "%s\n\\set pw '%s'\nALTER ROLE xelpa_master_link LOGIN PASSWORD :'pw';\nGRANT xelpa_user TO xelpa_master_link;\n" \
    "DO \$\$BEGIN CREATE ROLE xelpa_master_link LOGIN; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END\$\$;" \
    "$pw" | PGOPTIONS='-c client_min_messages=warning' psql_su -d postgres
  printf "\\set pw '%s'\n\\set host '%s'\n\\set port '%s'\n\\set master '%s'\nSELECT xelpa.liga_master(:'host', :'port', :'master', 'xelpa_master_link', :'pw');\n" \
    "$pw" "$(psql_literal "$SOCK")" "$PORT" "$(psql_literal "$master")" |
    PGOPTIONS='-c client_min_messages=warning' psql_su -d "$name" >/dev/null
}

case "$CMD" in
  start) start_cluster ;;
  stop) stop_cluster ;;
  template) start_cluster; build_template "${3:-xelpa_template}" ;;
  demo) start_cluster; build_demo "${3:-xelpa}" "${4:-demo}" ;;
  master) [ -n "${3:-}" ] && [ -n "${4:-}" ] || usage; start_cluster; link_master "$3" "$4" ;;
  env) echo "PGHOST=$SOCK"; echo "PGPORT=$PORT"; echo "PGUSER=postgres" ;;
  *) usage ;;
esac
