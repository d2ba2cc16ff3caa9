# One static library per source folder: every .cpp directly in the folder.
function(daruz_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Headers nearly every test reads (GoogleTest above all), precompiled once when DARUZ_TEST_PCH
# is on: daruz_test_pch builds the header and every test executable reuses it (same compiler
# options). CMake passes it with -include and an absolute path, which ccache follows without
# -fpch-preprocess.
set(DARUZ_TEST_PCH_HEADERS
  <functional> <memory> <string> <vector>
  <gtest/gtest.h>
  <platform/Types.h> <platform/Strings.h> <platform/Exceptions.h> <platform/Variant.h>
  <platform/StringList.h> <platform/DateTime.h>)

# The target that owns the tests' precompiled header; call once before the first test.
function(daruz_add_test_pch)
  if(NOT DARUZ_TEST_PCH)
    return()
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/daruz_test_pch.cpp CONTENT "int main() { return 0; }\n")
  add_executable(daruz_test_pch ${CMAKE_CURRENT_BINARY_DIR}/daruz_test_pch.cpp)
  target_link_libraries(daruz_test_pch PRIVATE daruz_platform GTest::gmock GTest::gtest_main Threads::Threads)
  target_precompile_headers(daruz_test_pch PRIVATE ${DARUZ_TEST_PCH_HEADERS})
endfunction()

# What a test gets under AddressSanitizer: the leak suppressions, and no tracking of the
# thread-local blocks of modules loaded with dlopen. With glibc 2.25 and later this runtime
# records such a block with size 0 unless it starts 16 bytes past a page boundary; then it reads
# the allocator's chunk header in front of it as the block's bounds, and the leak check at exit
# dies ("Tracer caught signal 11") scanning that range for a thread still running. So the
# tracking only ever yields empty or bogus ranges.
# What a test gets under ThreadSanitizer: the suppressions (the embedded engine only), and no
# lock-order checking: the embedded Firebird engine holds more locks at once than the checker can
# track, which stops the process.
set(DARUZ_TSAN_TEST_ENVIRONMENT
  "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp:print_suppressions=0:detect_deadlocks=0")

set(DARUZ_SANITIZE_TEST_ENVIRONMENT
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
  "ASAN_OPTIONS=intercept_tls_get_addr=0")

# The embedded Firebird engine's lock folder of every test (FIREBIRD_LOCK, which the tools a test
# starts, isql-fb among them, inherit): a folder of the build tree, made at configure time. A test
# killed inside the engine (a time-out) leaves its locks there, where only this build's tests meet
# them, and not in the machine's shared folder, where every later attachment would wait on them.
set(DARUZ_FIREBIRD_LOCK "${CMAKE_BINARY_DIR}/fb-lock")
file(MAKE_DIRECTORY "${DARUZ_FIREBIRD_LOCK}")

# Gives every test of the calling folder FIREBIRD_LOCK, besides whatever ENVIRONMENT it sets, once
# the folder's tests are all registered (but those given a folder of their own). daruz_add_test
# calls it; a folder that registers tests with add_test alone calls it itself (the
# test_environment test names a test left out).
function(daruz_test_environment)
  cmake_language(DEFER GET_CALL daruz_test_environment pending)
  if(NOT pending)
    cmake_language(DEFER ID daruz_test_environment CALL daruz_folder_test_environment)
  endif()
endfunction()

function(daruz_folder_test_environment)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} ENVIRONMENT_MODIFICATION modification)
    if(NOT modification MATCHES "FIREBIRD_LOCK=")
      set_tests_properties(${test} PROPERTIES ENVIRONMENT_MODIFICATION "FIREBIRD_LOCK=set:${DARUZ_FIREBIRD_LOCK}")
    endif()
  endforeach()
endfunction()

# Gives the test Name a lock folder of its own, fb-lock/<Name> (made now), instead of the build
# tree's: for tests that run side by side and share nothing, not even the engine's lock files.
function(daruz_test_lock_folder name)
  file(MAKE_DIRECTORY "${DARUZ_FIREBIRD_LOCK}/${name}")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "FIREBIRD_LOCK=set:${DARUZ_FIREBIRD_LOCK}/${name}")
  daruz_test_environment()
endfunction()

# One GoogleTest executable per test folder, registered with CTest as one test.
function(daruz_add_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  if(DARUZ_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM daruz_test_pch)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  daruz_test_environment()
  if(DARUZ_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${DARUZ_SANITIZE_TEST_ENVIRONMENT}")
  endif()
  if(DARUZ_TSAN)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${DARUZ_TSAN_TEST_ENVIRONMENT}")
  endif()
endfunction()
