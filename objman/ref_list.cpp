// objman/ref_list.cpp — the container of one reference list.
#include "objman/ref_list.hpp"

#include <algorithm>
#include <utility>

namespace vexil::objman {
namespace {

// Lists up to this many nodes are searched by a walk; longer ones keep an index.
constexpr std::size_t kIndexFrom = 8;
// Holes beyond the number of nodes (and this margin) are closed at the next removal.
constexpr std::size_t kHoleMargin = 8;

long long class_visits = 0;

}  // namespace

RefList::RefList(const RefList& other)
    : slots_(other.slots_), gone_(other.gone_), live_(other.live_) {}

RefList& RefList::operator=(const RefList& other) {
  if (this == &other) return *this;
  slots_ = other.slots_;
  gone_ = other.gone_;
  live_ = other.live_;
  index_.reset();
  walk_only_ = false;
  classes_.reset();
  return *this;
}

const RefNode& RefList::operator[](std::size_t i) const {
  if (holes() != 0) compact();
  return slots_[slots_.size() - 1 - i];
}

void RefList::push_front(RefNode node) {
  const Key key = key_of(node);
  slots_.push_back(std::move(node));
  gone_.push_back(0);
  ++live_;
  if (classes_) (*classes_)[slots_.back().cls].insert(slots_.size() - 1);
  if (!index_) return;
  // A second node of one key (a caller's renumbering in progress): the index
  // could not tell which one a removal leaves, so the list is walked instead.
  if (!index_->try_emplace(key, slots_.size() - 1).second) {
    index_.reset();
    walk_only_ = true;
  }
}

std::size_t RefList::slot_of(const Key& key) const {
  if (!index_ && !walk_only_ && live_ > kIndexFrom) build_index();
  if (index_) {
    const auto it = index_->find(key);
    return it == index_->end() ? slots_.size() : it->second;
  }
  for (std::size_t s = slots_.size(); s > 0; --s)
    if (!gone_[s - 1] && key_of(slots_[s - 1]) == key) return s - 1;
  return slots_.size();
}

RefList::const_iterator RefList::find(int number, char kind, int attribute) const {
  const std::size_t slot = slot_of({number, attribute, kind});
  return slot == slots_.size() ? end() : const_iterator(this, slot + 1);
}

int RefList::position(int number, char kind, int attribute) const {
  if (holes() != 0) compact();
  const std::size_t slot = slot_of({number, attribute, kind});
  return slot == slots_.size() ? -1 : static_cast<int>(slots_.size() - 1 - slot);
}

bool RefList::remove(int number, char kind, int attribute) {
  const std::size_t slot = slot_of({number, attribute, kind});
  if (slot == slots_.size()) return false;
  remove_slot(slot);
  if (holes() > live_ + kHoleMargin) compact();
  return true;
}

RefList::const_iterator RefList::erase(const_iterator it) {
  const std::size_t slot = it.slot_ - 1;
  remove_slot(slot);
  // The slots dropped from the head end with it were holes: the next node lies below.
  return const_iterator(this, std::min(slot, slots_.size()));
}

void RefList::clear() {
  slots_.clear();
  gone_.clear();
  live_ = 0;
  index_.reset();
  walk_only_ = false;
  classes_.reset();
}

void RefList::set_class(const_iterator it, const std::string& cls) {
  const std::size_t slot = it.slot_ - 1;
  if (classes_) {
    forget_class_slot(slot);
    (*classes_)[cls].insert(slot);
  }
  slots_[slot].cls = cls;
}

std::vector<std::string> RefList::classes_newest_first() const {
  if (!classes_) build_classes();
  std::vector<std::pair<std::size_t, const std::string*>> newest;
  newest.reserve(classes_->size());
  for (const auto& [cls, slots] : *classes_) newest.emplace_back(*slots.rbegin(), &cls);
  std::sort(newest.begin(), newest.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> out;
  out.reserve(newest.size());
  for (const auto& n : newest) out.push_back(*n.second);
  return out;
}

long long RefList::class_nodes_visited() { return class_visits; }

void RefList::build_classes() const {
  auto classes = std::make_unique<ClassSlots>();
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    if (gone_[s]) continue;
    ++class_visits;
    (*classes)[slots_[s].cls].insert(s);
  }
  classes_ = std::move(classes);
}

void RefList::forget_class_slot(std::size_t slot) {
  const auto it = classes_->find(slots_[slot].cls);
  if (it == classes_->end()) return;
  it->second.erase(slot);
  if (it->second.empty()) classes_->erase(it);
}

void RefList::set_number(const_iterator it, int number) {
  // A renumbering may give two nodes one key for a while: the index is made
  // again when it is next needed.
  slots_[it.slot_ - 1].number = number;
  index_.reset();
  walk_only_ = false;
}

void RefList::remove_slot(std::size_t slot) {
  if (index_) {
    const auto it = index_->find(key_of(slots_[slot]));
    if (it != index_->end() && it->second == slot) index_->erase(it);
  }
  if (classes_) forget_class_slot(slot);
  gone_[slot] = 1;
  slots_[slot] = RefNode{};  // the class text goes now, not at the compaction
  --live_;
  // Holes at the head end go at once: the head is then always a node.
  while (!gone_.empty() && gone_.back() != 0) {
    gone_.pop_back();
    slots_.pop_back();
  }
}

void RefList::compact() const {
  std::size_t kept = 0;
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    if (gone_[s]) continue;
    if (kept != s) slots_[kept] = std::move(slots_[s]);
    ++kept;
  }
  slots_.resize(kept);
  gone_.assign(kept, 0);
  index_.reset();
  walk_only_ = false;
  if (kept > kIndexFrom) build_index();
  // The nodes moved: a list that kept its classes learns them again.
  if (classes_) build_classes();
}

void RefList::build_index() const {
  auto index = std::make_unique<Index>();
  index->reserve(live_);
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    if (gone_[s]) continue;
    if (!index->try_emplace(key_of(slots_[s]), s).second) {
      // Two nodes of one key: the list is walked until it is renumbered or compacted.
      index_.reset();
      walk_only_ = true;
      return;
    }
  }
  index_ = std::move(index);
}

}  // namespace vexil::objman
