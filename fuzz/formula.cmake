# Parse and evaluate any text. The library itself is instrumented too, so that the
# fuzzer sees the parser's coverage.
tracto_fuzz(formula_fuzz SOURCES formula_fuzz.cpp DEPS tracto_formula)
target_compile_options(tracto_formula PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
