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
# The tool with standard input from $1 and output to $2; a failure says which run and its status.
tool() {
  local in=$1 out=$2 rc=0
  shift 2
  run "$orvcali" "$@" <"$in" >"$out" 2>tool.err || rc=$?
  [ "$rc" -eq 0 ] && return 0
  echo "orvcali $* ended with status $rc:"
  cat tool.err
  exit 1
}
cp "$sample" sample.cor
cp "$sample" "标定 工具.cor"
# The stack in use (17 x 17) loses a point line: a damaged file.
grep -v '^PNT100=' "$sample" > damaged.cor
printf 'not a correction file\r\n' > text.txt
cp text.txt text.before

rc=0
run "$test_exe" || rc=$?
[ "$rc" -eq 0 ] || { echo "orvcali_c_test ended with status $rc"; exit 1; }

fail=0
same() {
  tr -d '\r' < "$1" > "$1.lf"
  tr -d '\r' < "$2" > "$2.lf"
  if cmp -s "$1.lf" "$2.lf"; then echo "same: $3"; else echo "DIFFERENT: $3"; diff "$1.lf" "$2.lf" | head -20; fail=1; fi
}
tool points.txt map.txt map sample.cor
same c_map.txt map.txt "map, galvo units"
tool points.txt map_mm.txt map --mm sample.cor
same c_map_mm.txt map_mm.txt "map --mm"
args="--points 9 --area 80 --field 100"
tool /dev/null /dev/null fit $args -q -o fit.cor measured.txt
same c_fit.cor fit.cor "fit"
tool /dev/null /dev/null fit $args -q --base sample.cor --through sample.cor -o fit_through.cor measured.txt
same c_fit_through.cor fit_through.cor "fit --base --through"
cmp -s text.txt text.before || { echo "the refused fit changed text.txt"; fail=1; }
exit $fail
