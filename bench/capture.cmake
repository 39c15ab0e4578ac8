# "Process" on a million scanned points and the batch digitize of a 4000 x 3000 picture.
tracto_bench(capture_bench
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/capture_bench.cpp
  DEPS tracto_capture)
