#!/usr/bin/env bash
# Times the desktop window under Xvfb: 600 frames of play with all 44 slots filled (median, 95th
# percentile and worst frame, drawing included), and the time from start to the first drawn menu
# frame. Prints one JSON line per run. Usage: bench/window_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-3}"
bin="$build/ringmerge"
[ -x "$bin" ] || { echo "no $bin: build first (scripts/build.sh)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/deps.sh installs it)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"

# A full board on which nothing can merge: neighbours along a ring and across rings differ.
slots=""
for ring in 0 1 2 3; do
  for slot in $(seq 0 10); do
    slots="$slots${slots:+,}$((1 + slot % 3 + 3 * (ring % 2)))"
  done
done
printf 'press Play\nframes 30\n' >"$work/session.txt"

for run in $(seq 1 "$runs"); do
  data="$work/data-$run"
  mkdir -p "$data"
  "$bin" --data-dir "$data" --store-set Slice 'int[]' "$slots" >/dev/null
  "$bin" --data-dir "$data" --store-set CylinderValue int 7 >/dev/null
  "$bin" --data-dir "$data" --store-set NewGame bool false >/dev/null
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$bin" --data-dir "$data" --script "$work/session.txt" --bench-frames 600 2>/dev/null
done
