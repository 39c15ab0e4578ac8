# The tabbed text reader on any bytes; what it reads must write and read back the same.
tracto_fuzz(workbook_tabbed_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_tabbed_text_fuzz.cpp
  DEPS tracto_workbook_formats)
# The workbook's binary dump (the grid's own stream form) from arbitrary bytes.
tracto_fuzz(workbook_stream_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_stream_fuzz.cpp
  DEPS tracto_workbook)
