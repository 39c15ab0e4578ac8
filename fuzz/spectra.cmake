# One target per text reader of the real spectrum: the standard format, xy tables,
# column tables, window text files, keyword comma tables and the clipboard text.
# spectra.dict (hostile number spellings) is copied beside each target as <target>.dict.
foreach(reader std xy xy_columns window_text keyword_csv clipboard)
  tracto_fuzz(spectra_${reader}_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/spectra_readers_fuzz.cpp
    DEPS tracto_spectra)
  target_compile_definitions(spectra_${reader}_fuzz PRIVATE SPECTRA_FUZZ_READER_${reader}=1)
endforeach()
foreach(reader std xy xy_columns window_text keyword_csv clipboard)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/spectra.dict ${CMAKE_CURRENT_BINARY_DIR}/spectra_${reader}_fuzz.dict COPYONLY)
endforeach()
