#!/bin/sh
# The same measured values, fitted and written by the Linux tool and by the Windows tool under
# Wine, give the same correction files byte for byte (a new file in the direct form, and an
# existing correction file rewritten in the store's form), and `map` gives the same galvo units
# and field mm.
#   same_bytes_test.sh LINUX_ORVCALI WINE ORVCALI_EXE SAMPLE.cor
set -eu
linux=$1 wine=$2 exe=$3 sample=$4
. "$(dirname "$0")/same_files.sh"
for points in 3 9; do
  args="--points $points --area 80 --field 100"
  "$linux" sim measure $args --seed "$points" > measured.txt
  "$linux" fit $args -o linux_new.cor measured.txt > /dev/null
  win fit $args -o windows_new.cor measured.txt > /dev/null
  same linux_new.cor windows_new.cor "$points x $points fit into a new file (direct form)"
  cp "$sample" linux_old.cor
  cp "$sample" windows_old.cor
  "$linux" fit $args -o linux_old.cor measured.txt > /dev/null
  win fit $args -o windows_old.cor measured.txt > /dev/null
  same linux_old.cor windows_old.cor "$points x $points fit over an existing file (store form)"
  printf '0 0\n10.5 -20.25\n-40 40\n39.9 -39.9\n-12.345 7.5\n' > points.txt
  "$linux" map linux_new.cor < points.txt > linux_map.txt
  win_from points.txt map windows_new.cor > windows_map.txt
  same linux_map.txt windows_map.txt "$points x $points map, galvo units"
  "$linux" map --mm linux_old.cor < points.txt > linux_mm.txt
  win_from points.txt map --mm windows_old.cor > windows_mm.txt
  same linux_mm.txt windows_mm.txt "$points x $points map --mm"
done
exit $fail
