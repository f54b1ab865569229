#!/bin/sh
# Builds the fuzz targets into BUILD (default ../build-fuzz beside the
# checkout), seeds a corpus for each, runs them side by side for SECONDS
# and prints, per target: executions, libFuzzer's cov/ft, the corpus, the
# inputs that stopped a worker (kept in findings/<target>/), the runs that
# broke a promise set aside, and (unless COVERAGE=0) line coverage of the
# files the target reaches, from a second build with clang's source-based
# coverage replaying the corpus.
#
# Usage: tests/fuzz/run.sh [SECONDS] [TARGET[:WORKERS]...]
#   default 600 seconds and every target on 12 workers in all:
#   bmp tiff jpeg:2 zpx restore script dos_names save host_dos:3
# SET_ASIDE: promises a run steps over ("|" between them), by default the
# faults already reported; SET_ASIDE= hunts them too.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${BUILD:-$root/../build-fuzz}
seconds=${1:-600}
[ $# -gt 0 ] && shift
targets=${*:-bmp tiff jpeg:2 zpx restore script dos_names save host_dos:3}
# Every fault reported in mended/ is mended: nothing is set aside.
known=""
set_aside=${SET_ASIDE-$known}

cmake -S "$here" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j4 >/dev/null

rm -rf "$build/seeds"
"$build/make_seeds" "$build/seeds" "$root/tests/files/fixtures"
for entry in $targets; do
  t=${entry%%:*}
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  cp -n "$build/seeds/$t"/* "$build/corpus/$t/" 2>/dev/null || true
done

# A picture gets room for a row of 999 pixels and many strips (a JPEG's
# cost grows with its coded data); HostDos 16 calls a run, as each costs
# host calls (enough to open every handle).
max_len() {
  case $1 in host_dos) echo -max_len=48 ;; dos_names) echo -max_len=1024 ;; *) echo -max_len=4096 ;; esac
}

# WORKERS plain libFuzzer processes a target, sharing its corpus (each
# takes in what the others find, libFuzzer's -reload); one that stops on a
# fault is started again for the time left, with its own log.
worker() {
  t=$1 i=$2 end=$3 out=$build/findings/$1 n=0
  while [ $(( end - $(date +%s) )) -ge 2 ]; do  # 0 would be no limit at all
    (cd "$out" &&
     LMR_FUZZ_SET_ASIDE=$set_aside LMR_FUZZ_SET_ASIDE_LOG=$out/set-aside.txt \
     "$build/fuzz_$t" -max_total_time=$(( end - $(date +%s) )) -print_final_stats=1 \
       -rss_limit_mb=2048 -timeout=10 $(max_len "$t") -artifact_prefix="$out/" \
       "$build/corpus/$t" >"$out/log-$i-$n.txt" 2>&1) || true
    n=$((n + 1))
  done
}

start=$(date +%s)
for entry in $targets; do
  t=${entry%%:*}
  workers=${entry#*:}
  [ "$workers" = "$entry" ] && workers=1
  out=$build/findings/$t
  rm -f "$out"/set-aside.txt "$out"/log-*.txt
  touch "$out/.start"
  i=0
  while [ $i -lt "$workers" ]; do
    worker "$t" $i $((start + seconds)) &
    i=$((i + 1))
  done
done
wait
rm -rf /dev/shm/lmr-fuzz-hostdos-* /tmp/lmr-fuzz-hostdos-* 2>/dev/null || true
elapsed=$(( $(date +%s) - start ))

# The files each target reaches, for line coverage.
sources() {
  case $1 in
    bmp) echo files/bmp.cpp files/row_formats.cpp files/file_reader.cpp files/new_image.cpp ;;
    tiff) echo files/tiff.cpp files/row_formats.cpp files/file_reader.cpp files/new_image.cpp ;;
    jpeg) echo files/jpeg/jpeg.cpp files/jpeg/jpeg_header.cpp files/jpeg/jpeg_scan.cpp files/jpeg/jpeg_block.cpp files/new_image.cpp ;;
    zpx) echo files/zpx.cpp ;;
    restore) echo ui/dialog.cpp ;;
    save) echo files/zpx.cpp files/open_save.cpp files/file_dialog.cpp ;;
    script) echo platform/headless/script.cpp ;;
    dos_names) echo platform/host/dos_names.cpp platform/host/host_dir.cpp ;;
    host_dos) echo platform/host/host_dos*.cpp platform/host/host_dir.cpp platform/host/dos_names.cpp ;;
  esac
}

lines() {
  [ "${COVERAGE:-1}" = 0 ] && { echo "-"; return; }
  t=$1
  cov=$build-cov
  profiles=$cov/profiles/$t
  rm -rf "$profiles" && mkdir -p "$profiles"
  (cd "$profiles" && LMR_FUZZ_SET_ASIDE=$set_aside LLVM_PROFILE_FILE="$profiles/%p.profraw" \
    "$cov/fuzz_$t" -runs=0 $(max_len "$t") "$build/corpus/$t" >"$profiles/replay.txt" 2>&1) || true
  rm -rf /dev/shm/lmr-fuzz-hostdos-* /tmp/lmr-fuzz-hostdos-* 2>/dev/null || true
  llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/merged.profdata" 2>/dev/null || { echo "-"; return; }
  files=""
  for f in $(sources "$t"); do files="$files $root/$f"; done
  llvm-cov report "$cov/fuzz_$t" -instr-profile="$profiles/merged.profdata" $files 2>/dev/null |
    awk '/^TOTAL/ { print $(NF-3) " of " $(NF-5) " lines" }'
}
if [ "${COVERAGE:-1}" != 0 ]; then
  cmake -S "$here" -B "$build-cov" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER=clang++ -DFUZZ_COVERAGE=ON >/dev/null
  cmake --build "$build-cov" -j4 >/dev/null
fi

echo "fuzzed for $elapsed s; per target, summed over its workers:"
printf '%-10s %3s %12s %8s %6s %7s %6s %8s %9s  %s\n' target wrk executions exec/s cov ft corpus stops set-aside "lines covered"
for entry in $targets; do
  t=${entry%%:*}
  workers=${entry#*:}
  [ "$workers" = "$entry" ] && workers=1
  out=$build/findings/$t
  execs=$(cat "$out"/log-*.txt | awk '/^stat::number_of_executed_units/ { s += $2 } END { print s + 0 }')
  # libFuzzer's own figures from the worker that saw most.
  best=$(grep -hE '^#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "$out"/log-*.txt |
    sed -E 's/.* cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 \2 \3/' | sort -n -k2 | tail -n 1)
  stops=$(find "$out" -maxdepth 1 -newer "$out/.start" \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
  aside=0
  [ -f "$out/set-aside.txt" ] &&
    aside=$(awk -F'\t' '{ k = $1 FS $3; if ($2 > m[k]) m[k] = $2 } END { s = 0; for (k in m) s += m[k]; print s }' "$out/set-aside.txt")
  set -- $best
  printf '%-10s %3s %12s %8s %6s %7s %6s %8s %9s  %s\n' "$t" "$workers" "$execs" \
    "$(( execs / (elapsed > 0 ? elapsed : 1) ))" "${1:--}" "${2:--}" "$(ls "$build/corpus/$t" | wc -l)" "$stops" "$aside" "$(lines "$t")"
done
echo "cov, ft: libFuzzer's, of the worker that saw most; corpus: inputs kept; stops: inputs"
echo "that crashed, timed out or ran out of memory, in findings/<target>/; set-aside: runs"
echo "that broke a promise in SET_ASIDE (at least; findings/<target>/set-aside.txt)."
