#!/usr/bin/env bash
# Fails when a C++ file of the project differs from .clang-format (clang-format 14), naming each.
# Usage: scripts/check-format.sh [--fix]   (--fix formats the files in place)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
fmt="$(command -v clang-format-14 || command -v clang-format || true)"
[ -n "$fmt" ] || { echo "clang-format is missing (scripts/deps.sh installs clang-format-14)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.h' '*.cpp')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$fmt" -i
  exit 0
fi
# One line per place that differs: FILE:LINE:COL: error: code should be clang-formatted.
out="$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 20 "$fmt" --dry-run --Werror 2>&1 || true)"
if grep -q 'error:' <<<"$out"; then
  grep 'error:' <<<"$out"
  echo "format: the files above differ from .clang-format (scripts/check-format.sh --fix formats them)"
  exit 1
fi
echo "format: every file as .clang-format says"
