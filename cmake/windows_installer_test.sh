#!/bin/sh
# The installer as a user runs it, under Wine: `cpack -G NSIS` in the build folder, a silent
# install into Program Files, `orvcali.exe demo` from the installed folder, the examples built
# with MinGW against the installed SDK (its CMake package) and run against its DLLs, then a
# silent uninstall that leaves no file, no Start-menu entry and no uninstall entry behind. Before
# the uninstall, the tests of the Windows faults run against the installed bin/
# (windows_fault_tests.sh), and nothing may write into the installed folder.
#   windows_installer_test.sh SOURCE_DIR BUILD_DIR CPACK WINE TOOLCHAIN_FILE
set -eu
source=$1 build=$2 cpack=$3 wine=$4 toolchain=$5
work=$(mktemp -d)
fail() { echo "windows_installer_test: $*"; exit 1; }
(cd "$build" && "$cpack" -G NSIS -B "$work/package" >/dev/null) || fail "cpack -G NSIS failed"
setup=$(ls "$work"/package/orvcali-*-win*-setup.exe) || fail "no orvcali-VERSION-winNN-setup.exe"
version=$(basename "$setup" | sed 's/^orvcali-\([^-]*\)-.*/\1/')
drive_c="$WINEPREFIX/drive_c"
inst="$drive_c/Program Files/OrvCali"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/OrvCali $version"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrvCali"
own_key="HKLM\\Software\\orvcali"
# The uninstaller runs from a copy of itself and returns at once: wait for it to finish.
uninstall() {
  "$wine" "$inst/Uninstall.exe" /S || return 1
  for _ in $(seq 120); do
    [ -e "$inst" ] || [ -e "$menu" ] || return 0
    sleep 0.5
  done
}
# A run that failed half-way leaves no installation behind for the next.
trap '[ ! -e "$inst/Uninstall.exe" ] || uninstall; rm -rf "$work"' EXIT
[ ! -e "$inst/Uninstall.exe" ] || uninstall
[ ! -e "$inst" ] || fail "$inst is there before the install"

"$wine" "$setup" /S || fail "the silent install failed"
for f in bin/orvcali.exe bin/OrvCali.dll bin/OrvCaliC.dll bin/GalvoFit.dll bin/libstdc++-6.dll \
         lib/OrvCali.dll.a lib/OrvCaliC.dll.a lib/cmake/OrvCali/OrvCaliConfig.cmake \
         include/orvcali/orvcali_c.h include/orvcali/calibration/cal_alg.h \
         share/orvcali/lang/en.lng share/doc/orvcali/integrator-guide.html Uninstall.exe; do
  [ -f "$inst/$f" ] || fail "the installed copy has no $f"
done
[ -f "$menu/OrvCali integrator guide.lnk" ] || fail "no Start-menu entry for the guide in $menu"
[ ! -f "$build/bin/orvcali-host.exe" ] || [ -f "$menu/OrvCali host (simulated laser).lnk" ] ||
  fail "no Start-menu entry for the host in $menu"
"$wine" reg query "$key" >/dev/null 2>&1 || fail "no uninstall entry $key"
! ls "$inst"/bin/*.debug >/dev/null 2>&1 || fail "the installer carries debug files"

# The demo from the installed folder; an installed copy writes nothing into its own folder.
before=$(cd "$inst" && find . | sort)
out=$(cd "$inst/bin" && ORVCALI_HOME= ORVCALI_LANG=en "$wine" ./orvcali.exe demo -q -o "Z:$work/demo" 2>&1) ||
  fail "orvcali.exe demo failed from the installed folder: $out"
echo "$out" | grep -q "9 x 9 through 9 x 9" || fail "the demo did not run its rounds: $out"
[ -s "$work/demo/demo_9x9_2.cor" ] || fail "the demo wrote no correction file"
[ "$(cd "$inst" && find . | sort)" = "$before" ] || fail "the demo wrote into the installed folder"

# The examples, C++ and C, built with MinGW against the installed package, print what the
# installed tool prints.
cmake -S "$inst/share/doc/orvcali/examples" -B "$work/example" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DOrvCali_DIR="$inst/lib/cmake/OrvCali" >"$work/example.log" 2>&1 &&
  cmake --build "$work/example" >>"$work/example.log" 2>&1 ||
  { cat "$work/example.log"; fail "the examples did not build against the installed SDK"; }
# Without CMake, as the guide shows it, and a host's source with <windows.h> beside every
# installed header, before them and after them, with and without UNICODE.
cc=$(sed -n 's/^set(CMAKE_C_COMPILER "\(.*\)")$/\1/p' "$work"/example/CMakeFiles/*/CMakeCCompiler.cmake)
cxx=$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$work"/example/CMakeFiles/*/CMakeCXXCompiler.cmake)
"$cc" -I "$inst/include" "$inst/share/doc/orvcali/examples/map_point_c.c" "$inst/lib/OrvCaliC.dll.a" \
  -o "$work/example/map_point_gcc.exe" || fail "map_point_c.c does not build with gcc alone"
system=$(printf '#include <windows.h>\n#include <commctrl.h>\n#include <commdlg.h>')
ours=$(cd "$inst/include" && find orvcali -name '*.h' | LC_ALL=C sort | sed 's/.*/#include <&>/')
[ -n "$ours" ] || fail "the installed copy has no headers under include/orvcali"
printf '%s\n%s\n' "$system" "$ours" >"$work/host_first.cpp"
printf '#define UNICODE\n#define _UNICODE\n%s\n%s\n' "$ours" "$system" >"$work/host_last.cpp"
for host in host_first host_last; do
  "$cxx" -std=c++20 -fsyntax-only -I "$inst/include" "$work/$host.cpp" ||
    fail "the installed headers do not compile beside <windows.h> ($host.cpp)"
done
winbin=$(printf 'Z:%s' "$inst/bin" | tr / '\\')
# (The examples write text mode, CR LF; the tool writes LF.)
expected=$(echo "40 -40" | "$wine" "$inst/bin/orvcali.exe" map "$source/samples/sample.cor")
for example in map_point map_point_c map_point_gcc; do
  got=$(WINEPATH="$winbin" "$wine" "$work/example/$example.exe" "$source/samples/sample.cor" 40 -40 |
        tr -d '\r')
  [ -n "$got" ] || fail "$example printed nothing"
  [ "$got" = "$expected" ] || fail "$example printed '$got', orvcali map '$expected'"
done

sh "$(dirname "$0")/windows_fault_tests.sh" "$wine" "$inst/bin" ||
  fail "the fault tests failed against the installed copy"
[ "$(cd "$inst" && find . | sort)" = "$before" ] ||
  fail "the fault tests wrote into the installed folder"

uninstall || fail "the silent uninstall failed"
[ ! -e "$inst" ] || fail "the uninstall left $(cd "$inst" && find . -type f | head -5)"
[ ! -e "$menu" ] || fail "the uninstall left the Start-menu folder $menu"
for k in "$key" "$own_key"; do
  ! "$wine" reg query "$k" >/dev/null 2>&1 || fail "the uninstall left the registry key $k"
done
echo "installed, ran the demo and the examples, uninstalled"
