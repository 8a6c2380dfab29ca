#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The layers, lowest first:
# engine < framework < game < app; the window layer (desktop) sits beside app and may use the
# engine and app's session interface only; the entry point (launcher) sits above both. Inside
# the game, a part may not include a part above it (the order is below).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
declare -A allowed=(
  [engine]="engine"
  [framework]="engine framework"
  [game]="engine framework game"
  [app]="engine framework game app"
  [desktop]="engine desktop app/session.h"
  [launcher]="engine framework game app desktop launcher"
  [tools]="engine framework game app desktop tools"
)
bad=0
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  while IFS=: read -r file line text; do
    inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
    top=${inc%%/*}
    [ "$top" = "$inc" ] && continue  # a header beside the file
    ok=0
    for a in ${allowed[$layer]}; do
      if [ "$a" = "$top" ] || [ "$a" = "$inc" ]; then ok=1; break; fi
    done
    # Headers of a layer folder that is not a layer (support, third-party) are not checked.
    [ -n "${allowed[$top]+x}" ] || ok=1
    if [ "$ok" = 0 ]; then
      echo "$file:$line: $layer includes \"$inc\" (a layer it may not use)"
      bad=1
    fi
  done < <(grep -rnE '^\s*#\s*include\s+"' "$layer" --include='*.h' --include='*.cpp' || true)
done
# Inside the game the parts stand in the same way, highest first: the scene, the screens, the
# pieces, the managers, then the notices, the colour packs and the analytics events side by side.
declare -A rank=([Scene]=5 [UI]=4 [Game]=3 [Managers]=2 [Notices]=1 [Packs]=1 [AnalyticsEvents]=1)
part_of() {  # game/src/PART/... or game/include/game/PART/...
  local rest=${1#game/src/}
  [ "$rest" = "$1" ] && rest=${1#game/include/game/}
  echo "${rest%%/*}"
}
while IFS=: read -r file line text; do
  inc=$(sed -E 's/.*#include "game\/([^"]+)".*/\1/' <<<"$text")
  from=$(part_of "$file")
  to=${inc%%/*}
  for p in "$from" "$to"; do
    if [ -z "${rank[$p]+x}" ]; then
      echo "$file:$line: the game part \"$p\" has no place in scripts/check-layers.sh"
      bad=1
      continue 2
    fi
  done
  if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
    echo "$file:$line: game/$from includes \"game/$inc\" (a part above it)"
    bad=1
  fi
done < <(grep -rnE '^\s*#\s*include\s+"game/' game --include='*.h' --include='*.cpp' || true)
if [ "$bad" = 0 ]; then echo "layers: no include goes up a layer, nor up a part of the game"; fi
exit "$bad"
