#!/usr/bin/env bash
# The Windows build: installs the MinGW-w64 cross compiler and Wine when missing, configures
# build-win64/ with cmake/mingw-w64-x86_64.cmake (x64), or with --arch i686 build-win32/ with
# cmake/mingw-w64-i686.cmake (32-bit, where the record has its documented layout), builds, and
# runs the test suite under Wine (64-bit or 32-bit) through CTest, on an X server of its own
# (Xvfb) for the native dialogs' tests and the gallery. ORV_JOBS sets the number of build and
# test jobs (default: every core).
#   bash scripts/windows.sh [--arch x86_64|i686] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
arch=x86_64
if [ "${1:-}" = "--arch" ]; then
  arch=${2:-}
  shift 2 || true
fi
case $arch in
  x86_64) dir=build-win64 toolchain=cmake/mingw-w64-x86_64.cmake wine=/usr/lib/wine/wine64
          wineserver=/usr/lib/wine/wineserver64 winearch=win64 wine_package=wine64 ;;
  i686) dir=build-win32 toolchain=cmake/mingw-w64-i686.cmake wine=/usr/lib/wine/wine
        wineserver=/usr/lib/wine/wineserver32 winearch=win32 wine_package=wine32 ;;
  *) echo "usage: scripts/windows.sh [--arch x86_64|i686] [cmake options...]" >&2; exit 2 ;;
esac

# 32-bit Wine is Debian's i386 package wine32 (about 100 packages with what it needs): the
# machine takes i386 packages first.
if [ $arch = i686 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd dpkg --add-architecture i386
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 update -qq
fi
# Debian packages: the cross compilers (the 32-bit one also checks the record's 32-bit layout in
# the x64 build), Wine, and what the build takes from the host (CMake, Ninja, the GoogleTest
# sources, the header-only Eigen and CLI11, the help renderer), and NSIS for the installer.
bash scripts/deps.sh --no-install-recommends g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
  $wine_package cmake ninja-build googletest libeigen3-dev libcli11-dev python3 python3-markdown \
  xvfb xauth locales nsis xdotool fonts-wqy-microhei

# Wine takes a program's code page and display language from its locale: the tool's tests run
# under en_US.UTF-8 (code page 1252) and zh_CN.UTF-8 (936), the Chinese screens in 936; a fresh
# machine has neither locale.
for locale in en_US zh_CN; do
  if ! locale -a 2>/dev/null | grep -qix "$locale.utf-\{0,1\}8"; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd localedef -i "$locale" -c -f UTF-8 "$locale.UTF-8"
  fi
done

# Libraries Debian has no MinGW build of, cross-built from Debian's sources once per machine into
# a cache outside the clone (scripts/cross/): Cairo for the pictures, with pixman, libpng, zlib;
# OpenCV for the vision library and the camera commands (with libjpeg-turbo inside it; 8 to 12
# minutes on two cores the first time, scripts/cross/README.md; 2 s from the cache). The 32-bit
# build goes without them (no pictures, no camera).
cross=()
if [ $arch = x86_64 ]; then
  for lib in zlib libpng pixman cairo opencv; do
    cross+=("$(bash scripts/cross/$lib.sh | tail -n 1)")
  done
fi

mkdir -p "$dir"
# With a Linux build beside it, the same-bytes test compares the two tools' files.
linux_tool=()
[ -x build/bin/orvcali ] && linux_tool=(-DORV_LINUX_ORVCALI="$PWD/build/bin/orvcali")
ORV_JOBS=${ORV_JOBS:-$(nproc)} bash scripts/build.sh "$dir" \
  -DCMAKE_TOOLCHAIN_FILE=$toolchain -DCMAKE_BUILD_TYPE=Release \
  -DORV_CROSS_PREFIXES="$(IFS=';'; echo "${cross[*]}")" "${linux_tool[@]}" "$@"

# Wine: one prefix in the build folder, made once; its server stays up for the whole test run
# instead of starting again for every test program.
[ -x "$wine" ] || wine=$(command -v "$(basename "$wine")")
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
export WINEPREFIX="$PWD/$dir/wineprefix" WINEARCH=$winearch WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi
# One X server for the whole run: the Win32 front end's tests and the gallery open real windows.
# Wine leaves them unmanaged (no window manager waits: Wine hides a managed window only after
# the window manager, which Xvfb lacks, confirms it, two seconds a window).
rm -f "$dir/xvfb.display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$dir/xvfb.display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s "$dir/xvfb.display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$dir/xvfb.display")"
"$wineserver" -p 2>/dev/null || true  # (already up: a persistent server of this prefix)
trap '"$wineserver" -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi
# Chinese glyphs behind the interface fonts, as an English Windows links them to its Chinese
# fonts: the hosts' captions (Chinese and English together) in an English session.
if ! grep -q '^"Tahoma"=str(7):"wqy' "$WINEPREFIX/system.reg" 2>/dev/null; then
  for face in Tahoma "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2"; do
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
fi
# Wine's own services start with the first program of a session and inherit its output: start
# them here, on /dev/null, or CTest would wait for them to close the first test's output.
"$wine" cmd /c exit >/dev/null 2>&1 </dev/null
ctest --test-dir "$dir" -j "${ORV_JOBS:-$(nproc)}" --output-on-failure
