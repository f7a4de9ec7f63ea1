#!/bin/sh
# Runs the C program orvcali_c_test in a fresh folder with its input files, then checks that what
# it mapped and fitted through the C interface is what the tool gives: the same galvo units and
# field mm as `orvcali map` (and --mm), and byte for byte the same correction files as
# `orvcali fit` (also with --base and --through).
#   orvcali_c_test.sh C_TEST ORVCALI SAMPLE.cor [RUNNER]
# RUNNER (may be empty) runs the Windows programs under Wine.
set -eu
test_exe=$1 orvcali=$2 sample=$3 runner=${4:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
run() { $runner "$@"; }
cp "$sample" sample.cor
cp "$sample" "标定 工具.cor"
# The stack in use (17 x 17) loses a point line: a damaged file.
grep -v '^PNT100=' "$sample" > damaged.cor
printf 'not a correction file\r\n' > text.txt
cp text.txt text.before

run "$test_exe" || { echo "orvcali_c_test failed"; exit 1; }

fail=0
same() {
  tr -d '\r' < "$1" > "$1.lf"
  tr -d '\r' < "$2" > "$2.lf"
  if cmp -s "$1.lf" "$2.lf"; then echo "same: $3"; else echo "DIFFERENT: $3"; diff "$1.lf" "$2.lf" | head -20; fail=1; fi
}
run "$orvcali" map sample.cor < points.txt > map.txt
same c_map.txt map.txt "map, galvo units"
run "$orvcali" map --mm sample.cor < points.txt > map_mm.txt
same c_map_mm.txt map_mm.txt "map --mm"
args="--points 9 --area 80 --field 100"
run "$orvcali" fit $args -q -o fit.cor measured.txt > /dev/null
same c_fit.cor fit.cor "fit"
run "$orvcali" fit $args -q --base sample.cor --through sample.cor -o fit_through.cor measured.txt > /dev/null
same c_fit_through.cor fit_through.cor "fit --base --through"
cmp -s text.txt text.before || { echo "the refused fit changed text.txt"; fail=1; }
exit $fail
