#!/usr/bin/env bash
# ./build.sh            install what is missing, build every library and example, run the examples
# ./build.sh test       check the include discipline (tools/check-layers); build and run every
#                       test, in the release preset (with the examples) and then in the
#                       sanitize preset; the concurrency tests of the platform and faultflow in
#                       the tsan preset (ThreadSanitizer); check that the libraries export
#                       nothing outside namespace foundry (tools/check-symbols); run every
#                       fuzzer (fuzz preset); install the release build, compile each library's
#                       installed headers beside the POSIX headers (tools/check-headers), and
#                       build and run examples/consumer against the installed package
# ./build.sh coverage   line and branch coverage per library (tools/coverage; not part of test)
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-build}
case "$mode" in build|test|coverage) ;; *) echo "usage: ./build.sh [test|coverage]" >&2; exit 2 ;; esac

# Debian packages the build needs (python3 is the UTF-8 tests' oracle and runs tools/build-cost;
# python3-levenshtein is the edit distances' oracle, libboost-dev's disjoint sets the union-find's,
# and Boost.Multiprecision the decimal benchmark's peer; uuid-dev's libuuid is the UUID tests'
# oracle and benchmark peer; unicode-data is the source of the case mappings that
# tools/gen-unicode-case turns into a table); ccache only speeds the build up;
# libutfcpp-dev, libfmt-dev, libabsl-dev and librange-v3-dev are the UTF-8, markup, splitting and
# alignment benchmarks' peers;
# ncurses-bin (tic, infocmp, tput) and tmux are the terminal libraries' oracles.
# The fuzz preset needs clang 19 and its runtime
# libraries (libFuzzer, the sanitizers); tools/compile-meter needs GNU time.
required=(cmake ninja-build g++ libgmp-dev zlib1g-dev libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev python3 time python3-levenshtein libboost-dev uuid-dev unicode-data)
[ "$mode" = test ] && required+=(clang-19 libclang-rt-19-dev pkgconf ncurses-bin tmux)
[ "$mode" = coverage ] && required+=(gcovr)
optional=(ccache libutfcpp-dev libdeflate-dev libfmt-dev libabsl-dev libcereal-dev libmsgpack-cxx-dev
          librange-v3-dev)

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

jobs=${JOBS:-$(nproc)}
# ccache keeps its cache in the user's cache directory, shared by every clone on the machine.

build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

stage() { echo "== $1 ($(( $(date +%s) - started )) s)"; }
started=$(date +%s)

# Installs the release build into a temporary prefix, then builds and runs examples/consumer
# against it, from a copy outside the source tree: only the installed package is in reach.
check_install() {
  local tmp
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' RETURN
  cmake --install build/release --prefix "$tmp/prefix" >/dev/null
  tools/check-headers "$tmp/prefix" -j "$jobs"
  tools/check-examples "$tmp/prefix" -j "$jobs"
  cp -r examples/consumer "$tmp/consumer"
  cmake -S "$tmp/consumer" -B "$tmp/consumer/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
  cmake --build "$tmp/consumer/build" -j "$jobs"
  "$tmp/consumer/build/consumer"
  # The same program through the pkg-config files.
  local pc
  pc=$(PKG_CONFIG_PATH="$(dirname "$(find "$tmp/prefix" -name foundry-wirecodec.pc)")" \
       pkg-config --cflags --libs foundry-wirecodec foundry-gridstore)
  # shellcheck disable=SC2086
  g++ -O1 "$tmp/consumer/consumer.cpp" -o "$tmp/consumer-pc" $pc \
      -Wl,-rpath,"$(dirname "$(find "$tmp/prefix" -name 'libplatform.so' | head -n 1)")"
  "$tmp/consumer-pc" >/dev/null
  echo "consumer: built and ran against the installed package (CMake and pkg-config)"
}

case "$mode" in
  build)
    build_preset release
    for example in build/release/examples/*; do
      [ -x "$example" ] && [ -f "$example" ] || continue
      echo "== ${example##*/}"
      "$example"
    done
    ;;
  test)
    stage "layers"
    tools/check-layers
    for preset in release sanitize tsan; do
      stage "$preset"
      build_preset "$preset"
      ctest --preset "$preset" -j "$jobs"
    done
    stage "symbols"
    tools/check-symbols build/release
    stage "fuzz"
    build_preset fuzz
    tools/fuzz build/fuzz
    stage "install"
    check_install
    stage "done"
    ;;
  coverage)
    tools/coverage
    ;;
esac
