// EDI/Type.cpp — the twelve value types, their registry and text forms.
#include "EDI/Type.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "EDI/MultiIterator.hpp"

namespace EDI {

namespace {
// Keeps the registry of value types and converts their elements between memory and text.
// Constructing a Type enters it in two shared tables, by name and by id, and its destructor takes
// it out; the Type_ constants trigger this at start-up through the value() functions. For input,
// find_token_len tells how much of a piece of text ends on whole values, and scan parses values
// with read_one and stores them through an iterator. For output, print appends elements with
// print_one. Strings are percent-encoded and floating values get enough digits, so that printed
// text can be read back.
std::map<std::string, const Type*>& name_map() {
  static std::map<std::string, const Type*> m;
  return m;
}
// A function-local static, like the name map, exists from its first use, so a type built during
// static initialisation can register whatever the order. Unused ids hold nullptr, which readers of
// vec() must expect.
std::vector<const Type*>& id_table() {
  static std::vector<const Type*> v;
  return v;
}

// The four white-space characters of XML; they decide where text may be cut between pieces.
bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
// Adds the two further characters that strtoll and strtod skip as white space.
bool is_space(char c) { return is_blank(c) || c == '\v' || c == '\f'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One number token from [p, end): white space skipped as strtol does, the
// whole token (up to the next white space or end) copied so that the parse
// never reads past end. Advances p past the token; false when the token is
// not a number whole (nothing read, or characters left over as in "1.5x").
template <class F>
bool read_token(const char*& p, const char* end, F convert) {
  // Work on a copy of p, so that a failed read leaves the caller's position where it was.
  const char* q = p;
  while (q < end && is_space(*q)) ++q;
  if (q >= end) return false;
  std::size_t n = 0;
  while (q + n < end && !is_space(q[n])) ++n;
  char small[128];
  std::string large;
  char* buf = small;
  // Up to 127 characters fit in small with their terminator; a longer token goes to the string,
  // whose data() is terminated too.
  if (n >= sizeof small) {
    large.assign(q, n);
    buf = large.data();
  } else {
    std::memcpy(small, q, n);
    small[n] = '\0';
  }
  char* stop = buf;
  convert(buf, &stop);
  if (stop != buf + n) return false;
  p = q + n;
  return true;
}

// Base 0 lets the prefix choose the radix: "0x1F" gives 31 and "010" gives 8.
bool read_long(const char*& p, const char* end, long long& v) {
  return read_token(p, end, [&](const char* b, char** s) { v = std::strtoll(b, s, 0); });
}
bool read_double(const char*& p, const char* end, double& v) {
  return read_token(p, end, [&](const char* b, char** s) { v = std::strtod(b, s); });
}

template <class T> bool read_one(const char*& p, const char* end, T& v);
// Any nonzero integer is true, so "2" reads as true and prints back as 1; the words "true" and
// "false" are not numbers and fail.
template <> bool read_one(const char*& p, const char* end, bool& v) {
  long long x;
  if (!read_long(p, end, x)) return false;
  v = x != 0;
  return true;
}
template <class T>
requires std::is_integral_v<T>
bool read_int(const char*& p, const char* end, T& v) {
  long long x;
  if (!read_long(p, end, x)) return false;
  v = static_cast<T>(x);
  return true;
}
// A char travels as its number: "65" gives 'A', and the letter A itself is rejected.
template <> bool read_one(const char*& p, const char* end, char& v) { return read_int(p, end, v); }
template <> bool read_one(const char*& p, const char* end, std::int16_t& v) { return read_int(p, end, v); }
template <> bool read_one(const char*& p, const char* end, std::int32_t& v) { return read_int(p, end, v); }
template <> bool read_one(const char*& p, const char* end, std::int64_t& v) { return read_int(p, end, v); }
template <> bool read_one(const char*& p, const char* end, float& v) {
  double x;
  if (!read_double(p, end, x)) return false;
  v = static_cast<float>(x);
  return true;
}
template <> bool read_one(const char*& p, const char* end, double& v) { return read_double(p, end, v); }
// Real part first. If the second number fails, p has already passed the first, so callers must not
// go on from p after a false return.
template <> bool read_one(const char*& p, const char* end, std::complex<float>& v) {
  double re, im;
  if (!read_double(p, end, re) || !read_double(p, end, im)) return false;
  v = {static_cast<float>(re), static_cast<float>(im)};
  return true;
}
template <> bool read_one(const char*& p, const char* end, std::complex<double>& v) {
  double re, im;
  if (!read_double(p, end, re) || !read_double(p, end, im)) return false;
  v = {re, im};
  return true;
}
// Anything before the opening quote is skipped. A quote inside the value is written as %22, so the
// next quote found is the closing one. Without both quotes in range the read fails and p stays
// put.
template <> bool read_one(const char*& p, const char* end, std::string& v) {
  const char* open = static_cast<const char*>(std::memchr(p, '"', end - p));
  if (!open) return false;
  const char* close = static_cast<const char*>(std::memchr(open + 1, '"', end - open - 1));
  if (!close) return false;
  v = decode_percent(std::string(open + 1, close));
  p = close + 1;
  return true;
}

template <class T> void print_one(std::string& out, const T& v);
template <> void print_one(std::string& out, const bool& v) { out += v ? " 1" : " 0"; }
template <class T>
void print_integer(std::string& out, long long v) {
  // The longest case, a blank and -9223372036854775808, takes 21 characters plus the terminator.
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, " %lld", v);
  out.append(buf, static_cast<std::size_t>(n));
}
// The cast makes byte 0xFF print as -1 whether or not plain char is signed on the platform.
template <> void print_one(std::string& out, const char& v) { print_integer<char>(out, static_cast<signed char>(v)); }
template <> void print_one(std::string& out, const std::int16_t& v) { print_integer<std::int16_t>(out, v); }
template <> void print_one(std::string& out, const std::int32_t& v) { print_integer<std::int32_t>(out, v); }
template <> void print_one(std::string& out, const std::int64_t& v) { print_integer<std::int64_t>(out, v); }
template <> void print_one(std::string& out, const float& v) { out += ' '; append_float(out, v); }
template <> void print_one(std::string& out, const double& v) { out += ' '; append_double(out, v); }
template <> void print_one(std::string& out, const std::complex<float>& v) {
  out += ' ';
  append_float(out, v.real());
  out += ' ';
  append_float(out, v.imag());
}
template <> void print_one(std::string& out, const std::complex<double>& v) {
  out += ' ';
  append_double(out, v.real());
  out += ' ';
  append_double(out, v.imag());
}
template <> void print_one(std::string& out, const std::string& v) {
  out += " \"";
  out += encode_percent(v);
  out += '"';
}

template <class T> constexpr bool is_complex_v = false;
template <class T> constexpr bool is_complex_v<std::complex<T>> = true;

template <class T> constexpr std::size_t element_bytes() {
  // sizeof an empty struct is not 0, so the case is spelled out; 0 is what makes has_values()
  // false and Type::copy do nothing.
  if constexpr (std::is_same_v<T, NoElement>) return 0;
  else return sizeof(T);
}
}  // namespace

std::string encode_percent(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    const std::size_t n = xml_char_length(s, i);
    // An invalid byte is encoded alone and the scan resumes at the next one. '%' must be encoded
    // too, or a literal %41 would come back as A. A carriage return is valid XML, but parsers turn
    // a literal one into a line feed. Example: 50%"x becomes 50%25%22x.
    if (n == 0 || c == '%' || c == '"' || c == '\r') {
      r += '%';
      r += hex[static_cast<unsigned char>(c) >> 4];
      r += hex[static_cast<unsigned char>(c) & 15];
      ++i;
    } else {
      r.append(s, i, n);
      i += n;
    }
  }
  return r;
}

