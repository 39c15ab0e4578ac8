# Loading a dielectric function file (*.df or the old *.idf) from arbitrary bytes.
tracto_fuzz(optics_config_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/optics_config_fuzz.cpp
  DEPS tracto_optics)
# One target per readable row of the complex field format registry: optics_<name>_fuzz,
# where <name> is the row's tracto-cli name with "-" as "_" (its seeds:
# fuzz/corpus/optics_<name>_fuzz/). The list holds every readable row (a test checks it).
set(optics_fuzz_formats std table nk-std nk-table sopra customer-1 customer-2 nanocalc df idf sopra-mat rii-yaml)
foreach(format ${optics_fuzz_formats})
  string(REPLACE "-" "_" name ${format})
  tracto_fuzz(optics_${name}_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/optics_format_fuzz.cpp
    DEPS tracto_optics
    DEFINITIONS OPTICS_FUZZ_FORMAT="${format}")
endforeach()
