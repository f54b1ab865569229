#!/usr/bin/env bash
# Sets up, builds and runs Lumora or its tests on Debian.
#   ./build.sh run [lmr arguments]   install what is missing, build lmr and the
#                                    window, start lmr with C: on a copy of
#                                    samples/ in the user's data directory
#                                    (unless LMR_DRIVE_* are set)
#   ./build.sh test                  install what is missing, build, run every test
#   ./build.sh web                   install what is missing, build the web page
#                                    into build-web/site
set -euo pipefail
cd "$(dirname "$0")"

# libvips-dev: zpx reads every picture Debian's codecs decode through it.
# The encoders make the tests' pictures of every kind: ImageMagick, cwebp,
# heif-enc, cjpeg and djpeg, tiffcp, vips.
packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libgtest-dev
          libvips-dev libtiff-dev
          imagemagick webp libheif-examples libjpeg-turbo-progs libtiff-tools libvips-tools
          libx11-dev xvfb xauth xdotool x11-apps x11-utils python3
          xfsprogs strace
          dpkg-dev file desktop-file-utils shared-mime-info xdg-utils)

# The web page's compiler and the browser its tests run in.
web_packages=(emscripten chromium)

# install_missing [PACKAGE...]: the native build's packages by default.
install_missing() {
  local missing=() wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${packages[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  else
    echo "Missing packages. Run:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# build [TARGET...]: everything, or only what is named.
build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build build -j"$(nproc)" "${targets[@]}"
}

# The page in build-web/site, from Debian's emscripten, whose optimiser
# finds its JavaScript modules in Debian's node folder whichever node runs.
# build_web ON|OFF: with or without the program's suites for wasm.
build_web() {
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  emcmake cmake -S . -B build-web/cmake -DCMAKE_BUILD_TYPE=Release \
    -DLMR_SITE_DIR="$PWD/build-web/site" -DLMR_WEB_UNIT_TESTS="$1" >/dev/null
  cmake --build build-web/cmake -j"$(nproc)"
}

# The web tests' driver for the browser, as the lock file pins it.
web_test_tools() {
  if ! command -v npm >/dev/null; then install_missing npm; fi
  if [ ! -d tests/web/node_modules/puppeteer-core ] ||
     [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

case "${1:-}" in
  run)
    shift
    install_missing
    # lmr brings the window program with it; the tests and benchmarks wait.
    build lmr
    # A first run: the work drive in the cache, C: on a copy of the samples
    # made once in the user's data directory, so that a Save never lands in
    # this tree, and the current directory there, so the file dialog opens
    # on them; screenshots and printed pictures go to the pictures folder,
    # what is printed to a file beside the samples.
    lmr=$PWD/build/lmr
    case "${XDG_DATA_HOME:-}" in
      /*) data=$XDG_DATA_HOME/lumora ;;
      *) data=$HOME/.local/share/lumora ;;
    esac
    pictures=$(xdg-user-dir PICTURES 2>/dev/null || true)
    if [ -z "$pictures" ] || [ "$pictures" = "$HOME" ]; then pictures=$HOME/Pictures; fi
    if ! env | grep -q '^LMR_DRIVE_[A-Z]=.'; then
      case "${XDG_CACHE_HOME:-}" in
        /*) cache=$XDG_CACHE_HOME ;;
        *) cache=$HOME/.cache ;;
      esac
      if [ ! -d "$data/samples" ]; then
        mkdir -p "$data/samples.new"
        find samples -maxdepth 1 -type f ! -name '*.sh' -exec cp {} "$data/samples.new/" \;
        mv "$data/samples.new" "$data/samples"
      fi
      export LMR_DRIVE_A=$cache/lmr/A LMR_DRIVE_C=$data/samples
      mkdir -p "$LMR_DRIVE_A"
      cd "$data/samples"
    fi
    if [ -z "${LMR_SCREENSHOTS:-}" ]; then
      mkdir -p "$pictures"
      export LMR_SCREENSHOTS=$pictures
    fi
    if [ -z "${LMR_PRINTER:-}" ]; then
      mkdir -p "$data" "$pictures/Lumora prints"
      export LMR_PRINTER=$data/printer.prn LMR_PRINTS="$pictures/Lumora prints"
    fi
    exec "$lmr" "${@:-A:}"
    ;;
  test)
    install_missing
    # The web page and its browser too, where the system can have them;
    # without them the web tests say why they are skipped.
    web=false
    if (install_missing "${web_packages[@]}") && (web_test_tools); then
      build_web ON || { echo "build.sh: the web page did not build" >&2; exit 1; }
      web=true
    fi
    build
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    # The program's in-process suites as the page runs them, under node.
    if $web; then ctest --test-dir build-web/cmake --output-on-failure -j"$(nproc)"; fi
    # Once more with the address and undefined-behaviour checkers, which
    # catch a read or write outside a buffer that a test alone may miss.
    # The window check is timed against a real display and stays out, and
    # so does the package, which is the release build's. Warnings are errors
    # here, so a new one stops the check rather than scrolling past.
    cmake -S . -B build-check -DCMAKE_BUILD_TYPE=Debug -DLMR_STATIC_RUNTIME=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -Werror" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build build-check -j"$(nproc)"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-check --output-on-failure -j"$(nproc)" \
      -E '^(window_check|package_check|web_.*)$'
    ;;
  web)
    install_missing emscripten
    build_web OFF
    echo "The page is in build-web/site; serve it with: python3 -m http.server -d build-web/site"
    ;;
  *)
    echo "usage: $0 run [lmr arguments] | $0 test | $0 web" >&2
    exit 2
    ;;
esac
