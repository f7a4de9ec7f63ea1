#!/usr/bin/env bash
# Cairo for Windows x64, cross-built with MinGW-w64 from Debian's source package against our
# pixman, libpng and zlib (pixman.sh, libpng.sh, zlib.sh): libcairo-2.dll with its import library,
# the headers and cairo.pc. The image, PNG and SVG surfaces that the pictures draw on, the Win32
# surface and the Win32 font back end (the system's fonts through GDI), so that no font stack
# (fontconfig, FreeType) is needed; no PDF, PostScript or script surfaces. Only the library is
# built, not its tests and tools. Built once per machine into the cache (sources.sh); prints the
# prefix on its last line.
#   bash scripts/cross/cairo.sh      (ORV_JOBS: parallel jobs, default every core)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sources.sh"
bash "$here/../deps.sh" --no-install-recommends g++-mingw-w64-x86-64-posix make pkg-config \
  dpkg-dev >&2
zlib=$(bash "$here/zlib.sh" | tail -n 1)
png=$(bash "$here/libpng.sh" | tail -n 1)
pixman=$(bash "$here/pixman.sh" | tail -n 1)

configure_options="--host=x86_64-w64-mingw32 --enable-shared --disable-static --enable-win32
--enable-win32-font --enable-png --enable-svg --disable-ft --disable-fc --disable-pdf --disable-ps
--disable-script --disable-xml --disable-tee --disable-xlib --disable-xcb --disable-gobject
--disable-trace --disable-interpreter --disable-symbol-lookup --disable-pthread --disable-valgrind
--disable-gtk-doc --disable-dependency-tracking"
# MinGW-w64's own snprintf (C99, correctly rounded as glibc's) in place of the system's
# _snprintf, which cairo calls on Windows and whose "%f" rounds a tie away from zero: the SVG
# surface writes its numbers with it, and an SVG must come out as on Linux (msvcrt writes 9.101563
# for 9.1015625, glibc 9.101562). See cairo_snprintf.h.
cflags="-O2 -include $here/cairo_snprintf.h"
options="$configure_options $cflags $(sha256sum <"$here/cairo_snprintf.h" | cut -c1-12)
$zlib $png $pixman"

build_cairo() {
  local src=$1 build=$2 prefix=$3 ssp now
  # Debian's patches touch configure.ac and Makefile.am (Debian's own build runs autoreconf), and
  # nothing they change there matters here (its perf tools, and a symbol list that cairo.def
  # gives on Windows): the generated files are marked up to date instead of remade.
  now=$(date +%s)
  (cd "$src" && find . -name Makefile.in -exec touch -d "@$now" aclocal.m4 configure \
     config.h.in {} +)
  # _FORTIFY_SOURCE, which cairo's build turns on, has its checks in MinGW-w64's libssp: linked in.
  ssp=$(x86_64-w64-mingw32-gcc-posix -print-file-name=libssp.a)
  # pkg-config sees our three prefixes alone, never the host's Linux libraries.
  # shellcheck disable=SC2086
  (cd "$build" &&
   PKG_CONFIG_LIBDIR="$png/lib/pkgconfig:$zlib/lib/pkgconfig:$pixman/lib/pkgconfig" \
   PKG_CONFIG_PATH="" CC=x86_64-w64-mingw32-gcc-posix CFLAGS="$cflags" \
   CPPFLAGS="-I$zlib/include" LDFLAGS="-L$zlib/lib" LIBS="-Wl,$ssp" \
     "$src/configure" --prefix="$prefix" $configure_options &&
   make -C src -j "${ORV_JOBS:-$(nproc)}" install)
  install -m 644 "$src/COPYING-LGPL-2.1" "$prefix/LICENSE.cairo"
}

orv_enable_deb_src
orv_build_once cairo "$(orv_source_version cairo)" "$options" build_cairo
