# Helpers shared by every folder's CMakeLists.txt.

set(MIREL_TEST_DIR ${CMAKE_BINARY_DIR}/tests)

# mirel_own_display(<target>): the test program's cases (and their listing)
# run on a virtual display of their own.
function(mirel_own_display target)
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/support/own_display.sh)
endfunction()

# mirel_test(<name> SOURCES ... LIBS ... [DEPENDS targets built first] [OWN_DISPLAY] [LOCK resource])
# OWN_DISPLAY: each case runs on a virtual display of its own
# (tests/support/own_display.sh), for tests whose windows depend on the
# focus or the pointer, which are the whole display's.
# A GoogleTest executable whose cases CTest runs one by one, each in its own
# process with XDG folders and TMPDIR inside the build folder; a case that
# writes files takes a home of its own (tests/support/test_home.h).
function(mirel_test name)
  cmake_parse_arguments(ARG "OWN_DISPLAY" "TIMEOUT;LOCK" "SOURCES;LIBS;LABELS;DEPENDS" ${ARGN})
  if(NOT MIREL_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_DEPENDS)
    # What the test reads at run time (skins, the render module, config).
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mirel_test_support mirel_test_main
    mirel_leak_suppressions GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MIREL_TEST_DIR})
  if("browser" IN_LIST ARG_LABELS)
    # The engine's libraries need the slow unwinder under the sanitizer build.
    target_link_libraries(${name} PRIVATE mirel_slow_unwind)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    # A sanitized browser test runs several times slower; the limit only
    # catches a hang, so it grows with it.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  set(labels)
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  if(ARG_LOCK)
    # Cases that must not overlap with others holding the same lock.
    list(APPEND labels RESOURCE_LOCK ${ARG_LOCK})
  endif()
  if(ARG_OWN_DISPLAY)
    mirel_own_display(${name})
  endif()
  # The environment (scratch home, source and product folders) is set by
  # mirel_test_main, so a binary run by hand behaves the same.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${MIREL_TEST_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${labels})
endfunction()

# mirel_bench(<name> SOURCES ... LIBS ...): a benchmark program in
# build/<preset>/bench/, part of the `benchmarks` target (MIREL_BENCH=ON).
function(mirel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT MIREL_BENCH)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(benchmarks ${name})
endfunction()

# mirel_bench_smoke(<name> PATTERN regex COMMAND command... [LOCK resource] [TIMEOUT s])
# A CTest test that runs a benchmark once on its smallest input and passes
# when it ends well having printed a line that matches PATTERN: a benchmark
# that no longer builds or runs fails the suite. Built and registered when
# both the tests and the benchmarks are (the debug preset).
function(mirel_bench_smoke name)
  cmake_parse_arguments(ARG "" "PATTERN;LOCK;TIMEOUT" "COMMAND" ${ARGN})
  if(NOT MIREL_TESTS OR NOT MIREL_BENCH)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME bench_smoke.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/bench_smoke.sh ${MIREL_TEST_DIR}/bench_smoke/${name}
            ${ARG_PATTERN} ${ARG_COMMAND}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(bench_smoke.${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS bench)
  if(ARG_LOCK)
    set_tests_properties(bench_smoke.${name} PROPERTIES RESOURCE_LOCK ${ARG_LOCK})
  endif()
endfunction()

# mirel_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target (clang, MIREL_FUZZ=ON).
# The fuzz preset instruments every library for coverage, so the fuzzer steers
# by the code under test, not only by its own entry point.
# Its seed corpus is fuzz/corpus/<name>/ beside the library. In the test build
# the same sources become <name>_replay, a plain program that feeds each corpus
# file to the entry point once (fuzz/replay_main.cpp); the test
# FuzzReplay.<name> runs it, so every hostile seed runs with the tests, under
# the test build's compiler and sanitizers.
function(mirel_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(MIREL_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endif()
  if(NOT MIREL_TESTS)
    return()
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "${name} has no seed corpus: ${corpus}")
  endif()
  set(replay ${name}_replay)
  add_executable(${replay} ${ARG_SOURCES})
  target_include_directories(${replay} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${replay} PRIVATE ${ARG_LIBS} mirel_fuzz_replay)
  set_target_properties(${replay} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MIREL_TEST_DIR}/fuzz)
  set(home ${MIREL_TEST_DIR}/fuzz/home/${name})
  add_test(NAME FuzzReplay.${name} COMMAND ${replay} ${corpus} WORKING_DIRECTORY ${MIREL_TEST_DIR})
  # The limit only catches a hang; a replay takes seconds.
  set_tests_properties(FuzzReplay.${name} PROPERTIES
    LABELS fuzz
    TIMEOUT 300
    ENVIRONMENT "XDG_DATA_HOME=${home}/data;XDG_CONFIG_HOME=${home}/config;XDG_CACHE_HOME=${home}/cache;TMPDIR=${home}/tmp")
  file(MAKE_DIRECTORY ${home})
endfunction()
