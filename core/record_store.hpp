// core/record_store.hpp — the record store of a class module: one record per
// object in a 1-based slot, the slot kept by the registry as the object's state.
// A new record takes the lowest free slot; when none is free the store grows by
// exactly 20 slots and never shrinks. Records never move while they exist, so a
// record pointer stays valid until its slot is released.
//
// Thread contract: a store belongs to its class module and is changed (records
// made or released) on the main thread only; while nothing is made or released,
// records may be read from any thread.
#pragma once
#include <memory>
#include <vector>

#include "core/messages.hpp"

namespace vexil::core {

template <class Record>
class RecordStore {
 public:
  static constexpr int kGrowth = 20;

  // Lowest free slot with a freshly made record (grows the store when full).
  int set_pointer() {
    for (std::size_t i = 0; i < records_.size(); ++i) {
      if (!records_[i]) {
        records_[i] = std::make_unique<Record>();
        return static_cast<int>(i) + 1;
      }
    }
    const std::size_t first_new = records_.size();
    records_.resize(first_new + kGrowth);
    records_[first_new] = std::make_unique<Record>();
    return static_cast<int>(first_new) + 1;
  }

  // The slot set_pointer would take now (one past the end when all are used).
  int next_free() const {
    for (int s = 1; s <= max_pointers(); ++s)
      if (!records_[s - 1]) return s;
    return max_pointers() + 1;
  }

  // Frees the record of the slot: 0, or 1 after a FATAL of routine "DEL_POINTER".
  int del_pointer(int slot) {
    if (slot < 1 || slot > max_pointers()) {
      kal_lsi_send("DEL_POINTER", "FATAL", "Pointer does not exist");
      return 1;
    }
    if (!records_[slot - 1]) {
      kal_lsi_send("DEL_POINTER", "FATAL", "Pointer not in use");
      return 1;
    }
    records_[slot - 1].reset();
    return 0;
  }

  // The record of a used slot, nullptr otherwise. Lock- and allocation-free.
  Record* get(int slot) const {
    if (slot < 1 || slot > max_pointers()) return nullptr;
    return records_[slot - 1].get();
  }

  bool used(int slot) const { return get(slot) != nullptr; }
  int max_pointers() const { return static_cast<int>(records_.size()); }
  // Frees every record and every slot (a new run, tests).
  void clear() { records_.clear(); }

 private:
  std::vector<std::unique_ptr<Record>> records_;  // empty handle = slot not in use
};

}  // namespace vexil::core
