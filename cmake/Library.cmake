# One call per library, per test binary, per benchmark directory and per fuzz directory.
#
#   add_library_dir(NAME [DEPS lib...] [PRIVATE lib...] [HEAVY src...])
#       builds lib<NAME>.so from every .cpp below the directory (tests/, bench/ and fuzz/ excepted);
#       the include root is the directory; the target is also foundry::<NAME>, the name it has
#       when installed; installs the library, its headers and its pkg-config file. DEPS are the
#       libraries whose headers the library's public headers include: every user of the library
#       links them too. PRIVATE are those only its sources use (a C library such as zlib, or one
#       of ours that no public header names): the shared object alone links them, so the
#       installed package does not name them (tests, benchmarks and fuzz targets that include
#       their headers name them in their own DEPS)
#   add_library_tests(NAME [DEPS lib...] [HEAVY src...] [PCH header...] [UNITY n [ALONE src...]]
#                     [SHARDS n])
#       builds <NAME>_tests from tests/*.cpp and registers it with ctest; PCH names headers of the
#       library (relative to its directory) that most of its test units include, precompiled with
#       the shared test headers; UNITY compiles the light test units n at a time, in the order of
#       their names, as one unit each (ALONE: those that stay on their own, as HEAVY ones do), so
#       that they share the headers, the precompiled header and the instantiations they have in
#       common; SHARDS runs the tests as n ctest tests, each a GoogleTest shard of the binary, so
#       that a long test binary keeps every core busy
#   add_library_bench(NAME [DEPS lib...])
#       builds one benchmark binary per bench/*_bench.cpp
#   add_library_fuzz(NAME [DEPS lib...])
#       in the fuzz preset, builds one fuzzer per fuzz/*_fuzz.cpp (a LLVMFuzzerTestOneInput entry
#       point) whose seeds are in fuzz/corpus/<stem>/; in the presets with tests, the same entry
#       point with a main that replays the corpus, registered with ctest as <NAME>_<stem>_corpus
#
# DEPS name other libraries as foundry::<name>. HEAVY names the units (paths relative to the
# library's directory) measured over 1 GB of compiler memory: they compile in the job pool
# foundry_heavy, at most two at once, so that a machine with few cores and 24 GB never runs out.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # GCC's own warnings named in `#pragma GCC diagnostic` are unknown to clang.
  set(FOUNDRY_WARNINGS -Wall -Wextra -Wpedantic -Wshadow-uncaptured-local -Wnon-virtual-dtor
      -Wno-missing-field-initializers -Wno-unknown-warning-option)
else()
  set(FOUNDRY_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
      -Wno-missing-field-initializers)
endif()

set_property(GLOBAL APPEND PROPERTY JOB_POOLS foundry_heavy=2)

# Headers that every test unit includes, precompiled once per test binary.
set(FOUNDRY_TEST_PCH <gtest/gtest.h> <platform/core/base.hpp> <platform/core/show.hpp>
    <platform/core/exception.hpp>)

# UBSan's checks that AddressSanitizer makes redundant: an access outside the object the compiler
# can see (ASan checks every access against the allocation's own bounds) and pointer arithmetic
# that wraps the address space (the access through such a pointer is what ASan reports). They
# were a tenth to a sixth of a sanitized unit's compile time; every other check stays.
set(FOUNDRY_UBSAN_LEFT_TO_ASAN -fno-sanitize=object-size,pointer-overflow)

# GCC's collector starts at a heap of 384 MiB rather than 128 (and runs again when the heap has
# doubled): most units then collect once or not at all. Their code is the same; a unit takes 5 to
# 9% less time and a sixth more memory (the largest still under 1 GiB).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(FOUNDRY_COMPILER_HEAP --param=ggc-min-heapsize=393216)
endif()

