#!/bin/sh
# The Windows package as a user gets it: `cpack -G ZIP` in the build folder, the zip unpacked into
# a fresh folder far from the build, and `orvcali.exe demo` run from there under Wine. The demo
# needs the DLLs side by side (the tool loads GalvoFit.dll beside itself), the MinGW runtime and
# the language tables; the help documents must be in the zip too.
#   zip_install_test.sh BUILD_DIR CPACK WINE
set -eu
build=$1 cpack=$2 wine=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && "$cpack" -G ZIP -B "$work/package" >/dev/null)
zip=$(ls "$work"/package/*.zip)
mkdir "$work/fresh"
(cd "$work/fresh" && cmake -E tar xf "$zip")
top=$(ls -d "$work"/fresh/*/)
for f in orvcali.exe GalvoFit.dll OrvPlatform.dll OrvCalibration.dll OrvLang.dll OrvBase.dll \
         libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll lang/zh_CN.lng lang/en.lng; do
  [ -f "$top/$f" ] || { echo "the zip has no $f"; exit 1; }
done
ls "$top"/help/*.html >/dev/null 2>&1 || { echo "the zip has no help documents"; exit 1; }
cd "$top"
out=$(ORVCALI_HOME= ORVCALI_LANG=en "$wine" ./orvcali.exe demo -o . 2>&1) ||
  { echo "orvcali.exe demo failed (a DLL missing from the zip?): $out"; exit 1; }
echo "$out"
echo "$out" | grep -q "9 x 9 through 9 x 9" || { echo "the demo did not run its rounds"; exit 1; }
[ -s demo_9x9_2.cor ] || { echo "the demo wrote no correction file"; exit 1; }
