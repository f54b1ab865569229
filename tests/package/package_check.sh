#!/usr/bin/env bash
# The Debian package as a fresh machine gets it: built by CPack from the
# build tree, unpacked into a staging directory (not installed), and run
# from there: --help, a headless script that opens a sample and takes a
# shot and saves it, zpx both ways and --fit on a wide JPEG, the window
# program's --version and the print viewer's --help and --version, a man
# page for every program, compressed, the copyright file, and the desktop
# files checked by the tools that read them (desktop-file-validate,
# xdg-mime, update-mime-database).
#
# Usage: package_check.sh BUILD_DIR
# Exit status 0 passed, 1 failed, 77 skipped (cpack or dpkg-deb missing).
set -u
build=$(cd "${1:?usage: package_check.sh BUILD_DIR}" && pwd)
source=$(cd "$(dirname "$0")/../.." && pwd)

for tool in cpack dpkg-deb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "package_check: skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "package_check: cpack failed"
  exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -1)
if [ -z "$deb" ]; then
  echo "package_check: cpack made no .deb"
  exit 1
fi
pass "cpack made $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
# SDL2 for the window; libvips, which zpx reads pictures of every kind
# with.
for library in libsdl2 libvips42; do
  case $depends in
    *"$library"*) pass "it depends on $library" ;;
    *) fail "its dependencies miss $library: '$depends'" ;;
  esac
done

root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr
for f in bin/lmr bin/lmr_window bin/zpx bin/lmr_printview bin/lumora \
  share/applications/lumora.desktop share/doc/lumora/copyright \
  share/icons/hicolor/scalable/apps/lumora.svg share/mime/packages/lumora-zpx.xml \
  share/thumbnailers/zpx.thumbnailer; do
  [ -e "$usr/$f" ] || fail "the package has no /usr/$f"
done

