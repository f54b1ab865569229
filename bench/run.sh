#!/usr/bin/env bash
# Every benchmark in one command: builds in Release and prints, for
# pictures it makes itself, the open of each format, start and halt, the
# redraws, the scroll, the palette build, each edit and a print job, each
# beside its anchor (djpeg, ImageMagick's convert, a static hello world)
# in the same rounds, and the peak memory of headless runs.
#
# Usage: bench/run.sh [--rounds N] [--min-time S] [--compare OTHER_BUILD] [--busy]
#   LMR_BENCH_BUILD   the build directory (default: build at the top)
#   --compare         another build's lmr and benchmarks, timed in the same
#                     rounds: figures before and after a change
#   --busy            every round again with a spinning process on each core
#                     but one; a summary gives each figure with a goal, quiet
#                     and busy, beside its goal
# Needs cmake, Google Benchmark, ImageMagick, cjpeg and djpeg
# (libjpeg-turbo-progs), a C compiler that links statically, and python3.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LMR_BENCH_BUILD:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j4 --target lmr render_bench edit_bench print_bench jpeg_decode_bench \
  >/dev/null
[ -x "$build/bench/render_bench" ] ||
  { echo "bench: Google Benchmark is not installed (apt-get install libbenchmark-dev)" >&2; exit 2; }
exec python3 "$top/bench/run.py" --build "$build" "$@"
