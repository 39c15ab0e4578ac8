# Decoding a 1,000,000-point DIFDUP-compressed JCAMP-DX file (target under 50 ms), next to
# fast_float (libfast-float-dev, header-only; used by this benchmark only) parsing the same
# numbers written as plain text.
tracto_bench(jcamp_bench SOURCES jcamp_bench.cpp DEPS tracto_spectra)
if(EXISTS /usr/include/fast_float/fast_float.h)
  target_compile_definitions(jcamp_bench PRIVATE TRACTO_WITH_FAST_FLOAT=1)
else()
  message(STATUS "fast_float not found: jcamp_bench compares with std::from_chars")
endif()
