#!/usr/bin/env bash
# Configures and builds ringmerge into build/ (or the folder given as $1, with extra CMake flags).
#
#   scripts/build.sh [DIR [CMAKE FLAGS...]]
#
# RINGMERGE_TARGETS names the targets to build (default: all of them); RINGMERGE_JOBS the
# compiler jobs at once (default: one a core). It prints one line when it starts and one when it
# is done; the compiler's output goes to the log (RINGMERGE_LOG, else DIR/build.log), whose
# errors are shown when the build fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
jobs="${RINGMERGE_JOBS:-$(nproc)}"
mkdir -p "$dir"
log="${RINGMERGE_LOG:-$dir/build.log}"
targets=()
for t in ${RINGMERGE_TARGETS:-}; do targets+=(--target "$t"); done
echo "build: building ${RINGMERGE_TARGETS:-everything} in $dir, $jobs jobs at once (log: $log)"
start=$SECONDS
failed() {
  echo "build: $1 (the log: $log):"
  grep -E -A3 'error|Error|CMake Warning|Could NOT find' "$log" | tail -n 40 | sed 's/^/  /'
  exit 1
}
{ echo "+ cmake -S $root -B $dir -DCMAKE_BUILD_TYPE=RelWithDebInfo $*"; } >>"$log"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >>"$log" 2>&1 || failed "configuring failed"
echo "+ cmake --build $dir -j$jobs ${targets[*]}" >>"$log"
cmake --build "$dir" -j"$jobs" "${targets[@]}" >>"$log" 2>&1 || failed "the build failed"
echo "build: built in $((SECONDS - start)) s"
