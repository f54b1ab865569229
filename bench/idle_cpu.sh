#!/usr/bin/env bash
# Idle CPU of the window: lmr waiting for a click on a private X server
# should cost next to nothing, although the program polls the mouse for ever.
#
# Usage: bench/idle_cpu.sh [LMR]   (default build/lmr)
# Prints the CPU seconds lmr used over 10 s of idle and the share of one core.
set -u

lmr=${1:-build/lmr}
settle=2     # seconds to reach the wait for a click
measure=10   # seconds of idle measured

if [ ! -x "$lmr" ]; then
  echo "idle_cpu: no lmr at $lmr" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "idle_cpu: Xvfb is not installed" >&2
  exit 2
fi
lmr=$(cd "$(dirname "$lmr")" && pwd)/$(basename "$lmr")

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

mkdir -p "$work/A"
(cd "$work" && exec env -u LMR_SCRIPT DISPLAY="$display" LMR_VIDEO=sdl LMR_DRIVE_A="$work/A" \
  "$lmr" A:) >"$work/out" 2>"$work/err" &
lpid=$!

# utime + stime of the process, in clock ticks (the fields after the
# parenthesised command name, which could hold spaces).
cpu_ticks() {
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

sleep "$settle"
if ! kill -0 "$lpid" 2>/dev/null; then
  echo "idle_cpu: lmr ended before the measurement: $(cat "$work/err")" >&2
  exit 1
fi
before=$(cpu_ticks "$lpid")
sleep "$measure"
after=$(cpu_ticks "$lpid")
hz=$(getconf CLK_TCK)

awk -v t=$((after - before)) -v hz="$hz" -v s="$measure" 'BEGIN {
  printf "idle CPU over %d s: %.2f s (%.1f%% of one core)\n", s, t / hz, 100 * t / hz / s
}'
