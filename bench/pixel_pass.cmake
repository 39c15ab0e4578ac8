# A plain pass over the digitize benchmark's picture: the peer of digitize_picture in
# bench/compare.sh.
tracto_bench(pixel_pass_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pixel_pass_bench.cpp DEPS Qt6::Gui)
