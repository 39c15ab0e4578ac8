# The curve finding alone, inside the true frame (bench/digitize_auto/score_curves.py runs it).
tracto_bench(auto_curves_probe
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/digitize_auto/auto_curves_probe.cpp
  DEPS tracto_capture)
