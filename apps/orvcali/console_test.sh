#!/bin/sh
# The tool's text in a Windows console, under Wine: script(1) gives Wine a terminal, which Wine
# turns into the program's console (with the locale's code page: 936 for zh_CN, 437 for en_US),
# and shows what the console holds, as UTF-8. The tool's Chinese and its micro sign must read
# as themselves whatever the code page, on standard output and on standard error; redirected to
# a file, the same text stays UTF-8.
#   console_test.sh WINE ORVCALI.EXE SAMPLE.COR
set -eu
wine=$1 tool=$(realpath "$2") sample=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0

# The console's text for a command run in locale $1, without the terminal's escape sequences,
# carriage returns and blanks (the console may draw a blank as a cursor move). Its words are
# quoted for script's shell (the tool's path may hold blanks), but for a redirection ('>FILE').
console() {
  locale=$1
  shift
  line=
  for word; do
    case $word in
      ">"*) line="$line $word" ;;
      *) line="$line '$(printf '%s' "$word" | sed "s/'/'\\\\''/g")'" ;;
    esac
  done
  LANG=$locale LC_ALL='' script -qec "$line" /dev/null </dev/null |
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r '
}

# expect LOCALE TEXT COMMAND...: the console shows TEXT (blanks aside).
expect() {
  locale=$1 text=$(printf '%s' "$2" | tr -d ' ')
  shift 2
  shown=$(console "$locale" "$@")
  case $shown in
    *"$text"*) ;;
    *) printf 'FAIL (%s): %s\n  expected: %s\n  shown:    %s\n' "$locale" "$*" "$text" "$shown"
       status=1 ;;
  esac
}

for locale in zh_CN.UTF-8 en_US.UTF-8; do
  # Standard error, then standard output, in Chinese.
  expect $locale "missing.cor: 文件不存在" env ORVCALI_LANG=zh_CN "$wine" "$tool" info missing.cor
  expect $locale "(视场尺寸)" env ORVCALI_LANG=zh_CN "$wine" "$tool" info "$sample"
  # The micro sign of the English messages.
  expect $locale "rms" env ORVCALI_LANG=en "$wine" "$tool" sim verify "$sample" --area 80 \
    --field 100 --grid 5
  expect $locale "µm" env ORVCALI_LANG=en "$wine" "$tool" sim verify "$sample" --area 80 \
    --field 100 --grid 5
done

# Standard output to a file from a console: UTF-8, and nothing of it on the console.
shown=$(console zh_CN.UTF-8 env ORVCALI_LANG=zh_CN "$wine" "$tool" info "$sample" '>out.txt')
if ! grep -q "(视场尺寸)" out.txt; then
  echo "FAIL: standard output to a file is not UTF-8: $(od -c out.txt | head -3)"
  status=1
fi
case $shown in
  *"视场尺寸"*) echo "FAIL: standard output went to the console: $shown"; status=1 ;;
esac
exit $status
