#!/usr/bin/env bash
# Installs what building and running the game needs (scripts/deps.sh play), builds the game's own
# targets only (the program and its window module, no tests or benchmarks) and starts it. Extra
# arguments go to the game (see --help).
#
# It builds into build/, the folder scripts/test.sh builds into too: a folder configured here
# leaves the tests and benchmarks out (-DRINGMERGE_TESTS=OFF -DRINGMERGE_BENCH=OFF) until
# test.sh turns them on; one configured by test.sh keeps them (only the game is rebuilt here).
# The packages' and the compiler's output go to build/play.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build"
mkdir -p "$dir"
export RINGMERGE_LOG="$dir/play.log"
: >"$RINGMERGE_LOG"
"$root/scripts/deps.sh" play
flags=()
[ -f "$dir/CMakeCache.txt" ] || flags=(-DRINGMERGE_TESTS=OFF -DRINGMERGE_BENCH=OFF)
RINGMERGE_TARGETS=ringmerge "$root/scripts/build.sh" "$dir" "${flags[@]}"
echo "play: starting $dir/ringmerge $*"
exec "$dir/ringmerge" "$@"
