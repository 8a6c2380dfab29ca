#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own. The layers, lowest first:
# engine < framework < game < app; the window layer (desktop) sits beside app and may use the
# engine and app's session interface only; the entry point (launcher) sits above both.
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
if [ "$bad" = 0 ]; then echo "layers: no include goes up a layer"; fi
exit "$bad"