std::string decode_percent(const std::string& s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A '%' without two hex digits after it is kept as it is, so "5%" stays "5%". Decoded output
    // is not looked at again: %2541 gives %41.
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      r += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return r;
}

// to_chars with a precision writes what printf's %.Ng writes; from_chars
// reads as strtod does (round to nearest), both without the locale.
void append_double(std::string& out, double v) {
  // At most 24 characters are needed: sign, 17 digits, point and an exponent such as e+308.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16);
  // NaN is unequal even to itself, so the read-back test would tell nothing.
  if (!std::isnan(v)) {
    double back = 0;
    std::from_chars(buf, r.ptr, back);
    // 0.1 survives with 16 digits, but the sum 0.1 + 0.2 would come out as 0.3 and so is written
    // again as 0.30000000000000004.
    if (back != v) r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  }
  out.append(buf, r.ptr);
}

void append_float(std::string& out, float v) {
  char buf[40];
  const double d = v;
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 16);
  if (!std::isnan(v)) {
    double back = 0;
    std::from_chars(buf, r.ptr, back);
    // Compared after rounding to float: 0.1f is written as 0.1000000014901161, which is not d as a
    // double but is v again as a float.
    if (static_cast<float>(back) != v) r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17);
  }
  out.append(buf, r.ptr);
}

