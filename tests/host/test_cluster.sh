#!/usr/bin/env bash
# The embedded cluster script on a cluster of its own in a temporary folder: durable settings
# unless asked for a throwaway cluster, a start right after the server was killed (with a busy
# backend left behind, and with its lock file naming a live process that is no server), a change
# of port, a stop that never signals a process other than the server, and a database linked to
# another one of the cluster as its master.
#
#   test_cluster.sh PATH/TO/cluster.sh
set -uo pipefail

CLUSTER_SH=$1
PGBIN=/usr/lib/postgresql/15/bin
WORK=$(mktemp -d /tmp/xelpa-cluster-test.XXXXXX)
chmod 755 "$WORK"
DIR=$WORK/pg
DATA=$DIR/pgdata
SOCK=$DIR/socket
# The socket folder is private to this cluster: any port number serves, and no TCP port is opened.
PORT_A=56431
PORT_B=56432
unset XELPA_PG_FAST XELPA_PGPORT
FAILED=0
STRAYS=()

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
cleanup() {
  local pid
  for pid in "${STRAYS[@]}"; do kill "$pid" 2>/dev/null; done
  XELPA_PGPORT= "$CLUSTER_SH" stop "$DIR" >/dev/null 2>&1
  [ -f "$DATA/postmaster.pid" ] && kill -9 "$(head -1 "$DATA/postmaster.pid")" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  FAILED=1
}
# Runs SQL as the superuser on PORT and prints the result, unaligned.
sql() {
  local port=$1
  shift
  "$PGBIN/psql" -X -q -tA -v ON_ERROR_STOP=1 -h "$SOCK" -p "$port" -U postgres -d postgres -c "$*" 2>&1
}
expect_sql() {
  local what=$1 port=$2 query=$3 expected=$4 got
  got=$(sql "$port" "$query")
  [ "$got" = "$expected" ] || fail "$what: '$query' gave '$got', expected '$expected'"
}
start() {
  local what=$1 out
  shift
  if ! out=$(env "$@" "$CLUSTER_SH" start "$DIR" 2>&1); then
    fail "$what: start failed: $out"
    return 1
  fi
}
postmaster_pid() { head -1 "$DATA/postmaster.pid"; }
# Kills the server with SIGKILL, as a power cut or the OOM killer would.
kill_server() {
  local pid
  pid=$(postmaster_pid)
  kill -9 "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
}

echo "== a new cluster keeps every committed transaction"
start "new cluster" XELPA_PGPORT=$PORT_A || exit 1
expect_sql "durable" $PORT_A "select current_setting('fsync') || current_setting('synchronous_commit') || current_setting('full_page_writes')" "ononon"
sql $PORT_A "create table kept (n int); insert into kept values (1)" >/dev/null

echo "== start right after a kill, a busy backend still running"
# A backend busy in a long computation notices the server's death only when it next waits: it
# keeps the shared memory until then, and a server started meanwhile refuses to run.
"$PGBIN/psql" -X -q -h "$SOCK" -p $PORT_A -U postgres -d postgres \
  -c "select count(*) from generate_series(1, 30000000)" >/dev/null 2>&1 &
BUSY=$!
STRAYS+=("$BUSY")
sleep 0.5
kill_server
start "start after a kill" || exit 1
expect_sql "after a kill" $PORT_A "select n from kept" "1"
wait "$BUSY" 2>/dev/null

