// tests/objplot/objplot_support.cpp — the plot tests' fixture serves the
// plot-object tests as well (one definition, built into both test folders).
#include "plot/plot_support.cpp"
