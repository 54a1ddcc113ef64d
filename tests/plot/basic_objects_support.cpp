// tests/plot/basic_objects_support.cpp — the object loading of the basic/
// class-module tests, built into the plot tests as well.
#include "basic/basic_support.cpp"
