# Helpers shared by every folder's CMakeLists.txt.

set(MIREL_TEST_DIR ${CMAKE_BINARY_DIR}/tests)

# mirel_test(<name> SOURCES ... LIBS ...)
# A GoogleTest executable whose cases CTest runs one by one. Every case gets a
# home of its own under the build folder (see tests/support/test_home.h), so
# nothing a test does reaches the real home or another case.
function(mirel_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT MIREL_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} mirel_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${MIREL_TEST_DIR})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(scratch ${MIREL_TEST_DIR}/scratch)
  set(labels)
  if(ARG_LABELS)
    set(labels LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${MIREL_TEST_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ${labels}
      ENVIRONMENT "MIREL_TEST_SCRATCH=${scratch};MIREL_SOURCE_DIR=${CMAKE_SOURCE_DIR};MIREL_PRODUCT_DIR=${MIREL_PRODUCT_DIR};TMPDIR=${scratch}/tmp;XDG_DATA_HOME=${scratch}/data;XDG_CONFIG_HOME=${scratch}/config;XDG_CACHE_HOME=${scratch}/cache")
  file(MAKE_DIRECTORY ${scratch}/tmp ${scratch}/data ${scratch}/config ${scratch}/cache)
endfunction()

# mirel_bench(<name> SOURCES ... LIBS ...)
function(mirel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT MIREL_BENCH)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# mirel_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target (clang, MIREL_FUZZ=ON).
function(mirel_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT MIREL_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
