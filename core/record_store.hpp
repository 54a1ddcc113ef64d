// core/record_store.hpp — the record store of a class module: one record per
// object in a 1-based slot, the slot kept by the registry as the object's state.
// A new record takes the lowest free slot; when none is free the store grows by
// exactly 20 slots and never shrinks. Records never move while they exist, so a
// record pointer stays valid until its slot is released.
//
// Free slots are known without a search: the slots from the high-water mark up
// (never used since the store was cleared) are all free, and the released slots
// below it wait in a heap of the lowest first. Making a record into a store
// that has released none takes constant time, reusing or releasing one takes
// time in the logarithm of the released slots, finding one constant time.
//
// Thread contract: a store belongs to its class module and is changed (records
// made or released) on the main thread only; while nothing is made or released,
// records may be read from any thread.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "core/messages.hpp"

namespace vexil::core {

template <class Record>
class RecordStore {
 public:
  static constexpr int kGrowth = 20;

  // Lowest free slot with a freshly made record (grows the store when full).
  int set_pointer() {
    ++slots_examined_;
    int slot = 0;
    if (!released_.empty()) {
      slot = released_.top();
      released_.pop();
    } else {
      if (high_water_ == records_.size()) records_.resize(records_.size() + kGrowth);
      slot = static_cast<int>(++high_water_);
    }
    records_[static_cast<std::size_t>(slot) - 1] = std::make_unique<Record>();
    return slot;
  }

  // The slot set_pointer would take now (one past the end when all are used).
  int next_free() const {
    return released_.empty() ? static_cast<int>(high_water_) + 1 : released_.top();
  }

  // Frees the record of the slot: 0, or 1 after a FATAL of routine "DEL_POINTER".
  int del_pointer(int slot) {
    if (slot < 1 || slot > max_pointers()) {
      kal_lsi_send("DEL_POINTER", "FATAL", "Pointer does not exist");
      return 1;
    }
    if (!records_[static_cast<std::size_t>(slot) - 1]) {
      kal_lsi_send("DEL_POINTER", "FATAL", "Pointer not in use");
      return 1;
    }
    records_[static_cast<std::size_t>(slot) - 1].reset();
    released_.push(slot);
    return 0;
  }

  // The record of a used slot, nullptr otherwise. Lock- and allocation-free.
  Record* get(int slot) const {
    if (slot < 1 || slot > max_pointers()) return nullptr;
    return records_[static_cast<std::size_t>(slot) - 1].get();
  }

  bool used(int slot) const { return get(slot) != nullptr; }
  int max_pointers() const { return static_cast<int>(records_.size()); }
  // Frees every record and every slot (a new run, tests).
  void clear() {
    records_.clear();
    released_ = {};
    high_water_ = 0;
  }

  // Slots looked at by set_pointer to find a free one since the store was
  // made (a clear keeps the count).
  long long slots_examined() const { return slots_examined_; }

 private:
  std::vector<std::unique_ptr<Record>> records_;  // empty handle = slot not in use
  // Slots 1 .. high_water_ have held a record since the last clear; those of
  // them released since wait in released_, lowest on top.
  std::size_t high_water_ = 0;
  std::priority_queue<int, std::vector<int>, std::greater<int>> released_;
  long long slots_examined_ = 0;
};

}  // namespace vexil::core
