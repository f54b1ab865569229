#!/usr/bin/env bash
# Opening a 999 x 999 photograph at quality 90, 4:2:0, in lmr, against
# `djpeg -dct int -outfile /dev/null` on the same file, both timed as whole
# processes, side by side, many times.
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
#
# lmr runs on the headless machine with a script that opens the file through
# File > Open and the file dialog, waits for the picture to be shown, and
# halts. Its start-up and halt alone are timed too, to tell them apart.
# Each run finds the work drive empty, as a run does after one that quit;
# `halt` skips the clean-up, so the script empties it, untimed.
set -euo pipefail

lmr=${1:-build/lmr}
runs=${2:-31}
for tool in convert cjpeg djpeg python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "jpeg_bench: $tool is missing (apt-get install imagemagick libjpeg-turbo-progs python3)" >&2
    exit 2
  fi
done
if [ ! -x "$lmr" ]; then
  echo "jpeg_bench: no lmr at $lmr" >&2
  exit 2
fi
lmr=$(cd "$(dirname "$lmr")" && pwd)/$(basename "$lmr")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/A" "$work/C"
convert -size 999x999 -seed 7 plasma:fractal -blur 0x1 -attenuate 0.4 +noise Gaussian \
  "$work/photo.ppm"
cjpeg -quality 90 -sample 2x2 "$work/photo.ppm" > "$work/C/PHOTO.JPG"

cat > "$work/open.txt" <<'EOF'
click 30 27
click 40 62
click 304 90
type PHOTO.JPG
key 13
halt
EOF
printf 'halt\n' > "$work/halt.txt"

python3 - "$lmr" "$work" "$runs" <<'EOF'
import os, statistics, subprocess, sys, time

lmr, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
photo = os.path.join(work, "C", "PHOTO.JPG")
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

def djpeg_run():
    return subprocess.run(["djpeg", "-dct", "int", "-outfile", "/dev/null", photo],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

commands = {"lmr open": lambda: lmr_run("open.txt"), "djpeg": djpeg_run,
            "lmr start and halt": lambda: lmr_run("halt.txt")}

# The picture must really be opened, not refused.
check = lmr_run("open.txt")
work_image = os.path.join(work, "A", "BOX00004.TMP")
if check.returncode != 0 or not os.path.exists(work_image) or os.path.getsize(work_image) < 999 * 999 * 2:
    sys.exit("jpeg_bench: lmr did not open the photograph: " + check.stderr.decode())

times = {name: [] for name in commands}
for _ in range(runs):
    for name, run in commands.items():  # side by side, in turn
        empty_work_drive()
        start = time.perf_counter()
        result = run()
        times[name].append(time.perf_counter() - start)
        if result.returncode != 0:
            sys.exit("jpeg_bench: %s failed: %s" % (name, result.stderr.decode()))

print("photograph: 999 x 999, quality 90, 4:2:0, %d bytes; %d runs each" % (os.path.getsize(photo), runs))
for name, t in times.items():
    print("%-20s median %7.2f ms   min %7.2f ms" % (name, 1000 * statistics.median(t), 1000 * min(t)))
ratio = statistics.median(times["lmr open"]) / statistics.median(times["djpeg"])
print("ratio lmr open / djpeg: %.2f" % ratio)
EOF
