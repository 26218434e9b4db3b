#!/usr/bin/env bash
# Installs every Debian package the game needs to build, run and test.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1 libgles2 mesa-utils-bin
  libbullet-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libpcre2-dev libpugixml-dev nlohmann-json3-dev libtomlplusplus-dev libcpp-httplib-dev
  libfreetype-dev libfontconfig-dev fonts-noto-cjk fonts-wqy-microhei fonts-dejavu-core
  libglm-dev libpng-dev zlib1g-dev ccache lld nodejs
  libgtest-dev libgmock-dev googletest libbenchmark-dev
)

# The web build (scripts/build-web.sh, scripts/test-web.sh) adds Debian's emscripten, the tools
# that build the libraries from Debian's sources and make the subset fonts, and the browser.
if [ "${1:-}" = "--web" ]; then
  packages+=(
    emscripten binaryen nodejs node-acorn dpkg-dev fonttools python3 tcl make
    chromium chromium-driver brotli qrencode
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