# Every program has its man page, compressed as Debian installs them, and
# no page is left uncompressed.
for program in "$usr"/bin/*; do
  page=$usr/share/man/man1/$(basename "$program").1.gz
  if gzip -t "$page" 2>/dev/null && zcat "$page" | grep -q '^\.TH '; then
    pass "man page $(basename "$page")"
  else
    fail "no sound man page for $(basename "$program") at /usr/share/man/man1/$(basename "$page")"
  fi
done
loose=$(find "$usr/share/man" -type f ! -name '*.gz')
[ -z "$loose" ] || fail "man pages left uncompressed: $loose"
if grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$usr/share/doc/lumora/copyright" 2>/dev/null; then
  pass "/usr/share/doc/lumora/copyright is in Debian's format"
else
  fail "no copyright file in Debian's format"
fi

# Run from the staging directory, with nothing of the build tree around.
cd "$work"
if "$usr/bin/lmr" --help >help.txt 2>&1 && grep -q '^Usage: lmr DRIVE:' help.txt; then
  pass "lmr --help"
else
  fail "lmr --help: $(cat help.txt)"
fi
if "$usr/bin/lmr_window" --version >version.txt 2>&1 && grep -q '^Lumora for Linux ' version.txt; then
  pass "lmr_window --version: $(cat version.txt)"
else
  fail "lmr_window --version: $(cat version.txt)"
fi

if "$usr/bin/lmr_printview" --help >pv-help.txt 2>&1 && grep -q '^Usage: lmr_printview JOB' pv-help.txt &&
  "$usr/bin/lmr_printview" --version >pv-version.txt 2>&1 && grep -q '^Lumora for Linux ' pv-version.txt; then
  pass "lmr_printview --help and --version"
else
  fail "lmr_printview --help or --version: $(cat pv-help.txt pv-version.txt)"
fi

mkdir -p A C
cp "$source/samples/SCENE.BMP" C/
cat >script.txt <<'SCRIPT'
click 30 27
click 40 62
click 304 90
type SCENE.BMP
key 13
shot shot.png
click 30 27
click 40 116
click 304 90
type SCENE.ZPX
key 13
click 10 10
click 180 140
SCRIPT
(cd C && env -i PATH=/usr/bin:/bin HOME="$work" LMR_DRIVE_A="$work/A" LMR_DRIVE_C="$work/C" \
  LMR_SCRIPT="$work/script.txt" "$usr/bin/lmr" A: >"$work/run.out" 2>"$work/run.err")
status=$?
if [ "$status" -eq 0 ] && [ -s C/shot.png ] && [ -s C/SCENE.ZPX ]; then
  pass "a headless script opened a BMP, took a shot, saved it as ZPX and quit"
else
  fail "headless run: status $status, files: $(ls C), stderr: $(cat run.err)"
fi

if "$usr/bin/zpx" import C/SCENE.BMP TOOL.ZPX 2>zpx.err && cmp -s C/SCENE.ZPX TOOL.ZPX; then
  pass "zpx import makes of the BMP the file the program saved"
else
  fail "zpx import of the BMP: $(cat zpx.err)"
fi
if "$usr/bin/zpx" export C/SCENE.ZPX scene.png 2>zpx.err &&
  "$usr/bin/zpx" import scene.png BACK.ZPX 2>>zpx.err && cmp -s C/SCENE.ZPX BACK.ZPX; then
  pass "zpx export and import give the saved picture back"
else
  fail "zpx round trip: $(cat zpx.err)"
fi

# A photograph 1200 wide, decoded by the packaged libvips: 999 wide.
if "$usr/bin/zpx" import --fit "$source/tests/tools/fixtures/wide1200.jpg" WIDE.ZPX 2>zpx.err &&
  [ "$(head -c 8 WIDE.ZPX | od -An -tx1 | tr -d ' \n')" = "5a505820035803e7" ]; then
  pass "zpx import --fit brings a 1200-wide JPEG in at 999"
else
  fail "zpx import --fit of a wide JPEG: $(cat zpx.err)"
fi

if command -v desktop-file-validate >/dev/null 2>&1; then
  if out=$(desktop-file-validate "$usr/share/applications/lumora.desktop" 2>&1) && [ -z "$out" ]; then
    pass "desktop-file-validate finds nothing to say"
  else
    fail "desktop-file-validate: $out"
  fi
fi
# "Open with Lumora": the entry takes files and names the picture kinds the
# importer takes, and xdg-mime, as a desktop asks it, finds Lumora for each.
entry=$usr/share/applications/lumora.desktop
grep -q '^Exec=lumora %F$' "$entry" || fail "the desktop entry does not run lumora %F"
types="image/jpeg image/png image/bmp image/tiff image/webp image/heif image/avif image/gif image/x-zpx"
for type in $types; do
  grep -q "^MimeType=.*$type;" "$entry" || fail "the desktop entry does not name $type"
done
if command -v xdg-mime >/dev/null 2>&1 && command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$usr/share/applications"
  mkdir -p home/config home/data
  missing=""
  for type in $types; do
    got=$(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
      XDG_DATA_HOME="$work/home/data" XDG_DATA_DIRS="$usr/share" xdg-mime query default "$type")
    [ "$got" = lumora.desktop ] || missing="$missing $type ($got)"
  done
  if [ -z "$missing" ]; then
    pass "xdg-mime finds lumora.desktop for $(echo $types | wc -w) picture types"
  else
    fail "xdg-mime does not find lumora.desktop for:$missing"
  fi
fi
if command -v update-mime-database >/dev/null 2>&1; then
  if update-mime-database "$usr/share/mime" 2>mime.err && grep -q 'image/x-zpx' "$usr/share/mime/magic"; then
    pass "update-mime-database takes the ZPX type and its magic"
  else
    fail "update-mime-database: $(cat mime.err)"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "package_check: $failures failed"
  exit 1
fi
echo "package_check: all passed"
