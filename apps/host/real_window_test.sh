#!/usr/bin/env bash
# The desktop host as an operator drives it: real X windows under a window manager, real mouse
# and keyboard events (xdotool), nothing scripted inside the program. Run under an X server
# (CI: xvfb-run), with openbox and xdotool installed:
#   real_window_test.sh BIN_DIR OUT_DIR [LANGUAGE...]      (default: zh_CN en)
# In each language, the guide's ruler round: a new file, reset, 3 x 3 with Mark 9 Points, a value
# refused and the values typed ahead behind it, an import of values without signs (the sign
# rule's warning), an empty cell refused by the save, the save, then the verification figure
# pressed twice at once (one run); the file is checked with `orvcali info` and the configuration
# on disk while the host runs. Then the camera road: the CCD wizard's four stages with Back and
# Next, stage 1's clear answered and its paper question escaped (the file stays as it was), the
# board and fresh paper through the bench window.
#
# The host runs with ORVCALI_DEBUG, so its debugger output (host.log) names every message box by
# its text and every marking run: a box is answered by its text, and each step waits for what it
# waits for (a window by name, a box, a run, the wizard's camera switch), never a fixed time.
# OUT_DIR gets the data folders, the host's output and, when scrot is installed, a picture of the
# screen after each step (LANGUAGE-NN-step.png).
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
shift 2
languages=("$@")
[ ${#languages[@]} -gt 0 ] || languages=(zh_CN en)
export QT_QPA_PLATFORM=xcb

openbox >"$out/openbox.log" 2>&1 &
wm=$!
host=""
cleanup() {
  [ -n "$host" ] && kill "$host" 2>/dev/null
  kill "$wm" 2>/dev/null
  wait 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

lang=""
step=0
started=$SECONDS
fail() {
  echo "real_window_test ($lang): $*" >&2
  shot failure
  echo "real_window_test ($lang): the host's last lines:" >&2
  tail -n 15 "$log" >&2 || true
  exit 1
}

# A picture of the whole screen, when scrot is there.
shot() {
  step=$((step + 1))
  command -v scrot >/dev/null || return 0
  scrot -o "$out/$lang-$(printf %02d $step)-$1.png" 2>/dev/null || true
}

# Waits up to SECONDS (default 30) for COMMAND... to succeed, in steps of 0.1 s.
await() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The host's visible windows, as "id name" lines.
windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$host" --name '.' 2>/dev/null); do
    echo "$w $(xdotool getwindowname "$w" 2>/dev/null)"
  done
}

# The id of the host's visible window whose name matches the regular expression NAME.
window_named() {
  windows | while read -r w name; do
    [[ "$name" =~ $1 ]] && { echo "$w"; return 0; }
  done | head -1
}

# Waits for a window named NAME (regular expression) and prints its id.
window() {
  local w=""
  for _ in $(seq $((${2:-30} * 10))); do
    w=$(window_named "$1")
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

gone() {
  await "${2:-30}" sh -c "! xdotool search --onlyvisible --pid $host --name '.' 2>/dev/null | grep -qx '$1'"
}

# The windows now, before an action that opens one: the new window is the one not among them.
snap() { before=$(xdotool search --onlyvisible --pid "$host" --name '.' 2>/dev/null | sort || true); }
new_window() {
  local now w
  for _ in $(seq $((${1:-30} * 10))); do
    now=$(xdotool search --onlyvisible --pid "$host" --name '.' 2>/dev/null | sort || true)
    w=$(comm -13 <(echo "$before") <(echo "$now") | tail -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# Lines of the host's debugger output seen so far, and a wait for the next one matching PATTERN.
seen=0
lines_of() { grep -c "$1" "$log" || true; }
next_line() {
  local pattern=$1 seconds=${2:-30} line
  for _ in $(seq $((seconds * 10))); do
    line=$(grep -n "$pattern" "$log" | awk -F: -v s="$seen" '$1 > s' | head -1 || true)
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
# expression, Chinese|English); KEY answers it (Return: its default; y, n; Escape: No).
box() {
  local expect=$1 key=${2:-Return} seconds=${3:-30} text w
  text=$(next_line '^message box: ' "$seconds") || fail "no message box after ${seconds}s (wanted: $expect)"
  text=${text#message box: }
  grep -Eq "$expect" <<<"$text" || fail "message box \"$text\", wanted: $expect"
  w=$(new_window 20) || fail "message box \"$text\" has no window"
  shot "box"
  focus "$w"
  xdotool key "$key"
  next_line '^message box answered' 20 >/dev/null || fail "message box \"$text\" not answered by $key"
}

# A file dialog the last action opened: the path typed into its name field, then Enter.
choose() {
  local w
  w=$(new_window 30) || fail "no file dialog"
  focus "$w"
  xdotool key ctrl+a
  xdotool type --delay 2 "$1"
  xdotool key Return
  # The name field's completer may show its list as the path is typed; the list then takes the
  # first Enter, and the dialog stays. A second Enter, at the dialog, accepts the name.
  if ! gone "$w" 5; then
    focus "$w"
    xdotool key Return
  fi
  gone "$w" 20 || fail "the file dialog did not close"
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
  xdotool mousemove --sync $((X + (2 * x + w) * WIDTH / (2 * dw))) \
    $((Y + (2 * y + h) * HEIGHT / (2 * dh))) click 1
}

# A click in the point table (control 1004 at 9, 56 of the verification dialog) on row ROW, at
# X dialog units: 12 is the row's number, 115 its measured X.
cell() {
  geometry "$lsm"
  local row_h=$((HEIGHT * 8 / 371 + 4))
  xdotool mousemove --sync $((X + $2 * WIDTH / 438)) \
    $((Y + 56 * HEIGHT / 371 + row_h * (2 * $1 + 1) / 2 + 1)) click 1
}

# A click on a control (as click) until the host's output shows LINE: a click on a button that
# the window still draws greyed is lost, and given again (at most 3 times, 10 s apart).
press() {
  local expect=${*: -1} at=$seen
  for _ in 1 2 3; do
    focus "$1"
    click "${@:1:7}"
    if next_line "$expect" 10 >/dev/null; then
      # A box is then answered by box, which reads its line again.
      [[ $expect == "^message box"* ]] && seen=$at
      return 0
    fi
  done
  fail "nothing came of the click at $4, $5 (waited for: $expect)"
}

# A key pressed in the bench window (its buttons' underlined letters).
# A key of the bench window, and the wait until the host has carried it out (its line WHAT on
# the debugger output): the bench's keys and a dialog's clicks go to different threads.
bench() {
  local b
  b=$(window "$bench_name") || fail "no bench window"
  focus "$b"
  xdotool key "$1"
  next_line "^bench: $2" 30 >/dev/null || fail "the bench's $1 did nothing ($2)"
}

# Makes WIN the active window (the window manager may refuse a program's own request for a
# while; the test asks, and waits until it is so).
focus() {
  for _ in $(seq 5); do
    xdotool windowactivate "$1" 2>/dev/null || true
    await 4 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $1 ]" && return 0
  done
  fail "window $1 ($(xdotool getwindowname "$1" 2>/dev/null)) takes no focus"
}

# A menu entry of the main window by its key letters: the menu's window is waited for.
popup_since() { comm -13 <(echo "$1") <(xdotool search --onlyvisible --pid "$host" 2>/dev/null | sort) | grep -q .; }
menu() {
  local popups
  popups=$(xdotool search --onlyvisible --pid "$host" 2>/dev/null | sort || true)
  focus "$main"
  xdotool key "alt+$1"
  await 10 popup_since "$popups" || fail "the menu of alt+$1 did not open"
  xdotool key "$2"
}

road() {
  lang=$1
  step=0
  seen=0
  local data="$out/$lang/data" started_lang=$SECONDS
  rm -rf "$out/$lang" && mkdir -p "$data"
  log="$out/$lang/host.log"
  local zh=0
  [ "$lang" = zh_CN ] && zh=1
  pick() { [ $zh = 1 ] && echo "$1" || echo "$2"; }
  bench_name='^模拟工作台|^Simulated bench'
  ORVCALI_LANG=$lang ORVCALI_HOME="$data" ORVCALI_DEBUG=1 \
    "$bin/orvcali-host" --time-factor 5 >"$log" 2>&1 &
  host=$!
  main=$(window '^orvcali-host — ') || fail "no main window"
  window "$bench_name" >/dev/null || fail "no bench window"
  shot start

  # ---- ruler road: the guide's first round ----
  local lsm_name
  lsm_name=$(pick '^振镜检定$' '^Galvo Verification$')
  menu c g
  lsm=$(window "$lsm_name") || fail "the verification dialog did not open"
  local V="$lsm 438 371"
  snap
  click $V 254 10 61 18 # New
  choose "$data/field.cor"
  click $V 210 32 39 15 # reset
  box "$(pick '重置' 'Reset')" y
  local runs
  runs=$(lines_of '^marking run [0-9]*:')
  click $V 260 71 82 19 # Mark 9 Points: the 3 x 3 round's figure
  next_line '^marking run [0-9]* done' 30 >/dev/null || fail "Mark 9 Points marked nothing"
  shot marked

  # The import of a device's values without signs: the sign rule's warning, then success.
  "$bin/orvcali" sim measure --points 3 --area 80 --field 100 | tr -d - >"$data/measured.txt"
  snap
  click $V 349 71 78 19 # Import Data
  choose "$data/measured.txt"
  box "$(pick '符号规则.*第 1, 4, 7 行的 X' 'Sign rule.*X of rows 1, 4, 7')"
  box "$(pick '导入成功' '[Ii]mported')"

  # A refused value, and values typed ahead behind it: they reach no cell; the refused text is
  # selected, so that a click into it and the new value replace it.
  cell 1 12 # the row's number: its measured X
  xdotool type --delay 5 '39,703'
  xdotool key Return
  xdotool type --delay 5 -- '-39.8055'
  xdotool key Tab
  box "39,703" Return
  cell 1 115
  xdotool type --delay 5 -- '-40.012'
  xdotool key Return
  shot typed

  # An empty cell is no measurement: the save says which one.
  cell 1 12 # row 9 by the keyboard (the rows' heights are the table's own)
  xdotool key Down Down Down Down Down Down Down Down Tab
  xdotool type x
  xdotool key ctrl+a BackSpace Return
  click $V 326 10 62 18 # Save
  box "$(pick '第9行「Y实测值」为空' 'Row 9, Y measured is empty')"
  # The save gave the empty cell the focus: typing fills it.
  xdotool type --delay 5 -- '-40.021'
  xdotool key Return
  click $V 326 10 62 18 # Save
  box "$(pick '保存成功' '[Ss]aved')" Return 60
  shot saved
  "$bin/orvcali" info "$data/field.cor" >"$out/$lang/info.txt" || fail "orvcali info refuses the saved file"
  grep -Eq 'Cal3 +9 of +9 points +in use, complete' "$out/$lang/info.txt" ||
    fail "the ruler road stored no complete 3 x 3 stack in use"
  grep -q -- '^PNT0=-40.000000 40.000000 -40.012000 ' "$data/field.cor" ||
    fail "the value typed after the refusal is not point 1's"
  ! grep -q -- '-39.805500' "$data/field.cor" || fail "a value typed ahead behind the refusal was stored"
  # The dialog records the file in the configuration once its box is answered: waited for.
  await 10 grep -qs "COR_FILENAME=$data/field.cor" "$data/config/KmtCAD.cfg" ||
    fail "the configuration on disk does not name the saved file while the host runs"

  # Mark Test Figure pressed twice at once: one run.
  runs=$(lines_of '^marking run [0-9]*:')
  geometry "$lsm"
  xdotool mousemove --sync $((X + (2 * 348 + 82) * WIDTH / 876)) $((Y + (2 * 283 + 19) * HEIGHT / 742)) \
    click --repeat 2 --delay 60 1
  next_line '^marking run [0-9]* done' 30 >/dev/null || fail "Mark Test Figure marked nothing"
  await 2 sh -c "[ \$(grep -c '^marking run [0-9]*:' '$log') -gt $((runs + 1)) ]" &&
    fail "Mark Test Figure pressed twice marked twice"
  click $V 352 342 78 22 # Close
  gone "$lsm" || fail "the verification dialog did not close"

  # ---- camera road ----
  local md5
  menu c c
  local ccd
  ccd=$(window "$(pick '^CCD 校准$' '^CCD Calibration$')") || fail "the CCD wizard did not open"
  local C="$ccd 667 411"
  next_line '^CCD wizard: the camera is switched, the buttons' 60 >/dev/null ||
    fail "the camera's switch did not end"
  bench alt+p 'board placed' # the board under the camera, while the wizard is open
  shot stage0
  # The buttons are free on the model before the window has drawn them so: a first click that
  # finds the button still greyed is lost, and given again.
  press $C 133 385 72 25 '^message box: ' # camera calibration
  box "$(pick '标定板标定成功' 'board calibration succeeded')" Return 60
  next_line '^CCD wizard: stage 1' 30 >/dev/null || fail "the wizard did not go on to stage 1"
  # Back to stage 0 and Next to stage 1 again: shown, and they work.
  press $C 359 387 62 22 '^CCD wizard: stage 0' # Back
  press $C 434 387 62 22 '^CCD wizard: stage 1' # Next
  bench alt+r 'board removed' # the board away, fresh paper
  bench alt+s 'new sheet'
  shot stage1
  # Stage 1's clear, then Escape at the paper question: the file stays as it was.
  md5=$(md5sum <"$data/field.cor")
  focus "$ccd"
  click $C 133 385 72 25
  box "$(pick '是否清除当前的校正文件.*否：不标刻' 'Clear the current correction file.*No: nothing is marked')" y
  box "$(pick '平放了标刻纸' 'sheet')" Escape
  [ "$(md5sum <"$data/field.cor")" = "$md5" ] || fail "stage 1 left the correction file cleared"
  [ ! -e "$data/field.cor.bak" ] || fail "stage 1 left its backup behind"
  for stage in 1 2 3; do
    focus "$ccd"
    click $C 133 385 72 25
    if [ "$stage" = 1 ]; then box "$(pick '清除' 'Clear')" y; fi
    box "$(pick '平放了标刻纸' 'sheet')" y
    if [ "$stage" = 3 ]; then
      box 'Npoints Calib success' Return 120
    else
      box 'Calib Galv success' Return 120
    fi
    shot "stage$((stage + 1))"
    [ "$stage" = 3 ] || bench alt+s 'new sheet'
  done
  gone "$ccd" 60 || fail "the CCD wizard did not close after its last stage"
  next_line '^CCD wizard: the camera is switched back' 60 >/dev/null ||
    fail "the camera's switch back did not end"
  [ ! -e "$data/field.cor.bak" ] || fail "the camera road left its backup behind"
  "$bin/orvcali" info "$data/field.cor" >"$out/$lang/info_ccd.txt" ||
    fail "orvcali info refuses the camera's file"
  grep -Eq 'Cal9 +81 of +81 points +in use, complete' "$out/$lang/info_ccd.txt" ||
    fail "the camera road stored no complete 9 x 9 stack in use"
  shot done
  # The landing errors of the last marks in the board's frame (Alt+O: the switch's key letter).
  focus "$main"
  xdotool key alt+o
  next_line "^view: landing errors in the board's frame" 20 >/dev/null ||
    fail "the board's frame switch did nothing"
  shot board_frame

  # The language menu keeps the other language for the next start, and its box says so.
  local other w
  other=$(pick en zh_CN)
  menu l "$(pick e z)"
  next_line "^host language: $other kept for the next start" 20 >/dev/null ||
    fail "the language menu kept nothing"
  w=$(window '^orvcali-host$') || fail "the language menu's box did not come up"
  shot language
  focus "$w"
  xdotool key Return
  gone "$w" 20 || fail "the language menu's box did not close"
  grep -qx "LANGUAGE=$other" "$data/config/host.cfg" || fail "config/host.cfg does not keep $other"
  menu f q
  await 10 sh -c "! kill -0 $host 2>/dev/null" || fail "the host did not quit"
  wait "$host" || fail "the host ended with a failure"
  host=""
  echo "real_window_test ($lang): both roads completed through the windows in $((SECONDS - started_lang)) s"
}

for l in "${languages[@]}"; do road "$l"; done
echo "real_window_test: $((SECONDS - started)) s in all"
