#!/usr/bin/env bash
# The desktop host as an operator drives it: real X windows under a window manager, real mouse
# and keyboard events (xdotool), nothing scripted inside the program. Run under an X server
# (CI: xvfb-run), with openbox and xdotool installed:
#   real_window_test.sh BIN_DIR OUT_DIR
# Ruler road: the verification dialog, reset, a refused and a few typed values, import, save;
# the file is checked with `orvcali info` and the configuration on disk while the host runs.
# Camera road: the CCD wizard's four stages, the board placed and taken away and fresh paper laid
# through the bench window. OUT_DIR gets the data folder, the host's output and, when netpbm is
# installed, a screenshot of each window after each step.
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
data="$out/data"
rm -rf "$data" && mkdir -p "$data"
export ORVCALI_HOME="$data" QT_QPA_PLATFORM=xcb

openbox >"$out/openbox.log" 2>&1 &
wm=$!
host=""
cleanup() {
  [ -n "$host" ] && kill "$host" 2>/dev/null
  kill "$wm" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT
sleep 1

fail() {
  echo "real_window_test: $*" >&2
  shot failure
  exit 1
}

step=0
# A picture of every visible window of the host, when netpbm can convert X window dumps.
shot() {
  step=$((step + 1))
  command -v xwdtopnm >/dev/null || return 0
  local w n=0
  for w in $(xdotool search --onlyvisible --pid "$host" --name '.' 2>/dev/null); do
    n=$((n + 1))
    xwd -silent -id "$w" 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$out/$(printf %02d $step)-$1-$n.png" 2>/dev/null || true
  done
}

# The visible window whose name matches the regular expression NAME, waited for up to SECONDS.
window() {
  local name=$1 seconds=${2:-20} w
  for _ in $(seq $((seconds * 10))); do
    w=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# Whether one of the host's visible windows has a name matching the regular expression NAME.
# Read through getwindowname: the captionless tip has only the newer UTF-8 name property, which
# xdotool's own --name search does not see (it then never waited for the tip to go).
shown() {
  local w
  # The host's windows (xdotool ORs its conditions: windows of other programs with a name come
  # too, and the anchored pattern leaves them out). With --all the tip, whose old-style name is
  # empty, would not be listed.
  for w in $(xdotool search --onlyvisible --pid "$host" --name '.' 2>/dev/null); do
    [[ "$(xdotool getwindowname "$w" 2>/dev/null)" =~ $1 ]] && return 0
  done
  return 1
}

gone() {
  local name=$1 seconds=${2:-20}
  for _ in $(seq $((seconds * 10))); do
    shown "$name" || return 0
    sleep 0.1
  done
  return 1
}

# X, Y, WIDTH, HEIGHT of a window's inside on the screen (xdotool's own answer counts the window
# manager's frame in).
geometry() {
  local info
  info=$(xwininfo -id "$1")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# A click at the centre of a control given in dialog units (x y w h) in the dialog window WIN
# whose template is DW x DH dialog units: the window's client size gives the unit's pixels.
click() {
  local win=$1 dw=$2 dh=$3 x=$4 y=$5 w=$6 h=$7
  geometry "$win"
  local px=$((X + (2 * x + w) * WIDTH / (2 * dw)))
  local py=$((Y + (2 * y + h) * HEIGHT / (2 * dh)))
  xdotool mousemove --sync "$px" "$py" click 1
}

# Waits until window WIN is no longer shown (closed or hidden), up to 20 s. A loaded host takes
# its time over a key: the next keys must not reach a box that is still closing, where they are
# lost.
closed() {
  for _ in $(seq 200); do
    xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || { sleep 0.2; return 0; }
    sleep 0.1
  done
  fail "a window did not close: $(xdotool getwindowname "$1" 2>/dev/null || true)"
}

# The message box that the last action raises (a window other than these, with the focus),
# answered with Enter (its default: OK or Yes). Waited for up to SECONDS.
answer() {
  local seconds=${1:-20} w name
  for _ in $(seq $((seconds * 10))); do
    w=$(xdotool getactivewindow 2>/dev/null || true)
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    case "$name" in
      ""|"振镜检定"|"CCD 校准"|orvcali-host\ —*|模拟工作台*) sleep 0.1 ;;
      *) shot "box-$name"; xdotool windowactivate --sync "$w" key Return; closed "$w"; return 0 ;;
    esac
  done
  fail "no message box after ${seconds}s"
}

# A file dialog: the path typed into its name field, then Enter. Waited for up to 60 s: on two
# cores that other processes shared, the first one was not up within 20 s in 3 of about 20 runs.
choose() {
  local path=$1 w name
  for _ in $(seq 600); do
    w=$(xdotool getactivewindow 2>/dev/null || true)
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    case "$name" in
      ""|"振镜检定"|orvcali-host\ —*|模拟工作台*) sleep 0.1 ;;
      *) sleep 0.5; xdotool windowactivate --sync "$w" key ctrl+a; xdotool type "$path"
         xdotool key Return; closed "$w"; return 0 ;;
    esac
  done
  fail "no file dialog after 60 s"
}

