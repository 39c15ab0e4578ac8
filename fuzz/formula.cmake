# Parse and evaluate any text. The library is instrumented with the rest of the fuzz
# build, so the fuzzer sees the parser's coverage.
tracto_fuzz(formula_fuzz SOURCES formula_fuzz.cpp DEPS tracto_formula)
