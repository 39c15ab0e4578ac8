# The readers of optical-constant files as found in the wild: SOPRA .nk and .MAT, and
# refractiveindex.info YAML material files.
tracto_fuzz(optics_sopra_wild_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/optics_sopra_wild_fuzz.cpp
  DEPS tracto_optics)
tracto_fuzz(optics_rii_yaml_reader_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/optics_rii_yaml_reader_fuzz.cpp
  DEPS tracto_optics)
