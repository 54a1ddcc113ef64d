// EDI/MultiIterator.hpp — iterators over a box of one component (first index
// inclusive, end index exclusive per dimension), in memory order or, for
// DomainIterator, in the order of a list of domain names.
// Thread contract: main-thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "EDI/MultiArray.hpp"

namespace EDI {

class Variable;

class const_MultiIterator {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  const_MultiIterator() = default;
  // The whole component (looked up by number when component is nullptr).
  const_MultiIterator(MultiArray& array, std::size_t number, Component* component);
  template <class Index>
  const_MultiIterator(MultiArray& array, const Index* first, const Index* end, const Index* current,
                      std::size_t number, Component* component) {
    assign(array, first, end, current, number, component);
  }
  virtual ~const_MultiIterator() = default;

  template <class Index>
  void assign(MultiArray& array, const Index* first, const Index* end, const Index* current,
              std::size_t number, Component* component);
  void assign_whole(MultiArray& array, std::size_t number, Component* component);

  bool sanity_check();
  void compute_offset();
  const_MultiIterator& operator++();
  void advance();  // to the start of the next run of the fastest dimension
  void rewind();   // to the last element of the previous run

  bool at_end() const { return end_; }
  bool good() const { return good_; }
  std::uint64_t offset() const { return offset_; }
  std::uint64_t array_len() const { return array_len_; }
  // Elements from the current one to the end of its run.
  std::uint64_t run_length() const;
  const Type* type() const { return type_; }
  void* values() const { return values_; }
  Component* component() const { return component_; }
  // Whether the element at the current offset may be stored or read.
  bool writable() const { return good_ && !end_ && values_ && offset_ < array_len_; }
  void* element() const { return static_cast<char*>(values_) + offset_ * type_->bytes(); }

  std::vector<std::uint64_t> begin_i_, end_i_, index_i_, stride_;
  std::uint64_t offset_ = 0;
  std::uint64_t array_len_ = 0;

 protected:
  void finish_assign(MultiArray& array, std::size_t number, Component* component);
  // Odometer over a dimension order (entry order[j], last entry fastest).
  void step_forward(const std::vector<std::size_t>& order);
  void step_backward(const std::vector<std::size_t>& order);
  void advance_in(const std::vector<std::size_t>& order);
  void rewind_in(const std::vector<std::size_t>& order);

  const Type* type_ = Type_void;
  void* values_ = nullptr;
  MultiArray* array_ = nullptr;
  Component* component_ = nullptr;
  bool end_ = true;
  bool good_ = false;
};

class MultiIterator : public const_MultiIterator {
 public:
  using const_MultiIterator::const_MultiIterator;
};

class DomainIterator : public MultiIterator {
 public:
  DomainIterator() = default;
  // Indices in the order of the names; one name per dimension of the
  // component. A name the variable lacks, or a dimension named twice or not
  // at all, leaves the iterator bad (good() false, at_end() true).
  void assign(Variable& variable, const std::vector<std::string>& names, const std::int32_t* first,
              const std::int32_t* end, const std::int32_t* current, std::size_t number);
  DomainIterator& operator++();
  DomainIterator& operator--();
  void advance();
  void rewind();
  // Whether runs are contiguous (the last name is the fastest dimension).
  bool contiguous() const;
  std::vector<std::size_t> order;
};

}  // namespace EDI
