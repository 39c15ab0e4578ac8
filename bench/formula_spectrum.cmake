# A formula spectrum's recalculation on a million points (the object's own loop).
tracto_bench(formula_spectrum_bench SOURCES formula_spectrum_bench.cpp DEPS tracto_spectra)
