#!/usr/bin/env bash
# Installs the Debian packages ringmerge needs, skipping those already present.
set -euo pipefail
packages=(build-essential cmake pkg-config libsqlite3-dev nlohmann-json3-dev libbox2d-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev fonts-dejavu-core libgtest-dev libgmock-dev
  libbenchmark-dev xvfb xauth librsvg2-bin
  clang-14 libclang-rt-14-dev  # the second compiler; libFuzzer and clang's sanitizer runtimes
  clang-format-14  # the code's format, checked in CI (scripts/check-format.sh)
  clang-tidy-14)  # scripts/tidy.sh: the checks of .clang-tidy
# Installing and packaging: the desktop entry and AppStream checks, the .deb's dependency list.
packages+=(desktop-file-utils appstream dpkg-dev file)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
