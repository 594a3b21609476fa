# Shared build settings for every Harkwell target.

set(HARKWELL_WARNINGS -Wall -Wextra)

if(HARKWELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# harkwell_warnings(target): our own code compiles without warnings.
function(harkwell_warnings target)
  target_compile_options(${target} PRIVATE ${HARKWELL_WARNINGS})
endfunction()

# harkwell_test(NAME name SOURCES ... LIBS ... [LABELS ...])
# One GoogleTest executable per folder; every test case becomes a CTest test.
function(harkwell_test)
  if(NOT HARKWELL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  harkwell_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE
    HARKWELL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    HARKWELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}")
endfunction()
