#!/usr/bin/env bash
# Prints the figures a restructuring must leave as they were: the autoplay of seeds 1 to 3, the
# chaos player on the test suite's seeds, and the replays the suite records (autoplay seeds 7 to
# 10 and a short scripted session).
#   scripts/same-play.sh BINARY OUT        records the replays into OUT and prints the figures
#   scripts/same-play.sh BINARY OUT OLD    also plays OLD's recordings (made by an earlier binary)
# Compare two runs' printouts with diff; every run uses temporary folders only.
set -euo pipefail
bin="$(realpath "$1")"
out="$(realpath -m "$2")"
old="${3:+$(realpath "$3")}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state" TMPDIR="$tmp"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
strip_wall() { sed -E 's/"wall[A-Za-z]*":[0-9.e+-]+,?//g'; }
for s in 1 2 3; do
  echo "autoplay $s: $("$bin" --headless --autoplay --games 20 --seed "$s" --data-dir "$(mktemp -d)" | strip_wall)"
done
for c in "1 700" "2 700" "3 700" "4 700" "5 700" "1 20" "11 250" "12 250"; do
  set -- $c
  echo "chaos $1/$2: $("$bin" --headless --chaos --steps "$2" --seed "$1" --data-dir "$(mktemp -d)/data" 2>/dev/null | strip_wall)"
done
printf 'frames 5\npress Play\nframes 90\ntap\nframes 60\npause\nresume\ntap\nframes 50\n' >"$tmp/s.txt"
"$bin" --headless --data-dir "$(mktemp -d)" --script "$tmp/s.txt" --record "$out/short.replay" --checkpoint-every 20 >/dev/null
for s in 7 8 9 10; do
  "$bin" --headless --autoplay --games 5 --seed "$s" --data-dir "$(mktemp -d)" --record "$out/auto$s.replay" >/dev/null
done
for f in "$out"/*.replay; do echo "replay $(basename "$f"): $("$bin" --headless --replay "$f" 2>/dev/null | strip_wall)"; done
if [ -n "$old" ]; then
  for f in "$old"/*.replay; do echo "old replay $(basename "$f"): $("$bin" --headless --replay "$f" 2>/dev/null | strip_wall)"; done
fi
