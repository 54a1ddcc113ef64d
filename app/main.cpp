// app/main.cpp — entry of the vexil9 executable.
#include "app/main_program.hpp"

int main(int argc, char** argv) { return vexil::app::main_program(argc, argv); }
