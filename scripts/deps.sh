#!/usr/bin/env bash
# Installs the Debian packages of one set, skipping those already present, and removes nothing.
#
#   scripts/deps.sh [play|test|ci|web]     install the set (default: test)
#   scripts/deps.sh --list SET             print the set's packages, one a line
#
# play  building and running the game (scripts/play.sh)
# test  play, and what the test suite and bench/run.sh need (scripts/test.sh)
# ci    test, and the second compiler, its sanitizer and fuzzer runtimes, the format and the static
#       checks (.ci/run)
# web   the browser build (scripts/web.sh)
#
# It prints one line a step; apt's own output goes to the log ($RINGMERGE_LOG, else
# build/deps.log). It never removes a package: where the set would need one removed it stops,
# names it and says what can be done (jackd2's users get libjack-jackd2-dev, which stands in for
# libjack-dev beside it). Not root and no sudo: it prints the one line to run as root and exits 1.
# A package manager that holds its lock (unattended upgrades) is waited for, with a message.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

play=(build-essential cmake pkg-config libsqlite3-dev nlohmann-json3-dev libbox2d-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev fonts-dejavu-core)
test=("${play[@]}" libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth                     # the window tests and bench/ under Xvfb (xvfb-run needs xauth)
  desktop-file-utils appstream   # the install tests validate the desktop entry and the metadata
  dpkg-dev file                  # the .deb's test: dpkg-shlibdeps reads its dependencies
  strace python3                 # bench/run.sh: the fsync count, and the tables' arithmetic
  librsvg2-bin)                  # rsvg-convert: the balance report's PNG in the README
ci=("${test[@]}" clang-14 libclang-rt-14-dev  # the second compiler; libFuzzer and its sanitizer runtimes
  clang-format-14                             # scripts/check-format.sh
  clang-tidy-14)                              # scripts/tidy.sh
# The browser build: emscripten's compiler, the Debian source packages it builds (dpkg-dev, tcl
# for SQLite's amalgamation), and the headless browser and its driver for the browser tests.
web=(build-essential cmake pkg-config nlohmann-json3-dev emscripten dpkg-dev tcl chromium python3 python3-websockets)

