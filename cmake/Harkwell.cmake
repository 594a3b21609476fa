# Shared build settings for every Harkwell target.

set(HARKWELL_WARNINGS -Wall -Wextra)
# GCC 12 at -O3 reports a false -Wrestrict overlap inside libstdc++ for
# `"literal" + std::string` (GCC bug 105651); it says nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND HARKWELL_WARNINGS -Wno-restrict)
endif()

if(HARKWELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# harkwell_warnings(target): our own code compiles without warnings.
function(harkwell_warnings target)
  target_compile_options(${target} PRIVATE ${HARKWELL_WARNINGS})
endfunction()

# harkwell_static_program(target): links `target` fully static, so starting it
# maps no shared library and runs no dynamic loader. It stays position
# independent (static-pie): its addresses are still randomised, and a thrown
# exception finds its unwind tables through the binary-search table instead of
# the registry a non-PIE static program sorts on its first throw (a quarter of
# a millisecond). Debian's compiler builds every object position independent.
# The sanitizer and fuzzing runtimes need the shared libraries, so those
# builds link as usual (HARKWELL_STATIC_PROGRAMS says which it is).
# Warnings are errors here: the one the C library gives for a static program
# names a call that would load its modules at run time (the account database,
# name lookups), which such a program must not make.
if(HARKWELL_SANITIZE OR HARKWELL_FUZZ)
  set(HARKWELL_STATIC_PROGRAMS OFF)
else()
  set(HARKWELL_STATIC_PROGRAMS ON)
endif()
function(harkwell_static_program target)
  if(HARKWELL_STATIC_PROGRAMS)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_options(${target} PRIVATE -static-pie -Wl,--fatal-warnings)
  endif()
endfunction()

# How tests print the project's values when a comparison fails: a library of
# PrintTo functions that also puts its header in front of every source of the
# test. Each layer's folder names its own (whose printers include those of
# the layers below) for itself and the folders under it.
set(HARKWELL_TEST_PRINTERS HarkwellCoreTesting)

# harkwell_test_printers(NAME name LIBS ...): such a library, built from the
# folder's Printers.cpp, its Printers.h put in front of every source of the
# tests that link it. LIBS: what it prints, and the printers below it.
function(harkwell_test_printers)
  if(NOT HARKWELL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(P "" "NAME" "LIBS" ${ARGN})
  add_library(${P_NAME} STATIC Printers.cpp)
  harkwell_warnings(${P_NAME})
  target_link_libraries(${P_NAME} PUBLIC ${P_LIBS})
  target_compile_options(${P_NAME} INTERFACE "SHELL:-include ${CMAKE_CURRENT_SOURCE_DIR}/Printers.h")
endfunction()

# What every test source is compiled with: our warnings, the printers and
# where the project's source and build folders are.
function(harkwell_test_compile target)
  harkwell_warnings(${target})
  target_link_libraries(${target} PRIVATE ${HARKWELL_TEST_PRINTERS})
  target_compile_definitions(${target} PRIVATE
    HARKWELL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    HARKWELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endfunction()

# harkwell_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable per folder; every test case becomes a CTest test.
function(harkwell_test)
  if(NOT HARKWELL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  harkwell_test_compile(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60)
  # Labels are set from a script that runs after the discovered tests are
  # defined: gtest_discover_tests' own PROPERTIES splits "a;b" into separate
  # arguments, so a second label never arrived.
  if(T_LABELS)
    set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_labels.cmake")
    file(WRITE "${label_script}"
      "foreach(test IN LISTS ${T_NAME}_TESTS)\n"
      "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${T_LABELS}\")\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
  endif()
endfunction()

# harkwell_test_main(NAME name SOURCES ... LIBS ...): a main() of its own
# (a Qt application set up before the tests run, say) that test programs of
# several folders link instead of GoogleTest's.
function(harkwell_test_main)
  if(NOT HARKWELL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(M "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${M_NAME} OBJECT ${M_SOURCES})
  target_link_libraries(${M_NAME} PUBLIC ${M_LIBS} GTest::gtest)
  harkwell_test_compile(${M_NAME})
endfunction()

if(HARKWELL_FUZZ)
  # Everything is instrumented for coverage; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# harkwell_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark program,
# built only with HARKWELL_BUILD_BENCH and never part of the test run.
function(harkwell_bench)
  if(NOT HARKWELL_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  harkwell_warnings(${B_NAME})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# harkwell_fuzzer(NAME fuzz_x SOURCES ... LIBS ...): a libFuzzer target, built
# only with HARKWELL_FUZZ (clang). scripts/test.sh runs each for a bounded time,
# seeded from fuzz/seeds/<x>/ when that folder exists.
function(harkwell_fuzzer)
  if(NOT HARKWELL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()
