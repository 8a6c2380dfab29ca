#!/usr/bin/env bash
# The engine's, framework's and game's test suites built for wasm and run under node:
#   scripts/web/suites.sh [BUILD_DIR]   (default build-web; the libraries as scripts/web.sh built them)
# GoogleTest is built with emscripten into the libraries' cache (deps-build.sh's gtest set).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=${RINGMERGE_WEB_JOBS:-4}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
deps=$("$root/scripts/web/deps-build.sh" "$out/deps" | tail -1)
gtest=$("$root/scripts/web/deps-build.sh" "$out/deps" gtest | tail -1)
b=$out/cmake-tests
emcmake cmake -S "$root" -B "$b" -DCMAKE_BUILD_TYPE=Release -DRINGMERGE_WEB_DEPS="$deps" -DRINGMERGE_WEB_GTEST="$gtest" \
  -DRINGMERGE_WEB_TARGET=node -DRINGMERGE_TESTS=ON -DRINGMERGE_BENCH=OFF >"$b.log" 2>&1 || { tail -20 "$b.log" >&2; exit 1; }
cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 || { grep -E "error" "$b.log" | head -20 >&2; exit 1; }
cd "$b" && ctest -j3 -L wasm_tests --output-on-failure
