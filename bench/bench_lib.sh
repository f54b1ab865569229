# Sourced by the benches that run programs as whole processes: each stops
# with status 2 before timing anything when what it runs is not there.

# need_tools BENCH HINT TOOL...: a missing TOOL is named with HINT, the
# packages that bring it.
need_tools() {
  local bench=$1 hint=$2 tool
  shift 2
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$bench: $tool is missing $hint" >&2
      exit 2
    fi
  done
}

# need_program BENCH WHAT PATH: PATH must be an executable.
need_program() {
  [ -x "$3" ] || { echo "$1: no $2 at $3" >&2; exit 2; }
}

# The benches change directory; the programs they were given must still run.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
