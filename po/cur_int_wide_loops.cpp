// po/cur_int_wide_loops.cpp — the radiation loop bodies for processors with
// AVX2 and FMA (built with -O3 -fno-math-errno -mavx2 -mfma; run only when
// the processor has both).
#define VEXIL_CUR_INT_BODY cur_int_wide
#include "po/cur_int_bodies.hpp"
