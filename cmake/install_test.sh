#!/bin/sh
# Installs the build into a temporary prefix and tries it as a user would, with the source and
# build trees out of reach:
#   - no installed file names the source or the build tree;
#   - orvcali demo, orvcali-gallery --screenshot and orvcali-host --shot (and --shot-manual, whose
#     dialog shows the module's compiled-in icons) run from the prefix with a
#     clean environment, inside a mount namespace in which both trees are hidden under empty
#     folders (when the system allows one; otherwise with the path check alone, and it says so);
#   - the installed examples map_point (C++) and map_point_c (C, the C interface), built against
#     the installed headers with find_package(OrvCali) and with pkg-config (map_point_c by the C
#     compiler, gcc -x c), map a point as orvcali map does (the engine found in lib/orvcali);
#   - those runs write nothing into the prefix: the data (config/, Log/) goes to the user's
#     XDG data folder, or to ORVCALI_HOME when that is set.
#   install_test.sh SOURCE_DIR BUILD_DIR SANITIZE(ON|OFF) [CMAKE]
set -eu
src=$(cd "$1" && pwd -P)
build=$(cd "$2" && pwd -P)
sanitize=$3
cmake=${4:-cmake}
work=$(mktemp -d "${TMPDIR:-/tmp}/orvcali-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
fail() { echo "install_test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install failed"; }
for f in bin/orvcali bin/orvcali-host bin/orvcali-gallery lib/orvcali/libOrvCali.so \
         lib/orvcali/libOrvHostCamera.so lib/orvcali/libOrvCodecs.so \
         lib/orvcali/libOrvSurfaceDrawing.so lib/orvcali/libOrvPictures.so \
         lib/orvcali/libGalvoFit.so lib/orvcali/libOrvCaliC.so include/orvcali/orvcali_c.h \
         lib/pkgconfig/orvcali-c.pc share/orvcali/lang/en.lng \
         "share/orvcali/help/OrvCAD振镜校正使用说明书5.2.html" lib/cmake/OrvCali/OrvCaliConfig.cmake \
         lib/pkgconfig/orvcali.pc share/applications/orvcali-host.desktop; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$prefix/share/applications/orvcali-host.desktop" ||
  fail "the desktop entry does not validate"

# A sanitizer build keeps the source paths of its checks in its binaries (the sanitizers' own
# diagnostic data, which the prefix map does not reach); such a build is never shipped, so there
# only the other installed files are checked.
if [ "$sanitize" = ON ]; then
  named=$(grep -rlF -e "$src" -e "$build" "$prefix" | grep -v -E '/bin/|\.so(\.[0-9]+)*$' || true)
else
  named=$(grep -rlF -e "$src" -e "$build" "$prefix" || true)
fi
[ -z "$named" ] || fail "these installed files name the source or build tree: $named"

# Integrators: the installed example map_point, built from a copy of its folder with
# find_package(OrvCali), and with pkg-config (whose flags force no -std: the compiler's default
# reads the headers); both include <orvcali/...> from the prefix's include/ alone.
examples=$prefix/share/doc/orvcali/examples
[ -f "$examples/map_point.cpp" ] && [ -f "$examples/map_point_c.c" ] && [ -f "$examples/CMakeLists.txt" ] ||
  fail "the examples are not installed"
cp -r "$examples" "$work/example-src"
flags=""
[ "$sanitize" = ON ] && flags="-fsanitize=address,undefined"
"$cmake" -S "$work/example-src" -B "$work/example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" >"$work/example.log" 2>&1 &&
  "$cmake" --build "$work/example" >>"$work/example.log" 2>&1 ||
  { cat "$work/example.log"; fail "find_package(OrvCali) build of the example failed"; }
PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH
case $(pkg-config --cflags orvcali) in *-std=*) fail "orvcali.pc forces a language standard" ;; esac
[ ! -e "$prefix/include/platform" ] && [ ! -e "$prefix/include/calibration" ] ||
  fail "headers outside include/orvcali/"
# shellcheck disable=SC2046
c++ $flags -o "$work/map_point_pc" "$examples/map_point.cpp" $(pkg-config --cflags --libs orvcali) ||
  fail "pkg-config build of the example failed"
