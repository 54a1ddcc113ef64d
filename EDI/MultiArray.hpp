// EDI/MultiArray.hpp — a multi-dimensional array of components: rank and
// sizes of the variable, the component tree and its breadth-first numbering,
// single-value access and the insertion and removal of index positions.
// Thread contract: main-thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "EDI/Component.hpp"

namespace EDI {

class MultiArray {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  MultiArray();
  MultiArray(const MultiArray&) = delete;
  MultiArray& operator=(const MultiArray&) = delete;
  virtual ~MultiArray();

  std::size_t get_rank() const { return sizes.size(); }
  std::uint64_t get_size(std::size_t i) const { return sizes[i]; }
  std::uint64_t total_size() const;

  // Appends dimensions of size 1 at the end or removes them from the end.
  void set_rank(std::size_t rank);
  // Size of dimension i (at least 1), for every component of the tree. exact:
  // a dimension grown from size 1 takes capacity `size` exactly. 0 or -32
  // (bad argument, capacity overflow, no memory; nothing changed).
  int set_size(std::size_t i, std::uint64_t size, bool exact = false);
  // Moves a dimension of size 1 from position `from` to `to` (0 or -32).
  int move_size(std::size_t from, std::size_t to);

  // Resizes the top level (component npos) or the children of a component.
  int resize_components(std::size_t count, std::size_t component = npos);
  std::size_t size_components();  // length of the flat list
  Component& get_top_component(std::size_t i) { return comp_tree_[i]; }
  std::size_t size_top_components() const { return comp_tree_.size(); }
  Component& get_component(std::size_t number);  // number below size_components()
  void rebuild_components();
  void clear_flat_list() { comp_.clear(); }

  std::uint64_t compute_offset(const std::uint64_t* indices, std::size_t count, std::size_t component);

  // Single values: 0, -30 (type mismatch), -32 (no buffer, bad component or index).
  template <class T>
  int set_value(const std::uint64_t* indices, std::size_t count, const T& value, std::size_t component);
  template <class T>
  T* get_value(const std::uint64_t* indices, std::size_t count, const T& dflt, std::size_t component,
               int* status);

  // Inserts or removes index positions of one dimension in every component:
  // 0, or -32 for arguments out of range (removing all positions included).
  int insert_values(std::size_t dimension, std::uint64_t from, std::uint64_t count, bool exact = false);
  int remove_values(std::size_t dimension, std::uint64_t from, std::uint64_t count);

  std::vector<std::uint64_t> sizes;
  std::vector<Component> comp_tree_;
  std::vector<Component*> comp_;

 private:
  void relink();
};

}  // namespace EDI
