#!/usr/bin/env bash
# zlib for Windows x64, cross-built with MinGW-w64 from Debian's source package: zlib1.dll with
# its import library libz.dll.a, zlib.h and zlib.pc. Built once per machine into the cache
# (sources.sh); prints the prefix on its last line.
# Debian's source leaves out upstream's win32/ folder (its makefile and resource script), so the
# library's few files are compiled here directly; ZLIB_DLL makes the DLL export the public
# functions (ZEXTERN) and nothing else.
#   bash scripts/cross/zlib.sh      (ORV_JOBS: parallel jobs, default every core)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sources.sh"
bash "$here/../deps.sh" --no-install-recommends g++-mingw-w64-x86-64-posix dpkg-dev >&2

cflags="-O2 -DNDEBUG -DZLIB_DLL"
files="adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
inftrees trees uncompr zutil"

build_zlib() {
  local src=$1 build=$2 prefix=$3 cc=x86_64-w64-mingw32-gcc-posix
  # shellcheck disable=SC2086
  printf '%s\n' $files | (cd "$build" &&
    xargs -P "${ORV_JOBS:-$(nproc)}" -I{} "$cc" $cflags -c "$src/{}.c" -o {}.o)
  mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include"
  # shellcheck disable=SC2046,SC2086
  "$cc" -shared -o "$prefix/bin/zlib1.dll" -Wl,--out-implib,"$prefix/lib/libz.dll.a" \
    $(printf "$build/%s.o " $files)
  install -m 644 "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  install -m 644 "$src/LICENSE" "$prefix/LICENSE.zlib"
  local version
  version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
  sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|\${prefix}|; s|@libdir@|\${exec_prefix}/lib|" \
      -e "s|@sharedlibdir@|\${libdir}|; s|@includedir@|\${prefix}/include|" \
      -e "s|@VERSION@|$version|" "$src/zlib.pc.in" >"$prefix/lib/pkgconfig/zlib.pc"
}

orv_enable_deb_src
orv_build_once zlib "$(orv_source_version zlib)" "$cflags $files" build_zlib