# shellcheck disable=SC2046
gcc $flags -x c -std=c99 -pedantic-errors -Wall -Werror -o "$work/map_point_c_pc" \
  "$examples/map_point_c.c" $(pkg-config --cflags --libs orvcali-c) ||
  fail "pkg-config build of the C example failed"

# The runs, from the prefix with a clean environment; the trees hidden where possible.
mkdir "$work/home" "$work/out"
find "$prefix" | sort >"$work/prefix-before.txt"
cat "$src/framework/qt/lsan.supp" "$src/apps/host/lsan.supp" >"$work/lsan.supp"
cat >"$work/runs.sh" <<RUNS
set -eu
cd "$work/home"
[ ! -e "$src/CMakeLists.txt" ] || [ "\${HIDDEN:-no}" = no ] || { echo "source tree still visible" >&2; exit 1; }
"$prefix/bin/orvcali" sim measure --points 9 --area 120 --field 160 >"$work/out/m.txt"
"$prefix/bin/orvcali" fit --points 9 --area 120 --field 160 -o "$work/out/f160.cor" "$work/out/m.txt" 2>/dev/null
want=\$(echo "40 -40" | "$prefix/bin/orvcali" map "$work/out/f160.cor")
for example in "$work/example/map_point" "$work/map_point_pc" "$work/example/map_point_c" \
               "$work/map_point_c_pc"; do
  got=\$("\$example" "$work/out/f160.cor" 40 -40)
  [ "\$got" = "\$want" ] || { echo "\$example printed '\$got', orvcali map '\$want'" >&2; exit 1; }
done
"$prefix/bin/orvcali" demo >"$work/out/demo.txt"
grep -q "9 x 9 through 9 x 9" "$work/out/demo.txt"
QT_QPA_PLATFORM=offscreen "$prefix/bin/orvcali-gallery" --screenshot "$work/out/gallery" >/dev/null
[ -f "$work/out/gallery/102.png" ] && [ -f "$work/out/gallery/18004.png" ]
QT_QPA_PLATFORM=offscreen "$prefix/bin/orvcali-host" --time-factor 20 --shot "$work/out/host.png" \
  2>"$work/out/host.err"
[ -s "$work/out/host.png" ]
# The camera library is loaded by name when the window is built: the installed host finds it.
if grep -q "no camera" "$work/out/host.err"; then cat "$work/out/host.err" >&2; fail "the host has no camera"; fi
QT_QPA_PLATFORM=offscreen "$prefix/bin/orvcali-host" --shot-manual "$work/out/manual.png" 2>/dev/null
[ -s "$work/out/manual.png" ]
ORVCALI_HOME="$work/out/data" QT_QPA_PLATFORM=offscreen "$prefix/bin/orvcali-host" --shot-manual "$work/out/manual2.png" 2>/dev/null
[ -d "$work/out/data/config" ] || { echo "ORVCALI_HOME was not used for the data" >&2; exit 1; }
[ -d "$work/home/.local/share/orvcali/config" ] || { echo "no data in the XDG data folder" >&2; exit 1; }
RUNS
clean_env="env -i HOME=$work/home PATH=/usr/bin:/bin LANG=C.UTF-8 LSAN_OPTIONS=suppressions=$work/lsan.supp"
hide="mount -t tmpfs orvcali-hidden '$build' && mount -t tmpfs orvcali-hidden '$src'"
if unshare -m true 2>/dev/null; then
  unshare -m sh -c "$hide && $clean_env HIDDEN=yes sh '$work/runs.sh'" || fail "a run from the prefix failed"
elif unshare -rm true 2>/dev/null; then
  unshare -rm sh -c "$hide && $clean_env HIDDEN=yes sh '$work/runs.sh'" || fail "a run from the prefix failed"
else
  echo "install_test: no mount namespace here; the trees stay in place (the path check above holds)"
  $clean_env sh "$work/runs.sh" || fail "a run from the prefix failed"
fi
find "$prefix" | sort >"$work/prefix-after.txt"
diff "$work/prefix-before.txt" "$work/prefix-after.txt" >"$work/prefix-diff.txt" ||
  fail "the runs wrote into the prefix: $(grep '^>' "$work/prefix-diff.txt" | head -5)"
echo "install_test: installed, ran demo, gallery and host from $prefix"
