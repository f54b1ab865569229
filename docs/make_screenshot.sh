#!/usr/bin/env bash
# Makes docs/lumora.png, the README's picture of the window: the headless
# machine opens samples/SCENE.JPG through File > Open and takes a shot.
#
# Usage: docs/make_screenshot.sh [LMR]   (default build/lmr)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lmr=$(realpath "${1:-$here/../build/lmr}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/A"
cat >"$work/script" <<SCRIPT
click 30 27
click 40 62
click 304 90
type SCENE.JPG
key 13
move 470 250
shot $here/lumora.png
halt
SCRIPT
cd "$here/../samples"
env -i PATH=/usr/bin:/bin LMR_DRIVE_A="$work/A" LMR_DRIVE_C="$PWD" LMR_SCRIPT="$work/script" "$lmr" A:
