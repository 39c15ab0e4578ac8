# One target per spectrum format with a byte reader: spectra_<name>_fuzz, where <name> is
# the format's tracto-cli name with "-" as "_" (its seeds: fuzz/corpus/spectra_<name>_fuzz/).
# The list holds every readable row of the format registry (a test checks it).
set(spectra_fuzz_formats std xy xy-columns window-t window-rf window-rb keyword-csv clipboard pe opus jcamp nanospec nanocalc wvase32 pe-ascii spc zeiss customer-1 customer-2 customer-3 customer-4 customer-5 jasco hitachi minolta ultrascan
  jasco-jws omnic wdf procspec ocean-txt spe sif avantes avantes-txt labspec)
foreach(format ${spectra_fuzz_formats})
  string(REPLACE "-" "_" name ${format})
  tracto_fuzz(spectra_${name}_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/spectra_format_fuzz.cpp
    DEPS tracto_spectra
    DEFINITIONS SPECTRA_FUZZ_FORMAT="${format}")
  # Hostile number spellings, beside the target as <target>.dict.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/spectra.dict ${CMAKE_CURRENT_BINARY_DIR}/spectra_${name}_fuzz.dict COPYONLY)
endforeach()
