// Ring searches while a file is read: a chain whose objects each name one read
// before them is walked once, not once per object, and rings closed later in
// the file are still found.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/messages.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

using test::attr;
using test::RegistryTest;
using test::Terminal;

class ReferenceChains : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    cs_base = attr("coor_sys", "base");
    ASSERT_GT(cs_base, 0);
    om_reading_kob_file_set(true);
  }
  void TearDown() override {
    om_reading_kob_file_set(false);
    RegistryTest::TearDown();
  }
  void ref(int from, const std::string& name) {
    bool legal = false;
    core::kal_lsi_fatal_remove();
    ASSERT_EQ(om_set_reference(from, cs_base, name, legal, false), 0) << name;
    ASSERT_TRUE(legal) << name;
  }
  static bool ring_at(int object) {
    bool ring = false;
    om_check_for_ring_ref(object, ring);
    core::kal_lsi_fatal_remove();
    return ring;
  }
  int cs_base = 0;
};

// c1 names c0, c2 names c1, ...: each new object is searched for a ring as it is
// read (as a coordinate system or variable does in its "set"). Each search
// stops at the object before, known free of rings; every search walked the
// whole chain below the new object, n * n / 2 visits.
TEST_F(ReferenceChains, ChainReadInOrderIsWalkedOnceAndLaterRingsAreFound) {
  const int n = 3000;
  std::vector<int> c(n);
  const long long before = om_ring_search_visits();
  for (int i = 0; i < n; ++i) {
    c[i] = make("c" + std::to_string(i), "coor_sys");
    ASSERT_GT(c[i], 0);
    if (i > 0) ref(c[i], "c" + std::to_string(i - 1));
    ASSERT_FALSE(ring_at(c[i])) << i;
  }
  EXPECT_LE(om_ring_search_visits() - before, 2LL * n);

  Terminal term;
  // The first object closes the chain into a ring: found from it and from the middle.
  ref(c[0], "c" + std::to_string(n - 1));
  EXPECT_TRUE(ring_at(c[0]));
  EXPECT_TRUE(ring_at(c[n / 2]));
  om_del_obj_reference(c[0], cs_base, c[n - 1]);
  EXPECT_FALSE(ring_at(c[0]));
  EXPECT_FALSE(ring_at(c[n - 1]));

  // A new object naming the chain's end, then named by the chain's start: a ring
  // through an object that nothing referred to when it was read.
  const int d = make("d", "coor_sys");
  ref(d, "c" + std::to_string(n - 1));
  EXPECT_FALSE(ring_at(d));
  ref(c[0], "d");
  EXPECT_TRUE(ring_at(d));
  EXPECT_TRUE(ring_at(c[0]));
}

}  // namespace
}  // namespace vexil::objman
