#!/usr/bin/env bash
# Each edit on a 999 x 999 picture (Canvas Size: a 640 x 480 one grown to
# 999 x 999), per call, beside the ImageMagick operation nearest to it on
# the same picture: Reduction to 500 x 500 beside a bilinear -resize
# (Triangle filter), Canvas Size about the middle beside -extent.
#
# Usage: bench/edit_bench.sh [BUILD] [RUNS]   (default build, 9 runs)
# Needs ImageMagick (/usr/bin/convert) and python3.
#
# lmr: edit_bench's per-call time (Google Benchmark), the whole edit pass
# through host files. ImageMagick: `convert PIC.ppm OP null:` as a whole
# process, and the same minus `convert PIC.ppm null:` (its read and start),
# which leaves the operation alone (each against its own picture); once
# with its threads as it chooses and once with MAGICK_THREAD_LIMIT=1, since
# every edit here is one thread.
# Figures are medians in milliseconds; ratios are lmr / ImageMagick.
set -eu
build=${1:-build}
runs=${2:-9}
bench=$build/bench/edit_bench
im=/usr/bin/convert
[ -x "$bench" ] || { echo "edit_bench: no $bench (Google Benchmark installed?)" >&2; exit 2; }
"$im" -version 2>/dev/null | grep -q ImageMagick ||
  { echo "edit_bench: ImageMagick's convert is not installed" >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$bench" --ppm "$dir/pic.ppm"
"$bench" --ppm "$dir/vga.ppm" 640 480
"$bench" --benchmark_format=json --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true >"$dir/lmr.json" 2>/dev/null

python3 - "$dir" "$runs" "$im" <<'PY'
import json, os, statistics, subprocess, sys, time
d, runs, im = sys.argv[1], int(sys.argv[2]), sys.argv[3]
lmr = {}
for b in json.load(open(f"{d}/lmr.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        lmr[b["run_name"]] = b["real_time"]  # milliseconds
ops = [("Mirror", ["-flop"]), ("FlipVertical", ["-flip"]), ("Blur", ["-blur", "0x1"]),
       ("Sharpen", ["-sharpen", "0x1"]), ("Gamma", ["-gamma", "0.8"]),
       ("Tuning", ["-modulate", "110,120,100"]),
       ("Reduction", ["-filter", "Triangle", "-resize", "500x500!"]),
       ("CanvasSize", ["-background", "white", "-gravity", "center", "-extent", "999x999"])]
picture = {"CanvasSize": "vga.ppm"}
def timed(args, env, name="pic.ppm"):
    times = []
    for _ in range(runs):
        t = time.perf_counter()
        subprocess.run([im, f"{d}/{name}", *args, "null:"], check=True, env=env)
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)
envs = {"threads": dict(os.environ), "1 thread": dict(os.environ, MAGICK_THREAD_LIMIT="1")}
print(f"cores: {os.cpu_count()}, runs: {runs}, milliseconds (median)")
print(f"{'edit':13} {'lmr':>7} | {'IM mode':9} {'whole':>7} {'op only':>8} {'lmr/whole':>10} {'lmr/op':>7}")
for mode, env in envs.items():
    bases = {p: timed([], env, p) for p in ("pic.ppm", *picture.values())}
    for name, args in ops:
        if name not in lmr:
            continue
        source = picture.get(name, "pic.ppm")
        whole = timed(args, env, source)
        op = whole - bases[source]
        ratio_op = f"{lmr[name] / op:7.2f}" if op > 0.05 else "    n/a"
        print(f"{name:13} {lmr[name]:7.2f} | {mode:9} {whole:7.2f} {op:8.2f} "
              f"{lmr[name] / whole:10.2f} {ratio_op}")
PY
