// app/main.cpp — entry of the vexil9 executable.
#include "app/main_program.hpp"
#include "app/wait_policy.hpp"

int main(int argc, char** argv) {
  vexil::app::wait_policy_take_back();
  return vexil::app::main_program(argc, argv);
}
