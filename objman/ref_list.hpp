// objman/ref_list.hpp — the container of one reference list (an object's TO or
// FROM list, a stored command's list, the class-wide list). A list reads newest
// node first: element 0 is the head, the node inserted last.
//
// The nodes are held oldest first, so that a new head is appended and no node
// moves; a removed node leaves a hole that a later compaction closes (a
// compaction costs one pass and comes after as many removals as the list has
// nodes, or before an element is read by its position). A list of more than a
// few nodes also keeps an index from (number, kind, attribute) to its node: the
// test for a node already in the list and the search of a removal then take no
// walk, so that an object referred to by many objects costs the same for each
// new referrer. Asked for the classes of its nodes, a list also keeps from
// then on the slots of the nodes of each class, so that the most derived class
// that a ghost's referrers require is found again after each removal from the
// few classes, not from a walk over every referrer. Main thread only, as the
// registry that holds the lists.
#pragma once
#include <cstddef>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace vexil::objman {

// One half of a reference (see obj_refs.hpp).
struct RefNode {
  int number = 0;       // the other end of the reference
  std::string cls;      // class of the target (TO list) or required class (FROM list)
  char kind = 'O';      // 'O' referrer is an object, 'F' a stored command
  int attribute = 0;    // class-definition node index of the referring attribute (> 0)
  bool mark = false;    // made on behalf of a class-wide ("all") reference
};

class RefList {
 public:
  // Walks the nodes newest first. Changing the list (other than through
  // set_class and set_number), and reading a node by its position or asking
  // for one's position (both may close the holes), make iterators on it
  // invalid; erase gives the next one.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = RefNode;
    using difference_type = std::ptrdiff_t;
    using pointer = const RefNode*;
    using reference = const RefNode&;

    const_iterator() = default;
    reference operator*() const { return list_->slots_[slot_ - 1]; }
    pointer operator->() const { return &list_->slots_[slot_ - 1]; }
    const_iterator& operator++() {
      --slot_;
      skip_holes();
      return *this;
    }
    const_iterator operator++(int) {
      const const_iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.slot_ == b.slot_;
    }

   private:
    friend class RefList;
    const_iterator(const RefList* list, std::size_t slot) : list_(list), slot_(slot) {
      skip_holes();
    }
    void skip_holes() {
      while (slot_ > 0 && list_->gone_[slot_ - 1]) --slot_;
    }
    const RefList* list_ = nullptr;
    std::size_t slot_ = 0;  // one past the slot it stands on; 0 is the end
  };
  using iterator = const_iterator;
  using value_type = RefNode;
  using size_type = std::size_t;

  RefList() = default;
  // A copy holds the nodes; it makes its own index when it needs one.
  RefList(const RefList& other);
  RefList& operator=(const RefList& other);
  RefList(RefList&&) noexcept = default;
  RefList& operator=(RefList&&) noexcept = default;

  bool empty() const { return live_ == 0; }
  std::size_t size() const { return live_; }
  const_iterator begin() const { return const_iterator(this, slots_.size()); }
  const_iterator end() const { return const_iterator(); }
  const RefNode& front() const { return *begin(); }
  // The node at position i from the head.
  const RefNode& operator[](std::size_t i) const;

  // A new head node. The caller keeps (number, kind, attribute) unique.
  void push_front(RefNode node);
  // The newest node with that number, kind and attribute; end() when none.
  const_iterator find(int number, char kind, int attribute) const;
  // Its position from the head, -1 when none.
  int position(int number, char kind, int attribute) const;
  // Removes the newest node with that number, kind and attribute; false when none.
  bool remove(int number, char kind, int attribute);
  // Removes the node it stands on; the node after it.
  const_iterator erase(const_iterator it);
  // Removes every node the predicate holds for; how many went.
  template <class Predicate>
  std::size_t remove_if(Predicate holds);
  void clear();

  // The node it stands on takes another class / another number.
  void set_class(const_iterator it, const std::string& cls);
  void set_number(const_iterator it, int number);

  // The classes of the nodes, each once, in the order of each class's newest
  // node: the class of the head first. The list walks its nodes once for the
  // first question and keeps the answer up to date while it changes.
  std::vector<std::string> classes_newest_first() const;
  // Nodes looked at by all lists to learn their classes (a count of work).
  static long long class_nodes_visited();

 private:
  struct Key {
    int number;
    int attribute;
    char kind;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::size_t h = static_cast<std::size_t>(static_cast<unsigned>(k.number));
      h = h * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(k.attribute));
      return h * 31u ^ static_cast<std::size_t>(static_cast<unsigned char>(k.kind));
    }
  };
  static Key key_of(const RefNode& r) { return {r.number, r.attribute, r.kind}; }
  std::size_t holes() const { return slots_.size() - live_; }
  // The slot of the newest node with that key; slots_.size() when none.
  std::size_t slot_of(const Key& key) const;
  void remove_slot(std::size_t slot);
  // Closes the holes (storage only; the list reads the same).
  void compact() const;
  void build_index() const;
  void build_classes() const;
  void forget_class_slot(std::size_t slot);

  // Compaction and the index reorganise the storage of a list that reads the
  // same, also on a list read through a const reference.
  using Index = std::unordered_map<Key, std::size_t, KeyHash>;  // key -> slot
  mutable std::vector<RefNode> slots_;  // oldest first
  mutable std::vector<char> gone_;      // 1: the slot is a hole
  std::size_t live_ = 0;
  // Only long lists have one; every object's two lists stay small without it.
  mutable std::unique_ptr<Index> index_;
  mutable bool walk_only_ = false;  // two nodes of one key were met: no index for now
  // class -> slots of its nodes; made when the classes are first asked for.
  using ClassSlots = std::unordered_map<std::string, std::set<std::size_t>>;
  mutable std::unique_ptr<ClassSlots> classes_;
};

template <class Predicate>
std::size_t RefList::remove_if(Predicate holds) {
  std::size_t removed = 0;
  for (std::size_t s = 0; s < slots_.size(); ++s)
    if (!gone_[s] && holds(static_cast<const RefNode&>(slots_[s]))) {
      remove_slot(s);
      ++removed;
    }
  return removed;
}

}  // namespace vexil::objman
