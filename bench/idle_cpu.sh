#!/usr/bin/env bash
# CPU of the window on a private X server: lmr waiting for a click should
# cost next to nothing, although the program polls the mouse for ever, and
# a pointer moving over the window should cost little more than drawing it.
#
# Usage: bench/idle_cpu.sh [LMR]   (default build/lmr)
# Prints the CPU seconds lmr used over 10 s of idle, then over a few
# seconds of continuous pointer movement (xdotool, about 100 moves a
# second), each as CPU time per second and the share of one core.
set -u

lmr=${1:-build/lmr}
settle=2     # seconds to reach the wait for a click
measure=10   # seconds of idle measured
moves=500    # pointer moves, 10 ms apart
step=0.01

. "$(dirname "$0")/bench_lib.sh"
need_program idle_cpu lmr "$lmr"
need_tools idle_cpu "(apt-get install xvfb xdotool)" Xvfb xdotool
lmr=$(absolute "$lmr")

work=$(mktemp -d)
xpid=
lpid=
cleanup() {
  [ -n "$lpid" ] && kill "$lpid" 2>/dev/null && wait "$lpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
for _ in $(seq 1 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "idle_cpu: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
  exit 1
fi
display=:$(head -1 "$work/display")
export DISPLAY=$display

mkdir -p "$work/A"
(cd "$work" && exec env -u LMR_SCRIPT -u LMR_SCALE LMR_VIDEO=sdl LMR_DRIVE_A="$work/A" \
  "$lmr" A:) >"$work/out" 2>"$work/err" &
lpid=$!

# utime + stime of the process, in clock ticks (the fields after the
# parenthesised command name, which could hold spaces).
cpu_ticks() {
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
hz=$(getconf CLK_TCK)
now() { date +%s.%N; }

# report WHAT TICKS SECONDS [EVENTS]
report() {
  awk -v what="$1" -v t="$2" -v hz="$hz" -v s="$3" -v n="${4:-0}" 'BEGIN {
    printf "%s over %.1f s: %.2f s CPU, %.3f s per second (%.1f%% of one core)", \
      what, s, t / hz, t / hz / s, 100 * t / hz / s
    if (n > 0) printf ", %.2f ms per move", 1000 * t / hz / n
    printf "\n"
  }'
}

sleep "$settle"
if ! kill -0 "$lpid" 2>/dev/null; then
  echo "idle_cpu: lmr ended before the measurement: $(cat "$work/err")" >&2
  exit 1
fi
before=$(cpu_ticks "$lpid")
sleep "$measure"
after=$(cpu_ticks "$lpid")
report "idle" $((after - before)) "$measure"

# Back and forth across the picture area on a slant, one xdotool for all
# the moves so that starting it costs nothing during the measurement.
w=$(xdotool search --onlyvisible --pid "$lpid" --name '^Lumora$' 2>/dev/null | head -1)
if [ -z "$w" ]; then
  echo "idle_cpu: no window to move over" >&2
  exit 1
fi
script=()
for i in $(seq 0 $((moves - 1))); do
  t=$((i % 200))
  [ "$t" -ge 100 ] && t=$((200 - t))
  script+=(mousemove --window "$w" $((100 + 10 * t)) $((100 + 6 * t)) sleep "$step")
done
xdotool mousemove --window "$w" 100 100
sleep 1
before=$(cpu_ticks "$lpid")
start=$(now)
xdotool "${script[@]}"
end=$(now)
after=$(cpu_ticks "$lpid")
report "moving pointer ($moves moves)" $((after - before)) "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$moves"
