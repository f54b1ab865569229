#!/usr/bin/env bash
# Makes the sample pictures of this folder: a test card and a
# photograph-like scene, each as BMP (24-bit), TIFF (uncompressed), JPEG
# (baseline, standard tables) and ZPX (the BMP read by Lumora's own reader).
# The pictures are committed; this is only needed to make them anew.
#
# Usage: samples/make_samples.sh [ZPX]   (default build/zpx)
# Needs ImageMagick's convert and cjpeg (libjpeg-turbo-progs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zpx=$(realpath "${1:-$here/../build/zpx}")
for tool in convert cjpeg; do
  command -v "$tool" >/dev/null || { echo "make_samples: $tool is not installed" >&2; exit 1; }
done
[ -x "$zpx" ] || { echo "make_samples: no zpx at $zpx (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Test card, 400 x 250: colour bars at 75 %, a grey scale of 16 steps, a hue
# ramp, gratings of 1, 2 and 4 pixels (a pair of columns shares its colour
# differences, so these show it), and a circle.
convert -size 400x250 xc:'#808080' \
  -fill '#bfbfbf' -draw 'rectangle 0,0 49,99'   -fill '#bfbf00' -draw 'rectangle 50,0 99,99' \
  -fill '#00bfbf' -draw 'rectangle 100,0 149,99' -fill '#00bf00' -draw 'rectangle 150,0 199,99' \
  -fill '#bf00bf' -draw 'rectangle 200,0 249,99' -fill '#bf0000' -draw 'rectangle 250,0 299,99' \
  -fill '#0000bf' -draw 'rectangle 300,0 349,99' -fill '#101010' -draw 'rectangle 350,0 399,99' \
  card.png
for i in $(seq 0 15); do
  v=$((i * 17))
  printf -- "-fill rgb(%d,%d,%d) -draw rectangle_%d,100_%d,129\n" $v $v $v $((i * 25)) $((i * 25 + 24))
done | tr '_' ' ' >steps.txt
args=()
while read -r f c d r; do args+=("$f" "$c" "$d" "$r"); done <steps.txt
convert card.png "${args[@]}" card.png
convert -size 30x400 gradient: -rotate 90 \( +clone -fill white -colorize 100 \) \
  \( +clone -fill gray50 -colorize 100 \) -set colorspace HSL -combine -colorspace sRGB hue.png
convert card.png hue.png -geometry +0+130 -composite card.png
grating() {  # grating WIDTH X: black and white stripes of WIDTH pixels, 100 wide
  local w=$1 x=$2 k draw=()
  for ((k = 0; k < 100; k += 2 * w)); do
    draw+=(-draw "rectangle $((x + k)),165 $((x + k + w - 1)),245")
  done
  convert card.png -fill white -draw "rectangle $x,165 $((x + 99)),245" -fill black "${draw[@]}" card.png
}
grating 1 10
grating 2 120
grating 4 230
convert card.png -fill none -stroke '#ffff00' -strokewidth 2 -draw 'circle 362,205 362,172' \
  -stroke '#ff00ff' -draw 'line 339,182 385,228' -stroke '#00ffff' -draw 'line 385,182 339,228' card.png

# A scene, 400 x 266: evening sky, sun and glow, far mountains, wooded
# hills of plasma texture and a lake that mirrors the sky; the seed makes
# the same picture every time.
convert -size 400x150 gradient:'#20407a'-'#f0b070' sky.png
convert -size 400x150 xc:none -fill '#fff4c8' -draw 'circle 290,66 290,40' -blur 0x12 glow.png
convert -size 400x150 xc:none -fill '#fffbe8' -draw 'circle 290,66 290,52' sun.png
convert sky.png glow.png -composite sun.png -composite sky.png
convert -size 400x150 xc:none -fill '#6a6f90' \
  -draw 'polygon 0,150 0,104 40,92 75,100 120,78 160,98 205,86 250,106 300,96 340,108 370,98 400,104 400,150' \
  mountains.png
convert -seed 7 -size 400x150 plasma:fractal -blur 0x0.6 -colorspace gray \
  +level-colors '#102a0a','#5a9a38' woods.png
convert -size 400x150 xc:black -fill white \
  -draw 'polygon 0,150 0,122 50,110 110,126 170,114 230,128 290,118 350,130 400,120 400,150' mask.png
convert woods.png mask.png -alpha off -compose copy_opacity -composite hills.png
convert sky.png mountains.png -composite hills.png -composite land.png
convert land.png -flip -crop 400x116+0+0 +repage -modulate 75,110 \
  \( -seed 3 -size 400x116 plasma:fractal -blur 0x1 -colorspace gray +level 40%,60% \) \
  -compose overlay -composite lake.png
convert -size 400x266 xc:black land.png -geometry +0+0 -composite lake.png -geometry +0+150 -composite scene.png

for name in card:TESTCARD scene:SCENE; do
  src=${name%%:*}.png
  out=$here/${name#*:}
  convert "$src" -alpha off -depth 8 -type TrueColor BMP3:"$out.BMP"
  convert "$src" -alpha off -depth 8 -type TrueColor -compress none "$out.TIF"
  convert "$src" -alpha off -depth 8 ppm:- | cjpeg -quality 90 -baseline -outfile "$out.JPG"
  "$zpx" import "$out.BMP" "$out.ZPX"
  # Lumora's readers must open each of them.
  for f in "$out.TIF" "$out.JPG"; do "$zpx" import "$f" "$work/check.zpx"; done
done
ls -l "$here"