// ---- Type ----

Type::Type(const std::string& name, std::size_t id, bool copy_flag, std::size_t bytes)
    : name_(name), bytes_(bytes), id_(id), copy_(copy_flag) {
  auto& v = id_table();
  // The next free id is the one past the table's end; gaps lower down are not filled.
  if (id_ == npos) id_ = v.size();
  if (v.size() <= id_) v.resize(id_ + 1, nullptr);
  // A later type with the same id or name takes over the entry.
  v[id_] = this;
  name_map()[name_] = this;
}

Type::~Type() {
  auto& m = name_map();
  auto it = m.find(name_);
  // Only entries that still point to this object are cleared, as another type may have taken them
  // over. The id slot is nulled rather than erased so that the other ids keep their index.
  if (it != m.end() && it->second == this) m.erase(it);
  auto& v = id_table();
  if (id_ < v.size() && v[id_] == this) v[id_] = nullptr;
}

// Cuts just after the last blank, because a number at the very end may continue in the next piece:
// "12 34 5" gives 6 and leaves the "5". Text with no blank gives npos.
std::size_t Type::find_token_len(const char* text, std::size_t len) const {
  for (std::size_t i = len; i > 0; --i)
    if (is_blank(text[i - 1])) return i;
  return npos;
}

void Type::copy(void* target, const void* source, std::size_t count) const {
  // The count test also keeps null pointers of empty buffers away from memmove. A byte copy suits
  // plain values only; strings are handled in TypeIntrinsic<T>::copy.
  if (count && bytes_) std::memmove(target, source, count * bytes_);
}

const Type* Type::find(const std::string& name) {
  auto& m = name_map();
  auto it = m.find(name);
  return it == m.end() ? nullptr : it->second;
}

const std::vector<const Type*>& Type::vec() { return id_table(); }

// ---- TypeIntrinsic ----

template <class T>
TypeIntrinsic<T>::TypeIntrinsic(const char* name, std::size_t id)
    : Type(name, id, std::is_same_v<T, std::string>, element_bytes<T>()) {}

template <class T>
std::size_t TypeIntrinsic<T>::find_token_len(const char* text, std::size_t len) const {
  if constexpr (std::is_same_v<T, NoElement>) {
    return len;
  } else if constexpr (std::is_same_v<T, std::string>) {
    // A blank may lie inside the quotes, so it marks no place to cut.
    return npos;
  } else if constexpr (is_complex_v<T>) {
    // Through the white space after the last complete pair of numbers.
    std::size_t tokens = 0, cut = npos;
    // In "1 2 3 4" the tokens 1, 2 and 3 have ended but only one pair is complete, so the cut is
    // 4, after "1 2 ". Cutting at the last blank would part 3 from its partner.
    std::size_t i = 0;
    while (i < len) {
      while (i < len && is_blank(text[i])) ++i;
      if (i >= len) break;
      while (i < len && !is_blank(text[i])) ++i;
      if (i >= len) break;  // token not yet ended
      ++tokens;
      if (tokens % 2 == 0) cut = i + 1;
    }
    return cut;
  } else {
    return Type::find_token_len(text, len);
  }
}

