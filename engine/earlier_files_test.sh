#!/bin/sh
# Correction files written by an earlier engine map to the same bytes as they did then
# (testdata/earlier/README.md).
#   earlier_files_test.sh ORVCALI DIR
set -eu
tool=$1 dir=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
fail=0
for cor in "$dir"/*.cor; do
  name=${cor%.cor}
  for mode in map mm; do
    if [ "$mode" = mm ]; then "$tool" map --mm "$cor" < "$dir/points.txt" > "$out"
    else "$tool" map "$cor" < "$dir/points.txt" > "$out"; fi
    if cmp -s "$out" "$name.$mode.txt"; then
      echo "same: $(basename "$cor") $mode"
    else
      echo "DIFFERENT: $(basename "$cor") $mode"
      diff "$name.$mode.txt" "$out" | head -6
      fail=1
    fi
  done
done
exit $fail
