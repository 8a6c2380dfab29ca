#!/usr/bin/env bash
# Runs every libFuzzer harness of a fuzz build at once and prints one line per harness.
#
#   fuzz/run.sh BUILD_DIR SECONDS [WORKERS] [OUT_DIR]
#
# Each harness runs SECONDS of wall time on WORKERS processes (libFuzzer's fork mode when more
# than one), so it gets SECONDS x WORKERS CPU-seconds. Corpora start from fuzz/seeds/NAME/ and
# from seeds made here: the settings assets of resources/ (for "settings") and save stores of a
# real session, a clean one and one killed with its -wal (for "store_file"). A crash, leak or
# timeout leaves its input in OUT_DIR/artifacts/; the exit code is 1 when any harness failed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?build folder of a -DRINGMERGE_FUZZ=ON build}" && pwd)"
seconds="${2:-60}"
workers="${3:-1}"
out="${4:-$build/fuzz-run}"
mkdir -p "$out/artifacts" "$out/seeds/settings" "$out/seeds/store_file" "$out/seeds/store_cells"
out="$(cd "$out" && pwd)"

# --- seeds ---
selector() {  # the settings harness's reader number for an asset file
  case "$1" in
    "Analytics System/Settings.json") echo 0 ;;
    "Analytics System/AppMetrica Settings.json") echo 1 ;;
    "Analytics System/AppsFlyer Settings.json") echo 2 ;;
    "Offline System/Settings.json") echo 3 ;;
    ColorList.json) echo 4 ;;
    "Ranking System/"*) echo 5 ;;
    "Creative System/"*) echo 6 ;;
    "Advertising System/Simulated Mediation.json") echo 7 ;;
    "Advertising System/Settings.json") echo 8 ;;
    "Advertising System/Android Live Ads.json") echo 9 ;;
    "Pooling System/"*) echo 10 ;;
    "Store Review System/"*) echo 11 ;;
    "Upgrades System/Settings.json") echo 12 ;;
    "Upgrades System/Upgrades/"*) echo 13 ;;
    "Game Currency System/"*) echo 14 ;;
    "Graphics System/"*) echo 15 ;;
    *) echo "" ;;
  esac
}
(cd "$root/resources" && find . -name '*.json' -printf '%P\n') | while IFS= read -r f; do
  n="$(selector "$f")"
  [ -n "$n" ] || continue
  { printf "\\x$(printf %02x "$n")"; cat "$root/resources/$f"; } > "$out/seeds/settings/$(echo "$f" | tr ' /' '__')"
done
printf '\x10{"baseValue": 1, "difference": 2}' > "$out/seeds/settings/arithmetic"
printf '\x11{"baseValue": 100, "ratio": 1.15}' > "$out/seeds/settings/geometric"

le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
game="$root/build/ringmerge"
[ -x "$game" ] || game="$build/ringmerge"
if [ -x "$game" ]; then
  tmp="$(mktemp -d)"
  "$game" --headless --frames 300 --data-dir "$tmp/clean" >/dev/null 2>&1
  exec 3>&2 2>/dev/null  # the shell's own notice of the kill
  timeout -s KILL 3 "$game" --headless --data-dir "$tmp/killed" --console-set "Money Amount=100" >/dev/null 2>&1
  exec 2>&3 3>&-
  for s in clean killed; do
    db="$tmp/$s/save.db"
    [ -f "$db" ] || continue
    { le32 "$(stat -c %s "$db")"; cat "$db"; [ -f "$db-wal" ] && cat "$db-wal"; } > "$out/seeds/store_file/$s"
  done
  rm -rf "$tmp"
fi
# store cells: [key][type][kind][length][value]: a float NaN, a huge int, an int array, a NULL.
printf '\x00\x02\x02\x08\x00\x00\x00\x00\x00\x00\xf8\x7f' > "$out/seeds/store_cells/nan"
printf '\x01\x01\x01\x08\xff\xff\xff\x7f\x00\x00\x00\x00' > "$out/seeds/store_cells/huge"
printf '\x05\x04\x04\x08\x01\x00\x00\x00\xff\xff\xff\xff' > "$out/seeds/store_cells/array"
printf '\x03\x01\x00\x00' > "$out/seeds/store_cells/null"

# --- runs ---
names=()
for bin in "$build"/fuzz/*_fuzz; do
  [ -x "$bin" ] || continue
  name="$(basename "$bin")"
  short="${name%_fuzz}"
  names+=("$name")
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name"
  seeds=()
  [ -d "$root/fuzz/seeds/$short" ] && seeds+=("$root/fuzz/seeds/$short")
  [ -d "$out/seeds/$short" ] && seeds+=("$out/seeds/$short")
  mode=()
  [ "$workers" -gt 1 ] && mode=(-fork="$workers")
  (
    cd "$out/artifacts/$name" &&
      "$bin" "${mode[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/artifacts/$name/" "$out/corpus/$name" "${seeds[@]}" > "$out/$name.log" 2>&1
    echo $? > "$out/$name.rc"
  ) &
done
wait
# The private folders of the harness processes, now gone (libFuzzer leaves by _Exit).
for d in /dev/shm/ringmerge-fuzz-* "${TMPDIR:-/tmp}"/ringmerge-fuzz-*; do
  [ -d "$d" ] && ! kill -0 "${d##*-}" 2>/dev/null && rm -rf "$d"
done

failed=0
printf '%-22s %14s %10s %8s\n' fuzzer executions cpu-s crashes
for name in "${names[@]}"; do
  rc="$(cat "$out/$name.rc" 2>/dev/null || echo 1)"
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$' | awk '{s += $1} END {print s + 0}')"
  [ "$runs" = 0 ] && runs="$(grep -oE '^#[0-9]+' "$out/$name.log" | tail -1 | tr -d '#')"
  crashes="$(find "$out/artifacts/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
  [ "$rc" != 0 ] && [ "$crashes" = 0 ] && crashes="rc=$rc"
  [ "$crashes" != 0 ] && failed=1
  printf '%-22s %14s %10s %8s\n' "$name" "${runs:-0}" "$((seconds * workers))" "$crashes"
done
exit $failed
