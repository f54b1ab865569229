#!/usr/bin/env bash
# Sets up, builds and runs Lumora or its tests on Debian.
#   ./build.sh run [lmr arguments]   install what is missing, build, start lmr
#   ./build.sh test                  install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libgtest-dev
          xvfb xauth xdotool x11-apps x11-utils python3)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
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

build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$(nproc)"
}

case "${1:-}" in
  run)
    shift
    install_missing
    build
    exec ./build/lmr "${@:-A:}"
    ;;
  test)
    install_missing
    build
    ctest --test-dir build --output-on-failure -j"$(nproc)"
    # Once more with the address and undefined-behaviour checkers, which
    # catch a read or write outside a buffer that a test alone may miss.
    # The window check is timed against a real display and stays out.
    cmake -S . -B build-check -DCMAKE_BUILD_TYPE=Debug -DLMR_STATIC_RUNTIME=OFF \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build build-check -j"$(nproc)"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-check --output-on-failure -j"$(nproc)" -E '^window_check$'
    ;;
  *)
    echo "usage: $0 run [lmr arguments] | $0 test" >&2
    exit 2
    ;;
esac
