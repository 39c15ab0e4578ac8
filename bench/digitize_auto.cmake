# The automatic axis calibration on the pictures of bench/digitize_auto (score.py runs it).
tracto_bench(auto_axes_probe
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/digitize_auto/auto_axes_probe.cpp
  DEPS tracto_capture)
