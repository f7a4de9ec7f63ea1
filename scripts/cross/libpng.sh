#!/usr/bin/env bash
# libpng for Windows x64, cross-built with MinGW-w64 from Debian's source package (its security
# fixes applied) against our zlib (zlib.sh): libpng16.dll with its import library, the headers
# and libpng16.pc. Built once per machine into the cache (sources.sh); prints the prefix on its
# last line.
#   bash scripts/cross/libpng.sh      (ORV_JOBS: parallel jobs, default every core)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sources.sh"
bash "$here/../deps.sh" --no-install-recommends g++-mingw-w64-x86-64-posix cmake ninja-build \
  dpkg-dev >&2
zlib=$(bash "$here/zlib.sh" | tail -n 1)

options="-DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
-DZLIB_INCLUDE_DIR=$zlib/include -DZLIB_LIBRARY=$zlib/lib/libz.dll.a"

build_libpng() {
  # shellcheck disable=SC2086
  orv_cross_cmake "$1" "$2" "$3" $options
  install -m 644 "$1/LICENSE" "$3/LICENSE.libpng"
}

orv_enable_deb_src
orv_build_once libpng1.6 "$(orv_source_version libpng1.6)" "$options" build_libpng
