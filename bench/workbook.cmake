# A sheet of a million numeric cells (100,000 rows × 10 columns): writing through the cell
# interface of objects, reading back, the stream form, and the memory a cell costs.
tracto_bench(workbook_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/workbook_bench.cpp DEPS tracto_workbook)
# Opening a 100,000-row × 10-column numeric .xlsx into the file-neutral workbook form (target
# under 1 s), with the peak memory per cell; bench/openpyxl_compare.sh times openpyxl on the
# same file (WORKBOOK_BENCH_FILE keeps it); bench/xlsx_compare.sh has it read a file that
# xlsxwriter wrote (WORKBOOK_BENCH_READ) beside openpyxl and SheetJS.
tracto_bench(workbook_files_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/workbook_files_bench.cpp DEPS tracto_workbook_formats)
# The formula engine: a million-cell SUM from scratch (under 1 s) and 100,000 formulas
# recalculated after one edit (under 100 ms).
tracto_bench(formula_engine_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/formula_engine_bench.cpp DEPS tracto_workbook)
# The peak memory of reading one workbook file, per cell (bench/xlsx_compare.sh).
tracto_bench(workbook_read_rss SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/workbook_read_rss.cpp DEPS tracto_workbook)
