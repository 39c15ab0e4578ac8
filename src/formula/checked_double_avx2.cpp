// The fast path's passes compiled for AVX2; chosen at run time by checked_double.cpp.
#define CHECKED_ISA avx2
#include "formula/checked_passes.h"
