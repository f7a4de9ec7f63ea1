# Sourced by same_bytes_test.sh and same_svg_test.sh once linux, wine and exe are set: the test
# runs in a fresh folder removed at exit, `win` runs the Windows tool under Wine, and
# `same A B WHAT` compares two files byte for byte (showing where a text differs) and sets fail=1
# when they differ.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
win() { "$wine" "$exe" "$@"; }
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
