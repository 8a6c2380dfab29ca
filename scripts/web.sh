#!/usr/bin/env bash
# The browser build of ringmerge, from nothing:
#
#   scripts/web.sh [BUILD_DIR]        (default build-web) builds
#     BUILD_DIR/site/                 the site: index.html and what it loads, relative URLs only
#     BUILD_DIR/node/ringmerge        the headless command line under node (same flags and exit codes)
#   scripts/web.sh --serve [PORT] [BUILD_DIR]
#                                     serves BUILD_DIR/site on 127.0.0.1 (default port 8080)
#
# It installs the `web` package set (scripts/deps.sh), builds the libraries from Debian's source
# packages with emscripten into ~/.cache/ringmerge-web/<key> (scripts/web/deps-build.sh; reused by
# later runs), then the game twice with emscripten (the page's and node's). RINGMERGE_WEB_JOBS
# sets the parallel jobs (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if [ "${1:-}" = "--serve" ]; then
  port=${2:-8080}
  site=${3:-build-web}/site
  [ -f "$site/index.html" ] || { echo "web: $site is not built (run scripts/web.sh first)" >&2; exit 1; }
  exec python3 scripts/web/serve.py "$site" "$port"
fi

out=${1:-build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=${RINGMERGE_WEB_JOBS:-4}
export RINGMERGE_WEB_JOBS=$jobs
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # Debian's JS parser for emcc, whatever node is first on PATH

# --- packages: the web set, and what the native icon tool (and its font) needs beside it
install_missing() {
  local missing=() p sudo_cmd=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "web: installing ${missing[*]}" >&2
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
if scripts/deps.sh --list web >/dev/null 2>&1; then
  scripts/deps.sh web
else
  install_missing emscripten dpkg-dev tcl chromium python3 python3-websockets build-essential cmake pkg-config \
    nlohmann-json3-dev
fi
install_missing nodejs fonts-dejavu-core libsdl2-dev libpng-dev libsqlite3-dev libbox2d-dev

# --- the libraries
deps=$(scripts/web/deps-build.sh "$out/deps" | tail -1)

# --- the game, for the page and for node
for target in site node; do
  b=$out/cmake-$target
  emcmake cmake -S "$root" -B "$b" -DCMAKE_BUILD_TYPE=Release -DRINGMERGE_WEB_DEPS="$deps" \
    -DRINGMERGE_WEB_TARGET=$target -DRINGMERGE_TESTS=OFF -DRINGMERGE_BENCH=OFF >"$b.log" 2>&1 ||
    { tail -20 "$b.log" >&2; exit 1; }
  echo "web: building the game for the $target" >&2
  cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 || { grep -E "error" "$b.log" | head -20 >&2; exit 1; }
done

# --- the icons, drawn by the game's own icon tool (a native build of it)
nb=$out/native
if [ ! -x "$nb/ringmerge_icons" ]; then
  cmake -S "$root" -B "$nb" -DCMAKE_BUILD_TYPE=Release -DRINGMERGE_TESTS=OFF -DRINGMERGE_BENCH=OFF >"$nb.log" 2>&1 ||
    { tail -20 "$nb.log" >&2; exit 1; }
fi
cmake --build "$nb" --target ringmerge_icons -j"$jobs" >>"$nb.log" 2>&1 || { tail -20 "$nb.log" >&2; exit 1; }
"$nb/ringmerge_icons" "$root/resources" "$nb/icons" ringmerge 192 512 >/dev/null

# --- the site
site=$out/site
rm -rf "$site.new"
mkdir -p "$site.new"
cp web/shell/index.html web/shell/page.js web/shell/manifest.webmanifest "$site.new/"
cp "$out/cmake-site/ringmerge.js" "$out/cmake-site/ringmerge.wasm" "$out/cmake-site/ringmerge.data" "$site.new/"
for s in 192 512; do cp "$nb/icons/${s}x$s/apps/ringmerge.png" "$site.new/icon-$s.png"; done
files=$(cd "$site.new" && ls | sort)
version=$(cd "$site.new" && cat $files | sha256sum | cut -c1-12)
list="['./'"
for f in $files; do list+=", './$f'"; done
list+="]"
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|$list|" web/shell/sw.js >"$site.new/sw.js"
rm -rf "$site"
mv "$site.new" "$site"

# --- node's command line
node_dir=$out/node
rm -rf "$node_dir"
mkdir -p "$node_dir"
cp "$out/cmake-node/ringmerge.js" "$out/cmake-node/ringmerge.wasm" "$node_dir/"
cp -r "$root/resources" "$node_dir/resources"
cat >"$node_dir/ringmerge" <<'SH'
#!/bin/sh
# ringmerge built for node: the headless game with the native program's flags and exit codes.
here=$(dirname "$(readlink -f "$0")")
exec node --no-experimental-fetch "$here/ringmerge.js" "$@"
SH
chmod +x "$node_dir/ringmerge"

echo "web: site in $site (version $version); node's ringmerge in $node_dir/ringmerge" >&2
echo "web: serve it with scripts/web.sh --serve [PORT] $out" >&2
