#!/usr/bin/env bash
# The web page's figures, in headless Chromium on this machine: what the
# page transfers (gzipped), load to its first frame, opening a 999 x 999
# photograph in the page against lmr on the headless machine in the same
# run (and against lmr kept to one core, whose decode then takes one thread
# as the page's does), and the CPU the page's processes take while it idles
# and while the pointer moves without pause, beside about:blank. Given
# BEFORE_SITE, another build of the page (say the previous commit's) opens
# the photograph in turn with the page and idles and moves beside it.
#
# Usage: bench/web_bench.sh [LMR] [SITE] [BEFORE_SITE]
#   (default build/lmr, build-web/site, none)
# Needs ./build.sh web, chromium, tests/web's node modules (npm ci),
# ImageMagick and cjpeg; the photograph is made as bench/jpeg_bench.sh makes it.
set -euo pipefail
cd "$(dirname "$0")/.."
lmr=$(realpath "${1:-build/lmr}")
site=$(realpath "${2:-build-web/site}")
before=${3:+$(realpath "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 999x999 -seed 7 plasma:fractal -blur 0x1 -attenuate 0.4 +noise Gaussian \
  "$work/photo.ppm"
cjpeg -quality 90 -sample 2x2 "$work/photo.ppm" > "$work/PHOTO.JPG"
echo "cores: $(nproc)"
LMR_BINARY=$lmr LMR_SITE=$site LMR_SITE_BEFORE=$before LMR_PHOTO=$work/PHOTO.JPG node bench/web_bench.mjs
