// EDI/MultiIterator.cpp — box walks over one component.
#include "EDI/MultiIterator.hpp"

#include <algorithm>

#include "EDI/Variable.hpp"

namespace EDI {

// Walks a rectangular box of one component, keeping the multi-dimensional index and the matching
// flat offset in step. The assign functions fill the begin, end and index vectors and finish in
// finish_assign, which derives the strides, checks the box and sets good_ and end_. Steps then
// move like an odometer and adjust offset_ by strides instead of recomputing it. DomainIterator
// first turns domain names into a dimension order and hands that to the same steps. Until an
// iterator is assigned, end_ is true and steps do nothing.
const_MultiIterator::const_MultiIterator(MultiArray& array, std::size_t number, Component* component) {
  assign_whole(array, number, component);
}

// A component passed in wins over number. A dimension of size 0 leaves no valid index, so an empty
// component ends up with good() false and at_end() true, while rank 0 counts as one element at
// offset 0.
void const_MultiIterator::assign_whole(MultiArray& array, std::size_t number, Component* component) {
  if (!component && number < array.size_components()) component = &array.get_component(number);
  const std::size_t r = component ? component->get_rank() : 0;
  begin_i_.assign(r, 0);
  index_i_.assign(r, 0);
  end_i_.resize(r);
  for (std::size_t k = 0; k < r; ++k) end_i_[k] = component->get_size(k);
  finish_assign(array, number, component);
}

// Each of first, end and current must hold one entry per dimension of the component; with rank 0
// none is read.
template <class Index>
void const_MultiIterator::assign(MultiArray& array, const Index* first, const Index* end,
                                 const Index* current, std::size_t number, Component* component) {
  if (!component && number < array.size_components()) component = &array.get_component(number);
  const std::size_t r = component ? component->get_rank() : 0;
  begin_i_.resize(r);
  end_i_.resize(r);
  index_i_.resize(r);
  bool negative = false;
  for (std::size_t k = 0; k < r; ++k) {
    if constexpr (std::is_signed_v<Index>) negative = negative || first[k] < 0 || end[k] < 0 || current[k] < 0;
    begin_i_[k] = static_cast<std::uint64_t>(first[k]);
    end_i_[k] = static_cast<std::uint64_t>(end[k]);
    index_i_[k] = static_cast<std::uint64_t>(current[k]);
  }
  finish_assign(array, number, component);
  // Applied last because finish_assign sets both flags itself.
  if (negative) {
    good_ = false;
    end_ = true;
  }
}

// The template body lives in this source, so only these two index types can be linked from
// elsewhere.
template void const_MultiIterator::assign<std::uint64_t>(MultiArray&, const std::uint64_t*, const std::uint64_t*,
                                                         const std::uint64_t*, std::size_t, Component*);
template void const_MultiIterator::assign<std::int32_t>(MultiArray&, const std::int32_t*, const std::int32_t*,
                                                        const std::int32_t*, std::size_t, Component*);

void const_MultiIterator::finish_assign(MultiArray& array, std::size_t, Component* component) {
  array_ = &array;
  component_ = component;
  if (!component) {
    type_ = Type_void;
    values_ = nullptr;
    array_len_ = 0;
    good_ = false;
    end_ = true;
    return;
  }
  type_ = component->get_type();
  // Address and length are copies; once the component's buffer is replaced, the iterator must be
  // assigned again.
  values_ = component->values();
  array_len_ = values_ ? component->allocated() : 0;
  const std::size_t r = component->get_rank();
  stride_.resize(r);
  std::uint64_t s = 1;
  // Strides follow capacity, not size: sizes 2 x 3 within capacities 4 x 5 give strides 5 and 1,
  // so element (1,2) is at offset 7.
  for (std::size_t k = r; k > 0; --k) {
    stride_[k - 1] = s;
    s *= component->get_capacity(k - 1);
  }
  end_ = false;
  good_ = sanity_check();
  if (good_) compute_offset();
  else end_ = true;
}

bool const_MultiIterator::sanity_check() {
  if (!component_ || begin_i_.size() != component_->get_rank()) return false;
  for (std::size_t k = 0; k < begin_i_.size(); ++k) {
    if (!(begin_i_[k] <= index_i_[k] && index_i_[k] < end_i_[k] && end_i_[k] <= component_->get_size(k)))
      return false;
  }
  return true;
}

// Needed after index_i_ is changed by hand, since steps only add differences to offset_.
void const_MultiIterator::compute_offset() {
  offset_ = 0;
  for (std::size_t k = 0; k < index_i_.size(); ++k) offset_ += index_i_[k] * stride_[k];
}

std::uint64_t const_MultiIterator::run_length() const {
  if (index_i_.empty()) return 1;
  return end_i_.back() - index_i_.back();
}

// With a box of 2 x 3 and strides 5 and 1, the step from (0,2) wraps the last index, taking the
// offset from 2 back to 0, then carries to (1,0) at offset 5.
void const_MultiIterator::step_forward(const std::vector<std::size_t>& order) {
  const std::size_t r = index_i_.size();
  for (std::size_t j = r; j > 0; --j) {
    const std::size_t k = order.empty() ? j - 1 : order[j - 1];
    offset_ += stride_[k];
    if (++index_i_[k] < end_i_[k]) return;
    index_i_[k] = begin_i_[k];
    offset_ -= (end_i_[k] - begin_i_[k]) * stride_[k];
  }
  // All indices are back at begin here, so only end_ tells this state from a fresh start.
  end_ = true;
}

void const_MultiIterator::step_backward(const std::vector<std::size_t>& order) {
  const std::size_t r = index_i_.size();
  for (std::size_t j = r; j > 0; --j) {
    const std::size_t k = order.empty() ? j - 1 : order[j - 1];
    if (index_i_[k] > begin_i_[k]) {
      --index_i_[k];
      offset_ -= stride_[k];
      return;
    }
    // Borrow: (1,0) at offset 5 becomes (1,2) at offset 7, then the next slower dimension drops to
    // give (0,2) at offset 2.
    index_i_[k] = end_i_[k] - 1;
    offset_ += (end_i_[k] - 1 - begin_i_[k]) * stride_[k];
  }
  end_ = true;
}

const_MultiIterator& const_MultiIterator::operator++() {
  if (end_) return *this;
  static const std::vector<std::size_t> natural;
  step_forward(natural);
  return *this;
}

void const_MultiIterator::advance() { advance_in(std::vector<std::size_t>()); }
void const_MultiIterator::rewind() { rewind_in(std::vector<std::size_t>()); }

void const_MultiIterator::advance_in(const std::vector<std::size_t>& order) {
  if (end_) return;
  if (index_i_.empty()) {
    end_ = true;
    return;
  }
  // Jumping to the last element of the run lets one ordinary step do the carry into the next run.
  const std::size_t k = index_i_.size() - 1;
  offset_ += (end_i_[k] - 1 - index_i_[k]) * stride_[k];
  index_i_[k] = end_i_[k] - 1;
  step_forward(order);
}

void const_MultiIterator::rewind_in(const std::vector<std::size_t>& order) {
  if (end_) return;
  if (index_i_.empty()) {
    end_ = true;
    return;
  }
  const std::size_t k = index_i_.size() - 1;
  offset_ -= (index_i_[k] - begin_i_[k]) * stride_[k];
  index_i_[k] = begin_i_[k];
  step_backward(order);
}

void DomainIterator::assign(Variable& variable, const std::vector<std::string>& names,
                            const std::int32_t* first, const std::int32_t* end, const std::int32_t* current,
                            std::size_t number) {
  Component* c = number < variable.size_components() ? &variable.get_component(number) : nullptr;
  const std::size_t r = c ? c->get_rank() : 0;
  order.clear();
  bool ok = c && names.size() == r;
  std::vector<bool> seen(r, false);
  for (std::size_t j = 0; ok && j < r; ++j) {
    const std::size_t k = variable.find_domain(names[j]);
    // With as many names as dimensions and no repeats, order is a permutation, so each dimension
    // gets its bounds below.
    ok = k < r && !seen[k];
    if (ok) {
      seen[k] = true;
      order.push_back(k);
    }
  }
  if (!ok) {
    order.clear();
    std::vector<std::int32_t> z(r, 0);
    const_MultiIterator::assign(variable, z.data(), z.data(), z.data(), number, c);
    // Set explicitly because a rank 0 component given surplus names would pass sanity_check.
    good_ = false;
    end_ = true;
    return;
  }
  std::vector<std::int32_t> f(r), e(r), i(r);
  // Arguments come in name order and are stored in dimension order: with order {1,0}, first {4,7}
  // becomes f {7,4}.
  for (std::size_t j = 0; j < r; ++j) {
    f[order[j]] = first[j];
    e[order[j]] = end[j];
    i[order[j]] = current[j];
  }
  const_MultiIterator::assign(variable, f.data(), e.data(), i.data(), number, c);
}

DomainIterator& DomainIterator::operator++() {
  if (!end_) step_forward(order);
  return *this;
}

DomainIterator& DomainIterator::operator--() {
  if (!end_) step_backward(order);
  return *this;
}

bool DomainIterator::contiguous() const {
  return order.empty() || order.back() == index_i_.size() - 1;
}

void DomainIterator::advance() {
  // If another dimension is fastest, neighbours in name order are not adjacent in memory, so a run
  // is a single element.
  if (contiguous()) advance_in(order);
  else ++*this;
}

void DomainIterator::rewind() {
  if (contiguous()) rewind_in(order);
  else --*this;
}

}  // namespace EDI
