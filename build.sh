#!/usr/bin/env bash
# ./build.sh        install what is missing, build every library and example, run the examples
# ./build.sh test   build and run every test, in the release preset and then in the sanitize preset
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-build}
case "$mode" in build|test) ;; *) echo "usage: ./build.sh [test]" >&2; exit 2 ;; esac

# Debian packages the build needs, each with a file that shows it is installed.
packages=(
  "cmake:/usr/bin/cmake"
  "ninja-build:/usr/bin/ninja"
  "g++:/usr/bin/g++"
  "ccache:/usr/bin/ccache"
  "libgmp-dev:/usr/include/gmp.h"
  "zlib1g-dev:/usr/include/zlib.h"
  "libncurses-dev:/usr/include/term.h"
  "libgtest-dev:/usr/include/gtest/gtest.h"
  "libgmock-dev:/usr/include/gmock/gmock.h"
  "libbenchmark-dev:/usr/include/benchmark/benchmark.h"
)

missing=()
for entry in "${packages[@]}"; do
  [ -e "${entry#*:}" ] || missing+=("${entry%%:*}")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "build.sh: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"; } >/dev/null 2>&1; then
    still=()
    for entry in "${packages[@]}"; do
      [ -e "${entry#*:}" ] || still+=("${entry%%:*}")
    done
    # ccache only speeds the build up; everything else is required.
    still=("${still[@]/ccache}")
    if [ -n "${still[*]// /}" ]; then
      echo "build.sh: these Debian packages are needed and could not be installed: ${still[*]}" >&2
      echo "build.sh: install them (apt-get install ${still[*]}) and run ./build.sh again" >&2
      exit 1
    fi
  fi
fi

jobs=$(nproc)
# ccache keeps its cache in the user's cache directory, shared by every clone on the machine.

build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

if [ "$mode" = build ]; then
  build_preset release
  for example in build/release/examples/*; do
    [ -x "$example" ] && [ -f "$example" ] || continue
    echo "== ${example##*/}"
    "$example"
  done
else
  for preset in release sanitize; do
    echo "== $preset"
    build_preset "$preset"
    ctest --preset "$preset" -j "$jobs"
  done
fi
