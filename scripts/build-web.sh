#!/usr/bin/env bash
# Builds the WebAssembly version of the game (build/wasm/web/).
#
# Everything comes from Debian: the emscripten package (3.1.6) and Debian's own source packages of
# the libraries the game links (SDL2, Bullet, SQLite, FreeType, libpng, zlib, PCRE2, pugixml),
# fetched with `apt-get source` and built for WebAssembly once, cached in build/wasm/deps/.
# Emscripten's "ports" download from the internet and are never used.
#
#   scripts/build-web.sh            install what is missing, build the libraries (once), build the game
#   scripts/build-web.sh --deps     only the libraries
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build/wasm"
deps="$build/deps"
prefix="$deps/prefix"
jobs=${SPOTON_JOBS:-8}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# ---- tools ----------------------------------------------------------------------------------
./scripts/install-deps.sh --web

# Debian's emscripten reads its settings from a file; ours lives in the build folder (never the
# user's home) and points at Debian's LLVM, binaryen and node. Its prebuilt system libraries are
# used as shipped (the cache is frozen), so nothing is fetched or rebuilt there.
mkdir -p "$build"
cat > "$build/emscripten.config" <<CONF
# Debian's node modules (acorn, for emcc's JavaScript optimiser) for whichever node runs it.
import os
os.environ['NODE_PATH'] = '/usr/share/nodejs'
EMSCRIPTEN_ROOT = '/usr/share/emscripten'
LLVM_ROOT = '/usr/bin'
BINARYEN_ROOT = '/usr'
NODE_JS = '$(command -v node)'
FROZEN_CACHE = True
LLVM_ADD_VERSION = '14'
CLANG_ADD_VERSION = '14'
CONF
export EM_CONFIG="$build/emscripten.config"
export PATH="/usr/share/emscripten:$PATH"
# (sed, not head: head may close the pipe while emcc still prints, and that fails the script)
emcc --version | sed -n 1p

# ---- library sources ------------------------------------------------------------------------
# A deb-src entry of its own (the same archives the machine installs from), so `apt-get source`
# works without editing the machine's own lists.
srclist=/etc/apt/sources.list.d/spoton-web-src.sources
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -q '^Sources$'; then
  if [ ! -f "$srclist" ]; then
    echo "Adding deb-src entries ($srclist)"
    tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$srclist" ] || continue
      sed -n 's/^Types: *deb$/Types: deb-src/; p' "$f" >> "$tmp"; echo >> "$tmp"
    done
    if [ -f /etc/apt/sources.list ]; then
      grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$tmp.list" || true
      [ -s "$tmp.list" ] && "${sudo_cmd[@]}" cp "$tmp.list" /etc/apt/sources.list.d/spoton-web-src.list
    fi
    "${sudo_cmd[@]}" cp "$tmp" "$srclist"
    rm -f "$tmp" "$tmp.list"
  fi
  "${sudo_cmd[@]}" apt-get update -q
fi

