#!/usr/bin/env bash
# The installed game: install_test.sh CHECK BUILD_DIR APP_ID
#   files  the staged files: desktop entry and AppStream metadata validate, the icons' sizes
#   run    the staged binary, from another current directory, plays a script; moved elsewhere it
#          still finds its assets, and without them it says so instead of reading others
#   deb    the .deb: its listing, and a dependency for every library its binaries link
#   rpath  no RUNPATH or RPATH of a binary or module of the build tree or of the staged install
#          holds an empty entry (the loader reads one as the current directory)
set -euo pipefail
check="$1" build="$2" id="$3"
sizes=(16 32 48 64 128 256)
work="$(mktemp -d "${TMPDIR:-/tmp}/ringmerge-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

# Outside the build tree, so the binary cannot fall back on the source tree's assets; stripped, as
# the README installs it and the .deb ships it.
stage() {
  cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null
}

# The package that owns a library file, under any of the names merged /usr gives it.
owner() {
  local real candidates c
  real="$(readlink -f "$1")"
  candidates=("$1" "$real" "${1#/usr}" "/usr$1" "${real#/usr}" "/usr$real")
  for c in "${candidates[@]}"; do
    if out="$(dpkg -S "$c" 2>/dev/null)"; then echo "${out%%:*}"; return 0; fi
  done
  return 1
}

# Width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }

case "$check" in
files)
  stage
  desktop-file-validate "$work/prefix/share/applications/$id.desktop"
  appstreamcli validate --no-net "$work/prefix/share/metainfo/$id.metainfo.xml"
  grep -q '<screenshot' "$work/prefix/share/metainfo/$id.metainfo.xml" || fail "no screenshot entry"
  grep -q '<release ' "$work/prefix/share/metainfo/$id.metainfo.xml" || fail "no release entry"
  for s in "${sizes[@]}"; do
    icon="$work/prefix/share/icons/hicolor/${s}x${s}/apps/$id.png"
    [ -f "$icon" ] || fail "no ${s}px icon"
    [ "$(png_size "$icon")" = "${s}x${s}" ] || fail "$icon is $(png_size "$icon"), not ${s}x${s}"
  done
  ;;
run)
  stage
  mkdir -p "$work/cwd" "$work/data"
  printf 'press Play\nframes 30\ntap\nframes 90\ndump\nquit\n' > "$work/script.txt"
  play() {  # play BINARY: the script from an unrelated current directory, the dump line on stdout
    (cd "$work/cwd" && "$1" --headless --script "$work/script.txt" --data-dir "$work/data" 2>"$work/stderr")
  }
  out="$(play "$work/prefix/bin/ringmerge")" || { cat "$work/stderr" >&2; fail "the staged binary did not play"; }
  grep -q '"state"' <<<"$out" || fail "no dump from the staged binary: $out"
  grep -qi 'could not be read' "$work/stderr" && { cat "$work/stderr" >&2; fail "assets missing when staged"; }
  # The whole prefix moved: found again from the binary's new place.
  mv "$work/prefix" "$work/moved"
  out="$(play "$work/moved/bin/ringmerge")" || { cat "$work/stderr" >&2; fail "the moved binary did not play"; }
  grep -q '"state"' <<<"$out" || fail "no dump from the moved binary: $out"
  # Without its assets it refuses, even with assets in the current directory.
  rm -rf "$work/moved/share/ringmerge/resources"
  cp -r "$(dirname "$0")/../../resources" "$work/cwd/resources"
  if play "$work/moved/bin/ringmerge" >/dev/null; then fail "started without its assets"; fi
  grep -q -- '--resources' "$work/stderr" || fail "no hint at --resources: $(cat "$work/stderr")"
  # --resources still points it at a folder of assets.
  out="$(cd "$work/cwd" && "$work/moved/bin/ringmerge" --headless --script "$work/script.txt" \
    --data-dir "$work/data" --resources "$work/cwd/resources" 2>/dev/null)" || fail "--resources was not followed"
  grep -q '"state"' <<<"$out" || fail "no dump with --resources: $out"
  # The window is a module the game loads from its lib folder. A file there that is not the
  # module, or none, is told with its reason and exit code 1, before any display is needed.
  if [ -f "$build/ringmerge-window.so" ]; then
    module="$work/moved/lib/ringmerge/ringmerge-window.so"
    [ -f "$module" ] || fail "the window module is not staged"
    window() {  # window EXPECTED: the game asked for a window, refused with EXPECTED on stderr
      local code=0
      "$work/moved/bin/ringmerge" --resources "$work/cwd/resources" --data-dir "$work/data" --frames 1 \
        >/dev/null 2>"$work/stderr" || code=$?
      [ "$code" = 1 ] && grep -q "$1" "$work/stderr" || fail "exit $code, not 1 with \"$1\": $(cat "$work/stderr")"
    }
    echo "not a module" >"$module"
    window "cannot load the window"
    rm "$module"
    window "ringmerge-window.so is missing"
  fi
  ;;
