# One call per library, per test binary and per benchmark directory.
#
#   add_library_dir(NAME [DEPS lib...])   builds lib<NAME>.so from every .cpp below the directory
#                                         (tests/ and bench/ excepted); include root is the directory
#   add_library_tests(NAME [DEPS lib...]) builds <NAME>_tests from tests/*_test.cpp and registers it
#   add_library_bench(NAME [DEPS lib...]) builds one benchmark binary per bench/*_bench.cpp
#   add_library_fuzz(NAME [DEPS lib...])  in the fuzz preset, builds one fuzzer per fuzz/*_fuzz.cpp
#                                         (a LLVMFuzzerTestOneInput entry point); its seeds are in
#                                         fuzz/corpus/<stem>/

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(FOUNDRY_WARNINGS -Wall -Wextra -Wpedantic -Wshadow-uncaptured-local -Wnon-virtual-dtor
      -Wno-missing-field-initializers)
else()
  set(FOUNDRY_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
      -Wno-missing-field-initializers)
endif()

function(foundry_target_options target)
  target_compile_options(${target} PRIVATE ${FOUNDRY_WARNINGS})
  if(FOUNDRY_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
                                            -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    # The sanitizers' instrumentation makes GCC see uninitialised reads in moved-from optionals
    # that the optimised build does not report; the release build keeps the warning.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(FOUNDRY_FUZZ)
    # Coverage feedback for the fuzzers in every library they reach; the fuzzers link libFuzzer.
    target_compile_options(${target} PUBLIC -fsanitize=fuzzer-no-link,address,undefined
                                            -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

function(add_library_dir name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/(tests|bench|fuzz)/")
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  foundry_target_options(${name})
endfunction()

function(add_library_tests name)
  if(NOT FOUNDRY_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests"
                                                  "${PROJECT_SOURCE_DIR}/platform/tests")
  target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_DEPS} GTest::gtest GTest::gmock
                                              GTest::gtest_main)
  foundry_target_options(${name}_tests)
  add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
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
    target_link_libraries(${name}_${stem} PRIVATE ${name} ${ARG_DEPS} benchmark::benchmark)
    foundry_target_options(${name}_${stem})
  endforeach()
endfunction()

function(add_library_fuzz name)
  if(NOT FOUNDRY_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp")
  foreach(src ${sources})
    get_filename_component(stem "${src}" NAME_WE)
    add_executable(${name}_${stem} "${src}")
    target_link_libraries(${name}_${stem} PRIVATE ${name} ${ARG_DEPS})
    foundry_target_options(${name}_${stem})
    target_link_options(${name}_${stem} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()
