#!/usr/bin/env bash
# node's ringmerge beside the native one: the same exit code for each case of the table (and the
# same output where the game's draw does not come into it), its store on the real file system in
# WAL mode, a script read from a pipe, a replay recorded and played back under node.
#   node_test.sh NODE_RINGMERGE [NATIVE_RINGMERGE]   (without the native one, only node's own checks)
set -uo pipefail
node_rm=${1:?usage: node_test.sh NODE_RINGMERGE [NATIVE_RINGMERGE]}
native_rm=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_DATA_HOME=$tmp/xdg-data XDG_STATE_HOME=$tmp/xdg-state TMPDIR=$tmp
mkdir -p "$HOME" "$TMPDIR/t"
py=/usr/bin/python3
[ -x "$py" ] || py=python3
failed=0
check() {  # what, then the condition's command
  local what=$1
  shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failed=1; fi
}

# name | expected exit code | stdin | arguments (@D: a fresh data folder)
cases=(
  "version|0||--version"
  "an unknown flag|2||--no-such-flag"
  "a bad number|2||--headless --frames many --data-dir @D"
  "frames headless|0||--headless --frames 120 --data-dir @D"
  "a script on a pipe|0|press Play\nframes 60\ntap\nframes 120\ndump\nquit|--headless --script - --data-dir @D"
  "a bad script line|2|frames -1|--headless --script - --data-dir @D"
  "a missing script|2||--headless --script $tmp/none.txt --data-dir @D"
  "a missing replay|2||--headless --replay $tmp/none.replay --data-dir @D"
  "a window under node|1||--frames 1 --data-dir @D"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r name want input args <<<"$c"
  for which in node native; do
    bin=$node_rm
    [ $which = native ] && bin=$native_rm
    [ -n "$bin" ] || continue
    [ $which = native ] && [ "$name" = "a window under node" ] && continue  # the native one would open it
    n=$((n + 1))
    d=$tmp/data-$n
    rc=0
    printf '%b\n' "$input" | "$bin" ${args//@D/$d} >"$tmp/out-$which" 2>"$tmp/err-$which" || rc=$?
    check "$which: $name exits $want (got $rc)" [ "$rc" = "$want" ]
  done
  if [ -n "$native_rm" ] && [ "$name" = "version" ]; then
    check "node and native print the same version" cmp -s "$tmp/out-node" "$tmp/out-native"
  fi
  if [ "$name" = "a script on a pipe" ]; then
    check "node: the piped script's dump is printed" grep -q '"state"' "$tmp/out-node"
  fi
done

# The store on the real file system, in WAL mode, read back by the other build.
d=$tmp/store
"$node_rm" --headless --autoplay --games 2 --seed 1 --data-dir "$d" --record "$tmp/run.replay" >"$tmp/auto.json" 2>/dev/null
check "node: autoplay writes the store on disk" [ -s "$d/save.db" ]
mode=$("$py" -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("pragma journal_mode").fetchone()[0])' \
  "$d/save.db" 2>&1)
check "node: the store is in WAL mode ($mode)" [ "$mode" = wal ]
"$node_rm" --dump-store --data-dir "$d" >"$tmp/dump-node" 2>/dev/null
check "node: --dump-store reads it" grep -q '"' "$tmp/dump-node"
if [ -n "$native_rm" ]; then
  "$native_rm" --dump-store --data-dir "$d" >"$tmp/dump-native" 2>/dev/null
  check "native: --dump-store reads node's store alike" cmp -s "$tmp/dump-node" "$tmp/dump-native"
fi
# Without --data-dir the store goes where the environment says, as natively.
XDG_DATA_HOME=$tmp/env-data "$node_rm" --headless --frames 30 >/dev/null 2>&1
check "node: without --data-dir the store is in \$XDG_DATA_HOME/ringmerge" [ -s "$tmp/env-data/ringmerge/save.db" ]
# One game per data folder under node too (its file system takes no flock): a second one is
# refused with exit 3 while the first plays; a lock left by a killed process is taken over.
d=$tmp/locked
mkfifo "$tmp/hold"
(sleep 4 >"$tmp/hold" &)
"$node_rm" --headless --script - --data-dir "$d" <"$tmp/hold" >/dev/null 2>&1 &
first=$!
for _ in $(seq 50); do [ -e "$d/instance.lock.owner" ] && break; sleep 0.1; done
rc=0
"$node_rm" --headless --frames 10 --data-dir "$d" >/dev/null 2>&1 || rc=$?
check "node: a second game on a folder in use exits 3 (got $rc)" [ "$rc" = 3 ]
wait "$first"
check "node: the lock is let go at the end" [ ! -e "$d/instance.lock.owner" ]
echo 999999 >"$d/instance.lock.owner"  # a process id that is not running
rc=0
"$node_rm" --headless --frames 10 --data-dir "$d" >/dev/null 2>&1 || rc=$?
check "node: a dead process's lock is taken over (exit $rc)" [ "$rc" = 0 ]
rc=0
"$node_rm" --headless --replay "$tmp/run.replay" >"$tmp/replay.out" 2>"$tmp/replay.err" || rc=$?
check "node: its own replay plays back identically (exit $rc)" [ "$rc" = 0 ]
# The same game on both builds: a seed's autoplay alike, and each build's replay played back
# identically by the other.
if [ -n "$native_rm" ]; then
  "$native_rm" --headless --autoplay --games 20 --seed 3 --data-dir "$tmp/x1" --record "$tmp/native.replay" 2>/dev/null |
    sed 's/"wallSeconds":[0-9.e-]*//' >"$tmp/auto-native"
  "$node_rm" --headless --autoplay --games 20 --seed 3 --data-dir "$tmp/x2" --record "$tmp/node.replay" 2>/dev/null |
    sed 's/"wallSeconds":[0-9.e-]*//' >"$tmp/auto-node"
  check "node and native play a seed's 20 autoplay games alike" cmp -s "$tmp/auto-native" "$tmp/auto-node"
  rc=0
  "$node_rm" --headless --replay "$tmp/native.replay" >/dev/null 2>&1 || rc=$?
  check "node plays the native replay back identically (exit $rc)" [ "$rc" = 0 ]
  rc=0
  "$native_rm" --headless --replay "$tmp/node.replay" >/dev/null 2>&1 || rc=$?
  check "native plays node's replay back identically (exit $rc)" [ "$rc" = 0 ]
fi
exit $failed
