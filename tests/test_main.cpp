// tests/test_main.cpp — main of every test program: joins the layers as the
// program's start-up does (class modules registered), then runs the tests.
#include <gtest/gtest.h>

#include "app/main_modules.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vexil::app::install_modules();
  return RUN_ALL_TESTS();
}
