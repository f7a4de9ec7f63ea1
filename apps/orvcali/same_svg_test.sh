#!/bin/sh
# The same correction file drawn by the Linux tool and by the Windows tool under Wine gives the
# same picture byte for byte: `report` of a fit (a flagged point among its residuals) in both
# languages, `report --measured`, and `sim verify --report`, as SVG and as PNG. The pictures
# draw their texts with a font of their own (pictures/picture_font.h), so no system font
# decides an outline.
#   same_svg_test.sh LINUX_ORVCALI WINE ORVCALI_EXE
set -eu
linux=$1 wine=$2 exe=$3
. "$(dirname "$0")/same_files.sh"
grid="--area 80 --field 100"
"$linux" sim measure --points 9 $grid --seed 9 > measured.txt
# One value typed wrong by half a millimetre: the fit flags it (a ring and its row number).
awk 'NR == 30 { $2 = $2 + 0.5 } { print }' measured.txt > typo.txt
"$linux" fit --points 9 $grid -q -o fit.cor typo.txt > /dev/null 2>&1
"$linux" sim measure --points 9 $grid --seed 4 --through fit.cor > through.txt
for lang in en zh_CN; do
  for ext in svg png; do
    ORVCALI_LANG=$lang "$linux" report -q fit.cor -o linux.$ext
    ORVCALI_LANG=$lang win report -q fit.cor -o windows.$ext
    same linux.$ext windows.$ext "report, $lang, $ext"
  done
done
for ext in svg png; do
  "$linux" report -q fit.cor --measured through.txt -o linux.$ext
  win report -q fit.cor --measured through.txt -o windows.$ext
  same linux.$ext windows.$ext "report --measured, $ext"
  "$linux" sim verify -q fit.cor $grid --grid 21 --report linux.$ext > /dev/null
  win sim verify -q fit.cor $grid --grid 21 --report windows.$ext > /dev/null
  same linux.$ext windows.$ext "sim verify --report, $ext"
done
exit $fail
