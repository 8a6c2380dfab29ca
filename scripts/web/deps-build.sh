#!/usr/bin/env bash
# Builds the browser build's libraries from Debian's own source packages with emscripten, into a
# cache folder that later runs reuse: $RINGMERGE_WEB_CACHE (default ~/.cache/ringmerge-web)/<key>,
# the key made of the source packages' versions and the emscripten version. Prints the folder
# (its include/ and lib/ hold the libraries) on its last line.
#
# The sources come through an apt configuration of the work folder's own (the system's Debian
# sources copied with Types: deb-src, lists and cache in the work folder): the system's apt sources
# and lists are read, never written.
set -euo pipefail
work=${1:?usage: deps-build.sh WORK_DIR [libs|gtest]}
set=${2:-libs}  # libs: the game's libraries; gtest: GoogleTest, for the test suites built for wasm
jobs=${RINGMERGE_WEB_JOBS:-4}
mkdir -p "$work"
work=$(cd "$work" && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # Debian's JS parser for emcc, whatever node is first on PATH

case $set in
  libs) packages=(box2d sqlite3 zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-mixer nlohmann-json3) ;;
  gtest) packages=(googletest) ;;
  *) echo "web: deps-build.sh: no set $set (libs or gtest)" >&2; exit 2 ;;
esac

