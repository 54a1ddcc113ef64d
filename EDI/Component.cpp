// EDI/Component.cpp — dimensions, capacities, re-layout and children of a component.
#include "EDI/Component.hpp"

#include <algorithm>

#include "EDI/MultiArray.hpp"

namespace EDI {

// Keeps the shape of a component and its value buffer in step, and carries shape changes down the
// child tree. The public setters check their index and turn it into a combined position, inherited
// dimensions first; the dimension operations below them then change sizes and capacities. Whenever
// strides change, relayout builds a second buffer, copies the elements in use and only then swaps
// it in. A parent's full shape is the inherited part of each child's shape, so the same position
// is valid all the way down. Sizes stay at or below capacities, and offsets are computed from
// capacities.
std::uint64_t capacity_product(const std::vector<std::uint64_t>& cap, std::size_t bytes) {
  std::uint64_t p = 1;
  for (std::uint64_t c : cap) {
    // Zero is the failure value, so a zero capacity is refused as well; an empty list gives 1, the
    // single element of rank 0.
    if (c == 0 || __builtin_mul_overflow(p, c, &p)) return 0;
  }
  std::uint64_t total;
  // A type of zero bytes counts as one byte, which keeps the element count itself bounded.
  if (__builtin_mul_overflow(p, std::max<std::uint64_t>(bytes, 1), &total)) return 0;
  if (total > (std::uint64_t(1) << 62)) return 0;
  return p;
}

// A size below 4/3 of the old capacity gets that 4/3, any other gets ten spare places. From
// capacity 30, size 31 gives 40 and size 40 gives 50. The spare room saves a re-layout on every
// small step.
std::uint64_t grown_capacity(std::uint64_t c, std::uint64_t size) {
  if (size <= c) return c;
  // Dividing first avoids overflow of 4 * c for very large capacities.
  const std::uint64_t third = c > (UINT64_MAX / 4) ? c / 3 * 4 : (4 * c) / 3;
  if (size < third) return third;
  return size > UINT64_MAX - 10 ? size : size + 10;
}

// Children are stored by value in a vector, so a resize can move them and leave their own children
// pointing at the old place. Walking the whole subtree restores these pointers.
void Component::relink(Component* parent_component, MultiArray* owner) {
  parent = parent_component;
  array = owner;
  for (Component& c : child) c.relink(this, owner);
}

std::uint64_t Component::total_size() const {
  std::uint64_t p = 1;
  for (std::uint64_t s : size_) p *= s;
  return p;
}

// Destroying a Component does not free its buffer, so this must run before a child is dropped for
// good. The pointer is cleared, so a second call on the same object frees nothing.
void Component::dealloc_recursive() {
  for (Component& c : child) c.dealloc_recursive();
  if (values_) type_->dealloc(values_, allocated_);
  values_ = nullptr;
}

// With capacities {4, 5}, indices {2, 3} give 2 * 5 + 3 = 13. The outermost capacity is only ever
// multiplied by zero, so it does not influence any offset.
std::uint64_t Component::compute_offset(const std::uint64_t* indices) const {
  std::uint64_t off = 0;
  for (std::size_t k = 0; k < size_.size(); ++k) off = off * cap_[k] + indices[k];
  return off;
}

// Strides and length count elements, not bytes; the type's byte size scales them here.
void Component::move2d_value(void* target, std::uint64_t target_stride, const void* source,
                             std::uint64_t source_stride, std::uint64_t rows, std::uint64_t length) const {
  const std::size_t b = type_->bytes();
  for (std::uint64_t r = 0; r < rows; ++r)
    type_->copy(static_cast<char*>(target) + r * target_stride * b,
                static_cast<const char*>(source) + r * source_stride * b, length);
}

int Component::relayout(const std::vector<std::uint64_t>& new_cap, const std::vector<std::size_t>& src_dim) {
  const std::uint64_t count = capacity_product(new_cap, type_->bytes());
  if (count == 0) return -32;
  const std::size_t r = new_cap.size();
  // Without values there is no buffer to move, so only the shape and the element count are
  // updated.
  if (!type_->has_values()) {
    std::vector<std::uint64_t> nsz(r);
    for (std::size_t j = 0; j < r; ++j) nsz[j] = size_[src_dim[j]];
    size_ = std::move(nsz);
    cap_ = new_cap;
    allocated_ = count;
    return 0;
  }
  // Allocating before any member changes means a failure leaves this component as it was.
  void* fresh = type_->alloc(count);
  if (!fresh) return -32;
  const std::size_t old_r = cap_.size();
  const std::size_t b = type_->bytes();
  // New sizes: the old size of the source dimension (removed ones were set to 1).
  std::vector<std::uint64_t> nsize(r), nstride(r), ostride(old_r);
  for (std::size_t j = 0; j < r; ++j) nsize[j] = size_[src_dim[j]];
  // Strides are running products from the last dimension outwards. Capacities {2, 3} growing to
  // {2, 5} change the strides from {3, 1} to {5, 1}, so row 1 moves from offset 3 to offset 5.
  std::uint64_t s = 1;
  for (std::size_t j = r; j > 0; --j) {
    nstride[j - 1] = s;
    s *= new_cap[j - 1];
  }
  s = 1;
  for (std::size_t k = old_r; k > 0; --k) {
    ostride[k - 1] = s;
    s *= cap_[k - 1];
  }
  // Offsets stay equal only if the order is the same and no capacity but the outermost differs.
  bool identity = r == old_r;
  for (std::size_t j = 0; identity && j < r; ++j)
    identity = src_dim[j] == j && (j == 0 || new_cap[j] == cap_[j]);
  char* dst = static_cast<char*>(fresh);
  const char* src = static_cast<const char*>(values_);
  if (r == 0 || identity) {
    // Growing the outermost capacity moves nothing: copy the old buffer whole.
    type_->copy(dst, src, std::min<std::uint64_t>(allocated_, count));
  } else {
    // If the last dimension is the same one before and after, its elements are contiguous in both
    // buffers and go over as one run; otherwise elements are copied one by one.
    const bool runs = src_dim[r - 1] == old_r - 1;
    const std::size_t outer = runs ? r - 1 : r;
    const std::uint64_t run = runs ? nsize[r - 1] : 1;
    std::vector<std::uint64_t> idx(r, 0);
    for (;;) {
      std::uint64_t no = 0, oo = 0;
      for (std::size_t j = 0; j < outer; ++j) {
        no += idx[j] * nstride[j];
        oo += idx[j] * ostride[src_dim[j]];
      }
      type_->copy(dst + no * b, src + oo * b, run);
      // Steps the index tuple like an odometer, last outer dimension first. When index 0 wraps, j
      // becomes npos and the loop ends. With no outer dimension the single run was everything.
      std::size_t j = outer;
      while (j > 0) {
        --j;
        if (++idx[j] < nsize[j]) break;
        idx[j] = 0;
        if (j == 0) {
          j = npos;
          break;
        }
      }
      if (outer == 0 || j == npos) break;
    }
  }
  type_->dealloc(values_, allocated_);
  values_ = fresh;
  allocated_ = count;
  std::vector<std::uint64_t> nsz(r);
  for (std::size_t j = 0; j < r; ++j) nsz[j] = size_[src_dim[j]];
  size_ = std::move(nsz);
  cap_ = new_cap;
  return 0;
}

int Component::private_set_capacity(std::size_t dimension, std::uint64_t old_capacity,
                                    std::uint64_t new_capacity) {
  std::vector<std::uint64_t> nc = cap_;
  std::vector<std::size_t> src(cap_.size());
  for (std::size_t j = 0; j < src.size(); ++j) src[j] = j;
  // relayout takes the old strides from cap_, so the old capacity has to stand there even if the
  // caller has already stored the new one.
  cap_[dimension] = old_capacity;
  nc[dimension] = new_capacity;
  return relayout(nc, src);
}

// New dimensions have size and capacity 1, which leaves the element count and the other strides
// alone, so no buffer moves.
void Component::insert_dims(std::size_t pos, std::size_t n, bool additional) {
  size_.insert(size_.begin() + static_cast<std::ptrdiff_t>(pos), n, 1);
  cap_.insert(cap_.begin() + static_cast<std::ptrdiff_t>(pos), n, 1);
  if (!additional) irank_ += n;
  // Even an additional dimension of this component is an inherited one for its children, hence
  // false.
  for (Component& c : child) c.insert_dims(pos, n, false);
}

int Component::remove_dims(std::size_t pos, std::size_t n) {
  bool moves = false;
  for (std::size_t k = pos; k < pos + n; ++k) {
    // Only index 0 along the removed dimensions survives.
    size_[k] = 1;
    // Dropping a dimension of capacity 1 shifts no offset, so erasing the two vector entries is
    // then enough.
    moves = moves || cap_[k] != 1;
  }
  std::size_t removed_inherited = 0;
  // Counted separately because the range may straddle the border: with inherited rank 2, removing
  // positions 1 and 2 lowers it by one.
  for (std::size_t k = pos; k < pos + n; ++k)
    if (k < irank_) ++removed_inherited;
  if (moves) {
    std::vector<std::uint64_t> nc;
    std::vector<std::size_t> src;
    for (std::size_t k = 0; k < cap_.size(); ++k) {
      if (k >= pos && k < pos + n) continue;
      nc.push_back(cap_[k]);
      src.push_back(k);
    }
    if (int st = relayout(nc, src)) return st;
  } else {
    size_.erase(size_.begin() + static_cast<std::ptrdiff_t>(pos),
                size_.begin() + static_cast<std::ptrdiff_t>(pos + n));
    cap_.erase(cap_.begin() + static_cast<std::ptrdiff_t>(pos),
               cap_.begin() + static_cast<std::ptrdiff_t>(pos + n));
  }
  irank_ -= removed_inherited;
  for (Component& c : child)
    if (int st = c.remove_dims(pos, n)) return st;
  return 0;
}

int Component::move_dim(std::size_t from, std::size_t to) {
  if (from == to) return 0;
  // A dimension of capacity 1 adds nothing to the strides, so it can change places without
  // touching the buffer.
  if (cap_[from] != 1) {
    std::vector<std::size_t> src(cap_.size());
    for (std::size_t j = 0; j < src.size(); ++j) src[j] = j;
    const std::size_t moved = src[from];
    src.erase(src.begin() + static_cast<std::ptrdiff_t>(from));
    // Moving 0 to 2 among three dimensions turns {0, 1, 2} into {1, 2, 0}, the old dimension for
    // each new one.
    src.insert(src.begin() + static_cast<std::ptrdiff_t>(to), moved);
    std::vector<std::uint64_t> nc(cap_.size());
    for (std::size_t j = 0; j < src.size(); ++j) nc[j] = cap_[src[j]];
    if (int st = relayout(nc, src)) return st;
  } else {
    const std::uint64_t s = size_[from];
    size_.erase(size_.begin() + static_cast<std::ptrdiff_t>(from));
    size_.insert(size_.begin() + static_cast<std::ptrdiff_t>(to), s);
    cap_.erase(cap_.begin() + static_cast<std::ptrdiff_t>(from));
    cap_.insert(cap_.begin() + static_cast<std::ptrdiff_t>(to), 1);
  }
  for (Component& c : child)
    if (int st = c.move_dim(from, to)) return st;
  return 0;
}

namespace {
std::uint64_t planned_capacity(std::uint64_t cap, std::uint64_t old_size, std::uint64_t size, bool exact) {
  if (size <= cap) return cap;
  // An exact request on a dimension still at size 1 gets no spare room: from capacity 1, size 5
  // gives 5 when exact and 15 otherwise.
  return exact && old_size == 1 ? size : grown_capacity(cap, size);
}
}  // namespace

// Checks the whole subtree without changing it, since a child with more dimensions or a wider type
// can overflow where its parent does not.
bool Component::capacity_fits(std::size_t k, std::uint64_t size) const {
  // size is the requested size; each component plans its own capacity.
  std::vector<std::uint64_t> nc = cap_;
  nc[k] = std::max(nc[k], size);
  if (capacity_product(nc, type_->bytes()) == 0) return false;
  for (const Component& c : child)
    if (!c.capacity_fits(k, size)) return false;
  return true;
}

// Shrinking keeps capacity and buffer, so only growth past the capacity moves values. Size 0 is
// refused.
int Component::set_dim_size(std::size_t k, std::uint64_t size, bool exact) {
  if (k >= size_.size() || size == 0) return -32;
  const std::uint64_t nc = planned_capacity(cap_[k], size_[k], size, exact);
  if (nc != cap_[k]) {
    std::vector<std::uint64_t> caps = cap_;
    caps[k] = nc;
    std::vector<std::size_t> src(cap_.size());
    for (std::size_t j = 0; j < src.size(); ++j) src[j] = j;
    if (int st = relayout(caps, src)) return st;
  }
  // Set only after relayout, which uses the old size to decide how many elements to copy.
  size_[k] = size;
  for (Component& c : child)
    if (int st = c.set_dim_size(k, size, exact)) return st;
  return 0;
}

int Component::set_dim_capacity(std::size_t k, std::uint64_t capacity) {
  if (k >= cap_.size()) return -32;
  // A capacity below the current size is raised to it, so no element in use is cut off.
  capacity = std::max(capacity, size_[k]);
  if (capacity == cap_[k]) return 0;
  return private_set_capacity(k, cap_[k], capacity) == 0 ? (cap_[k] = capacity, 0) : -32;
}

void Component::set_inherited_rank(std::size_t rank) {
  // New inherited dimensions go behind the existing inherited ones and before the additional ones;
  // shrinking takes the last inherited ones.
  if (rank > irank_) insert_dims(irank_, rank - irank_, false);
  else if (rank < irank_) remove_dims(rank, irank_ - rank);
}

int Component::set_inherited_size(std::size_t i, std::uint64_t size, bool exact) {
  if (i >= irank_) return -32;
  if (!capacity_fits(i, size)) return -32;
  return set_dim_size(i, size, exact);
}

int Component::move_inherited_size(std::size_t from, std::size_t to) {
  // Only a dimension of size 1 may change places.
  if (from >= irank_ || to >= irank_ || size_[from] != 1) return -32;
  return move_dim(from, to);
}

int Component::set_inherited_capacity(std::size_t i, std::uint64_t capacity) {
  if (i >= irank_) return -32;
  return set_dim_capacity(i, capacity);
}

int Component::set_additional_rank(std::size_t rank) {
  // Additional dimensions are added and removed at the end of the combined list.
  const std::size_t cur = size_.size() - irank_;
  if (rank > cur) insert_dims(size_.size(), rank - cur, true);
  else if (rank < cur) return remove_dims(irank_ + rank, cur - rank);
  return 0;
}

int Component::set_additional_size(std::size_t i, std::uint64_t size, bool exact) {
  if (irank_ + i >= size_.size()) return -32;
  if (!capacity_fits(irank_ + i, size)) return -32;
  return set_dim_size(irank_ + i, size, exact);
}

int Component::move_additional_size(std::size_t from, std::size_t to) {
  const std::size_t a = size_.size() - irank_;
  if (from >= a || to >= a || size_[irank_ + from] != 1) return -32;
  return move_dim(irank_ + from, irank_ + to);
}

int Component::set_additional_capacity(std::size_t i, std::uint64_t capacity) {
  if (irank_ + i >= size_.size()) return -32;
  return set_dim_capacity(irank_ + i, capacity);
}

void Component::recompute_inherited_sizes() {
  std::vector<std::uint64_t> target;
  // A child inherits the parent's full sizes, additional ones included; a top component takes the
  // array's sizes, and one with neither ends with inherited rank 0.
  if (parent) target = parent->size_;
  else if (array) target = array->sizes;
  // The rank comes first because set_dim_size refuses positions that do not exist. For target {3,
  // 4} on a new component, two dimensions of size 1 appear and then grow to exactly 3 and 4.
  set_inherited_rank(target.size());
  for (std::size_t k = 0; k < target.size(); ++k) set_dim_size(k, target[k], true);
}

int Component::resize_components(std::size_t count) {
  if (count > 0 && type_ != Type_aggregate) return -31;
  if (count < child.size()) {
    // Buffers must be released before the vector drops the components that point to them.
    for (std::size_t i = count; i < child.size(); ++i) child[i].dealloc_recursive();
    child.resize(count);
  } else if (count > child.size()) {
    const std::size_t old = child.size();
    child.resize(count);
    for (std::size_t i = old; i < count; ++i) {
      // The parent pointer has to be set before the sizes are recomputed, as they are read through
      // it.
      child[i].parent = this;
      child[i].array = array;
      child[i].recompute_inherited_sizes();
    }
  }
  // The vector may have moved surviving children too, so the whole subtree is linked again.
  relink(parent, array);
  if (array) array->clear_flat_list();
  return 0;
}

int Component::set_type(const Type* type) {
  if (!type) return -31;
  if (type == type_) return 0;
  if (!child.empty() && type != Type_aggregate) return -31;
  void* fresh = nullptr;
  if (type->has_values()) {
    // The element count stays the same, but a wider type may push the byte total over the limit.
    if (capacity_product(cap_, type->bytes()) == 0) return -32;
    fresh = type->alloc(allocated_);
    if (!fresh) return -32;
  }
  // The old buffer goes back through the old type, so this must precede the change of type_. The
  // new one already exists, so a failed allocation has changed nothing.
  if (values_) type_->dealloc(values_, allocated_);
  values_ = fresh;
  type_ = type;
  return 0;
}

}  // namespace EDI
