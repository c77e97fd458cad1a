# shellcheck shell=bash
# Sourced by the scripts that build (run from the repository's root):
#   configure_once DIR SOURCE [CMAKE_ARGS...]
# configures the CMake build folder DIR from the source folder SOURCE with Ninja, unless DIR
# already holds a configured build (building it re-runs CMake where a CMake file changed).
# Its status is CMake's.
configure_once() {
  local dir=$1 source=$2
  shift 2
  [ -f "$dir/build.ninja" ] && return 0
  cmake -S "$source" -B "$dir" -G Ninja "$@"
}