template <class T>
std::size_t TypeIntrinsic<T>::scan(const char* text, std::size_t len, MultiIterator& it, std::size_t count,
                                   std::size_t byte_offset) const {
  const char* p = text;
  const char* end = text + len;
  if constexpr (std::is_same_v<T, NoElement>) {
    // Types without values treat the whole text as consumed, or report no values read.
    return count == 0 ? len : 0;
  } else {
    // Single-value mode: the result is a character count, 0 meaning that nothing could be read.
    // The iterator is not moved, so stepping it is up to the caller.
    if (count == 0) {
      T v{};
      if (!read_one(p, end, v)) return 0;
      // A value with no place to go is dropped, yet its characters still count as consumed.
      // byte_offset is in bytes, not elements.
      if (it.writable()) *reinterpret_cast<T*>(static_cast<char*>(it.element()) + byte_offset) = v;
      return static_cast<std::size_t>(p - text);
    }
    std::size_t n = 0;
    // Stops at the first of: count reached, text used up, box finished, unreadable value or
    // unwritable position. The result n counts stored values only.
    while (n < count && p < end && !it.at_end()) {
      T v{};
      if (!read_one(p, end, v)) break;
      if (!it.writable()) break;
      *reinterpret_cast<T*>(static_cast<char*>(it.element()) + byte_offset) = v;
      ++n;
      ++it;
    }
    return n;
  }
}

template <class T>
std::size_t TypeIntrinsic<T>::print(std::string& out, const void* elements, std::size_t count) const {
  if constexpr (std::is_same_v<T, NoElement>) {
    return 0;
  } else {
    const T* e = static_cast<const T*>(elements);
    for (std::size_t i = 0; i < count; ++i) print_one(out, e[i]);
    return count;
  }
}

template <class T>
void* TypeIntrinsic<T>::alloc(std::size_t count) const {
  if constexpr (std::is_same_v<T, NoElement>) {
    return nullptr;
  } else {
    // Even an empty request gets a buffer, so for types with values nullptr means failure.
    if (count == 0) count = 1;
    // Keeps the byte size below half the address range, which leaves room for the element count
    // that new[] may store in front of strings.
    if (count > static_cast<std::size_t>(-1) / sizeof(T) / 2) return nullptr;
    // Every element starts at zero (empty for strings), so a value never set
    // is written as 0, never as whatever the heap held before.
    return new (std::nothrow) T[count]();
  }
}

template <class T>
void TypeIntrinsic<T>::dealloc(void* buffer, std::size_t) const {
  // The buffer must come from alloc of the same type, since delete[] runs the destructors of T; a
  // null buffer is fine.
  if constexpr (!std::is_same_v<T, NoElement>) delete[] static_cast<T*>(buffer);
}

template <class T>
void TypeIntrinsic<T>::copy(void* target, const void* source, std::size_t count) const {
  if constexpr (std::is_same_v<T, std::string>) {
    std::string* t = static_cast<std::string*>(target);
    const std::string* s = static_cast<const std::string*>(source);
    if (t == s) return;
    // The direction matters when ranges overlap. Moving three strings from position 0 to 1 must
    // start with the last, or the first would overwrite the second before it is copied; moving
    // down needs the opposite order.
    if (t < s || t >= s + count) {
      for (std::size_t i = 0; i < count; ++i) t[i] = s[i];
    } else {
      for (std::size_t i = count; i > 0; --i) t[i - 1] = s[i - 1];
    }
  } else {
    Type::copy(target, source, count);
  }
}

template <class T>
bool TypeIntrinsic<T>::less(const void* a, const void* b) const {
  // Complex numbers have no natural order, so no element is ever less than another.
  if constexpr (std::is_same_v<T, NoElement> || is_complex_v<T>) {
    return false;
  } else {
    return *static_cast<const T*>(a) < *static_cast<const T*>(b);
  }
}

