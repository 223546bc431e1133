#!/usr/bin/env bash
# ./build.sh            install what is missing, build every library and example, run the examples
# ./build.sh test       check the include discipline (tools/check-layers); build and run every
#                       test, in the release preset (with the examples) and then in the
#                       sanitize preset; the concurrency tests of the platform and faultflow in
#                       the tsan preset (ThreadSanitizer); check that the libraries export
#                       nothing outside namespace foundry (tools/check-symbols); run every
#                       fuzzer (fuzz preset); install the release build, compile each library's
#                       installed headers beside the POSIX headers (tools/check-headers), check
#                       that the macros they leave defined are FOUNDRY_ ones (tools/check-macros),
#                       and build and run examples/consumer with g++ and clang++-19 against
#                       the installed package moved to another prefix (CMake and pkg-config)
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
          libbenchmark-dev python3 time python3-levenshtein libboost-dev uuid-dev
          unicode-data)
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

# Installs the release build into a temporary prefix and checks its headers; then moves the
# installed tree to another directory (the package names neither the build tree nor the prefix
# it was installed to) and builds and runs examples/consumer against it, from a copy outside the
# source tree, so that only the installed package is in reach: with g++ and with clang++-19 (a
# user's compiler need not be the libraries'), through the CMake package and through pkg-config.
check_install() {
  local tmp
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' RETURN
  cmake --install build/release --prefix "$tmp/prefix" >/dev/null
  tools/check-headers "$tmp/prefix" -j "$jobs"
  tools/check-macros "$tmp/prefix" -j "$jobs"
  tools/check-examples "$tmp/prefix" -j "$jobs"
  check_package "$tmp/prefix" "$(realpath build/release)"
  mkdir "$tmp/moved"
  mv "$tmp/prefix" "$tmp/moved/prefix"
  local prefix="$tmp/moved/prefix" cxx
  if grep -rlF "$tmp/prefix" "$prefix"; then
    echo "build.sh: the files above hold the prefix the package was installed to" >&2
    return 1
  fi
  check_package_version "$prefix" "$tmp/version"
  cp -r examples/consumer "$tmp/consumer"
  local pc libdir
  pc=$(PKG_CONFIG_PATH="$(dirname "$(find "$prefix" -name foundry-wirecodec.pc)")" \
       pkg-config --cflags --libs foundry-wirecodec foundry-gridstore foundry-squeezer \
       foundry-keyedwalk)
  libdir=$(dirname "$(find "$prefix" -name 'libplatform.so' | head -n 1)")
  for cxx in g++ clang++-19; do
    cmake -S "$tmp/consumer" -B "$tmp/consumer/build-$cxx" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$tmp/consumer/build-$cxx" -j "$jobs" >/dev/null
    timeout 120 "$tmp/consumer/build-$cxx/consumer"
    # The same program through the pkg-config files.
    # shellcheck disable=SC2086
    "$cxx" -O1 "$tmp/consumer/consumer.cpp" -o "$tmp/consumer-pc-$cxx" $pc -Wl,-rpath,"$libdir"
    timeout 120 "$tmp/consumer-pc-$cxx" >/dev/null
  done
  echo "consumer: built with g++ and clang++-19 and ran against the installed package, moved" \
       "to another prefix (CMake and pkg-config)"
}

# The installed package at $1 names no path of the build tree $2 in any file; its link interface
# names targets only (ours, and Threads::Threads, which its configuration finds), no library of
# the build machine by its path or bare name; each library's run path is $ORIGIN alone.
check_package() {
  local prefix=$1 build_dir=$2 stray lib
  if grep -rlF "$build_dir" "$prefix"; then
    echo "build.sh: the installed files above hold the build tree's path $build_dir" >&2
    return 1
  fi
  stray=$(sed -n 's/^ *INTERFACE_LINK_LIBRARIES "\(.*\)"$/\1/p' \
              "$(find "$prefix" -name foundry-targets.cmake)" | tr ';' '\n' | grep -v '::' || true)
  if [ -n "$stray" ]; then
    echo "build.sh: the installed package's link interface names libraries of the build" \
         "machine:" $stray >&2
    return 1
  fi
  for lib in $(find "$prefix" -name 'lib*.so.*.*.*'); do
    if [ "$(readelf -d "$lib" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p')" != '$ORIGIN' ]; then
      echo "build.sh: $lib: the run path is not \$ORIGIN alone" >&2
      return 1
    fi
    # ccache shares objects between trees: a unit compiled in another tree names that one.
    stray=$(readelf --debug-dump=info --dwarf-depth=1 "$lib" |
            sed -n -E 's/.*DW_AT_comp_dir +: (\([^)]*\): )?//p' | grep -vx '\.' | sort -u || true)
    if [ -n "$stray" ]; then
      echo "build.sh: $lib: the line tables name the compilation directory" $stray >&2
      return 1
    fi
  done
}

# The package at $1 accepts a request for its own major.minor version and refuses the next minor
# one and the one before: while the major version is 0 the SONAME changes with the minor one.
check_package_version() {
  local prefix=$1 dir=$2 version major minor request outcome
  version=$(sed -n 's/^project(foundry .*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  major=${version%%.*}
  minor=${version#*.}
  minor=${minor%%.*}
  mkdir -p "$dir"
  cat > "$dir/CMakeLists.txt" <<'END'
cmake_minimum_required(VERSION 3.25)
project(foundry_version LANGUAGES CXX)
find_package(foundry ${REQUEST} CONFIG QUIET)
message(STATUS "foundry ${REQUEST}: found=${foundry_FOUND}")
END
  for request in "$major.$minor" "$major.$minor.0" "$major.$((minor + 1))" \
                 $([ "$minor" -gt 0 ] && echo "$major.$((minor - 1))"); do
    outcome=$(cmake -S "$dir" -B "$dir/build" -U foundry_DIR -DREQUEST="$request" \
                    -DCMAKE_PREFIX_PATH="$prefix" | sed -n 's/^-- foundry .*: found=//p')
    case "$request" in
      "$major.$minor"|"$major.$minor.0") [ "$outcome" = 1 ] || [ "$outcome" = TRUE ] ;;
      *) [ "$outcome" = 0 ] || [ "$outcome" = FALSE ] ;;
    esac || { echo "build.sh: find_package(foundry $request) of $version gives found=$outcome" >&2
              return 1; }
  done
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
