#!/usr/bin/env bash
# Sets everything up, builds and runs every test.
#
#   scripts/test.sh [--sanitize | --clang | --clang-sanitize] [CTEST ARGUMENTS...]
#
# --sanitize builds into build-asan with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the suite there; --clang builds with clang 14 into build-clang (--clang-sanitize: both, into
# build-clang-asan). Further arguments go to ctest (for example -LE reliability_tests).
# It installs the test set (scripts/deps.sh test; the ci set for clang) and builds everything, tests and benchmarks
# included, into build/ (the folder scripts/play.sh shares). It prints one line a step and the
# tests' summary (with the output of any that failed); the rest goes to DIR/test.log.
# RINGMERGE_JOBS sets the compiler jobs and the tests run at once (default: one a core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
variant="${1:-}"
case "$variant" in
  --sanitize | --clang | --clang-sanitize) shift ;;
  *) variant="" ;;
esac
flags=(-DRINGMERGE_TESTS=ON)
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
  *) flags+=(-DRINGMERGE_BENCH=ON) ;;
esac
set="test"
case "$variant" in
  --clang | --clang-sanitize)
    export CC=clang-14 CXX=clang++-14
    set="ci" ;;  # the test set and clang 14 with its runtimes
esac
mkdir -p "$dir"
export RINGMERGE_LOG="$dir/test.log"
: >"$RINGMERGE_LOG"
"$root/scripts/deps.sh" "$set"
"$root/scripts/build.sh" "$dir" "${flags[@]}"
cd "$dir"
jobs="${RINGMERGE_JOBS:-$(nproc)}"
echo "test: running the tests in $dir, $jobs at once (log: $RINGMERGE_LOG)"
code=0
ctest --output-on-failure -j"$jobs" "$@" >>"$RINGMERGE_LOG" 2>&1 || code=$?
if [ $code = 0 ]; then
  sed -n '/tests passed, /,$p' "$RINGMERGE_LOG"
else  # everything but the lines of tests that started or passed
  sed -n '/^Test project/,$p' "$RINGMERGE_LOG" | grep -v -E '^ *Start +[0-9]+: |Test +#[0-9]+: .* Passed +[0-9.]+ sec$'
fi
exit $code
