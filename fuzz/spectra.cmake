# One target per text reader of the real spectrum: the standard format, xy tables,
# column tables, window text files, keyword comma tables and the clipboard text.
foreach(reader std xy xy_columns window_text keyword_csv clipboard)
  tracto_fuzz(spectra_${reader}_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/spectra_readers_fuzz.cpp
    DEPS tracto_spectra
    DEFINITIONS SPECTRA_FUZZ_READER_${reader}=1)
endforeach()