function(foundry_target_options target)
  target_compile_options(${target} PRIVATE ${FOUNDRY_WARNINGS} ${FOUNDRY_COMPILER_HEAP})
  # The line tables name the compilation directory as `.`, so that an installed library holds no
  # path of the build tree.
  target_compile_options(${target} PRIVATE "-fdebug-prefix-map=${PROJECT_BINARY_DIR}=.")
  if(FOUNDRY_SANITIZE)
    # The preset compiles at -Og (CMakePresets.json): the optimiser's passes over code carrying
    # UBSan's checks are most of a unit's time at -O1; -Og keeps every check for about half the
    # compile time, and the tests run nearly as fast as at -O1 (-O0 would double their time).
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
                                            -fno-sanitize-recover=undefined
                                            ${FOUNDRY_UBSAN_LEFT_TO_ASAN})
    # ASan's checks as calls into its runtime rather than inline code: the same checks, a
    # quarter to a third less compile time for template-heavy units, slightly slower tests.
    # No frames for use-after-return detection: ASan leaves it off at run time unless
    # ASAN_OPTIONS asks, so the code only cost compile time (3 to 5% of a unit).
    target_compile_options(${target} PRIVATE --param=asan-instrumentation-with-call-threshold=0
                                             --param=asan-use-after-return=0)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    # The sanitizers' instrumentation makes GCC see uninitialised reads in moved-from optionals
    # that the optimised build does not report; the release build keeps the warning.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(FOUNDRY_TSAN)
    target_compile_options(${target} PUBLIC -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=thread)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(FOUNDRY_FUZZ)
    # Coverage feedback for the fuzzers in every library they reach; the fuzzers link libFuzzer.
    target_compile_options(${target} PUBLIC -fsanitize=fuzzer-no-link,address,undefined
                                            -fno-omit-frame-pointer -fno-sanitize-recover=undefined
                                            ${FOUNDRY_UBSAN_LEFT_TO_ASAN})
    # As in the sanitize preset: use-after-return detection is off at run time, its code left out
    # (clang: 2 to 4% of a unit).
    target_compile_options(${target} PRIVATE -fsanitize-address-use-after-return=never)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(FOUNDRY_COVERAGE)
    # Atomic counters: tests that run threads would otherwise leave torn (even negative) counts.
    target_compile_options(${target} PUBLIC --coverage -fprofile-update=atomic)
    target_link_options(${target} PUBLIC --coverage)
  endif()
endfunction()

# Test, benchmark and replay programs: line tables only (enough for a backtrace, a sanitizer's
# report and a failure's location), which saves a sixth of their compile time; the libraries have
# them too in every preset but coverage (the release preset's flags say -g1: a fifth less time).
# Test and replay programs (all but BENCH ones) are optimised at -O1 in the release preset: most
# of a test unit's time is code generation for what it instantiates, and -O1 takes about a
# quarter less than -O2. The libraries, benchmarks and examples keep -O2.
function(foundry_program_options target)
  cmake_parse_arguments(ARG "BENCH" "" "" ${ARGN})
  foundry_target_options(${target})
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
  if(NOT ARG_BENCH)
    # At -O1 GCC's analysis of moved-from optionals and variants reports false uninitialised
    # reads (as under the sanitizers); the libraries keep the warning.
    target_compile_options(${target} PRIVATE
                           "$<$<CONFIG:RelWithDebInfo>:-O1;-Wno-maybe-uninitialized>")
  endif()
endfunction()

# Moves the HEAVY sources of target into an object library compiled in the pool foundry_heavy;
# it gets the target's include directories and links (for their usage requirements).
function(foundry_heavy_units target)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDES;LINKS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_library(${target}_heavy OBJECT ${ARG_SOURCES})
  set_target_properties(${target}_heavy PROPERTIES JOB_POOL_COMPILE foundry_heavy)
  target_include_directories(${target}_heavy PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${target}_heavy PRIVATE ${ARG_LINKS})
  target_link_libraries(${target} PRIVATE ${target}_heavy)
endfunction()

# Splits the sources of dir into those named HEAVY (paths relative to dir) and the rest.
function(foundry_split_heavy out_light out_heavy dir)
  cmake_parse_arguments(ARG "" "" "HEAVY;SOURCES" ${ARGN})
  set(light ${ARG_SOURCES})
  set(heavy "")
  foreach(h ${ARG_HEAVY})
    get_filename_component(abs "${h}" ABSOLUTE BASE_DIR "${dir}")
    if(NOT abs IN_LIST light)
      message(WARNING "HEAVY unit ${h} is not a source of ${dir}: drop it from the list")
      continue()
    endif()
    list(REMOVE_ITEM light "${abs}")
    list(APPEND heavy "${abs}")
  endforeach()
  set(${out_light} ${light} PARENT_SCOPE)
  set(${out_heavy} ${heavy} PARENT_SCOPE)
endfunction()