usage() { echo "usage: scripts/deps.sh [play|test|ci|web] | --list play|test|ci|web" >&2; exit 2; }
set_of() {  # set_of NAME: the set's packages into `wanted`
  case "$1" in
    play) wanted=("${play[@]}") ;;
    test) wanted=("${test[@]}") ;;
    ci) wanted=("${ci[@]}") ;;
    web) wanted=("${web[@]}") ;;
    *) usage ;;
  esac
}
if [ "${1:-}" = --list ]; then
  [ $# = 2 ] || usage
  set_of "$2"
  printf '%s\n' "${wanted[@]}"
  exit 0
fi
[ $# -le 1 ] || usage
name="${1:-test}"
set_of "$name"

log="${RINGMERGE_LOG:-$root/build/deps.log}"
mkdir -p "$(dirname "$log")"
say() { echo "deps: $*"; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for p in "${wanted[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} = 0 ]; then
  say "the $name set is installed (${#wanted[@]} packages)"
  exit 0
fi

# jackd2's users keep it: libsdl2-mixer-dev's chain asks for libjack-dev, which would replace it;
# libjack-jackd2-dev provides the same beside jackd2.
if installed jackd2 || installed libjack-jackd2-0; then
  installed libjack-jackd2-dev || missing=(libjack-jackd2-dev "${missing[@]}")
fi
options=(--no-install-recommends -o Dpkg::Use-Pty=0)
line="apt-get update && apt-get install -y --no-remove ${options[0]} ${missing[*]}"

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    say "the $name set lacks ${#missing[@]} package(s): ${missing[*]}"
    say "installing them needs root (and there is no sudo here); as root, run:"
    echo "  $line"
    exit 1
  fi
fi

# The package manager's locks, and who holds them (fcntl locks, as dpkg and apt take them, are
# listed in /proc/locks by device and inode).
lock_files=(${RINGMERGE_DEPS_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock})
lock_holder() {
  local f dev ino _ kind pid id maj min i
  for f in "${lock_files[@]}"; do
    [ -e "$f" ] || continue
    read -r dev ino < <(stat -L -c '%D %i' "$f")
    while read -r _ kind _ _ pid id _; do
      [ "$kind" = POSIX ] || [ "$kind" = OFDLCK ] || continue
      IFS=: read -r maj min i <<<"$id"
      if [ "$i" = "$ino" ] && [ $((16#$maj * 256 + 16#$min)) = $((16#$dev)) ]; then
        echo "$pid"
        return 0
      fi
    done </proc/locks
  done
  return 1
}
wait_for_lock() {
  local pid waited=0 limit="${RINGMERGE_DEPS_LOCK_WAIT:-900}"
  while pid="$(lock_holder)"; do
    if [ $waited = 0 ]; then
      say "waiting for the package manager: process $pid ($(cat "/proc/$pid/comm" 2>/dev/null || echo '?')) holds its lock (up to ${limit}s)"
    fi
    if [ $waited -ge "$limit" ]; then
      say "the package manager's lock is still held after ${limit}s; nothing was installed. Once process $pid is done, run this again."
      exit 1
    fi
    sleep 2
    waited=$((waited + 2))
  done
  [ $waited = 0 ] || say "the lock is free after ${waited}s"
}
as_root_apt() {  # as_root_apt ARGS...: apt-get as root, its output to the log
  wait_for_lock
  echo "+ apt-get $*" >>"$log"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@" >>"$log" 2>&1
}
failed() { say "$1 (the log: $log):"; tail -n 15 "$log" | sed 's/^/  /'; exit 1; }

say "the $name set lacks ${#missing[@]} package(s): ${missing[*]}"
say "updating the package lists (log: $log)"
as_root_apt update -q || failed "apt-get update failed"

# What installing would do, before it is done: a removal stops it here. (The download counts what
# apt's cache does not hold already.)
plan="$(apt-get -s "${options[@]}" install "${missing[@]}" 2>&1)" || {
  echo "$plan" >>"$log"
  failed "apt cannot install the $name set here"
}
echo "$plan" >>"$log"
removed="$(sed -n 's/^Remv \([^ ]*\).*/\1/p' <<<"$plan" | tr '\n' ' ')"
if [ -n "$removed" ]; then
  say "installing the $name set would remove ${removed% }, which stays: nothing was installed."
  say "to go on, either remove ${removed% } yourself (apt-get remove ${removed% }) and run this again,"
  say "or build in a container or chroot of its own (the packages: scripts/deps.sh --list $name)"
  exit 1
fi
new=($(sed -n 's/^Inst \([^ ]*\) (.*/\1/p' <<<"$plan"))             # not there before
upgraded=($(sed -n 's/^Inst \([^ ]*\) \[.*/\1/p' <<<"$plan"))       # there, in an older version
bytes="$(apt-get --print-uris -qq "${options[@]}" install "${missing[@]}" 2>/dev/null |
  awk '{ s += $3 } END { print s + 0 }')"
size="$(awk -v b="$bytes" 'BEGIN { printf(b >= 1e6 ? "%.0f MB" : "%.0f kB", b >= 1e6 ? b / 1e6 : b / 1e3) }')"
say "downloading $size and installing ${#new[@]} packages${upgraded:+ (and upgrading ${#upgraded[@]})}"
as_root_apt install -y -q --no-remove "${options[@]}" "${missing[@]}" || failed "apt-get install failed"
if [ ${#new[@]} = 0 ]; then
  say "installed nothing new${upgraded:+ (upgraded ${upgraded[*]})}; nothing to undo"
  exit 0
fi
say "installed ${#new[@]} packages${upgraded:+, upgraded ${upgraded[*]}}; to undo, as root:"
echo "  apt-get remove ${new[*]}"
echo "undo: apt-get remove ${new[*]}" >>"$log"
