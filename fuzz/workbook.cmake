# The workbook's binary dump (the grid's own stream form) from arbitrary bytes.
tracto_fuzz(workbook_stream_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_stream_fuzz.cpp
  DEPS tracto_workbook)