# Installs a library: the shared object (versioned, SONAME lib<name>.so.<SOVERSION>), its header
# tree (below include/foundry/<name>/), its pkg-config file foundry-<name>.pc, and its place in
# the CMake package foundry (foundry::<name>).
function(foundry_install_library name header_root)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE" ${ARGN})
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION}
                                           SOVERSION ${FOUNDRY_SOVERSION}
                                           INSTALL_RPATH "$ORIGIN")
  target_include_directories(${name} PUBLIC
                             "$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/foundry/${name}>")
  install(TARGETS ${name} EXPORT foundry-targets
          LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
  install(DIRECTORY "${header_root}/" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/foundry/${name}"
          FILES_MATCHING PATTERN "*.hpp" PATTERN "*.h"
          PATTERN "tests" EXCLUDE PATTERN "bench" EXCLUDE PATTERN "fuzz" EXCLUDE)

  # Our own libraries are packages, required by every user where a public header needs them and
  # privately otherwise; a system library (zlib's `z`) is only linked by the shared object, so it
  # is a private link flag, not a package of ours.
  set(requires "")
  set(requires_private "")
  set(private_libs "")
  set(packages_DEPS requires)
  set(packages_PRIVATE requires_private)
  foreach(kind DEPS PRIVATE)
    foreach(dep ${ARG_${kind}})
      if(dep MATCHES "^foundry::(.*)$")
        list(APPEND ${packages_${kind}} "foundry-${CMAKE_MATCH_1}")
      else()
        string(APPEND private_libs " -l${dep}")
      endif()
    endforeach()
  endforeach()
  list(JOIN requires ", " requires)
  list(JOIN requires_private ", " requires_private)
  set(extra_flags "")
  if(name STREQUAL "platform")
    set(extra_flags " -pthread")
  endif()
  # The prefix is found from the file's own place, so the installed tree can move.
  file(RELATIVE_PATH to_prefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" to_prefix "${to_prefix}")
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/pkgconfig/foundry-${name}.pc" CONTENT
"prefix=\${pcfiledir}/${to_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/foundry/${name}

Name: foundry-${name}
Description: foundry library ${name}
Version: ${PROJECT_VERSION}
Requires: ${requires}
Requires.private: ${requires_private}
Cflags: -std=c++20 -I\${includedir}${extra_flags}
Libs: -L\${libdir} -l${name}${extra_flags}
Libs.private:${private_libs}
")
  install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/foundry-${name}.pc"
          DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
  set_property(GLOBAL APPEND PROPERTY FOUNDRY_LIBRARIES ${name})
endfunction()

function(add_library_dir name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE;HEAVY" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/(tests|bench|fuzz)/")
  foundry_split_heavy(light heavy "${CMAKE_CURRENT_SOURCE_DIR}" HEAVY ${ARG_HEAVY}
                      SOURCES ${sources})
  add_library(${name} SHARED ${light})
  add_library(foundry::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE})
  foundry_target_options(${name})
  if(heavy)
    foundry_heavy_units(${name} SOURCES ${heavy} INCLUDES "${CMAKE_CURRENT_SOURCE_DIR}"
                        LINKS ${ARG_DEPS} ${ARG_PRIVATE})
    foundry_target_options(${name}_heavy)
  endif()
  foundry_install_library(${name} "${CMAKE_CURRENT_SOURCE_DIR}" DEPS ${ARG_DEPS}
                          PRIVATE ${ARG_PRIVATE})
endfunction()

# The precompiled shared test headers, built once by an object library of one empty unit. Its
# flags are those of every test unit (the sanitizers come with the platform), the code model the
# compiler's default, position independent, as in the test programs that reuse it.
function(foundry_shared_test_pch)
  if(TARGET foundry_test_pch)
    return()
  endif()
  set(src "${PROJECT_BINARY_DIR}/foundry_test_pch.cpp")
  if(NOT EXISTS "${src}")
    file(WRITE "${src}" "")
  endif()
  add_library(foundry_test_pch OBJECT "${src}")
  target_link_libraries(foundry_test_pch PRIVATE foundry::platform GTest::gtest)
  foundry_program_options(foundry_test_pch)
  target_precompile_headers(foundry_test_pch PRIVATE ${FOUNDRY_TEST_PCH})
  set_target_properties(foundry_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
endfunction()

function(add_library_tests name)
  if(NOT FOUNDRY_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "UNITY;SHARDS" "DEPS;HEAVY;PCH;ALONE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(FOUNDRY_TSAN)
    # The ThreadSanitizer preset runs the concurrency tests only: tests/thread*_test.cpp.
    list(FILTER sources INCLUDE REGEX "/tests/thread[^/]*_test\\.cpp$")
  endif()
  if(NOT sources)
    return()
  endif()
  foundry_split_heavy(light heavy "${CMAKE_CURRENT_SOURCE_DIR}" HEAVY ${ARG_HEAVY}
                      SOURCES ${sources})
  set(includes "${CMAKE_CURRENT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/platform/tests")
  set(links foundry::${name} ${ARG_DEPS} GTest::gtest)
  add_executable(${name}_tests ${light})
  target_include_directories(${name}_tests PRIVATE ${includes})
  target_link_libraries(${name}_tests PRIVATE ${links} GTest::gtest_main)
  foundry_program_options(${name}_tests)
  if(ARG_UNITY)
    set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                                   UNITY_BUILD_BATCH_SIZE ${ARG_UNITY})
    foreach(alone ${ARG_ALONE})
      get_filename_component(abs "${alone}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      # (The ThreadSanitizer preset builds the concurrency tests only: the others are not missing.)
      if(NOT abs IN_LIST light AND (NOT FOUNDRY_TSAN OR abs MATCHES "/tests/thread[^/]*_test\\.cpp$"))
        message(WARNING "ALONE unit ${alone} is not a light test unit of ${name}: drop it")
      endif()
      set_source_files_properties("${abs}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
  endif()
  if(heavy)
    foundry_heavy_units(${name}_tests SOURCES ${heavy} INCLUDES ${includes} LINKS ${links})
    foundry_program_options(${name}_tests_heavy)
  endif()
  if(FOUNDRY_PCH AND NOT ARG_PCH)
    # The shared test headers alone: one precompiled header for every test binary.
    foundry_shared_test_pch()
    foreach(t ${name}_tests ${name}_tests_heavy)
      if(TARGET ${t})
        target_precompile_headers(${t} REUSE_FROM foundry_test_pch)
        set_target_properties(${t} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
      endif()
    endforeach()
  elseif(FOUNDRY_PCH AND heavy)
    # With the library's own headers, one precompiled header per test binary; the heavy units'
    # object library owns it (the test binary depends on that library, not the other way).
    target_precompile_headers(${name}_tests_heavy PRIVATE ${FOUNDRY_TEST_PCH} ${ARG_PCH})
    set_target_properties(${name}_tests_heavy PROPERTIES JOB_POOL_PRECOMPILE_HEADER "")
    target_precompile_headers(${name}_tests REUSE_FROM ${name}_tests_heavy)
    # The same code model for both (an object library is -fPIC, a program -fPIE, and a
    # precompiled header serves only its own): the compiler's default, position independent.
    set_target_properties(${name}_tests ${name}_tests_heavy PROPERTIES
                          POSITION_INDEPENDENT_CODE OFF)
  elseif(FOUNDRY_PCH)
    target_precompile_headers(${name}_tests PRIVATE ${FOUNDRY_TEST_PCH} ${ARG_PCH})
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2 OR FOUNDRY_TSAN)
    add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(i RANGE ${last})
    math(EXPR n "${i} + 1")
    add_test(NAME ${name}_${n}of${ARG_SHARDS} COMMAND ${name}_tests --gtest_brief=1)
    set_tests_properties(${name}_${n}of${ARG_SHARDS} PROPERTIES TIMEOUT 900 ENVIRONMENT
                         "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

function(add_library_bench name)
  if(NOT FOUNDRY_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/*_bench.cpp")
  foreach(src ${sources})
    get_filename_component(stem "${src}" NAME_WE)
    add_executable(${name}_${stem} "${src}")
    target_include_directories(${name}_${stem} PRIVATE "${PROJECT_SOURCE_DIR}/platform/bench")
    target_link_libraries(${name}_${stem} PRIVATE foundry::${name} ${ARG_DEPS}
                                                  benchmark::benchmark)
    foundry_program_options(${name}_${stem} BENCH)
  endforeach()
endfunction()

function(add_library_fuzz name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp")
  if(NOT sources OR NOT (FOUNDRY_FUZZ OR FOUNDRY_TESTS) OR FOUNDRY_TSAN)
    return()
  endif()
  if(NOT FOUNDRY_FUZZ AND NOT TARGET foundry_fuzz_replay)
    add_library(foundry_fuzz_replay OBJECT "${PROJECT_SOURCE_DIR}/cmake/fuzz_replay.cpp")
    foundry_program_options(foundry_fuzz_replay)
  endif()
  # Every fuzz target sees platform/fuzz, the home of the checks they share (round_trip.hpp).
  set(includes "${PROJECT_SOURCE_DIR}/platform/fuzz")
  # libFuzzer's FuzzedDataProvider is a header of clang's runtime package; GCC's replays find it
  # there (the test command installs it), and skip a target that needs it when it is missing.
  # Only that header is linked into the build tree: clang's include folder would shadow GCC's own.
  find_file(FOUNDRY_FUZZED_DATA_PROVIDER fuzzer/FuzzedDataProvider.h
            PATHS /usr/lib/llvm-19/lib/clang/19/include NO_DEFAULT_PATH)
  set(FOUNDRY_FUZZER_HEADERS "")
  if(FOUNDRY_FUZZED_DATA_PROVIDER)
    set(FOUNDRY_FUZZER_HEADERS "${PROJECT_BINARY_DIR}/fuzzer-headers")
    file(MAKE_DIRECTORY "${FOUNDRY_FUZZER_HEADERS}/fuzzer")
    file(CREATE_LINK "${FOUNDRY_FUZZED_DATA_PROVIDER}"
         "${FOUNDRY_FUZZER_HEADERS}/fuzzer/FuzzedDataProvider.h" SYMBOLIC)
  endif()
  foreach(src ${sources})
    get_filename_component(stem "${src}" NAME_WE)
    set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${stem}")
    # A corpus may also be named after the stem without its _fuzz.
    string(REGEX REPLACE "_fuzz$" "" short "${stem}")
    if(NOT EXISTS "${corpus}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${short}")
      set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${short}")
    endif()
    file(RELATIVE_PATH corpus_rel "${PROJECT_SOURCE_DIR}" "${corpus}")
    if(FOUNDRY_FUZZ)
      add_executable(${name}_${stem} "${src}")
      target_include_directories(${name}_${stem} PRIVATE ${includes})
      target_link_libraries(${name}_${stem} PRIVATE foundry::${name} ${ARG_DEPS})
      foundry_target_options(${name}_${stem})
      target_link_options(${name}_${stem} PRIVATE -fsanitize=fuzzer)
      set_property(GLOBAL APPEND PROPERTY FOUNDRY_FUZZERS
                   "$<TARGET_FILE:${name}_${stem}>\t${corpus}\t${corpus_rel}")
      set_property(GLOBAL APPEND PROPERTY FOUNDRY_FUZZER_TARGETS ${name}_${stem})
    else()
      file(STRINGS "${src}" provider REGEX "fuzzer/FuzzedDataProvider.h")
      if(provider AND NOT FOUNDRY_FUZZER_HEADERS)
        message(STATUS "${name}_${stem}: no FuzzedDataProvider.h (libclang-rt-19-dev), corpus replay skipped")
        continue()
      endif()
      add_executable(${name}_${stem}_replay "${src}")
      target_include_directories(${name}_${stem}_replay PRIVATE ${includes})
      if(provider)
        target_include_directories(${name}_${stem}_replay SYSTEM PRIVATE "${FOUNDRY_FUZZER_HEADERS}")
      endif()
      target_link_libraries(${name}_${stem}_replay PRIVATE foundry::${name} ${ARG_DEPS}
                                                           foundry_fuzz_replay)
      foundry_program_options(${name}_${stem}_replay)
      add_test(NAME ${name}_${stem}_corpus COMMAND ${name}_${stem}_replay "${corpus}")
    endif()
  endforeach()
endfunction()

# After every library: the list of fuzzers for tools/fuzz (fuzz-targets.txt in the build tree:
# binary, corpus, corpus relative to the source tree) and the CMake package of the installed
# libraries: find_package(foundry CONFIG REQUIRED COMPONENTS wirecodec gridstore) gives
# foundry::wirecodec, foundry::gridstore and what they link, foundry::platform included.
function(foundry_finish)
  get_property(fuzzers GLOBAL PROPERTY FOUNDRY_FUZZERS)
  list(JOIN fuzzers "\n" fuzzers)
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/fuzz-targets.txt" CONTENT "${fuzzers}\n")
  # The fuzz preset builds the fuzzers and what they link, not the libraries no fuzzer reaches.
  get_property(fuzzer_targets GLOBAL PROPERTY FOUNDRY_FUZZER_TARGETS)
  if(fuzzer_targets)
    add_custom_target(foundry_fuzzers)
    add_dependencies(foundry_fuzzers ${fuzzer_targets})
  endif()

  set(package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/foundry")
  install(EXPORT foundry-targets NAMESPACE foundry:: FILE foundry-targets.cmake
          DESTINATION "${package_dir}")
  configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/foundryConfig.cmake.in"
                                "${PROJECT_BINARY_DIR}/foundryConfig.cmake"
                                INSTALL_DESTINATION "${package_dir}")
  write_basic_package_version_file("${PROJECT_BINARY_DIR}/foundryConfigVersion.cmake"
                                   COMPATIBILITY SameMinorVersion)
  install(FILES "${PROJECT_BINARY_DIR}/foundryConfig.cmake"
                "${PROJECT_BINARY_DIR}/foundryConfigVersion.cmake"
          DESTINATION "${package_dir}")
endfunction()
