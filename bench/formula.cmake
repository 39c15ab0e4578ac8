# Formula evaluation over a large grid, next to the same expression in muparser
# (libmuparser-dev; used by this benchmark only, never by a program).
tracto_bench(formula_bench SOURCES formula_bench.cpp DEPS tracto_formula)
find_package(muparser CONFIG QUIET)
if(muparser_FOUND)
  target_link_libraries(formula_bench PRIVATE muparser::muparser)
  target_compile_definitions(formula_bench PRIVATE TRACTO_WITH_MUPARSER=1)
else()
  message(STATUS "muparser not found: formula_bench runs without the comparison")
endif()