// These names are the keys for Type::find. "short" and "long" are fixed at 16 and 64 bits here,
// whatever the platform's own types are.
template <class T> const char* intrinsic_name();
template <> const char* intrinsic_name<NoElement>() { return "void"; }
template <> const char* intrinsic_name<bool>() { return "bool"; }
template <> const char* intrinsic_name<char>() { return "char"; }
template <> const char* intrinsic_name<std::string>() { return "string"; }
template <> const char* intrinsic_name<std::int16_t>() { return "short"; }
template <> const char* intrinsic_name<std::int32_t>() { return "int"; }
template <> const char* intrinsic_name<std::int64_t>() { return "long"; }
template <> const char* intrinsic_name<float>() { return "float"; }
template <> const char* intrinsic_name<double>() { return "double"; }
template <> const char* intrinsic_name<std::complex<float>>() { return "complex"; }
template <> const char* intrinsic_name<std::complex<double>>() { return "dcomplex"; }
// The id is the index into vec(). Ids are written out so that they don't depend on which type is
// constructed first; 11 belongs to TypeAggregate.
template <class T> std::size_t intrinsic_id();
template <> std::size_t intrinsic_id<NoElement>() { return 0; }
template <> std::size_t intrinsic_id<bool>() { return 1; }
template <> std::size_t intrinsic_id<char>() { return 2; }
template <> std::size_t intrinsic_id<std::string>() { return 3; }
template <> std::size_t intrinsic_id<std::int16_t>() { return 4; }
template <> std::size_t intrinsic_id<std::int32_t>() { return 5; }
template <> std::size_t intrinsic_id<std::int64_t>() { return 6; }
template <> std::size_t intrinsic_id<float>() { return 7; }
template <> std::size_t intrinsic_id<double>() { return 8; }
template <> std::size_t intrinsic_id<std::complex<float>>() { return 9; }
template <> std::size_t intrinsic_id<std::complex<double>>() { return 10; }

template <class T>
const TypeIntrinsic<T>& TypeIntrinsic<T>::value() {
  // Built and registered once, on the first call. The tables are created inside the constructor,
  // so they outlive the instance and its destructor can still use them.
  static const TypeIntrinsic<T> instance(intrinsic_name<T>(), intrinsic_id<T>());
  return instance;
}

// The member bodies are in this source, so each element type used elsewhere needs a line here,
// along with its name, id and Type_ constant.
template class TypeIntrinsic<NoElement>;
template class TypeIntrinsic<bool>;
template class TypeIntrinsic<char>;
template class TypeIntrinsic<std::string>;
template class TypeIntrinsic<std::int16_t>;
template class TypeIntrinsic<std::int32_t>;
template class TypeIntrinsic<std::int64_t>;
template class TypeIntrinsic<float>;
template class TypeIntrinsic<double>;
template class TypeIntrinsic<std::complex<float>>;
template class TypeIntrinsic<std::complex<double>>;

// ---- TypeAggregate ----

TypeAggregate::TypeAggregate() : Type("structure", 11, false, 0) {}
std::size_t TypeAggregate::find_token_len(const char*, std::size_t len) const { return len; }
// Like void, a structure has no elements of its own: its text is accepted and nothing is stored.
std::size_t TypeAggregate::scan(const char*, std::size_t len, MultiIterator&, std::size_t count,
                                std::size_t) const {
  return count == 0 ? len : 0;
}
std::size_t TypeAggregate::print(std::string&, const void*, std::size_t) const { return 0; }
void* TypeAggregate::alloc(std::size_t) const { return nullptr; }
void TypeAggregate::dealloc(void*, std::size_t) const {}
bool TypeAggregate::less(const void*, const void*) const { return false; }
const TypeAggregate& TypeAggregate::value() {
  static const TypeAggregate instance;
  return instance;
}

// Initialising these constants is what calls value() and registers the types at start-up. Without
// its line, a type would be missing from find() until something else called its value().
const Type* const Type_void = &TypeIntrinsic<NoElement>::value();
const Type* const Type_bool = &TypeIntrinsic<bool>::value();
const Type* const Type_char = &TypeIntrinsic<char>::value();
const Type* const Type_string = &TypeIntrinsic<std::string>::value();
const Type* const Type_short = &TypeIntrinsic<std::int16_t>::value();
const Type* const Type_int = &TypeIntrinsic<std::int32_t>::value();
const Type* const Type_long = &TypeIntrinsic<std::int64_t>::value();
const Type* const Type_float = &TypeIntrinsic<float>::value();
const Type* const Type_double = &TypeIntrinsic<double>::value();
const Type* const Type_complex = &TypeIntrinsic<std::complex<float>>::value();
const Type* const Type_dcomplex = &TypeIntrinsic<std::complex<double>>::value();
const Type* const Type_aggregate = &TypeAggregate::value();

// The extern declarations in the header give these const strings external linkage; a
// namespace-scope const is otherwise private to its source.
const std::string domain_struct_tuples = "ListOfTuples";
const std::string domain_struct_cartesian_prod = "CartesianProduct";

}  // namespace EDI
