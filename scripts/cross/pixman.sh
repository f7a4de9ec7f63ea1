#!/usr/bin/env bash
# pixman for Windows x64, cross-built with MinGW-w64 from Debian's source package, for Cairo:
# libpixman-1-0.dll with its import library, the headers and pixman-1.pc, with the x86 fast paths
# (MMX, SSE2, SSSE3) as on Debian's Linux build. Only the library is built, not its tests and
# demos. Built once per machine into the cache (sources.sh); prints the prefix on its last line.
#   bash scripts/cross/pixman.sh      (ORV_JOBS: parallel jobs, default every core)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sources.sh"
bash "$here/../deps.sh" --no-install-recommends g++-mingw-w64-x86-64-posix make dpkg-dev >&2

options="--host=x86_64-w64-mingw32 --enable-shared --disable-static --disable-gtk
--disable-libpng --disable-openmp --disable-dependency-tracking"

build_pixman() {
  local src=$1 build=$2 prefix=$3
  # shellcheck disable=SC2086
  (cd "$build" && CC=x86_64-w64-mingw32-gcc-posix CFLAGS="-O2" \
     "$src/configure" --prefix="$prefix" $options &&
   make -C pixman -j "${ORV_JOBS:-$(nproc)}" install && make install-pkgconfigDATA)
  install -m 644 "$src/COPYING" "$prefix/LICENSE.pixman"
}

orv_enable_deb_src
orv_build_once pixman "$(orv_source_version pixman)" "$options" build_pixman
