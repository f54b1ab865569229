#!/usr/bin/env bash
# The window back end on a private X server without a window manager: the
# window's size for each LMR_SCALE (never larger than the screen), the window
# showing exactly the shown page after the whole page and after a few
# changed rows were sent, the screenshot key, the program's pointer following
# the host pointer, the picture filling a resized window (F10), full screen
# (F11) as a window over the whole screen, a beep without a sound card
# printing nothing, and clicks reaching the program (the close box opens the
# Quit box, OK ends the run). Then what a desktop does with X_DESKTOP: a
# picture named on the command line (a sample, a 4000-wide PNG) opened as
# the headless machine opens it through the dialog, a drop on the main
# window and one refused over a menu, the window manager's close asking
# first (Cancel goes on, OK ends, a second close ends) and the process
# ending within 100 ms of its window; a print job's copy as a picture.
#
# Usage: window_check.sh [LMR [X_DESKTOP]]   (default build/lmr)
# Needs xvfb-run, xdotool, xwininfo and xwd; python3 for the pixel checks.
# Exit status 0 passed, 1 failed, 77 skipped (a tool is missing).
set -u

here=$(cd "$(dirname "$0")" && pwd)
lmr=${1:-build/lmr}
x_desktop=${2:-}

if [ -z "${LMR_WINDOW_CHECK_INNER:-}" ]; then
  for tool in xvfb-run xdotool xwininfo xwd; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "window_check: skipped: $tool is not installed"
      exit 77
    fi
  done
  if [ ! -x "$lmr" ]; then
    echo "window_check: no lmr at $lmr"
    exit 1
  fi
  lmr=$(cd "$(dirname "$lmr")" && pwd)/$(basename "$lmr")
  exec env LMR_WINDOW_CHECK_INNER=1 xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    bash "$0" "$lmr" "$x_desktop"
fi

# ---- Inside the private X server --------------------------------------------

work=$(mktemp -d)
failures=0
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

have_python=1
command -v python3 >/dev/null 2>&1 || have_python=0
pixels() { python3 "$here/window_pixels.py" "$@"; }

