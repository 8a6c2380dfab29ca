#!/usr/bin/env bash
# Sets everything up and starts the game. Extra arguments go to the game (see --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/ringmerge" "$@"
