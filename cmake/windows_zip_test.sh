#!/bin/sh
# The Windows SDK zip as a user gets it: `cpack -G ZIP` in the build folder, the zip unpacked into
# a fresh folder far from the build, and `orvcali.exe demo` run from its bin/ under Wine. The demo
# needs the DLLs side by side (the tool loads GalvoFit.dll beside itself), the MinGW runtime and
# the language tables; the help documents, the headers, the import libraries, the CMake package
# and the examples must be there too, every binary stripped, and the debug zip must hold each of
# ours' debug file, named by its debug link; with the pictures in the build `orvcali.exe report`
# runs from there (Cairo's DLLs), with the camera commands `orvcali.exe sim ccd` (OpenCV's).
# Then a host program in another folder
# (module_folder_probe.exe), which finds the zip's DLLs on its PATH, loads the module: the module
# must find its engine beside itself, not beside the program, and fit through it. Last, the
# tests of the Windows faults run against the zip's bin/ (windows_fault_tests.sh).
#   zip_install_test.sh BUILD_DIR CPACK WINE OBJDUMP OBJCOPY PROBE_EXE
set -eu
build=$1 cpack=$2 wine=$3 objdump=$4 objcopy=$5 probe=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && "$cpack" -G ZIP -B "$work/package" >/dev/null)
zip=$(ls "$work"/package/orvcali-*-win??.zip)
debug_zip=$(ls "$work"/package/orvcali-*-win??-debug.zip)
mkdir "$work/fresh"
(cd "$work/fresh" && cmake -E tar xf "$zip")
top=$(ls -d "$work"/fresh/*/)
bin="${top}bin"
for f in bin/orvcali.exe bin/GalvoFit.dll bin/OrvCali.dll bin/OrvCaliC.dll bin/OrvPlatform.dll \
         bin/OrvCalibration.dll bin/OrvLang.dll bin/OrvBase.dll bin/OrvFramework.dll \
         bin/OptPanel.dll bin/libstdc++-6.dll bin/libwinpthread-1.dll \
         share/orvcali/lang/zh_CN.lng share/orvcali/lang/en.lng \
         include/orvcali/orvcali_c.h include/orvcali/calibration/cal_alg.h \
         include/orvcali/dialogs/verification/dlg_cal_lsm.h \
         lib/OrvCali.dll.a lib/OrvCaliC.dll.a lib/OrvCalibration.dll.a lib/OrvCaliC.def \
         lib/cmake/OrvCali/OrvCaliConfig.cmake lib/cmake/OrvCali/OrvCaliTargets.cmake \
         share/doc/orvcali/examples/CMakeLists.txt share/doc/orvcali/examples/map_point_c.c \
         share/doc/orvcali/integrator-guide.html; do
  [ -f "$top/$f" ] || { echo "the zip has no $f"; exit 1; }
done
ls "$bin"/libgcc_s_*.dll >/dev/null 2>&1 || { echo "the zip has no libgcc_s DLL"; exit 1; }
# The tables as the build writes them for Windows (UTF-16, which reads on every code page).
for f in zh_CN.lng en.lng; do
  cmp -s "$top/share/orvcali/lang/$f" "$build/bin/lang/$f" ||
    { echo "the zip's lang/$f is not the build's"; exit 1; }
done
ls "$top"/share/orvcali/help/*.html >/dev/null 2>&1 || { echo "the zip has no help documents"; exit 1; }
# Stripped: no debug section in any binary; ours name their debug file, which the debug zip holds
# beside them under the same top folder.
mkdir "$work/debug"
(cd "$work/debug" && cmake -E tar xf "$debug_zip")
for f in "$bin"/*.dll "$bin"/*.exe; do
  name=$(basename "$f")
  ! "$objdump" -h "$f" | grep -q ' \.debug_' || { echo "$name keeps its debug sections"; exit 1; }
  # Ours name their debug file; the MinGW runtime's and the cross-built libraries' do not.
  case $name in libOrv*) ;; lib*|zlib1.dll) continue ;; esac
  "$objcopy" --dump-section .gnu_debuglink="$work/link" "$f" "$work/copy" 2>/dev/null &&
    tr '\000' '\n' <"$work/link" | head -1 | grep -qx "$name.debug" ||
    { echo "$name has no debug link to $name.debug"; exit 1; }
  [ -s "$work/debug/$(basename "$top")/bin/$name.debug" ] ||
    { echo "the debug zip has no bin/$name.debug"; exit 1; }
done
cd "$bin"
out=$(ORVCALI_HOME= ORVCALI_LANG=en "$wine" ./orvcali.exe demo -o . 2>&1) ||
  { echo "orvcali.exe demo failed (a DLL missing from the zip?): $out"; exit 1; }
echo "$out"
echo "$out" | grep -q "9 x 9 through 9 x 9" || { echo "the demo did not run its rounds"; exit 1; }
[ -s demo_9x9_2.cor ] || { echo "the demo wrote no correction file"; exit 1; }
# The pictures, when the build has them: the tool loads its picture library and Cairo's DLLs
# from the zip.
if [ -f "$build/bin/libOrvCaliPictures.dll" ]; then
  for f in bin/libOrvCaliPictures.dll bin/libcairo-2.dll bin/libpixman-1-0.dll bin/libpng16.dll \
           bin/zlib1.dll share/doc/orvcali/licenses/LICENSE.cairo \
           share/doc/orvcali/licenses/picture_glyphs_licences.txt; do
    [ -f "$top/$f" ] || { echo "the zip has no $f"; exit 1; }
  done
  out=$("$wine" ./orvcali.exe report -q demo_9x9_2.cor -o report.png 2>&1) ||
    { echo "orvcali.exe report failed (a DLL missing from the zip?): $out"; exit 1; }
  [ -s report.png ] || { echo "the report wrote no picture"; exit 1; }
fi
# The camera commands, when the build has them: the tool loads its camera library, the vision
# library and OpenCV's DLLs from the zip, and runs the simulated camera road.
if [ -f "$build/bin/OrvCaliCamera.dll" ]; then
  for f in bin/OrvCaliCamera.dll bin/OrvVision.dll bin/OrvVideo.dll bin/OrvCodecs.dll \
           bin/libopencv_core460.dll share/doc/orvcali/licenses/LICENSE.opencv \
           share/doc/orvcali/licenses/LICENSE.libjpeg-turbo; do
    [ -f "$top/$f" ] || { echo "the zip has no $f"; exit 1; }
  done
  out=$(ORVCALI_HOME= ORVCALI_LANG=en "$wine" ./orvcali.exe sim ccd -q -o ccd 2>&1) ||
    { echo "orvcali.exe sim ccd failed (a DLL missing from the zip?): $out"; exit 1; }
  [ -s ccd/ccd_9x9.cor ] || { echo "sim ccd wrote no correction file: $out"; exit 1; }
fi

# The desktop host and the gallery, when the build has them: the host from the unpacked bin/
# marks a figure and writes its window (its camera library and OpenCV found there too, when the
# build has a camera), the gallery answers.
if [ -f "$build/bin/orvcali-host.exe" ]; then
  camera_dll=""
  [ -f "$build/bin/OrvHostCamera.dll" ] && camera_dll=bin/OrvHostCamera.dll
  for f in bin/orvcali-host.exe bin/orvcali-gallery.exe $camera_dll; do
    [ -f "$top/$f" ] || { echo "the zip has no $f"; exit 1; }
  done
  out=$(ORVCALI_HOME= "$wine" ./orvcali-host.exe --time-factor 100 --shot host.png 2>&1) ||
    { echo "orvcali-host.exe from the zip failed (a DLL missing?): $out"; exit 1; }
  [ -s host.png ] || { echo "orvcali-host.exe wrote no screenshot: $out"; exit 1; }
  if [ -f "$build/bin/OrvHostCamera.dll" ]; then
    case "$out" in *"no camera"*) echo "the host from the zip has no camera: $out"; exit 1 ;; esac
  fi
  "$wine" ./orvcali-gallery.exe --version | grep -q '^orvcali-gallery ' ||
    { echo "orvcali-gallery.exe from the zip does not answer"; exit 1; }
fi

# The host program apart from the package, which it reaches through PATH alone.
mkdir "$work/host"
cp "$probe" "$work/host/"
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
folder="Z:$top""bin/"  # the module's folder as the module reports it: '/' and a trailing one
out=$(cd "$work/host" && WINEPATH=$(winpath "$bin") "$wine" ./module_folder_probe.exe "$folder" \
        "Z:$work/host/fit.cor" 2>&1) ||
  { echo "the module did not find its engine beside itself, or its fit failed: $out"; exit 1; }
echo "$out"
grep -q "^k0=" "$work/host/fit.cor" || { echo "the module's fit wrote no correction"; exit 1; }

sh "$(dirname "$0")/windows_fault_tests.sh" "$wine" "$bin"
