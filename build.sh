#!/usr/bin/env bash
# ./build.sh        install what is missing, build every library and example, run the examples
# ./build.sh test   build and run every test, in the release preset and then in the sanitize preset
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-build}
case "$mode" in build|test) ;; *) echo "usage: ./build.sh [test]" >&2; exit 2 ;; esac

# Debian packages the build needs (python3 is the UTF-8 tests' oracle); ccache only speeds the
# build up, and libutfcpp-dev is the UTF-8 benchmark's peer.
required=(cmake ninja-build g++ libgmp-dev zlib1g-dev libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev python3)
optional=(ccache libutfcpp-dev)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
missing_of() { for p in "$@"; do installed "$p" || echo "$p"; done; }

mapfile -t missing < <(missing_of "${required[@]}" "${optional[@]}")
if [ ${#missing[@]} -gt 0 ]; then
  echo "build.sh: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"; } \
    >/dev/null 2>&1 || true
  mapfile -t still < <(missing_of "${required[@]}")
  if [ ${#still[@]} -gt 0 ]; then
    echo "build.sh: these Debian packages are needed and could not be installed: ${still[*]}" >&2
    echo "build.sh: install them (apt-get install ${still[*]}) and run ./build.sh again" >&2
    exit 1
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
