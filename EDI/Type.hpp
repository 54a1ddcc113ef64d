// EDI/Type.hpp — value types of EDI components: name, numeric id, element
// size, buffer allocation, copying, ordering and the text form of elements.
// The twelve types exist from program start; the registry is read-only after.
// Thread contract: find/vec and the type operations only read shared state and
// may be called from any thread once start-up is over; everything else in the
// EDI library is main-thread only.
#pragma once
#include <complex>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/utf8_check.hpp"

namespace EDI {

class MultiIterator;

// Marker element of the types without values (void, structure).
struct NoElement {};

class Type {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // Registers the type under its name and at its id (npos: the next free id).
  Type(const std::string& name, std::size_t id, bool copy_flag, std::size_t bytes);
  Type(const Type&) = delete;
  Type& operator=(const Type&) = delete;
  virtual ~Type();

  // How much of a piece of value text can be scanned now (npos: none yet).
  virtual std::size_t find_token_len(const char* text, std::size_t len) const;
  // Reads values from text[0, len) into the iterator's positions; count 0 reads
  // at most one value and returns the characters consumed, else values read.
  virtual std::size_t scan(const char* text, std::size_t len, MultiIterator& it, std::size_t count,
                           std::size_t byte_offset) const = 0;
  // Appends count elements, each after a blank; returns the number written.
  virtual std::size_t print(std::string& out, const void* elements, std::size_t count) const = 0;
  // A buffer of count elements (nullptr for the types without values or when
  // memory runs out); numbers start at zero, strings empty.
  virtual void* alloc(std::size_t count) const = 0;
  virtual void dealloc(void* buffer, std::size_t count) const = 0;
  // Copies count elements; overlapping ranges are safe.
  virtual void copy(void* target, const void* source, std::size_t count) const;
  virtual bool less(const void* a, const void* b) const = 0;

  const std::string& get_name() const { return name_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t id() const { return id_; }
  bool copy_flag() const { return copy_; }
  bool has_values() const { return bytes_ != 0; }

  static const Type* find(const std::string& name);        // exact name, or nullptr
  static const std::vector<const Type*>& vec();           // indexed by id

 private:
  std::string name_;
  std::size_t bytes_;
  std::size_t id_;
  bool copy_;
};

template <class T>
class TypeIntrinsic final : public Type {
 public:
  std::size_t find_token_len(const char* text, std::size_t len) const override;
  std::size_t scan(const char* text, std::size_t len, MultiIterator& it, std::size_t count,
                   std::size_t byte_offset) const override;
  std::size_t print(std::string& out, const void* elements, std::size_t count) const override;
  void* alloc(std::size_t count) const override;
  void dealloc(void* buffer, std::size_t count) const override;
  void copy(void* target, const void* source, std::size_t count) const override;
  bool less(const void* a, const void* b) const override;
  static const TypeIntrinsic& value();  // the single instance

 private:
  TypeIntrinsic(const char* name, std::size_t id);
};

class TypeAggregate final : public Type {
 public:
  std::size_t find_token_len(const char* text, std::size_t len) const override;
  std::size_t scan(const char* text, std::size_t len, MultiIterator& it, std::size_t count,
                   std::size_t byte_offset) const override;
  std::size_t print(std::string& out, const void* elements, std::size_t count) const override;
  void* alloc(std::size_t count) const override;
  void dealloc(void* buffer, std::size_t count) const override;
  bool less(const void* a, const void* b) const override;
  static const TypeAggregate& value();

 private:
  TypeAggregate();
};

extern const Type* const Type_void;       // 0
extern const Type* const Type_bool;       // 1
extern const Type* const Type_char;       // 2
extern const Type* const Type_string;     // 3
extern const Type* const Type_short;      // 4
extern const Type* const Type_int;        // 5
extern const Type* const Type_long;       // 6
extern const Type* const Type_float;      // 7
extern const Type* const Type_double;     // 8
extern const Type* const Type_complex;    // 9
extern const Type* const Type_dcomplex;   // 10
extern const Type* const Type_aggregate;  // 11 "structure"

extern const std::string domain_struct_tuples;          // "ListOfTuples"
extern const std::string domain_struct_cartesian_prod;  // "CartesianProduct"

// The type of an element kind handled by set_value/get_value.
template <class T> const Type* type_of();
template <> inline const Type* type_of<bool>() { return Type_bool; }
template <> inline const Type* type_of<char>() { return Type_char; }
template <> inline const Type* type_of<std::int16_t>() { return Type_short; }
template <> inline const Type* type_of<std::int32_t>() { return Type_int; }
template <> inline const Type* type_of<std::int64_t>() { return Type_long; }
template <> inline const Type* type_of<float>() { return Type_float; }
template <> inline const Type* type_of<double>() { return Type_double; }
template <> inline const Type* type_of<std::complex<float>>() { return Type_complex; }
template <> inline const Type* type_of<std::complex<double>>() { return Type_dcomplex; }
template <> inline const Type* type_of<std::string>() { return Type_string; }

// Text of a string value as the string scan reads it: '%', '"', control
// bytes other than tab and line feed, and bytes that are no XML character in
// UTF-8 become '%' and two upper-case hex digits; decode_percent reverses
// every '%' followed by two hex digits.
std::string encode_percent(const std::string& s);
std::string decode_percent(const std::string& s);
// Length of the UTF-8 sequence at s[i] when it is a character XML allows, else 0.
using vexil::core::xml_char_length;

// Shortest general form (16 or 17 significant digits) that reads back to the
// same value: for a double by strtod, for a float by strtod rounded to float.
void append_double(std::string& out, double v);
void append_float(std::string& out, float v);

}  // namespace EDI
