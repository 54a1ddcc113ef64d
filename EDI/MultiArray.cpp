// EDI/MultiArray.cpp — variable shape, component tree and single values.
#include "EDI/MultiArray.hpp"

#include <algorithm>

namespace EDI {

// A new array has rank 0 and one top-level component. Components point back to their array, so
// relink must run whenever the vector holding them changes.
MultiArray::MultiArray() {
  comp_tree_.resize(1);
  relink();
}

MultiArray::~MultiArray() { resize_components(0); }

// Resizing comp_tree_ can move its elements, leaving stale the addresses kept in comp_. Clearing
// that list makes the next numbered access rebuild it.
void MultiArray::relink() {
  for (Component& c : comp_tree_) c.relink(nullptr, this);
  comp_.clear();
}

// Rank 0 gives 1, the empty product; sizes {3, 4} give 12.
std::uint64_t MultiArray::total_size() const {
  std::uint64_t p = 1;
  for (std::uint64_t s : sizes) p *= s;
  return p;
}

void MultiArray::set_rank(std::size_t rank) {
  sizes.resize(rank, 1);
  for (Component& c : comp_tree_) c.set_inherited_rank(rank);
}

int MultiArray::set_size(std::size_t i, std::uint64_t size, bool exact) {
  if (i >= sizes.size() || size == 0) return -32;
  // Every component is asked before sizes is written, so a refusal here leaves the array
  // untouched.
  for (const Component& c : comp_tree_)
    if (!c.capacity_fits(i, size)) return -32;
  sizes[i] = size;
  for (Component& c : comp_tree_)
    if (int st = c.set_inherited_size(i, size, exact)) return st;
  return 0;
}

// `to` is the position after the removal: {1, 5, 7} with from 0 and to 2 becomes {5, 7} and then
// {5, 7, 1}. Only a dimension of size 1 may move, since that leaves the element order as it is.
int MultiArray::move_size(std::size_t from, std::size_t to) {
  if (from >= sizes.size() || to >= sizes.size() || sizes[from] != 1) return -32;
  const std::uint64_t s = sizes[from];
  sizes.erase(sizes.begin() + static_cast<std::ptrdiff_t>(from));
  sizes.insert(sizes.begin() + static_cast<std::ptrdiff_t>(to), s);
  for (Component& c : comp_tree_)
    if (int st = c.move_inherited_size(from, to)) return st;
  return 0;
}

int MultiArray::resize_components(std::size_t count, std::size_t component) {
  if (component != npos) {
    if (component >= size_components()) return -15;
    const int st = get_component(component).resize_components(count);
    comp_.clear();
    return st;
  }
  if (count < comp_tree_.size()) {
    for (std::size_t i = count; i < comp_tree_.size(); ++i) comp_tree_[i].dealloc_recursive();
    comp_tree_.resize(count);
  } else if (count > comp_tree_.size()) {
    const std::size_t old = comp_tree_.size();
    comp_tree_.resize(count);
    for (std::size_t i = old; i < count; ++i) {
      // The back pointer is set here because relink runs only after this loop.
      comp_tree_[i].array = this;
      comp_tree_[i].recompute_inherited_sizes();
    }
  }
  relink();
  return 0;
}

void MultiArray::rebuild_components() {
  comp_.clear();
  for (Component& c : comp_tree_) comp_.push_back(&c);
  // comp_ grows while it is walked, so the loop goes by index and rereads the size. With top
  // components A and B, and C and D under A, the numbers are A 0, B 1, C 2, D 3.
  for (std::size_t i = 0; i < comp_.size(); ++i)
    for (Component& ch : comp_[i]->child) comp_.push_back(&ch);
  for (std::size_t i = 0; i < comp_.size(); ++i) comp_[i]->number = i;
}

std::size_t MultiArray::size_components() {
  // The test notices a cleared list, not a changed child count, so code that alters children
  // directly must clear the flat list itself.
  if (comp_.size() < comp_tree_.size()) rebuild_components();
  return comp_.size();
}

Component& MultiArray::get_component(std::size_t number) {
  if (comp_.size() < comp_tree_.size()) rebuild_components();
  return *comp_[number];
}

std::uint64_t MultiArray::compute_offset(const std::uint64_t* indices, std::size_t count,
                                         std::size_t component) {
  const Component& c = get_component(component);
  if (count != c.get_rank()) return 0;
  return c.compute_offset(indices);
}

namespace {
// Indices are held against the sizes, not the capacities, so spare room in the buffer is out of
// reach.
bool indices_inside(const Component& c, const std::uint64_t* indices, std::size_t count) {
  if (count != c.get_rank()) return false;
  for (std::size_t k = 0; k < count; ++k)
    if (indices[k] >= c.get_size(k)) return false;
  return true;
}
}  // namespace

template <class T>
int MultiArray::set_value(const std::uint64_t* indices, std::size_t count, const T& value,
                          std::size_t component) {
  if (component >= size_components()) return -32;
  Component& c = get_component(component);
  // Types must match exactly, with no conversion: an int32 value for an int64 component gives -30.
  if (c.get_type() != type_of<T>()) return -30;
  if (!c.values() || !indices_inside(c, indices, count)) return -32;
  static_cast<T*>(c.values())[c.compute_offset(indices)] = value;
  return 0;
}

// The result points into the component's own buffer, so writing through it changes the array. On
// failure it is nullptr; the default argument is never returned.
template <class T>
T* MultiArray::get_value(const std::uint64_t* indices, std::size_t count, const T&, std::size_t component,
                         int* status) {
  int st = 0;
  T* r = nullptr;
  if (component >= size_components()) {
    st = -32;
  } else {
    Component& c = get_component(component);
    if (c.get_type() != type_of<T>()) st = -30;
    else if (!c.values() || !indices_inside(c, indices, count)) st = -32;
    else r = static_cast<T*>(c.values()) + c.compute_offset(indices);
  }
  if (status) *status = st;
  return r;
}

// The template bodies live in this source file, so a further value type needs its own line below
// to link elsewhere.
#define EDI_VALUE_TEMPLATES(T)                                                                     \
  template int MultiArray::set_value<T>(const std::uint64_t*, std::size_t, const T&, std::size_t); \
  template T* MultiArray::get_value<T>(const std::uint64_t*, std::size_t, const T&, std::size_t, int*);
EDI_VALUE_TEMPLATES(bool)
EDI_VALUE_TEMPLATES(char)
EDI_VALUE_TEMPLATES(std::int16_t)
EDI_VALUE_TEMPLATES(std::int32_t)
EDI_VALUE_TEMPLATES(std::int64_t)
EDI_VALUE_TEMPLATES(float)
EDI_VALUE_TEMPLATES(double)
EDI_VALUE_TEMPLATES(std::complex<float>)
EDI_VALUE_TEMPLATES(std::complex<double>)
EDI_VALUE_TEMPLATES(std::string)
#undef EDI_VALUE_TEMPLATES

namespace {
// Copies the slice at index `from` of dimension d to index `to`, for every
// combination of the other indices, in runs of the fastest dimension.
void copy_slice(Component& c, std::size_t d, std::uint64_t from, std::uint64_t to) {
  const Type* t = c.get_type();
  if (!c.values()) return;
  const std::size_t r = c.get_rank();
  std::vector<std::uint64_t> stride(r);
  std::uint64_t s = 1;
  // Strides follow capacities: sizes {2, 3} in capacities {4, 8} give strides {8, 1}.
  for (std::size_t k = r; k > 0; --k) {
    stride[k - 1] = s;
    s *= c.get_capacity(k - 1);
  }
  // When d is itself the fastest dimension, a slice has no contiguous run and is copied element by
  // element.
  const bool runs = d != r - 1;
  const std::uint64_t run = runs ? c.get_size(r - 1) : 1;
  const std::size_t outer = runs ? r - 1 : r;
  std::vector<std::uint64_t> idx(r, 0);
  char* v = static_cast<char*>(c.values());
  const std::size_t b = t->bytes();
  for (;;) {
    std::uint64_t base = 0;
    for (std::size_t k = 0; k < outer; ++k)
      if (k != d) base += idx[k] * stride[k];
    t->copy(v + (base + to * stride[d]) * b, v + (base + from * stride[d]) * b, run);
    std::size_t k = outer;
    bool done = true;
    // Counts up like an odometer, skipping d; once every other index has wrapped to 0, the slice
    // is complete.
    while (k > 0) {
      --k;
      if (k == d) continue;
      if (++idx[k] < c.get_size(k)) {
        done = false;
        break;
      }
      idx[k] = 0;
    }
    if (done) break;
  }
}
}  // namespace

int MultiArray::insert_values(std::size_t dimension, std::uint64_t from, std::uint64_t count, bool exact) {
  if (dimension >= sizes.size() || count == 0) return -32;
  const std::uint64_t old = sizes[dimension];
  // The second test keeps old + count from overflowing; from equal to old appends.
  if (from > old || old > UINT64_MAX - count) return -32;
  if (int st = set_size(dimension, old + count, exact)) return st;
  const std::size_t n = size_components();
  for (std::size_t i = 0; i < n; ++i) {
    Component& c = get_component(i);
    // Runs from the top down so no slice is overwritten before it is read: size 5, from 2, count 2
    // copies 4 to 6, 3 to 5, 2 to 4. The opened positions are not reset.
    for (std::uint64_t j = old; j > from; --j) copy_slice(c, dimension, j - 1, j - 1 + count);
  }
  return 0;
}

int MultiArray::remove_values(std::size_t dimension, std::uint64_t from, std::uint64_t count) {
  if (dimension >= sizes.size() || count == 0) return -32;
  const std::uint64_t old = sizes[dimension];
  if (from >= old || count >= old || from + count > old) return -32;
  const std::size_t n = size_components();
  for (std::size_t i = 0; i < n; ++i) {
    Component& c = get_component(i);
    // Runs upwards for the same reason: size 6, from 1, count 2 copies 3 to 1, 4 to 2, 5 to 3.
    for (std::uint64_t j = from + count; j < old; ++j) copy_slice(c, dimension, j, j - count);
  }
  // Shrinking comes last, since the loop still reads the tail slices.
  return set_size(dimension, old - count);
}

}  // namespace EDI
