// po/cur_int_generic_loops.cpp — the radiation loop bodies for any x86-64
// processor (built with -O3 -fno-math-errno).
#define VEXIL_CUR_INT_BODY cur_int_generic
#include "po/cur_int_bodies.hpp"