# A key pressed in the bench window (its buttons' underlined letters).
bench() {
  local b
  b=$(window '^模拟工作台') || fail "no bench window"
  xdotool windowactivate --sync "$b" key "$1"
  sleep 0.3
}

"$bin/orvcali-host" --time-factor 1000 >"$out/host.log" 2>&1 &
host=$!
main=$(window '^orvcali-host — ') || fail "no main window"
shot start

# ---- ruler road ----
xdotool windowactivate --sync "$main" key alt+c
sleep 0.3
xdotool key g
lsm=$(window '^振镜检定$') || fail "the verification dialog did not open"
sleep 0.5
shot verification
V="$lsm 438 371"
click $V 210 32 39 15 # reset
answer                 # "reset replaces the points?" Yes
# The grid's first point row: a click on its number lands on its first editable cell.
geometry "$lsm"
row_h=$(((HEIGHT * 8 / 371 + 4)))
xdotool mousemove --sync $((X + 12 * WIDTH / 438)) $((Y + 56 * HEIGHT / 371 + row_h * 3 / 2 + 1)) click 1
sleep 0.3
xdotool key Tab Tab # to X measured of point 1
xdotool type abc
xdotool key Return
answer # "not a number": refused, the cell keeps its value
shot refused
xdotool key Escape
xdotool type -- -40.012
xdotool key Tab
xdotool type 40.008
xdotool key Return
sleep 0.3
shot typed
"$bin/orvcali" sim measure --points 3 --area 80 --field 100 >"$data/measured.txt"
click $V 349 71 78 19 # import
choose "$data/measured.txt"
answer # "imported"
click $V 326 10 62 18 # save
choose "$data/field.cor"
answer 30 # "saved"
shot saved
"$bin/orvcali" info "$data/field.cor" >"$out/info.txt" || fail "orvcali info refuses the saved file"
grep -Eq 'Cal3 +9 of +9 points +in use, complete' "$out/info.txt" ||
  fail "the ruler road stored no complete 3 x 3 stack in use"
# The dialog records the file in the configuration once its "saved" box is closed: waited for.
for _ in $(seq 100); do
  grep -qs "COR_FILENAME=$data/field.cor" "$data/config/KmtCAD.cfg" && break
  sleep 0.1
done
grep -qs "COR_FILENAME=$data/field.cor" "$data/config/KmtCAD.cfg" ||
  fail "the configuration on disk does not name the saved file while the host runs"
click $V 352 342 78 22 # close
gone '^振镜检定$' || fail "the verification dialog did not close"

# ---- camera road ----
xdotool windowactivate --sync "$main" key alt+c
sleep 0.3
xdotool key c
ccd=$(window '^CCD 校准$') || fail "the CCD wizard did not open"
C="$ccd 667 411"
bench alt+p # the board under the camera, while the wizard is open
# The camera's switch into the wizard's mode (8 s of real time) under its captionless tip.
sleep 1
gone '^orvcali-host$' 30 || fail "the camera's switch did not end"
sleep 1
shot stage0
xdotool windowactivate --sync "$ccd"
click $C 133 385 72 25 # camera calibration
answer 60              # "board calibrated"
bench alt+r            # the board away, fresh paper
bench alt+s
shot stage1
for stage in 1 2 3; do
  xdotool windowactivate --sync "$ccd"
  click $C 133 385 72 25
  if [ "$stage" = 1 ]; then answer; fi # "clear the current correction file?" Yes
  answer                               # "paper under the galvo?" Yes
  answer 120                           # "success"
  shot "stage$((stage + 1))"
  [ "$stage" = 3 ] || bench alt+s
done
gone '^CCD 校准$' 60 || fail "the CCD wizard did not close after its last stage"
# The camera's switch back (8 to 16 s) under the tip, then the main window and the bench alone.
sleep 1
gone '^orvcali-host$' 40 || fail "the camera's switch back did not end"
"$bin/orvcali" info "$data/field.cor" >"$out/info_ccd.txt" || fail "orvcali info refuses the camera's file"
grep -Eq 'Cal9 +81 of +81 points +in use, complete' "$out/info_ccd.txt" ||
  fail "the camera road stored no complete 9 x 9 stack in use"
shot done
xdotool windowactivate --sync "$main" key alt+f
sleep 0.3
xdotool key q
for _ in $(seq 100); do kill -0 "$host" 2>/dev/null || break; sleep 0.1; done
kill -0 "$host" 2>/dev/null && fail "the host did not quit"
wait "$host" || fail "the host ended with a failure"
host=""
echo "real_window_test: both roads completed through the windows"
