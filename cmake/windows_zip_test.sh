#!/bin/sh
# The Windows package as a user gets it: `cpack -G ZIP` in the build folder, the zip unpacked into
# a fresh folder far from the build, and `orvcali.exe demo` run from there under Wine. The demo
# needs the DLLs side by side (the tool loads GalvoFit.dll beside itself), the MinGW runtime and
# the language tables; the help documents must be in the zip too, and with the pictures in the
# build `orvcali.exe report` runs from there (Cairo's DLLs). Then a host program in another
# folder (module_folder_probe.exe), which finds the zip's DLLs on its PATH, loads the module: the
# module must find its engine beside itself, not beside the program, and fit through it.
#   zip_install_test.sh BUILD_DIR CPACK WINE PROBE_EXE
set -eu
build=$1 cpack=$2 wine=$3 probe=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && "$cpack" -G ZIP -B "$work/package" >/dev/null)
zip=$(ls "$work"/package/*.zip)
mkdir "$work/fresh"
(cd "$work/fresh" && cmake -E tar xf "$zip")
top=$(ls -d "$work"/fresh/*/)
for f in orvcali.exe GalvoFit.dll OrvCali.dll OrvPlatform.dll OrvCalibration.dll OrvLang.dll \
         OrvBase.dll OrvFramework.dll OptPanel.dll libstdc++-6.dll libgcc_s_seh-1.dll \
         libwinpthread-1.dll lang/zh_CN.lng lang/en.lng; do
  [ -f "$top/$f" ] || { echo "the zip has no $f"; exit 1; }
done
# The tables as the build writes them for Windows (UTF-16, which reads on every code page).
for f in zh_CN.lng en.lng; do
  cmp -s "$top/lang/$f" "$build/bin/lang/$f" || { echo "the zip's lang/$f is not the build's"; exit 1; }
done
ls "$top"/help/*.html >/dev/null 2>&1 || { echo "the zip has no help documents"; exit 1; }
cd "$top"
out=$(ORVCALI_HOME= ORVCALI_LANG=en "$wine" ./orvcali.exe demo -o . 2>&1) ||
  { echo "orvcali.exe demo failed (a DLL missing from the zip?): $out"; exit 1; }
echo "$out"
echo "$out" | grep -q "9 x 9 through 9 x 9" || { echo "the demo did not run its rounds"; exit 1; }
[ -s demo_9x9_2.cor ] || { echo "the demo wrote no correction file"; exit 1; }
# The pictures, when the build has them: the tool loads its picture library and Cairo's DLLs
# from the zip.
if [ -f "$build/bin/libOrvCaliPictures.dll" ]; then
  for f in libOrvCaliPictures.dll libcairo-2.dll libpixman-1-0.dll libpng16.dll zlib1.dll \
           licenses/LICENSE.cairo licenses/picture_glyphs_licences.txt; do
    [ -f "$f" ] || { echo "the zip has no $f"; exit 1; }
  done
  out=$("$wine" ./orvcali.exe report -q demo_9x9_2.cor -o report.png 2>&1) ||
    { echo "orvcali.exe report failed (a DLL missing from the zip?): $out"; exit 1; }
  [ -s report.png ] || { echo "the report wrote no picture"; exit 1; }
fi

# The host program apart from the package, which it reaches through PATH alone.
mkdir "$work/host"
cp "$probe" "$work/host/"
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
folder="Z:$top"  # the module's folder as the module reports it: '/' and a trailing one
out=$(cd "$work/host" && WINEPATH=$(winpath "$top") "$wine" ./module_folder_probe.exe "$folder" \
        "Z:$work/host/fit.cor" 2>&1) ||
  { echo "the module did not find its engine beside itself, or its fit failed: $out"; exit 1; }
echo "$out"
grep -q "^k0=" "$work/host/fit.cor" || { echo "the module's fit wrote no correction"; exit 1; }
