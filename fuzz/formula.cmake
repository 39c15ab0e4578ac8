tracto_fuzz(formula_fuzz SOURCES formula_fuzz.cpp DEPS tracto_formula)