mkdir -p "$deps/src" "$prefix/include" "$prefix/lib"
# Unpacks Debian's source package $1 into deps/src/$1 (once).
fetch_source() {
  local pkg=$1
  [ -f "$deps/src/$pkg/.unpacked" ] && return 0
  rm -rf "$deps/src/$pkg" "$deps/src/$pkg.tmp"
  mkdir -p "$deps/src/$pkg.tmp"
  # The newest version first; a mirror without one version's files (the security archive has
  # been seen to) falls back to the next.
  local v ok=0
  for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -rV | uniq); do
    if (cd "$deps/src/$pkg.tmp" && apt-get source -q "$pkg=$v" >/dev/null 2>"$deps/src/$pkg.err"); then ok=1; break; fi
    rm -rf "${deps:?}/src/$pkg.tmp"/*
  done
  if [ $ok = 0 ]; then cat "$deps/src/$pkg.err" >&2; echo "no source of $pkg could be fetched" >&2; return 1; fi
  local dir
  dir=$(find "$deps/src/$pkg.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
  mv "$dir" "$deps/src/$pkg"
  rm -rf "$deps/src/$pkg.tmp"
  touch "$deps/src/$pkg/.unpacked"
}
done_mark() { [ -f "$deps/.built-$1" ]; }
mark_done() { touch "$deps/.built-$1"; }

cflags="-O2 -fPIC"
emcmake_lib() {  # source dir, build dir, cmake options...
  local src=$1 out=$2; shift 2
  emcmake cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" "$@" >"$out.log" 2>&1 || { tail -30 "$out.log"; return 1; }
  cmake --build "$out" -j"$jobs" >>"$out.log" 2>&1 || { tail -30 "$out.log"; return 1; }
  cmake --install "$out" >>"$out.log" 2>&1 || { tail -30 "$out.log"; return 1; }
}
# Compiles the C files given into lib$1.a (for sources whose own build does not suit emscripten).
direct_lib() {
  local name=$1 dir=$2; shift 2
  local obj="$deps/obj-$name"
  rm -rf "$obj"; mkdir -p "$obj"
  local pids=() f
  for f in "$@"; do
    emcc $cflags ${DIRECT_FLAGS:-} -c "$dir/$f" -o "$obj/$(basename "${f%.*}").o" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  done
  for p in "${pids[@]}"; do wait "$p"; done
  emar rcs "$prefix/lib/lib$name.a" "$obj"/*.o
}

build_zlib() {
  done_mark zlib && return 0
  fetch_source zlib
  local s="$deps/src/zlib"
  # zlib's CMake file wants a Windows resource file Debian's source leaves out: compile directly.
  DIRECT_FLAGS="-DZ_HAVE_UNISTD_H" direct_lib z "$s" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c \
    inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$s/zlib.h" "$s/zconf.h" "$prefix/include/"
  mark_done zlib
}

build_png() {
  done_mark png && return 0
  fetch_source libpng1.6
  local s="$deps/src/libpng1.6"
  cp "$s/scripts/pnglibconf.h.prebuilt" "$s/pnglibconf.h"
  DIRECT_FLAGS="-I$prefix/include -DPNG_ARM_NEON_OPT=0" direct_lib png "$s" png.c pngerror.c pngget.c pngmem.c \
    pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  mkdir -p "$prefix/include/libpng16"
  cp "$s/png.h" "$s/pngconf.h" "$s/pnglibconf.h" "$prefix/include/"
  cp "$s/png.h" "$s/pngconf.h" "$s/pnglibconf.h" "$prefix/include/libpng16/"
  mark_done png
}

build_sqlite() {
  done_mark sqlite && return 0
  fetch_source sqlite3
  local s="$deps/src/sqlite3"
  # Debian ships the full source tree; its own makefile writes the single-file amalgamation
  # (with host tools and tclsh), which is then compiled for WebAssembly.
  if [ ! -f "$deps/sqlite-host/sqlite3.c" ]; then
    rm -rf "$deps/sqlite-host"; mkdir -p "$deps/sqlite-host"
    (cd "$deps/sqlite-host" && "$s/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
  fi
  DIRECT_FLAGS="-DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0" \
    direct_lib sqlite3 "$deps/sqlite-host" sqlite3.c
  cp "$deps/sqlite-host/sqlite3.h" "$prefix/include/"
  mark_done sqlite
}

build_freetype() {
  done_mark freetype && return 0
  fetch_source freetype
  # The same zlib as the game; no bzip2, brotli, PNG glyphs or HarfBuzz.
  emcmake_lib "$deps/src/freetype" "$deps/b-freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  mark_done freetype
}

build_pcre2() {
  done_mark pcre2 && return 0
  fetch_source pcre2
  emcmake_lib "$deps/src/pcre2" "$deps/b-pcre2" -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
    -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_PCRE2_8=ON
  mark_done pcre2
}

build_pugixml() {
  done_mark pugixml && return 0
  fetch_source pugixml
  local s="$deps/src/pugixml"
  DIRECT_FLAGS="-fexceptions" direct_lib pugixml "$s/src" pugixml.cpp
  cp "$s/src/pugixml.hpp" "$s/src/pugiconfig.hpp" "$prefix/include/"
  mark_done pugixml
}

build_bullet() {
  done_mark bullet && return 0
  fetch_source bullet
  local s="$deps/src/bullet"
  local out="$deps/b-bullet"
  emcmake cmake -S "$s" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
    -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >"$out.log" 2>&1 || { tail -30 "$out.log"; return 1; }
  cmake --build "$out" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >>"$out.log" 2>&1 ||
    { tail -30 "$out.log"; return 1; }
  cp "$out/src/BulletDynamics/libBulletDynamics.a" "$out/src/BulletCollision/libBulletCollision.a" \
    "$out/src/LinearMath/libLinearMath.a" "$prefix/lib/"
  mkdir -p "$prefix/include/bullet"
  (cd "$s/src" && find . \( -name '*.h' -o -name '*.hpp' \) -exec cp --parents {} "$prefix/include/bullet/" \;)
  mark_done bullet
}

build_sdl2() {
  done_mark sdl2 && return 0
  fetch_source libsdl2
  emcmake_lib "$deps/src/libsdl2" "$deps/b-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  mark_done sdl2
}

# Header-only libraries, copied from their Debian packages into the prefix.
copy_headers() {
  for d in nlohmann toml++ glm; do
    [ -d "$prefix/include/$d" ] || cp -r "/usr/include/$d" "$prefix/include/"
  done
}

echo "Libraries for WebAssembly (cached in $deps)"
for lib in zlib png sqlite freetype pcre2 pugixml bullet sdl2; do
  if done_mark "$lib"; then echo "  $lib: cached"; else echo "  $lib: building"; "build_$lib"; fi
done
copy_headers
[ "${1:-}" = "--deps" ] && exit 0

# The fonts are cut to the characters the game's texts use, which the desktop program lists.
if [ ! -x build/default/spoton ]; then
  ./scripts/install-deps.sh
  cmake --preset default >/dev/null
  cmake --build --preset default --target spoton -j"$jobs"
fi

cmake --preset wasm
cmake --build --preset wasm -j"$jobs"
# The build compresses its files itself (scripts/web-package.sh): gzip and, where Debian's brotli
# is installed, brotli beside each.
size() { stat -c %s "$1" 2>/dev/null || echo 0; }
raw=0 gz=0 br=0
for f in spoton.wasm spoton.data spoton.js; do
  raw=$((raw + $(size "$build/web/$f"))) gz=$((gz + $(size "$build/web/$f.gz"))) br=$((br + $(size "$build/web/$f.br")))
done
echo "Built: $build/web/ (wasm $(($(size "$build/web/spoton.wasm") / 1024)) kB, data $(($(size "$build/web/spoton.data") / 1024)) kB," \
  "script $(($(size "$build/web/spoton.js") / 1024)) kB; $((raw / 1024)) kB in all, $((gz / 1024)) kB gzipped, $((br / 1024)) kB brotli)"
