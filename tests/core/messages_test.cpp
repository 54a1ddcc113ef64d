#include <gtest/gtest.h>

#include "core/messages.hpp"

TEST(Messages, UnknownClassWordCountsAsFatal) {
  EXPECT_EQ(vexil::core::get_lsi_class("Warning"), 4);
  EXPECT_EQ(vexil::core::get_lsi_class("WARNING"), 3);
}