echo "== start after a kill, the lock file naming a live process that is no server"
# After a restart of the machine the dead server's process number may belong to another process.
# A process of the cluster's owner that is no server; it writes its own number.
mkdir "$WORK/sleeper"
[ "$(id -u)" -eq 0 ] && chown postgres "$WORK/sleeper"
as_owner bash -c "echo \$\$ >'$WORK/sleeper/pid'; exec sleep 300" </dev/null >/dev/null 2>&1 &
for _ in $(seq 100); do [ -s "$WORK/sleeper/pid" ] && break; sleep 0.05; done
SLEEPER_PID=$(cat "$WORK/sleeper/pid") || exit 1
STRAYS+=("$SLEEPER_PID")
kill_server
sed -i "1s/.*/$SLEEPER_PID/" "$DATA/postmaster.pid"
start "start with a stale lock file" || exit 1
expect_sql "stale lock file" $PORT_A "select n from kept" "1"
kill -0 "$SLEEPER_PID" 2>/dev/null || fail "the process named by the stale lock file was signalled"

echo "== stop never signals a process that is not the server"
kill_server
sed -i "1s/.*/$SLEEPER_PID/" "$DATA/postmaster.pid"
"$CLUSTER_SH" stop "$DIR" || fail "stop with a stale lock file failed"
sleep 0.2
kill -0 "$SLEEPER_PID" 2>/dev/null || fail "stop signalled the process named by the stale lock file"

echo "== the port follows XELPA_PGPORT, and stays when it is not set"
start "restart on port A" XELPA_PGPORT=$PORT_A || exit 1
start "move to port B" XELPA_PGPORT=$PORT_B || exit 1
expect_sql "port B" $PORT_B "select current_setting('port')" "$PORT_B"
sql $PORT_A "select 1" >/dev/null 2>&1 && fail "the server still answers on the old port"
start "start without a port" XELPA_PGPORT= || exit 1
expect_sql "port kept" $PORT_B "select current_setting('port')" "$PORT_B"
grep -qx "PGPORT=$PORT_B" <(XELPA_PGPORT= "$CLUSTER_SH" env "$DIR") || fail "env does not print port $PORT_B"
XELPA_PGPORT= "$CLUSTER_SH" stop "$DIR"
start "start a stopped cluster on port A" XELPA_PGPORT=$PORT_A || exit 1
expect_sql "port A again" $PORT_A "select n from kept" "1"

echo "== a throwaway cluster runs without flushing, and durable again when started normally"
start "throwaway" XELPA_PGPORT=$PORT_A XELPA_PG_FAST=1 || exit 1
expect_sql "throwaway" $PORT_A "select current_setting('fsync') || current_setting('synchronous_commit') || current_setting('full_page_writes')" "offoffoff"
start "durable again" XELPA_PGPORT=$PORT_A || exit 1
expect_sql "durable again" $PORT_A "select current_setting('fsync') || current_setting('synchronous_commit') || current_setting('full_page_writes')" "ononon"
expect_sql "data kept" $PORT_A "select n from kept" "1"

echo "== a database linked to a second one as its master, again after a change of port"
# The master database of the demo (db/demo/master) and a bare database of the same template.
export XELPA_PG_FAST=1
if ! out=$(XELPA_PGPORT=$PORT_A "$CLUSTER_SH" template "$DIR" xelpa_template 2>&1 &&
  XELPA_PGPORT=$PORT_A "$CLUSTER_SH" demo "$DIR" t_mestre demo/master 2>&1); then
  fail "master database: build failed: $out"
fi
sql $PORT_A "create database t_local template xelpa_template" >/dev/null
mestre() {
  "$PGBIN/psql" -X -q -tA -h "$SOCK" -p "$1" -U postgres -d t_local \
    -c "select count(*) from master_xelpa_ven.pedido" 2>&1
}
for port in $PORT_A $PORT_B; do
  out=$(XELPA_PGPORT=$port "$CLUSTER_SH" master "$DIR" t_local t_mestre 2>&1) || fail "link on port $port: $out"
  [ "$(mestre "$port")" = 2 ] || fail "the master's orders over the link on port $port: $(mestre "$port")"
done
[ "$(stat -c %a "$DIR/master_password")" = 600 ] || fail "the link's password file is readable by others"
unset XELPA_PG_FAST

[ $FAILED -eq 0 ] && echo "all cluster checks passed"
exit $FAILED
