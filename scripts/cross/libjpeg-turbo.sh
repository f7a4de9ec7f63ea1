#!/usr/bin/env bash
# libjpeg-turbo for Windows x64, cross-built with MinGW-w64 from Debian's source package, for
# OpenCV's JPEG reader and writer: the libjpeg 6.2 interface, a static library, the SIMD code
# (NASM) as on Debian's Linux build, so that a picture decodes to the same pixels on both systems.
# Built once per machine into the cache (sources.sh); prints the prefix on its last line.
#   bash scripts/cross/libjpeg-turbo.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sources.sh"
bash "$here/../deps.sh" --no-install-recommends g++-mingw-w64-x86-64-posix cmake ninja-build \
  nasm dpkg-dev >&2

options="-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
-DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_JAVA=OFF"

build_libjpeg_turbo() {
  # shellcheck disable=SC2086
  orv_cross_cmake "$1" "$2" "$3" $options
}

orv_enable_deb_src
orv_build_once libjpeg-turbo "$(orv_source_version libjpeg-turbo)" "$options" build_libjpeg_turbo
