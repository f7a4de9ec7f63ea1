#!/bin/sh
# The camera commands give the same figures on Linux and on Windows under Wine: `camera
# calibrate` on the test photographs (its report and its JSON, every printed digit) and the table
# of `sim ccd --seed 3` (the simulated camera road from the board calibration to the 9 x 9
# correction). Only the folder names and the micrometre sign (the Windows console's "um") may
# differ. The stored calibrations are not compared byte for byte: the C runtimes' sin, cos, exp
# and the like differ in the last bit for some arguments, which the calibration's iterations carry
# to about one part in 10^9, far below the digits printed (scripts/cross/README.md).
#   camera_same_figures_test.sh LINUX_ORVCALI WINE ORVCALI_EXE TESTDATA
set -eu
linux=$1 wine=$2 exe=$3 testdata=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/linux" "$dir/windows"
fail=0
same() {
  if cmp -s "$dir/linux/$1" "$dir/windows/$1"; then
    echo "same: $2"
  else
    echo "DIFFERENT: $2"
    diff "$dir/linux/$1" "$dir/windows/$1" | head -20
    fail=1
  fi
}
photos="$testdata/left01.jpg $testdata/left02.jpg $testdata/left03.jpg $testdata/left04.jpg
$testdata/left05.jpg"
for side in linux windows; do
  cd "$dir/$side"
  if [ $side = linux ]; then run() { "$linux" "$@"; }; else run() { "$wine" "$exe" "$@"; }; fi
  # shellcheck disable=SC2086
  run camera calibrate --board 9x6 --spacing 25 $photos > calibrate.txt
  # shellcheck disable=SC2086
  run camera calibrate --board 9x6 --spacing 25 --json $photos > calibrate.json
  run sim ccd --seed 3 -q -o out > ccd_raw.txt
  out=$(pwd)/out
  [ $side = linux ] || out="Z:$out"
  sed -e "s|$out|OUT|g" -e 's|µm|um|g' ccd_raw.txt > ccd.txt
done
same calibrate.txt "camera calibrate on the test photographs"
same calibrate.json "camera calibrate --json"
same ccd.txt "sim ccd --seed 3"
exit $fail
