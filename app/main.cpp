// app/main.cpp — entry of the vexil9 executable.
#include "app/main_program.hpp"

int main(int argc, char** argv) { return vexil::core::main_program(argc, argv); }
