// tests/objplot/objplot_support.cpp — the plot tests' fixture and the object
// loading of the basic/ tests serve the plot-object tests as well.
#include "basic/basic_support.cpp"
#include "plot/plot_support.cpp"
