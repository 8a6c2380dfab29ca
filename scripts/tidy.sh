#!/usr/bin/env bash
# Runs clang-tidy 14 with the checks of .clang-tidy over the layers' own sources and fails on any
# finding.
#
#   scripts/tidy.sh [BUILD_DIR [PATH...]]
#
# The files are those of BUILD_DIR's compile_commands.json (build/ unless given; configured there
# when it has none) below the layer folders (engine, framework, game, app, desktop, launcher),
# or below the given PATHs (relative to the source root, e.g. app framework/Platform). They run
# in parallel, -j from nproc (8 when unknown); each file's findings are printed together.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
shift || true
tidy="${CLANG_TIDY:-clang-tidy-14}"
command -v "$tidy" >/dev/null || { echo "tidy: $tidy is not installed (scripts/deps.sh installs it)" >&2; exit 2; }
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
prefixes=("$@")
[ ${#prefixes[@]} -gt 0 ] || prefixes=(engine framework game app desktop launcher)

# CMake writes one '"file": "/absolute/path",' line per entry.
files=()
while IFS= read -r f; do
  rel="${f#"$root"/}"
  for p in "${prefixes[@]}"; do
    p="${p%/}"
    if [ "$rel" = "$p" ] || [[ "$rel" == "$p"/* ]]; then files+=("$f"); break; fi
  done
done < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u)
if [ ${#files[@]} = 0 ]; then
  echo "tidy: no source of ${prefixes[*]} in $build/compile_commands.json" >&2
  exit 2
fi

jobs="$(nproc 2>/dev/null || echo 8)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
one() {  # one FILE: its findings (and clang-tidy's exit code) into a log of its own
  local log
  log="$out/$(printf '%s' "$1" | md5sum | cut -c1-32)"
  # -Wno-unknown-warning-option: the build's g++ flags include some that clang does not know.
  if ! "$tidy" -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option "$1" >"$log.txt" 2>&1; then
    touch "$log.failed"
  fi
}
export -f one
export tidy build out
start=$SECONDS
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'one "$1"' one
failed=0
for f in "$out"/*.failed; do
  [ -e "$f" ] || continue
  failed=$((failed + 1))
  grep -v -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' -e '^Use -header-filter' \
    -e '^[0-9]* warnings\? treated as errors$' "${f%.failed}.txt" || true
done
echo "tidy: ${#files[@]} files in $((SECONDS - start))s, $failed with findings"
[ "$failed" = 0 ]
