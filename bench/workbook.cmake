# A sheet of a million numeric cells (100,000 rows × 10 columns): writing through the cell
# interface of objects, reading back, the stream form, and the memory a cell costs.
tracto_bench(workbook_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/workbook_bench.cpp DEPS tracto_workbook)
