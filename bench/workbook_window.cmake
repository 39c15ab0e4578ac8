# The workbook window over a million cells: opening it, painting a screen of cells after a
# jump (data() per visible cell), scrolling page by page.
tracto_bench(workbook_window_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/workbook_window_bench.cpp DEPS tracto_workbook_ui)
