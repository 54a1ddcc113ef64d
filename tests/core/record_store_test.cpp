// The record store: which slot a new record takes after makes and releases,
// how the store grows, and that choosing a slot does not search the store.
#include "core/record_store.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vexil::core {
namespace {

struct Rec {
  int value = 0;
};

// One step of a sequence: make a record (slot 0) or release the given slot;
// then the slot the store handed out (makes only) and the slots it has.
struct Step {
  int release;
  int slot;
  int capacity;
};

TEST(RecordStore, ANewRecordTakesTheLowestFreeSlotAndTheStoreGrowsByTwenty) {
  struct Case {
    const char* name;
    int made_first;  // records made before the steps (slots 1 .. made_first)
    std::vector<Step> steps;
  } cases[] = {
      {"the first record opens 20 slots", 0, {{0, 1, 20}, {0, 2, 20}}},
      {"the 21st record opens 20 more", 20, {{0, 21, 40}, {0, 22, 40}}},
      {"a released slot is taken again", 5, {{3, 0, 20}, {0, 3, 20}, {0, 6, 20}}},
      {"the lowest of several released slots first", 10,
       {{7, 0, 20}, {2, 0, 20}, {9, 0, 20}, {0, 2, 20}, {0, 7, 20}, {0, 9, 20}, {0, 11, 20}}},
      {"a slot released twice over is taken in order", 4,
       {{4, 0, 20}, {1, 0, 20}, {0, 1, 20}, {1, 0, 20}, {0, 1, 20}, {0, 4, 20}, {0, 5, 20}}},
      {"a full store releasing its last slot does not grow", 20, {{20, 0, 20}, {0, 20, 20}, {0, 21, 40}}},
      {"released slots of a grown store come before new ones", 40,
       {{40, 0, 40}, {25, 0, 40}, {0, 25, 40}, {0, 40, 40}, {0, 41, 60}}},
      {"releasing everything never shrinks the store", 21,
       {{21, 0, 40}, {1, 0, 40}, {20, 0, 40}, {0, 1, 40}, {0, 20, 40}, {0, 21, 40}, {0, 22, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordStore<Rec> store;
    for (int i = 1; i <= c.made_first; ++i) ASSERT_EQ(store.set_pointer(), i);
    for (const Step& s : c.steps) {
      if (s.release > 0) {
        ASSERT_EQ(store.del_pointer(s.release), 0) << s.release;
        EXPECT_FALSE(store.used(s.release));
      } else {
        const int announced = store.next_free();
        const int slot = store.set_pointer();
        EXPECT_EQ(slot, s.slot);
        EXPECT_EQ(announced, slot) << "next_free named another slot than set_pointer took";
        ASSERT_NE(store.get(slot), nullptr);
      }
      EXPECT_EQ(store.max_pointers(), s.capacity);
    }
  }
}

// Records stay where they are while others come and go; a cleared store starts
// at slot 1 again.
TEST(RecordStore, RecordsNeverMoveAndAClearedStoreStartsAgain) {
  RecordStore<Rec> store;
  std::vector<Rec*> first;
  for (int i = 1; i <= 30; ++i) {
    ASSERT_EQ(store.set_pointer(), i);
    store.get(i)->value = i;
    first.push_back(store.get(i));
  }
  for (int i = 2; i <= 30; i += 2) ASSERT_EQ(store.del_pointer(i), 0);
  for (int i = 0; i < 200; ++i) store.set_pointer();
  for (int i = 1; i <= 30; i += 2) {
    EXPECT_EQ(store.get(i), first[static_cast<std::size_t>(i) - 1]) << i;
    EXPECT_EQ(store.get(i)->value, i);
  }
  store.clear();
  EXPECT_EQ(store.max_pointers(), 0);
  EXPECT_EQ(store.next_free(), 1);
  EXPECT_EQ(store.set_pointer(), 1);
  EXPECT_EQ(store.set_pointer(), 2);
  EXPECT_EQ(store.max_pointers(), 20);
}

// A long random mix of makes and releases hands out exactly the slots a search
// from slot 1 for the first free one would give.
TEST(RecordStore, AnyMixOfMakesAndReleasesGivesTheSlotsOfASearchFromTheStart) {
  RecordStore<Rec> store;
  std::vector<bool> in_use;  // the plain model: slot i+1 used
  std::vector<int> used_slots;
  std::mt19937 random(12345);
  for (int step = 0; step < 20000; ++step) {
    const bool make = used_slots.empty() || random() % 5 < 3;
    if (make) {
      std::size_t lowest = 0;
      while (lowest < in_use.size() && in_use[lowest]) ++lowest;
      if (lowest == in_use.size()) in_use.resize(in_use.size() + 20, false);
      in_use[lowest] = true;
      const int expected = static_cast<int>(lowest) + 1;
      ASSERT_EQ(store.next_free(), expected) << "step " << step;
      ASSERT_EQ(store.set_pointer(), expected) << "step " << step;
      used_slots.push_back(expected);
    } else {
      const std::size_t pick = random() % used_slots.size();
      const int slot = used_slots[pick];
      used_slots[pick] = used_slots.back();
      used_slots.pop_back();
      in_use[static_cast<std::size_t>(slot) - 1] = false;
      ASSERT_EQ(store.del_pointer(slot), 0) << "step " << step;
    }
    ASSERT_EQ(store.max_pointers(), static_cast<int>(in_use.size())) << "step " << step;
  }
}

// Making many records looks at one slot per record, not at every used slot
// before the free one: 100 000 records, released in part and made again.
TEST(RecordStore, ChoosingASlotLooksAtOneSlotHoweverFullTheStoreIs) {
  RecordStore<Rec> store;
  constexpr int kRecords = 100000;
  for (int i = 0; i < kRecords; ++i) store.set_pointer();
  for (int slot = 3; slot <= kRecords; slot += 3) ASSERT_EQ(store.del_pointer(slot), 0);
  const int released = kRecords / 3;
  for (int i = 0; i < released; ++i) store.set_pointer();
  const long long makes = kRecords + released;
  EXPECT_EQ(store.slots_examined(), makes);
  EXPECT_EQ(store.max_pointers(), kRecords);
  EXPECT_EQ(store.next_free(), kRecords + 1);
}

}  // namespace
}  // namespace vexil::core
