# The shared bounded zip reader (basics/zip_archive.h): listing and inflating every part.
tracto_fuzz(basics_zip_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/basics_zip_fuzz.cpp DEPS tracto_basics)
