#!/usr/bin/env bash
# Opening a 999 x 999 photograph at quality 90, 4:2:0, in lmr, against
# `djpeg -dct int -outfile /dev/null` on the same file, both timed as whole
# processes, side by side, many times: the baseline file with the standard
# tables, the same picture with optimised tables, and progressive.
#
# Usage: bench/jpeg_bench.sh [LMR] [RUNS]   (default build/lmr, 31 runs)
# Needs ImageMagick, cjpeg and djpeg (libjpeg-turbo-progs) and python3.
#
# The photograph is made here, not kept: ImageMagick's plasma fractal with a
# fixed seed, softened and given film grain, so that it has a photograph's
# smooth areas, edges and noise:
#   convert -size 999x999 -seed 7 plasma:fractal -blur 0x1 \
#           -attenuate 0.4 +noise Gaussian photo.ppm
#   cjpeg -quality 90 -sample 2x2 photo.ppm > PHOTO.JPG    (about 300 KB)
#   cjpeg -quality 90 -sample 2x2 -optimize photo.ppm > OPTIM.JPG
#   cjpeg -quality 90 -sample 2x2 -progressive photo.ppm > PROGR.JPG
#
# lmr runs on the headless machine with a script that opens the file through
# File > Open and the file dialog, waits for the picture to be shown, and
# halts. Its start-up and halt alone are timed too, to tell them apart.
# Each run finds the work drive empty, as a run does after one that quit;
# `halt` skips the clean-up, so the script empties it, untimed.
set -euo pipefail

lmr=${1:-build/lmr}
runs=${2:-31}
. "$(dirname "$0")/bench_lib.sh"
need_tools jpeg_bench "(apt-get install imagemagick libjpeg-turbo-progs python3)" \
  convert cjpeg djpeg python3
need_program jpeg_bench lmr "$lmr"
lmr=$(absolute "$lmr")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/A" "$work/C"
convert -size 999x999 -seed 7 plasma:fractal -blur 0x1 -attenuate 0.4 +noise Gaussian \
  "$work/photo.ppm"
cjpeg -quality 90 -sample 2x2 "$work/photo.ppm" > "$work/C/PHOTO.JPG"
cjpeg -quality 90 -sample 2x2 -optimize "$work/photo.ppm" > "$work/C/OPTIM.JPG"
cjpeg -quality 90 -sample 2x2 -progressive "$work/photo.ppm" > "$work/C/PROGR.JPG"

for name in PHOTO OPTIM PROGR; do
  printf 'click 30 27\nclick 40 62\nclick 304 90\ntype %s.JPG\nkey 13\nhalt\n' "$name" \
    > "$work/open_$name.txt"
done
printf 'halt\n' > "$work/halt.txt"

python3 - "$lmr" "$work" "$runs" <<'EOF'
import os, statistics, subprocess, sys, time

lmr, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
files = [("baseline", "PHOTO"), ("optimised", "OPTIM"), ("progressive", "PROGR")]
env = dict(os.environ, LMR_DRIVE_A=os.path.join(work, "A"), LMR_DRIVE_C=os.path.join(work, "C"),
           LMR_VIDEO="headless")

def empty_work_drive():
    # As a run finds it after the last one quit: `halt` skips the clean-up.
    for name in os.listdir(os.path.join(work, "A")):
        os.remove(os.path.join(work, "A", name))

def lmr_run(script):
    e = dict(env, LMR_SCRIPT=os.path.join(work, script))
    return subprocess.run([lmr, "A:"], env=e, cwd=os.path.join(work, "C"),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

def djpeg_run(name):
    return subprocess.run(["djpeg", "-dct", "int", "-outfile", "/dev/null",
                           os.path.join(work, "C", name + ".JPG")],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

commands = {"lmr start and halt": lambda: lmr_run("halt.txt")}
for kind, name in files:
    commands["lmr open " + kind] = lambda name=name: lmr_run("open_%s.txt" % name)
    commands["djpeg " + kind] = lambda name=name: djpeg_run(name)

# Each picture must really be opened, not refused.
work_image = os.path.join(work, "A", "BOX00004.TMP")
for kind, name in files:
    empty_work_drive()
    check = lmr_run("open_%s.txt" % name)
    if check.returncode != 0 or not os.path.exists(work_image) or os.path.getsize(work_image) < 999 * 999 * 2:
        sys.exit("jpeg_bench: lmr did not open the %s photograph: %s" % (kind, check.stderr.decode()))

times = {name: [] for name in commands}
for _ in range(runs):
    for name, run in commands.items():  # side by side, in turn
        empty_work_drive()
        start = time.perf_counter()
        result = run()
        times[name].append(time.perf_counter() - start)
        if result.returncode != 0:
            sys.exit("jpeg_bench: %s failed: %s" % (name, result.stderr.decode()))

print("photograph: 999 x 999, quality 90, 4:2:0; %d runs each; %d processors" % (runs, os.cpu_count()))
for kind, name in files:
    print("  %-12s %d bytes" % (kind, os.path.getsize(os.path.join(work, "C", name + ".JPG"))))
for name, t in times.items():
    print("%-26s median %7.2f ms   min %7.2f ms" % (name, 1000 * statistics.median(t), 1000 * min(t)))
for kind, _ in files:
    ratio = statistics.median(times["lmr open " + kind]) / statistics.median(times["djpeg " + kind])
    print("ratio lmr open / djpeg, %-12s %.2f" % (kind + ":", ratio))
EOF
