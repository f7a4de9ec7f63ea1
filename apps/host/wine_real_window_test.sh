#!/usr/bin/env bash
# orvcali-host.exe as an operator drives it under Wine: real windows, real mouse and keyboard
# events (xdotool), nothing scripted inside the program.
#   wine_real_window_test.sh WINE BIN_DIR OUT_DIR ruler|camera
# ruler: in Chinese and then in English, the verification dialog from the menu, reset, "abc"
# refused, values typed, an import, save; then `orvcali.exe info` must call the file usable with
# a complete 3 x 3 stack in use, and the configuration on disk must name it.
# camera: in Chinese and then in English, the CCD wizard on the simulated camera, its four stages, the board placed
# and taken away and fresh paper laid through the bench window; `orvcali.exe info` must call the
# file usable with a complete 9 x 9 stack in use. Either way the host quits from its menu.
# The test has an X server (Xvfb) and a Wine prefix of its own (OUT_DIR/wineprefix, made once,
# both roads' tests share it and so never run at once): no other test's window comes between,
# and Wine's desktop lives on this X server. Its windows are unmanaged, as in scripts/windows.sh:
# Wine draws their frames, 3 pixels a side and a 19-pixel caption. Every wait is for a window by
# name or for the program's end, each with a deadline; no step relies on a fixed sleep.
# OUT_DIR/zh, OUT_DIR/en (ruler) and OUT_DIR/ccd_zh, OUT_DIR/ccd_en (camera) get the data folder, the host's output
# and a PNG of the screen after each step (tools/xwd_to_png.py on Xvfb's screen file).
set -euo pipefail
wine=$1
bin=$2
top=$(mkdir -p "$3" && cd "$3" && pwd)
which_road=${4:-ruler}
here=$(cd "$(dirname "$0")" && pwd)
export WINEDEBUG=-all WINEPREFIX="$top/wineprefix"
wineserver=/usr/lib/wine/wineserver64 # the server of the loader's width
[ "$(basename "$wine")" = wine64 ] || wineserver=/usr/lib/wine/wineserver32
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

