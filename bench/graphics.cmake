# Plot drawing: a 10,000-point curve into a 1920 x 1080 picture (target below 20 ms).
tracto_bench(graphics_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/graphics_bench.cpp DEPS tracto_graphics)
