# Loading a dielectric function file (*.df or the old *.idf) from arbitrary bytes.
tracto_fuzz(optics_config_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/optics_config_fuzz.cpp
  DEPS tracto_optics)
