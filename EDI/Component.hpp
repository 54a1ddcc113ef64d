// EDI/Component.hpp — one typed component of a multi-dimensional array: its
// inherited and additional dimensions with sizes and capacities, its value
// buffer in memory order (dimension 0 outermost, last dimension fastest) and
// its child components (structure type only).
// Thread contract: main-thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "EDI/Type.hpp"

namespace EDI {

class MultiArray;

class Component {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // Copies share the value buffer; only dealloc_recursive releases it.
  Component() = default;

  std::string name, reference, unit, structure_reference, association;
  std::vector<Component> child;
  Component* parent = nullptr;
  MultiArray* array = nullptr;
  std::size_t number = 0;

  // Dimensions (inherited first, then additional) and their capacities.
  std::size_t get_rank() const { return size_.size(); }
  std::uint64_t get_size(std::size_t i) const { return size_[i]; }
  std::uint64_t get_capacity(std::size_t i) const { return cap_[i]; }
  std::size_t get_inherited_rank() const { return irank_; }
  std::uint64_t get_inherited_size(std::size_t i) const { return size_[i]; }
  std::size_t get_additional_rank() const { return size_.size() - irank_; }
  std::uint64_t get_additional_size(std::size_t i) const { return size_[irank_ + i]; }
  std::uint64_t get_additional_capacity(std::size_t i) const { return cap_[irank_ + i]; }
  std::uint64_t get_inherited_capacity(std::size_t i) const { return cap_[i]; }
  const std::vector<std::uint64_t>& sizes() const { return size_; }
  const std::vector<std::uint64_t>& capacities() const { return cap_; }

  // Shape changes; each passes to the children and keeps every value at its
  // index tuple. The int results are 0, or -32 when the new capacities would
  // overflow or the memory cannot be had (nothing is changed then).
  void set_inherited_rank(std::size_t rank);
  int set_inherited_size(std::size_t i, std::uint64_t size, bool exact = false);
  int move_inherited_size(std::size_t from, std::size_t to);
  int set_inherited_capacity(std::size_t i, std::uint64_t capacity);
  int set_additional_rank(std::size_t rank);
  int set_additional_size(std::size_t i, std::uint64_t size, bool exact = false);
  int move_additional_size(std::size_t from, std::size_t to);
  int set_additional_capacity(std::size_t i, std::uint64_t capacity);
  void recompute_inherited_sizes();

  // Children: removed ones release their buffers; new ones are void and take
  // this component's full sizes. Non-zero counts need the structure type (-31).
  int resize_components(std::size_t count);
  std::size_t size_components() const { return child.size(); }
  Component& get_component(std::size_t i) { return child[i]; }
  const Component& get_component(std::size_t i) const { return child[i]; }

  std::uint64_t total_size() const;  // product of the sizes (1 for rank 0)
  void dealloc_recursive();          // releases this buffer and the descendants'

  const Type* get_type() const { return type_; }
  // Replaces the type (buffer made anew, values gone). -31 when the component
  // has children and the type is not structure; -32 when memory runs out.
  int set_type(const Type* type);
  void* values() const { return values_; }
  std::uint64_t allocated() const { return allocated_; }

  // Re-lays the buffer after capacity `dimension` changed from old to new.
  int private_set_capacity(std::size_t dimension, std::uint64_t old_capacity,
                           std::uint64_t new_capacity);
  // Copies rows blocks of `length` elements between buffers of two strides.
  void move2d_value(void* target, std::uint64_t target_stride, const void* source,
                    std::uint64_t source_stride, std::uint64_t rows, std::uint64_t length) const;

  // Element offset of an index tuple (full rank, each index below its size).
  std::uint64_t compute_offset(const std::uint64_t* indices) const;

  // Sets parent and array pointers of the whole subtree (after vectors moved).
  void relink(Component* parent_component, MultiArray* owner);

  // Internal shape operations on combined dimension positions.
  void insert_dims(std::size_t pos, std::size_t n, bool additional);
  int remove_dims(std::size_t pos, std::size_t n);
  int move_dim(std::size_t from, std::size_t to);
  int set_dim_size(std::size_t k, std::uint64_t size, bool exact);
  int set_dim_capacity(std::size_t k, std::uint64_t capacity);
  // Whether the subtree can take capacity c in dimension k (no overflow).
  bool capacity_fits(std::size_t k, std::uint64_t c) const;

 private:
  // New layout: new capacities, and for each new dimension its old one.
  int relayout(const std::vector<std::uint64_t>& new_cap, const std::vector<std::size_t>& src_dim);

  std::vector<std::uint64_t> size_, cap_;
  std::size_t irank_ = 0;
  const Type* type_ = Type_void;
  void* values_ = nullptr;
  std::uint64_t allocated_ = 1;
};

// Product of capacities, or 0 when it overflows 64 bits (or the bytes would).
std::uint64_t capacity_product(const std::vector<std::uint64_t>& cap, std::size_t bytes);

// Growth rule: the capacity for a size above the capacity c.
std::uint64_t grown_capacity(std::uint64_t c, std::uint64_t size);

}  // namespace EDI
