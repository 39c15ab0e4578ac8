# Small helpers shared by the subsystem CMake files.

# tracto_library(NAME SOURCES... [QT modules] [DEPS libs...])
function(tracto_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# tracto_test(NAME SOURCES... DEPS libs...): a GoogleTest or QtTest executable run
# headless by ctest, with the shared fixture folder and tests/data made known.
function(tracto_test name)
  cmake_parse_arguments(A "QTEST" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE tracto_test_support ${A_DEPS})
  if(NOT A_QTEST)
    target_link_libraries(${name} PRIVATE tracto_gtest_main GTest::gtest GTest::gmock)
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/qt_printers.h)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT 600)
  if(NOT A_QTEST)
    # Skipped GoogleTests (a missing fixture folder) show as skipped, not as passed.
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()

# tracto_bench(NAME SOURCES... DEPS libs...)
function(tracto_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_DEPS})
endfunction()
