#!/usr/bin/env bash
# Open of a 999 x 999 24-bit BMP and TIFF in lmr, next to the time
# ImageMagick's convert takes to read the same file.
#
# Usage: bench/readers_bench.sh [LMR] [RUNS]   (default build/lmr, 5 runs)
# Needs ImageMagick (/usr/bin/convert) to make the two pictures, which are
# written to a scratch directory and removed at the end.
#
# lmr runs on the headless machine. Each open goes through File > Open and
# the file dialog, so it includes the reader and the first redraw of the
# picture. The convert figure is `convert FILE null:`, a read and decode
# with nothing written. Each program's start-up (lmr: a run that only
# halts; convert: a 1 x 1 picture) is shown and also taken off its figure.
# Figures are medians in milliseconds.
set -u

lmr=${1:-build/lmr}
runs=${2:-5}
im=/usr/bin/convert

if [ ! -x "$lmr" ]; then
  echo "readers_bench: no lmr at $lmr" >&2
  exit 2
fi
if [ ! -x "$im" ]; then
  echo "readers_bench: ImageMagick's convert is not installed ($im)" >&2
  exit 2
fi
lmr=$(cd "$(dirname "$lmr")" && pwd)/$(basename "$lmr")

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/work" "$dir/pictures"

# Colour everywhere, so no reader can take a shortcut over flat areas.
"$im" -size 999x999 -seed 5 plasma:fractal -depth 8 -type TrueColor "$dir/pictures/plasma.ppm"
"$im" "$dir/pictures/plasma.ppm" -type TrueColor BMP3:"$dir/pictures/BENCH.BMP"
"$im" "$dir/pictures/plasma.ppm" -type TrueColor -compress none "$dir/pictures/BENCH.TIF"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Milliseconds of one lmr run of the given script text.
lmr_run() {
  printf '%s' "$1" > "$dir/script"
  local start end
  start=$(now_ms)
  (cd "$dir/pictures" && LMR_DRIVE_A="$dir/work" LMR_DRIVE_C="$dir/pictures" \
    LMR_SCRIPT="$dir/script" "$lmr" A: >/dev/null 2>"$dir/lmr.err")
  local status=$?
  end=$(now_ms)
  if [ "$status" -ne 0 ]; then
    echo "readers_bench: lmr ended with status $status:" >&2
    cat "$dir/lmr.err" >&2
    exit 1
  fi
  echo $(( end - start ))
}

convert_run() {
  local start end
  start=$(now_ms)
  "$im" "$@" null: || exit 1
  end=$(now_ms)
  echo $(( end - start ))
}

open_script() {
  printf 'click 30 27\nclick 40 62\nclick 304 90\ntype %s\nkey 13\nhalt\n' "$1"
}

repeat() {
  for _ in $(seq 1 "$runs"); do "$@"; done | median
}

# The picture must really open: a refusal would time a message box instead.
check_open() {
  printf 'click 30 27\nclick 40 62\nclick 304 90\ntype %s\nkey 13\nclick 30 27\nclick 40 116\nclick 304 90\ntype CHECK.ZPX\nkey 13\nhalt\n' "$1" > "$dir/script"
  rm -f "$dir/pictures/CHECK.ZPX"
  (cd "$dir/pictures" && LMR_DRIVE_A="$dir/work" LMR_DRIVE_C="$dir/pictures" \
    LMR_SCRIPT="$dir/script" "$lmr" A: >/dev/null 2>&1)
  local size
  size=$(stat -c %s "$dir/pictures/CHECK.ZPX" 2>/dev/null || echo 0)
  if [ "$size" -ne $(( 29 + 999 * 999 * 2 )) ]; then
    echo "readers_bench: $1 did not open as 999 x 999 (ZPX of $size bytes)" >&2
    exit 1
  fi
}

check_open BENCH.BMP
check_open BENCH.TIF

startup=$(repeat lmr_run "halt
")
convert_startup=$(repeat convert_run -size 1x1 xc:white)

echo "999 x 999, 24 bits; medians of $runs runs, milliseconds"
echo "lmr start-up and halt: $startup; convert start-up: $convert_startup"
printf '%-5s %10s %14s %14s %18s\n' file "lmr open" "less start-up" "convert read" "less start-up"
for f in BENCH.BMP BENCH.TIF; do
  total=$(repeat lmr_run "$(open_script "$f")")
  read_ms=$(repeat convert_run "$dir/pictures/$f")
  printf '%-5s %10d %14d %14d %18d\n' "${f#BENCH.}" "$total" $(( total - startup )) \
    "$read_ms" $(( read_ms - convert_startup ))
done