deb)
  (cd "$build" && cpack -G DEB -B "$work/cpack" >/dev/null)
  deb="$(ls "$work"/cpack/*.deb)"
  dpkg-deb -c "$deb" | sed -E 's|^([^ ]+ +){5}\./|/|' > "$work/listing"
  expect=(/usr/bin/ringmerge /usr/share/ringmerge/resources/ColorList.json
    "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml")
  for s in "${sizes[@]}"; do expect+=("/usr/share/icons/hicolor/${s}x${s}/apps/$id.png"); done
  [ -f "$build/ringmerge-window.so" ] && expect+=(/usr/lib/ringmerge/ringmerge-window.so)
  for f in "${expect[@]}"; do grep -qxF "$f" "$work/listing" || fail "$f is not in the package"; done
  # Every settings asset of the source tree is shipped.
  (cd "$(dirname "$0")/../../resources" && find . -type f) | sed 's|^\.|/usr/share/ringmerge/resources|' |
    while read -r f; do grep -qxF "$f" "$work/listing" || fail "$f is not in the package"; done
  # Each library an ELF file of the package needs comes from a package it depends on.
  depends="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')"
  # The libraries the window loads at run time rather than links.
  if [ -f "$build/ringmerge-window.so" ]; then
    for pkg in libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0; do
      grep -qxF "$pkg" <<<"$depends" || fail "the package does not depend on $pkg, which the window loads"
    done
  fi
  dpkg-deb -x "$deb" "$work/root"
  ldconfig -p > "$work/libraries"  # read whole: a reader that stops early would break the pipe
  elves=0
  while read -r f; do
    readelf -h "$f" >/dev/null 2>&1 || continue
    elves=$((elves + 1))
    for lib in $(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      path="$(awk -v l="$lib" '$1 == l && /x86-64|x86_64/ { print $NF; exit }' "$work/libraries")"
      [ -n "$path" ] || path="$(awk -v l="$lib" '$1 == l { print $NF; exit }' "$work/libraries")"
      [ -n "$path" ] || fail "$f needs $lib, which is not installed here"
      pkg="$(owner "$path")" || fail "no package owns $path ($lib, needed by $f)"
      grep -qxF "$pkg" <<<"$depends" || fail "$f links $lib from $pkg, which the package does not depend on"
    done
  done < <(find "$work/root" -type f)
  [ "$elves" -ge 1 ] || fail "no binary in the package"
  ;;
rpath)
  stage
  elves=0
  while read -r f; do
    readelf -h "$f" >/dev/null 2>&1 || continue
    elves=$((elves + 1))
    # Both tags: "Library runpath: [a:b]" and "Library rpath: [a:b]".
    while read -r path; do
      case ":$path:" in
      *::*) fail "$f: its search path [$path] holds an empty entry, the current directory" ;;
      esac
    done < <(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
  done < <(find "$build" "$work/prefix" -path '*/CMakeFiles' -prune -o -type f \( -perm -u+x -o -name '*.so*' \) -print)
  [ "$elves" -ge 2 ] || fail "no binary found in $build and the staged install"
  ;;
*)
  fail "unknown check $check"
  ;;
esac
