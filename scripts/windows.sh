#!/usr/bin/env bash
# The Windows x64 build: installs the MinGW-w64 cross compiler and Wine when missing, configures
# build-win64/ with cmake/mingw-w64-x86_64.cmake, builds, and runs the test suite under Wine
# through CTest. ORV_JOBS sets the number of build and test jobs (default: every core).
#   bash scripts/windows.sh [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-win64

# Debian packages: the cross compiler (and its 32-bit sibling, which checks the record's 32-bit
# Windows layout), Wine, and what the build takes from the host (CMake, Ninja, the GoogleTest
# sources, the header-only Eigen and CLI11, the help renderer).
bash scripts/deps.sh --no-install-recommends g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix \
  wine64 cmake ninja-build googletest libeigen3-dev libcli11-dev python3 python3-markdown

# OpenCV for the vision library and the camera commands: cross-built from Debian's source once per
# machine (scripts/cross/opencv.sh; the first time about NN minutes on two cores), then taken
# from the cache outside the clone.
opencv=$(bash scripts/cross/opencv.sh | tail -n 1)

mkdir -p "$dir"
# With a Linux build beside it, the same-bytes test compares the two tools' files.
linux_tool=()
[ -x build/bin/orvcali ] && linux_tool=(-DORV_LINUX_ORVCALI="$PWD/build/bin/orvcali")
ORV_JOBS=${ORV_JOBS:-$(nproc)} bash scripts/build.sh "$dir" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DORV_OPENCV_PREFIX="$opencv" "${linux_tool[@]}" "$@"

# Wine: one prefix in the build folder, made once; its server stays up for the whole test run
# instead of starting again for every test program.
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
export WINEPREFIX="$PWD/$dir/wineprefix" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi
"$wineserver" -p 2>/dev/null || true  # (already up: a persistent server of this prefix)
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# Wine's own services start with the first program of a session and inherit its output: start
# them here, on /dev/null, or CTest would wait for them to close the first test's output.
"$wine" cmd /c exit >/dev/null 2>&1 </dev/null
ctest --test-dir "$dir" -j "${ORV_JOBS:-$(nproc)}" --output-on-failure