# start_lmr DIR [VAR=VALUE ...] [-- LMR_ARGUMENT ...]: runs lmr (A: unless
# arguments are given) in DIR with its own work drive and data directory;
# sets `pid`.
start_lmr() {
  local dir=$1 vars=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do vars+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  [ $# -gt 0 ] || set -- A:
  mkdir -p "$dir/A"
  (cd "$dir" && exec env -u LMR_SCRIPT -u LMR_SCALE -u LMR_PRINTER LMR_VIDEO=sdl \
    LMR_DRIVE_A="$dir/A" XDG_DATA_HOME="$dir/data" "${vars[@]}" "$lmr" "$@") \
    >"$dir/out" 2>"$dir/err" &
  pid=$!
  pids+=("$pid")
}

# find_window PID: the visible window of that process, or nothing after 30 s
# (a first start on a loaded machine can take several seconds).
find_window() {
  local i w
  for i in $(seq 1 300); do
    w=$(xdotool search --onlyvisible --pid "$1" --name '^Lumora$' 2>/dev/null | head -1)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

geometry() {
  xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

# window_matches WINDOW SHOT X,Y,W,H WHAT: the window shows SHOT in that
# rectangle, black around it.
window_matches() {
  local dump=$dir/window-$RANDOM.xwd mismatch
  [ "$have_python" = 1 ] && [ -s "$2" ] || return 0
  xwd -id "$1" -silent >"$dump"
  if mismatch=$(pixels match "$dump" "$2" "$3"); then
    pass "$4"
  else
    fail "$4: $mismatch"
    pixels png "$dump" "${dump%.xwd}.png" 2>/dev/null
  fi
}

# key WINDOW KEY: one key to the window, then time for it to redraw.
key() {
  xdotool windowfocus --sync "$1" >/dev/null 2>&1
  xdotool key "$2"
  sleep 0.5
}

# screenshot WINDOW FILE: presses the screenshot key and waits for FILE.
screenshot() {
  local i
  xdotool windowfocus --sync "$1" >/dev/null 2>&1
  xdotool key F12
  for i in $(seq 1 50); do
    [ -s "$2" ] && sleep 0.1 && return 0
    sleep 0.1
  done
  return 1
}

# wait_exit PID SECONDS: the exit status, or 124 when it is still running.
wait_exit() {
  local i
  for i in $(seq 1 $(($2 * 10))); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      return $?
    fi
    sleep 0.1
  done
  return 124
}

# expect_ended PID WHAT: WHAT ended the run with status 0 within 10 s.
expect_ended() {
  wait_exit "$1" 10
  local status=$?
  if [ "$status" -eq 0 ]; then
    pass "$2 ended the run with status 0"
  else
    fail "after $2: status $status; stderr: $(cat "$dir/err")"
  fi
}

# ---- No display: a clean failure --------------------------------------------

mkdir -p "$work/nodisplay/A"
(cd "$work/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY -u LMR_SCRIPT SDL_VIDEODRIVER=x11 \
  LMR_VIDEO=sdl LMR_DRIVE_A="$work/nodisplay/A" timeout 20 "$lmr" A:) \
  >"$work/nodisplay/out" 2>"$work/nodisplay/err"
status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && grep -q "cannot open a window" "$work/nodisplay/err"; then
  pass "without a display lmr fails at once ($status): $(head -1 "$work/nodisplay/err")"
else
  fail "without a display: status $status, stderr: $(cat "$work/nodisplay/err")"
fi

# ---- Window size by LMR_SCALE -----------------------------------------------

# The screen is 1920 x 1080: a factor of 3 or more does not fit.
scale_cases=(
  "default 1280x800"
  "1 640x400"
  "3 1280x800"
  "16 1280x800"
  "junk 1280x800"
)
for case in "${scale_cases[@]}"; do
  read -r scale size <<<"$case"
  dir="$work/scale-$scale"
  case $scale in
    default) start_lmr "$dir" ;;
    *) start_lmr "$dir" LMR_SCALE="$scale" ;;
  esac
  if w=$(find_window "$pid"); then
    got=$(geometry "$w")
    if [ "$got" = "$size" ]; then pass "LMR_SCALE=$scale: window $got"
    else fail "LMR_SCALE=$scale: window $got, expected $size"; fi
  else
    fail "LMR_SCALE=$scale: no window appeared; stderr: $(cat "$dir/err")"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done

# ---- One run: picture, screenshots, pointer, clicks -------------------------

dir="$work/run"
start_lmr "$dir"
if ! w=$(find_window "$pid"); then
  fail "no window appeared; stderr: $(cat "$dir/err")"
  echo "window_check: $failures failed"
  exit 1
fi

# The screenshot key is read with the mouse. Give the program time to reach
# its wait for a click, so that the shot and the window both show it there,
# pointer drawn.
sleep 1
if screenshot "$w" "$dir/lmr0001.png"; then
  pass "screenshot key wrote lmr0001.png"
else
  fail "no lmr0001.png after the screenshot key; stderr: $(cat "$dir/err")"
fi

window_matches "$w" "$dir/lmr0001.png" 0,0,1280,800 \
  "the window shows the shown page, each pixel 2 x 2 in its palette colour"

# The host pointer at window (400, 300) is screen (200, 150): the program
# draws its arrow there (tip in colour 0, the row below it white at x + 1).
xdotool mousemove --window "$w" 400 300
sleep 0.5
if screenshot "$w" "$dir/lmr0002.png"; then
  pass "a second screenshot takes the next free name, lmr0002.png"
else
  fail "no lmr0002.png after the second screenshot"
fi
if [ "$have_python" = 1 ] && [ -s "$dir/lmr0002.png" ]; then
  got=$(pixels index "$dir/lmr0002.png" 200,150 200,151 201,151 202,151 | tr '\n' ' ')
  before=$(pixels index "$dir/lmr0001.png" 201,151)
  if [ "$got" = "0 0 15 0 " ] && [ "$before" != 15 ]; then
    pass "the program's pointer stands under the host pointer"
  else
    fail "pointer at 200,150: colours $got (before the move: $before)"
  fi
fi
# Only the rows the pointer left and entered were sent this time.
window_matches "$w" "$dir/lmr0002.png" 0,0,1280,800 \
  "after the pointer moved, the window shows the shown page again"

# A window of 1000 x 700 shows the page at a factor of 1, centred; F10 fills
# it (1000 x 625, each pixel 1.5625 wide); F11 covers the screen with the
# window, there is no window manager to do it (1728 x 1080 filled); F11 and
# F10 again bring back the window as it was.
xdotool windowsize "$w" 1000 700
sleep 0.5
window_matches "$w" "$dir/lmr0002.png" 180,150,640,400 \
  "a 1000 x 700 window shows the page at a factor of 1, centred"
key "$w" F10
window_matches "$w" "$dir/lmr0002.png" 0,37,1000,625 "F10: the page fills the window"
key "$w" F11
got=$(geometry "$w")
if [ "$got" = 1920x1080 ]; then
  pass "F11 without a window manager: the window covers the screen"
  window_matches "$w" "$dir/lmr0002.png" 96,0,1728,1080 "F11: the page fills the screen"
else
  fail "F11 without a window manager: window $got, not 1920x1080"
fi
key "$w" F11
got=$(geometry "$w")
if [ "$got" = 1000x700 ]; then pass "F11 again: the window is as it was"
else fail "F11 again: window $got, not 1000x700"; fi
key "$w" F10
xdotool windowsize "$w" 1280 800
sleep 0.5
window_matches "$w" "$dir/lmr0002.png" 0,0,1280,800 "F10 again: whole factors, 2 x 2"

# A beep without a sound card: Open with a name of no known extension shows
# the extensions box, which beeps; a click anywhere dismisses it, and Cancel
# (screen 354, 312) closes the file dialog.
xdotool mousemove --window "$w" 60 54 click 1
sleep 0.3
xdotool mousemove --window "$w" 80 124 click 1
sleep 0.5
xdotool mousemove --window "$w" 608 180 click 1
sleep 0.3
xdotool type --delay 20 X.ABC
xdotool key Return
sleep 1
if screenshot "$w" "$dir/lmr0003.png" && [ "$have_python" = 1 ] &&
  pixels differ "$dir/lmr0002.png" "$dir/lmr0003.png" 49,74,271,186; then
  pass "a name of no known extension opened the message box"
else
  fail "no message box after Open of X.ABC"
fi
xdotool mousemove --window "$w" 400 480 click 1
sleep 0.5
xdotool mousemove --window "$w" 708 624 click 1
sleep 0.5
noise=$(grep -v '^lmr: screenshot ' "$dir/err")
if [ -z "$noise" ]; then
  pass "the beep printed nothing on standard error"
else
  fail "standard error after the beep: $noise"
fi

# Clicks: the close box (screen 15, 11) opens the Quit box at (104, 60),
# 260 x 105; its OK button (screen 184, 140) ends the run with status 0.
xdotool mousemove --window "$w" 30 22 click 1
sleep 0.5
if screenshot "$w" "$dir/lmr0004.png"; then
  if [ "$have_python" = 1 ]; then
    if pixels differ "$dir/lmr0002.png" "$dir/lmr0004.png" 104,60,364,100; then
      pass "a click on the close box opened the Quit box"
    else
      fail "the Quit box did not appear after a click on the close box"
    fi
  fi
else
  fail "no lmr0004.png after the click on the close box"
fi
xdotool mousemove --window "$w" 368 280 click 1
expect_ended "$pid" "OK in the Quit box"
if [ -e "$dir/A/BOX00001.TMP" ]; then
  fail "the exit clean-up left A:\\BOX00001.TMP"
fi

# ---- Pictures from the desktop ---------------------------------------------

bin=$(dirname "$lmr")
# The File menu, Open, the name field: where the window's start-up input
# clicks, so that the headless run leaves its pointer where the window does.
open_clicks=$'click 30 27\nclick 42 62\nclick 337 90\n'

# headless_open DIR NAME SHOT: the headless machine opens C:\NAME of DIR
# through the dialog and takes SHOT.
headless_open() {
  mkdir -p "$1/A"
  printf '%stype C:\\%s\nkey 13\nshot %s\n' "$open_clicks" "$2" "$3" >"$1/open.txt"
  (cd "$1" && env LMR_VIDEO=headless LMR_DRIVE_A="$1/A" LMR_DRIVE_C="$1" \
    LMR_SCRIPT="$1/open.txt" "$lmr" A: >/dev/null 2>"$1/headless.err")
}

# open_case NAME FILE HEADLESS_NAME: lmr --open FILE shows what the headless
# machine shows after opening HEADLESS_NAME from the same folder.
open_case() {
  local name=$1 file=$2 expected=$3
  dir="$work/open-$name"
  headless_open "$pictures" "$expected" "$dir-headless.png"
  mkdir -p "$dir"
  printf 'shot %s\n' "$dir/shot.png" >"$dir/shot.txt"
  start_lmr "$dir" -- --open "$pictures/$file" --script "$dir/shot.txt" A:
  local i
  for i in $(seq 1 300); do [ -s "$dir/shot.png" ] && break; sleep 0.1; done
  if [ -s "$dir/shot.png" ] && cmp -s "$dir/shot.png" "$dir-headless.png"; then
    pass "--open $file: the window shows what the dialog opens headless ($expected)"
  else
    fail "--open $file: the shot differs from the headless one; stderr: $(cat "$dir/err")"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

pictures="$work/pictures"
mkdir -p "$pictures"
cp "$here/../../samples/SCENE.BMP" "$pictures/"
have_zpx=0
if [ "$have_python" = 1 ] && [ -x "$bin/zpx" ]; then
  pixels photo "$pictures/wide.png" 4000 600 && "$bin/zpx" import --fit "$pictures/wide.png" \
    "$pictures/WIDE.ZPX" && have_zpx=1
fi
open_case sample SCENE.BMP SCENE.BMP
[ "$have_zpx" = 1 ] && open_case wide wide.png WIDE.ZPX

# A print job: each copy also becomes a picture in LMR_PRINTS, the one
# lmr_printview makes of the printer file.
dir="$work/print"
mkdir -p "$dir"
printf 'click 30 27\nclick 40 192\nclick 394 218\n' >"$dir/print.txt"
start_lmr "$dir" LMR_PRINTER="$dir/job.prn" LMR_PRINTS="$dir/prints" -- \
  --open "$pictures/SCENE.BMP" --script "$dir/print.txt" A:
for i in $(seq 1 200); do [ -s "$dir/prints/print0001-1.png" ] && break; sleep 0.1; done
sleep 0.5
if [ -s "$dir/prints/print0001-1.png" ] && "$bin/lmr_printview" "$dir/job.prn" "$dir/viewer" \
  >/dev/null 2>&1 && cmp -s "$dir/prints/print0001-1.png" "$dir/viewer-1.png" &&
  [ ! -e "$dir/prints/print0001-2.png" ]; then
  pass "a printed copy became prints/print0001-1.png, as lmr_printview shows the job"
else
  fail "no picture of the printed copy: $(ls "$dir" "$dir/prints" 2>&1); stderr: $(cat "$dir/err")"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# A picture that cannot be brought in: a message box over the window says
# why, and the program runs on.
dir="$work/open-bad"
mkdir -p "$dir"
echo "not a picture" >"$dir/notes.txt"
start_lmr "$dir" LMR_SCREENSHOTS="$dir" -- --open "$dir/notes.txt" A:
box=""
for i in $(seq 1 100); do
  box=$(xwininfo -root -tree | awk '/"Lumora - not opened"/ { print $1; exit }')
  [ -n "$box" ] && break
  sleep 0.1
done
if [ -n "$box" ] && grep -q "notes.txt: not a picture" "$dir/err"; then
  pass "a file that is not a picture gets a message box saying why"
  # Its OK: Enter, until the box has gone (it may take keys only once it
  # has drawn itself).
  for i in $(seq 1 30); do
    xdotool windowfocus --sync "$box" >/dev/null 2>&1
    xdotool key --window "$box" Return 2>/dev/null
    sleep 0.3
    xwininfo -id "$box" 2>/dev/null | grep -q IsViewable || break
  done
  w=$(find_window "$pid")
  if [ -n "$w" ] && screenshot "$w" "$dir/lmr0001.png"; then
    pass "after the message box the program runs on"
  else
    fail "the program did not run on after the message box"
  fi
else
  fail "no message box for a file that is not a picture; stderr: $(cat "$dir/err")"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

if [ -z "$x_desktop" ] || [ ! -x "$x_desktop" ]; then
  echo "window_check: no x_desktop: drops and the window manager's close are not checked"
else
  # A drop on the main window opens the picture the same way (the wide one,
  # converted into the run's own drive, where it can be); the host pointer
  # stands where the input leaves the program's pointer.
  dropped=SCENE.BMP expected=sample
  [ "$have_zpx" = 1 ] && dropped=wide.png expected=wide
  dir="$work/drop"
  start_lmr "$dir" LMR_SCREENSHOTS="$dir"
  if w=$(find_window "$pid"); then
    sleep 1
    xdotool mousemove --window "$w" 674 180
    sleep 0.3
    if "$x_desktop" drop "$w" 300 300 "$pictures/$dropped" 2>"$dir/drop.err"; then
      sleep 1.5
      screenshot "$w" "$dir/lmr0001.png"
      if cmp -s "$dir/lmr0001.png" "$work/open-$expected-headless.png"; then
        pass "a drop of $dropped on the main window opens it as the dialog does"
      else
        fail "after a drop the window shows another page; stderr: $(cat "$dir/err")"
      fi
    else
      fail "the window did not take the drop: $(cat "$dir/drop.err")"
    fi
    # Over an open menu the drop is refused and nothing changes.
    xdotool mousemove --window "$w" 60 54 click 1
    sleep 0.5
    screenshot "$w" "$dir/lmr0002.png"
    "$x_desktop" drop "$w" 300 300 "$pictures/SCENE.BMP" 2>>"$dir/drop.err"
    sleep 1
    screenshot "$w" "$dir/lmr0003.png"
    if grep -q "the drop is refused" "$dir/err" && [ "$have_python" = 1 ] &&
      ! pixels differ "$dir/lmr0002.png" "$dir/lmr0003.png" 0,0,640,400; then
      pass "a drop over an open menu is refused and changes nothing"
    else
      fail "a drop over an open menu: stderr: $(cat "$dir/err")"
    fi
    xdotool mousemove --window "$w" 900 600 click 1
    sleep 0.5
    # The window manager's close twice: the second, while the Quit box is
    # up, ends the run.
    "$x_desktop" close "$w"
    sleep 0.7
    "$x_desktop" close "$w"
    expect_ended "$pid" "a second close while the Quit box is up"
    if [ "$have_zpx" = 1 ] && [ -n "$(ls -A "$dir/data/lumora/opened" 2>/dev/null)" ]; then
      fail "the converted picture, unchanged, outlived its run: $(ls -R "$dir/data/lumora/opened")"
    fi
  else
    fail "no window for the drop; stderr: $(cat "$dir/err")"
  fi

  # The close asks: Cancel goes on, OK ends, and the process is gone within
  # 100 ms of its window.
  dir="$work/close"
  start_lmr "$dir" LMR_SCREENSHOTS="$dir"
  if w=$(find_window "$pid"); then
    sleep 1
    screenshot "$w" "$dir/lmr0001.png"
    "$x_desktop" close "$w"
    sleep 0.7
    screenshot "$w" "$dir/lmr0002.png"
    if [ "$have_python" = 1 ] && pixels differ "$dir/lmr0001.png" "$dir/lmr0002.png" 104,60,364,165; then
      pass "the window manager's close opens the Quit box"
    else
      fail "no Quit box after the window manager's close"
    fi
    xdotool mousemove --window "$w" 568 280 click 1
    sleep 0.7
    xdotool mousemove --window "$w" 900 600
    sleep 0.3
    screenshot "$w" "$dir/lmr0003.png"
    if kill -0 "$pid" 2>/dev/null && [ "$have_python" = 1 ] &&
      ! pixels differ "$dir/lmr0001.png" "$dir/lmr0003.png" 104,60,364,165; then
      pass "Cancel in that Quit box goes on"
    else
      fail "after Cancel the run ended or the box stayed"
    fi
    "$x_desktop" close "$w"
    sleep 0.7
    "$x_desktop" gone "$w" "$pid" >"$dir/gone.txt" 2>&1 &
    watcher=$!
    sleep 0.3
    xdotool mousemove --window "$w" 368 280 click 1
    wait "$watcher"
    wait_exit "$pid" 10
    status=$?
    outlived=$(cat "$dir/gone.txt")
    if [ "$status" -eq 0 ] && awk -v ms="$outlived" 'BEGIN { exit !(ms + 0 < 100 && ms != "") }'; then
      pass "OK ends the run with status 0, $outlived ms after the window went"
    else
      fail "after OK: status $status, the process outlived its window by: $outlived"
    fi
  else
    fail "no window for the close; stderr: $(cat "$dir/err")"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "window_check: $failures failed"
  exit 1
fi
echo "window_check: all passed"
exit 0
