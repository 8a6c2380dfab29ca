#!/usr/bin/env bash
# Runs one test suite built for wasm under node, in a HOME, XDG folders and TMPDIR of its own,
# leaving out the cases that need what wasm lacks (web/tests/wasm_skips.txt names each with its
# reason).   wasm_suite.sh SUITE.js [GTEST ARGUMENTS...]
set -euo pipefail
suite=${1:?usage: wasm_suite.sh SUITE.js}
shift
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$suite" .js)
skips=$(awk -v s="$name" '$1 == s && !/^#/ { printf "%s%s", sep, $2; sep=":" }' "$here/wasm_skips.txt")
filter=()
[ -z "$skips" ] || filter=("--gtest_filter=-$skips")
[ -n "$skips" ] && echo "$name: left out under wasm (web/tests/wasm_skips.txt): ${skips//:/ }"
exec "$here/../../tests/support/fresh_home.sh" node --no-experimental-fetch "$suite" "${filter[@]}" "$@"
