#!/usr/bin/env bash
# zpx beside what people would use instead, timed as whole processes, side
# by side in the same rounds:
#   one 4000 x 3000 photograph, `zpx import --fit` against
#     `vipsthumbnail --size 999x` (wall and peak memory);
#   48 such photographs in one `zpx import --fit ... DIR/` against a loop of
#     vipsthumbnail over them, one after the other;
#   a 999 x 999 photograph opened by lmr (File > Open, the program's own
#     JPEG reader), against OLD_LMR's when given: the reader no slower.
#
# Usage: bench/zpx_bench.sh [ZPX] [LMR] [OLD_LMR] [RUNS]
#   (default build/zpx, build/lmr, none, 11 runs)
# Needs ImageMagick, cjpeg (libjpeg-turbo-progs), vipsthumbnail
# (libvips-tools) and python3.
#
# The photographs are made here, not kept: ImageMagick's plasma fractal
# with a fixed seed, softened and given film grain, at quality 90, 4:2:0:
#   convert -size 4000x3000 -seed 7 plasma:fractal -blur 0x1 \
#           -attenuate 0.4 +noise Gaussian photo.ppm      (about 3 MB as JPEG)
set -euo pipefail

zpx=${1:-build/zpx}
lmr=${2:-build/lmr}
old=${3:-}
runs=${4:-11}
. "$(dirname "$0")/bench_lib.sh"
need_tools zpx_bench "(apt-get install imagemagick libjpeg-turbo-progs libvips-tools python3)" \
  convert cjpeg vipsthumbnail python3
for program in "$zpx" "$lmr" ${old:+"$old"}; do need_program zpx_bench program "$program"; done
zpx=$(absolute "$zpx")
lmr=$(absolute "$lmr")
[ -z "$old" ] || old=$(absolute "$old")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/batch" "$work/A" "$work/C"
convert -size 4000x3000 -seed 7 plasma:fractal -blur 0x1 -attenuate 0.4 +noise Gaussian \
  "$work/photo.ppm"
cjpeg -quality 90 -sample 2x2 "$work/photo.ppm" > "$work/photo.jpg"
for i in $(seq -w 1 48); do cp "$work/photo.jpg" "$work/batch/photo$i.jpg"; done
convert -size 999x999 -seed 7 plasma:fractal -blur 0x1 -attenuate 0.4 +noise Gaussian \
  "$work/small.ppm"
cjpeg -quality 90 -sample 2x2 "$work/small.ppm" > "$work/C/PHOTO.JPG"
printf 'click 30 27\nclick 40 62\nclick 304 90\ntype PHOTO.JPG\nkey 13\nhalt\n' > "$work/open.txt"

python3 - "$zpx" "$lmr" "$old" "$work" "$runs" <<'PY'
import glob, os, resource, shutil, statistics, subprocess, sys, time

zpx, lmr, old, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
batch = sorted(glob.glob(os.path.join(work, "batch", "*.jpg")))
out = os.path.join(work, "out")

def fresh_out():
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)

def run(argv, env=None, cwd=work):
    """Wall seconds and peak resident kilobytes of one process."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    err = p.stderr.read().decode()
    p.stderr.close()
    if status != 0:
        sys.exit("zpx_bench: %s failed: %s" % (" ".join(argv[:3]), err))
    return wall, usage.ru_maxrss

def lmr_open(program):
    for name in os.listdir(os.path.join(work, "A")):
        os.remove(os.path.join(work, "A", name))
    env = dict(os.environ, LMR_DRIVE_A=os.path.join(work, "A"), LMR_DRIVE_C=os.path.join(work, "C"),
               LMR_VIDEO="headless", LMR_SCRIPT=os.path.join(work, "open.txt"))
    result = run([program, "A:"], env, os.path.join(work, "C"))
    # The picture must really be opened, not refused: its work image.
    if max([os.path.getsize(os.path.join(work, "A", n)) for n in os.listdir(os.path.join(work, "A"))]
           + [0]) < 999 * 999 * 2:
        sys.exit("zpx_bench: %s did not open the 999 x 999 photograph" % program)
    return result

def zpx_batch():
    fresh_out()
    return run([zpx, "import", "--fit"] + batch + [out + "/"])

def vips_loop():
    fresh_out()
    wall, peak = 0.0, 0
    for photo in batch:
        w, p = run(["vipsthumbnail", photo, "--size", "999x", "-o",
                    os.path.join(out, os.path.basename(photo))])
        wall, peak = wall + w, max(peak, p)
    return wall, peak

commands = {
    "zpx import --fit, one photo": lambda: (fresh_out(), run([zpx, "import", "--fit",
                                             os.path.join(work, "photo.jpg"), os.path.join(out, "P.ZPX")]))[1],
    "vipsthumbnail --size 999x": lambda: (fresh_out(), run(["vipsthumbnail", os.path.join(work, "photo.jpg"),
                                           "--size", "999x", "-o", os.path.join(out, "tn.jpg")]))[1],
    "zpx import --fit, 48 photos": zpx_batch,
    "vipsthumbnail loop, 48 photos": vips_loop,
    "lmr open 999 x 999": lambda: lmr_open(lmr),
}
if old:
    commands["old lmr open 999 x 999"] = lambda: lmr_open(old)

times = {name: [] for name in commands}
peaks = {name: [] for name in commands}
for _ in range(runs):
    for name, command in commands.items():  # side by side, in turn
        wall, peak = command()
        times[name].append(wall)
        peaks[name].append(peak)

print("photographs: 4000 x 3000 (%d bytes) and 999 x 999, quality 90, 4:2:0; %d runs each; %d processors"
      % (os.path.getsize(os.path.join(work, "photo.jpg")), runs, os.cpu_count()))
for name in commands:
    print("%-32s median %8.2f ms   min %8.2f ms   peak %7.1f MB"
          % (name, 1000 * statistics.median(times[name]), 1000 * min(times[name]),
             max(peaks[name]) / 1024))
def ratio(a, b):
    return statistics.median(times[a]) / statistics.median(times[b])
print("ratio one photo, zpx / vipsthumbnail:        %.2f (goal <= 0.8)" %
      ratio("zpx import --fit, one photo", "vipsthumbnail --size 999x"))
print("peak one photo, zpx / vipsthumbnail:         %.2f (goal <= 1)" %
      (max(peaks["zpx import --fit, one photo"]) / max(peaks["vipsthumbnail --size 999x"])))
print("ratio 48 photos, zpx batch / vipsthumbnail:  %.2f (goal <= 0.25)" %
      ratio("zpx import --fit, 48 photos", "vipsthumbnail loop, 48 photos"))
if old:
    print("ratio lmr open 999 x 999, new / old:         %.2f (goal <= 1)" %
          ratio("lmr open 999 x 999", "old lmr open 999 x 999"))
PY