# The private apt configuration.
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
src_list=$apt_dir/sources.list.d/debian-src.sources
if [ ! -s "$src_list" ]; then
  found=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q '^Types:.*deb' "$f" || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >>"$src_list"
    echo >>"$src_list"
    found=1
  done
  if [ -f /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list; then
    grep -E '^deb ' /etc/apt/sources.list | sed -E 's/^deb /deb-src /' >"$apt_dir/sources.list.d/debian-src.list"
    found=1
  fi
  [ "$found" = 1 ] || { echo "web: no Debian sources configured in /etc/apt" >&2; exit 1; }
fi
cat >"$apt_dir/apt.conf" <<CONF
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Debug::NoLocking "true";
APT::Sandbox::User "root";
CONF
export APT_CONFIG=$apt_dir/apt.conf
[ "$(id -u)" -eq 0 ] || sed -i '/APT::Sandbox::User/d' "$apt_dir/apt.conf"
if [ -z "$(ls "$apt_dir/lists" | grep -i sources || true)" ]; then
  echo "web: reading Debian's source lists (private to $apt_dir)" >&2
  apt-get update -qq >&2
fi

# Versions make the key.
declare -A version
for p in "${packages[@]}"; do
  v=$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ {print $2; exit}')
  [ -n "$v" ] || { echo "web: no source package $p in Debian's lists" >&2; exit 1; }
  version[$p]=$v
done
emver=$(emcc --version 2>/dev/null | head -1 | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -1)
[ -n "$emver" ] || { echo "web: emcc does not run (install emscripten)" >&2; exit 1; }
keytext="emscripten=$emver recipe=2"
[ "$set" = libs ] || keytext="set=$set $keytext"
for p in "${packages[@]}"; do keytext+=" $p=${version[$p]}"; done
key=$(printf '%s' "$keytext" | sha256sum | cut -c1-16)
cache_root=${RINGMERGE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ringmerge-web}
prefix=$cache_root/$key
if [ -f "$prefix/.done" ]; then
  echo "web: libraries from the cache ($prefix)" >&2
  echo "$prefix"
  exit 0
fi
echo "web: building the libraries with emscripten $emver into $prefix" >&2
t0=$(date +%s)
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
P=$prefix

src=$work/src
mkdir -p "$src"
fetch() {  # unpacks source package $1 under $src/$1-VERSION; prints its folder
  local p=$1 dir=$src/$1-${version[$1]}
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -qq --download-only "$p=${version[$p]}" >&2 &&
      dpkg-source -q --no-check -x ./*.dsc tree >&2) && touch "$dir/.unpacked"
  fi
  echo "$dir/tree"
}

flags="-O2"
emcmake_build() {  # source folder, build folder, cmake options...
  local s=$1 b=$2
  shift 2
  emcmake cmake -S "$s" -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$P" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" "$@" >"$b.log" 2>&1 || { tail -30 "$b.log" >&2; return 1; }
  cmake --build "$b" -j"$jobs" >>"$b.log" 2>&1 || { tail -30 "$b.log" >&2; return 1; }
  cmake --install "$b" >>"$b.log" 2>&1 || { tail -30 "$b.log" >&2; return 1; }
}
B=$work/build-$key  # a fresh build for each key: no setting of an earlier recipe lingers
rm -rf "$B"
mkdir -p "$B"

if [ "$set" = gtest ]; then
  d=$(fetch googletest)
  emcmake_build "$d" "$B/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON \
    -DCMAKE_CXX_FLAGS="$flags -fexceptions"
  echo "$keytext" >"$P/KEY"
  touch "$P/.done"
  echo "web: GoogleTest built in $(($(date +%s) - t0)) s" >&2
  echo "$prefix"
  exit 0
fi

# nlohmann-json: headers only.
d=$(fetch nlohmann-json3)
cp -r "$d/single_include/nlohmann" "$P/include/"

# zlib: Debian's tree lacks a file its CMake build wants; its C files compile directly.
d=$(fetch zlib)
mkdir -p "$B/zlib"
(cd "$B/zlib" && for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
  trees uncompr zutil; do emcc $flags -c "$d/$c.c" -o "$c.o" -I"$d" -DHAVE_UNISTD_H || exit 1; done &&
  emar rcs "$P/lib/libz.a" ./*.o)
cp "$d/zlib.h" "$d/zconf.h" "$P/include/"

# sqlite3: the amalgamation, made from the source tree (needs tcl).
d=$(fetch sqlite3)
mkdir -p "$B/sqlite3"
if [ ! -f "$B/sqlite3/sqlite3.c" ]; then
  (cd "$B/sqlite3" && "$d/configure" --disable-tcl >"$B/sqlite3.log" 2>&1 && make -j"$jobs" sqlite3.c >>"$B/sqlite3.log" 2>&1) ||
    { tail -30 "$B/sqlite3.log" >&2; exit 1; }
fi
emcc $flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$B/sqlite3/sqlite3.c" -o "$B/sqlite3/sqlite3.o"
emar rcs "$P/lib/libsqlite3.a" "$B/sqlite3/sqlite3.o"
cp "$B/sqlite3/sqlite3.h" "$P/include/"

# box2d
d=$(fetch box2d)
emcmake_build "$d" "$B/box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# libpng over zlib
d=$(fetch libpng1.6)
emcmake_build "$d" "$B/libpng" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF \
  -DZLIB_INCLUDE_DIR="$P/include" -DZLIB_LIBRARY="$P/lib/libz.a" -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON

# freetype over the zlib above (without it, it compiles a copy of its own in), no other helpers
d=$(fetch freetype)
emcmake_build "$d" "$B/freetype" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$P/include" -DZLIB_LIBRARY="$P/lib/libz.a"

# SDL2, with its emscripten video and audio back ends
d=$(fetch libsdl2)
emcmake_build "$d" "$B/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF

# SDL2_ttf over freetype
d=$(fetch libsdl2-ttf)
emcmake_build "$d" "$B/sdl2-ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2_DIR="$P/lib/cmake/SDL2" -DSDL2TTF_INSTALL=ON -DFREETYPE_INCLUDE_DIRS="$P/include/freetype2" \
  -DFREETYPE_LIBRARY="$P/lib/libfreetype.a" -DCMAKE_PREFIX_PATH="$P"

# SDL2_mixer: the sound device and the music hook only; the game makes its own sounds, so no codec.
d=$(fetch libsdl2-mixer)
emcmake_build "$d" "$B/sdl2-mixer" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_INSTALL=ON \
  -DSDL2_DIR="$P/lib/cmake/SDL2" -DCMAKE_PREFIX_PATH="$P" -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=OFF

echo "$keytext" >"$P/KEY"
touch "$P/.done"
echo "web: libraries built in $(($(date +%s) - t0)) s" >&2
echo "$prefix"
