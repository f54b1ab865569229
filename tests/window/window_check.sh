#!/usr/bin/env bash
# The window back end on a private X server without a window manager: the
# window's size for each LMR_SCALE (never larger than the screen), the window
# showing exactly the shown page after the whole page and after a few
# changed rows were sent, the screenshot key, the program's pointer following
# the host pointer, the picture filling a resized window (F10), full screen
# (F11) as a window over the whole screen, a beep without a sound card
# printing nothing, and clicks reaching the program (the close box opens the
# Quit box, OK ends the run).
#
# Usage: window_check.sh [LMR]   (default build/lmr)
# Needs xvfb-run, xdotool, xwininfo and xwd; python3 for the pixel checks.
# Exit status 0 passed, 1 failed, 77 skipped (a tool is missing).
set -u

here=$(cd "$(dirname "$0")" && pwd)
lmr=${1:-build/lmr}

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
    bash "$0" "$lmr"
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

# start_lmr DIR [VAR=VALUE ...]: runs lmr A: in DIR with its own work drive;
# sets `pid`.
start_lmr() {
  local dir=$1
  shift
  mkdir -p "$dir/A"
  (cd "$dir" && exec env -u LMR_SCRIPT -u LMR_SCALE -u LMR_PRINTER LMR_VIDEO=sdl \
    LMR_DRIVE_A="$dir/A" "$@" "$lmr" A:) >"$dir/out" 2>"$dir/err" &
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
wait_exit "$pid" 10
status=$?
if [ "$status" -eq 0 ]; then
  pass "OK in the Quit box ended the run with status 0"
else
  fail "after OK in the Quit box: status $status; stderr: $(cat "$dir/err")"
fi
if [ -e "$dir/A/BOX00001.TMP" ]; then
  fail "the exit clean-up left A:\\BOX00001.TMP"
fi

if [ "$failures" -ne 0 ]; then
  echo "window_check: $failures failed"
  exit 1
fi
echo "window_check: all passed"
exit 0
