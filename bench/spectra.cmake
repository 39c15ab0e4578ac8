# Importing a table of a million lines in random x order (target under 0.5 s); the
# same file can be kept for the comparison with pandas (bench/spectra_pandas.py).
tracto_bench(spectra_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/spectra_bench.cpp DEPS tracto_spectra)
# Peak memory of one import (xy, JCAMP), printed by bench/compare.sh.
tracto_bench(import_rss SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/import_rss.cpp DEPS tracto_spectra)
