# Sourced by same_bytes_test.sh and same_svg_test.sh once linux, wine and exe are set: the test
# runs in a fresh folder removed at exit, `win` runs the Windows tool under Wine (below), and
# `same A B WHAT` compares two files byte for byte (showing where a text differs) and sets fail=1
# when they differ.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
# `win_from FILE ARGS...` runs the Windows tool on standard input FILE, `win ARGS...` on none. A run
# that fails says so with its status (under `set -e` the test would end without a word) and is
# made once more: these tests compare bytes, and a program that Wine could not start on a loaded
# machine says nothing of the tool. A second failure ends the test.
win_from() {
  input=$1
  shift
  "$wine" "$exe" "$@" <"$input" && return 0
  echo "under Wine: $exe $* ended with status $?; once more" >&2
  "$wine" "$exe" "$@" <"$input" || { rc=$?; echo "under Wine: $exe $* ended with status $rc" >&2; return $rc; }
}
win() { win_from /dev/null "$@"; }
fail=0
same() {
  if cmp -s "$1" "$2"; then
    echo "same: $3"
  else
    echo "DIFFERENT: $3 ($(cmp "$1" "$2" 2>&1 | head -n 1))"
    case $1 in *.png) ;; *) diff "$1" "$2" | head -n 20 ;; esac
    fail=1
  fi
}