mkdir -p "$top/fb"
rm -f "$top/display" # the last run's number would be read before this server has written its own
Xvfb -displayfd 3 -screen 0 1600x1200x24 -fbdir "$top/fb" -nolisten tcp 3>"$top/display" 2>/dev/null &
xvfb=$!
host=""
cleanup() {
  [ -n "$host" ] && kill "$host" 2>/dev/null
  "$wineserver" -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$top/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$top/display")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  "$wineserver" -w
fi
# One server and desktop for both roads (a server that winds down between two programs leaves
# the next one's first window waiting 15 s), and Wine's services started on /dev/null.
"$wineserver" -p 2>/dev/null || true
"$wine" cmd /c exit >/dev/null 2>&1 </dev/null

# The Chinese glyphs linked behind the faces of Wine's captions, menus and dialogs, as an English
# Windows links its CJK fonts. Wine writes its own links again whenever a program starts in
# another code page than the last one's (the English road after the Chinese one): so they are
# written in the road's locale just before the host starts, by a program (reg) that itself starts
# in that code page, after Wine's own rewrite.
link_fonts() {
  local face
  for face in Tahoma "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2"; do
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
}

lang=""
out=""
step=0
shot() {
  step=$((step + 1))
  python3 "$here/../../tools/xwd_to_png.py" "$top/fb/Xvfb_screen0" \
    "$out/$(printf %02d $step)-$1.png" 2>/dev/null || true
}
fail() {
  echo "wine_real_window_test ($lang): $*" >&2
  shot failure
  echo "wine_real_window_test: the host's output:" >&2
  cat "$out/host.log" >&2 || true
  exit 1
}

# Polls CONDITION (a command) every 0.1 s for up to SECONDS.
until_true() {
  local seconds=$1 i
  shift
  for ((i = 0; i < seconds * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# xdotool's search fails now and then when a window goes while it looks (the camera's tip, a box):
# that is no answer, so it is taken as "none yet" and the wait goes on (pipefail would end it).
visible() { { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | head -1; }
has_window() { [ -n "$(visible "$1")" ]; }
no_window() { [ -z "$(visible "$1")" ]; }
# The visible window whose name matches the regular expression NAME, waited for.
window() {
  local w i
  for ((i = 0; i < ${2:-30} * 10; i++)); do
    w=$(visible "$1")
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
exists() { xdotool getwindowname "$1" >/dev/null 2>&1 && [ -n "$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -x "$1")" ]; }
window_gone() { ! exists "$1"; }

other_window() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [[ "$(xdotool getwindowname "$w" 2>/dev/null)" =~ $known ]] || { echo "$w"; return 0; }
  done
  return 1
}
has_other() { other_window >/dev/null; }
# Pointer moves go without --sync: the X server takes a move and the click after it in order, and
# --sync waits for a move that never comes when the pointer is already there.
# Wine routes the keys of its unmanaged windows to the window it has made active, whichever X
# window has the X focus: a click on a window's caption makes it the active one, and Wine takes
# the click before the keys that follow (one X connection, in order).
activate() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 10)) click 1
}
# The box or file dialog the last action raised, made the active window.
raised() {
  local seconds=$1 w
  until_true "$seconds" has_other || fail "no message box or file dialog after ${seconds}s"
  w=$(other_window)
  activate "$w"
  echo "$w"
}
# The message box the last action raised, answered with Enter (its default: OK or Yes).
answer() {
  local w
  w=$(raised "${1:-30}")
  shot "box"
  xdotool key Return
  until_true 10 window_gone "$w" || fail "the message box did not close"
}
# A file dialog: the path typed into its name field, then Enter.
choose() {
  local w
  w=$(raised 30)
  xdotool type --delay 20 "$1"
  xdotool key Return
  until_true 10 window_gone "$w" || fail "the file dialog did not take $1"
}

# X, Y, WIDTH, HEIGHT of a window's inside on the screen: the X window is Wine's whole window.
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  X=$((X + 3)) Y=$((Y + 22)) WIDTH=$((WIDTH - 6)) HEIGHT=$((HEIGHT - 25))
}
# A click at the centre of a control given in dialog units (x y w h) in the dialog WIN whose
# template is DW x DH dialog units.
click() {
  local win=$1 dw=$2 dh=$3 x=$4 y=$5 w=$6 h=$7
  geometry "$win"
  xdotool mousemove $((X + (2 * x + w) * WIDTH / (2 * dw))) \
    $((Y + (2 * y + h) * HEIGHT / (2 * dh))) click 1
}
# The dialog is the active window again (a box or file dialog closed).
back_to() { activate "$1"; }

winpath() { "$wine" winepath -w "$1" 2>/dev/null; }
tool() { ORVCALI_LANG=en "$wine" "$bin/orvcali.exe" "$@"; }

# The host started in LANGUAGE (zh or en) with a fresh data folder OUT_DIR/NAME/data, its main
# window and the bench window waited for.
start_host() {
  lang=$1
  out="$top/$2"
  step=0
  data="$out/data"
  rm -rf "$data" "$out"/*.png && mkdir -p "$data"
  case "$lang" in
    zh) export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8; unset ORVCALI_LANG
        lsm_name='振镜检定' ccd_name='CCD 校准' bench_name='模拟工作台' ;;
    en) export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 ORVCALI_LANG=en
        lsm_name='Galvo Verification' ccd_name='CCD Calibration' bench_name='Simulated bench' ;;
  esac
  known="^(orvcali-host — .*|$bench_name|$lsm_name|$ccd_name|Default IME)\$"
  link_fonts
  ORVCALI_HOME=$(winpath "$data")
  export ORVCALI_HOME
  start=$SECONDS
  log="$out/host.log"
  seen=0
  ORVCALI_DEBUG=1 "$wine" "$bin/orvcali-host.exe" --time-factor 1000 >"$log" 2>&1 &
  host=$!
  main=$(window '^orvcali-host — ' 60) || fail "no main window"
  bench_window=$(window "^$bench_name\$" 30) || fail "no bench window"
  shot start
}

# The host quits from its File menu and ends with status 0.
quit_host() {
  activate "$main"
  xdotool key alt+f
  xdotool key q
  until_true 20 eval '! kill -0 "$host" 2>/dev/null' || fail "the host did not quit"
  wait "$host" || fail "the host ended with a failure"
  host=""
}

# `orvcali.exe info` on the saved file: usable, with the stack NAME in use and all its POINTS
# points there.
check_file() {
  local file=$1 name=$2 points=$3
  tool info "$file" >"$out/info.txt" || fail "orvcali.exe info refuses the saved file"
  grep -Eq "$name +$points of +$points points +in use, complete" "$out/info.txt" ||
    fail "the road stored no complete stack $name of $points points in use"
  grep -q '^verdict: usable' "$out/info.txt" || fail "orvcali.exe info does not call the file usable"
}

# The ruler road in LANGUAGE (zh or en).
ruler_road() {
  start_host "$1" "$1"
  local lsm V row_h

  # The calibration menu from the keyboard, once the main window has the focus.
  activate "$main"
  xdotool key alt+c
  xdotool key g
  lsm=$(window "^$lsm_name\$" 30) || fail "the verification dialog did not open"
  shot verification
  V="$lsm 438 371"
  click $V 210 32 39 15 # reset
  answer                 # "reset replaces the points?" Yes
  back_to "$lsm"
  # The grid's first point row: a click on its number lands on its first editable cell, X
  # measured (no activation first: the click on the cell is the dialog's too); Tab goes on
  # through the measured columns.
  geometry "$lsm"
  row_h=$((HEIGHT * 8 / 371 + 4))
  xdotool mousemove $((X + 12 * WIDTH / 438)) $((Y + 56 * HEIGHT / 371 + row_h * 3 / 2 + 1)) click 1
  xdotool type abc
  xdotool key Return
  answer # "not a number": refused, the cell keeps its value
  shot refused
  xdotool key Escape
  xdotool type -- -40.012
  xdotool key Tab
  xdotool type 40.008
  xdotool key Return
  shot typed
  tool sim measure --points 3 --area 80 --field 100 >"$data/measured.txt" ||
    fail "orvcali.exe sim measure failed"
  click $V 349 71 78 19 # import
  choose "$(winpath "$data/measured.txt")"
  answer # "imported"
  back_to "$lsm"
  click $V 326 10 62 18 # save
  choose "$(winpath "$data/field.cor")"
  answer 60 # "saved"
  back_to "$lsm"
  shot saved
  check_file "$data/field.cor" Cal3 9
  grep -q "COR_FILENAME=.*field.cor" "$data/config/KmtCAD.cfg" ||
    fail "the configuration on disk does not name the saved file while the host runs"
  click $V 352 342 78 22 # close
  until_true 10 window_gone "$lsm" || fail "the verification dialog did not close"
  quit_host
  echo "wine_real_window_test ($lang): the ruler road completed through the windows in $((SECONDS - start)) s"
}

# The host runs with ORVCALI_DEBUG: its output (host.log) has a line for each message box (its
# text), each change of the bench and each stage and camera switch of the CCD wizard. The next
# line after the last one taken that matches PATTERN, waited for up to SECONDS; without its line
# end (the Windows program ends its lines with CR LF).
next_line() {
  local pattern=$1 seconds=${2:-30} line
  for _ in $(seq $((seconds * 10))); do
    line=$(tr -d '\r' <"$log" | grep -n "$pattern" | awk -F: -v s="$seen" '$1 > s' | head -1 || true)
    if [ -n "$line" ]; then
      seen=${line%%:*}
      echo "${line#*:}"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# The message box the last action raised: its text must match EXPECT (an extended regular
# expression); answered with Enter (its default: OK or Yes).
box() {
  local expect=$1 seconds=${2:-30} text
  text=$(next_line '^message box: ' "$seconds") || fail "no message box after ${seconds}s (wanted: $expect)"
  text=${text#message box: }
  grep -Eq "$expect" <<<"$text" || fail "message box \"$text\", wanted: $expect"
  answer 20
  next_line '^message box answered' 20 >/dev/null || fail "message box \"$text\" not answered"
}
# A button of the bench window pressed with its key letter (the bench made the active window),
# and the wait until the host has carried it out (its line WHAT): the bench's keys and the
# wizard's clicks go to different threads.
bench() {
  activate "$bench_window"
  xdotool key "$1"
  next_line "^bench: $2" 30 >/dev/null || fail "the bench's $1 did nothing ($2)"
}

# The Chinese or the English text, by the road's language.
pick() { if [ "$lang" = zh ]; then echo "$1"; else echo "$2"; fi; }

# The camera road in LANGUAGE: the CCD wizard's four stages on the simulated camera.
camera_road() {
  start_host "$1" "ccd_$1"
  local ccd C stage
  activate "$main"
  xdotool key alt+c
  xdotool key c
  ccd=$(window "^$ccd_name\$" 30) || fail "the CCD wizard did not open"
  C="$ccd 667 411"
  # The camera's switch into the wizard's mode, under its captionless tip.
  next_line '^CCD wizard: the camera is switched, the buttons' 60 >/dev/null ||
    fail "the camera's switch did not end"
  bench alt+p 'board placed' # the board under the camera, while the wizard is open
  shot stage0
  activate "$ccd"
  click $C 133 385 72 25 # camera calibration
  box "$(pick '标定板标定成功' 'board calibration succeeded')" 90
  next_line '^CCD wizard: stage 1' 30 >/dev/null || fail "the wizard did not go on to stage 1"
  bench alt+r 'board removed' # the board away, fresh paper
  bench alt+s 'new sheet'
  shot stage1
  for stage in 1 2 3; do
    activate "$ccd"
    click $C 133 385 72 25
    if [ "$stage" = 1 ]; then
      box "$(pick '是否清除当前的校正文件' 'Clear the current correction file')"
      # No correction file is configured yet: the wizard asks where to keep the one it makes.
      choose "$(winpath "$data/field.cor")"
    fi
    box "$(pick '平放了标刻纸' 'sheet')"
    if [ "$stage" = 3 ]; then box 'Npoints Calib success' 120; else box 'Calib Galv success' 120; fi
    shot "stage$((stage + 1))"
    [ "$stage" = 3 ] || bench alt+s 'new sheet'
  done
  until_true 60 window_gone "$ccd" || fail "the CCD wizard did not close after its last stage"
  next_line '^CCD wizard: the camera is switched back' 60 >/dev/null ||
    fail "the camera's switch back did not end"
  shot done
  check_file "$data/field.cor" Cal9 81
  quit_host
  echo "wine_real_window_test ($lang): the camera road completed through the windows in $((SECONDS - start)) s"
}

case "$which_road" in
  ruler) ruler_road zh; ruler_road en ;;
  camera) camera_road zh; camera_road en ;;
  *) echo "wine_real_window_test: no road $which_road (ruler or camera)" >&2; exit 2 ;;
esac
