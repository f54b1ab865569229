#!/usr/bin/env bash
# The Debian package as a fresh machine gets it: built by CPack from the
# build tree, unpacked into a staging directory (not installed), and run
# from there: --help, a headless script that opens a sample and takes a
# shot and saves it, zpx both ways and --fit on a wide JPEG, the window
# program's --version, and the desktop files checked by the tools that read
# them.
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
for f in bin/lmr bin/lmr_window bin/zpx bin/lumora share/man/man1/lmr.1 share/man/man1/zpx.1 \
  share/man/man1/lmr_window.1 share/applications/lumora.desktop \
  share/icons/hicolor/scalable/apps/lumora.svg share/mime/packages/lumora-zpx.xml \
  share/thumbnailers/zpx.thumbnailer; do
  [ -e "$usr/$f" ] || fail "the package has no /usr/$f"
done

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
