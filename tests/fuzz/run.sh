#!/bin/sh
# Builds the fuzz targets into BUILD (default ../build-fuzz beside the
# checkout), seeds a corpus for each and runs them side by side.
# Usage: tests/fuzz/run.sh [SECONDS] [TARGET...]   (default 600, all five)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/../build-fuzz}
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=${*:-bmp tiff jpeg zpx restore}

cmake -S "$here" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 >/dev/null

fixtures=$root/tests/files/fixtures
for t in bmp tiff jpeg zpx restore; do mkdir -p "$build/corpus/$t" "$build/findings/$t"; done
cp "$fixtures"/*.bmp "$build/corpus/bmp/"
cp "$fixtures"/*.tif "$build/corpus/tiff/"
cp "$fixtures"/jpeg/*.jpg "$build/corpus/jpeg/"
"$build/make_seeds" "$build/corpus/zpx" "$build/corpus/restore"

# Room for several rows of 999 pixels; a screen save's seeds set their own.
for t in $targets; do
  case $t in bmp|tiff|jpeg) longest=-max_len=16384 ;; *) longest= ;; esac
  (cd "$build/findings/$t" &&
   "$build/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 $longest \
     -print_final_stats=1 "$build/corpus/$t" >"$build/findings/$t/log.txt" 2>&1;
   echo "fuzz_$t finished with status $?" >>"$build/findings/$t/log.txt") &
done
wait
for t in $targets; do tail -n 1 "$build/findings/$t/log.txt"; done
