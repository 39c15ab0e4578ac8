# The tabbed text reader on any bytes; what it reads must write and read back the same.
tracto_fuzz(workbook_tabbed_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_tabbed_text_fuzz.cpp
  DEPS tracto_workbook_formats)
# The workbook's binary dump (the grid's own stream form) from arbitrary bytes.
tracto_fuzz(workbook_stream_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_stream_fuzz.cpp
  DEPS tracto_workbook)
# The spreadsheet readers on whole files from arbitrary bytes (written to a file, as the
# readers take paths).
foreach(kind xlsx ods xls)
  set(reader read_${kind})
  tracto_fuzz(workbook_${kind}_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_file_fuzz.cpp
    DEPS tracto_workbook_formats DEFINITIONS WORKBOOK_FUZZ_READER=${reader})
endforeach()
# One XML part inside an otherwise valid, stored container, built in memory with the tests'
# zip builder: the mutations reach the reader's XML handling, not only the zip layer.
if(TRACTO_FUZZ)
  find_package(ZLIB REQUIRED)
endif()
foreach(kind xlsx ods)
  tracto_fuzz(workbook_${kind}_part_fuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_${kind}_part_fuzz.cpp ${PROJECT_SOURCE_DIR}/tests/workbook_formats/test_zip.cpp
    DEPS tracto_workbook_formats ZLIB::ZLIB
    INCLUDES ${PROJECT_SOURCE_DIR}/tests/workbook_formats)
  if(TRACTO_FUZZ)
    # The zip builder's part lists name only the fields they set.
    target_compile_options(workbook_${kind}_part_fuzz PRIVATE -Wno-missing-field-initializers)
  endif()
  # The format's element and attribute names, for both its whole-file and part targets.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/workbook_${kind}.dict ${CMAKE_CURRENT_BINARY_DIR}/workbook_${kind}_fuzz.dict COPYONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/workbook_${kind}.dict ${CMAKE_CURRENT_BINARY_DIR}/workbook_${kind}_part_fuzz.dict COPYONLY)
endforeach()
