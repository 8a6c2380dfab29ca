#!/usr/bin/env bash
# Sets everything up, builds and runs every test.
#
#   scripts/test.sh [--sanitize | --clang | --clang-sanitize] [CTEST ARGUMENTS...]
#
# --sanitize builds into build-asan with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the suite there; --clang builds with clang 14 into build-clang (--clang-sanitize: both, into
# build-clang-asan). Further arguments go to ctest (for example -LE reliability_tests).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
variant="${1:-}"
case "$variant" in
  --sanitize | --clang | --clang-sanitize) shift ;;
  *) variant="" ;;
esac
flags=()
dir="$root/build"
case "$variant" in
  --sanitize) dir="$root/build-asan" ;;
  --clang) dir="$root/build-clang" ;;
  --clang-sanitize) dir="$root/build-clang-asan" ;;
esac
case "$variant" in
  --sanitize | --clang-sanitize)
    flags+=(-DRINGMERGE_SANITIZE=ON -DRINGMERGE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ;;
esac
case "$variant" in
  --clang | --clang-sanitize) export CC=clang-14 CXX=clang++-14 ;;
esac
"$root/scripts/build.sh" "$dir" "${flags[@]}"
cd "$dir"
ctest --output-on-failure -j"$(nproc)" "$@"
