// EDI field files damaged as a user or a failing tool would leave them, read
// back by add_field and subtract_field: numbers written in long forms (trailing
// or leading zeros, up to the 4096-character limit) and white space of any
// length between values read as the numbers they are; a number beyond the
// limit, a malformed number, more numbers than the variable holds, an empty
// value list, bytes that are not text of the declared encoding and bytes beyond
// ASCII under an encoding the reader does not know are refused with their
// reason (and the variable where there is one), the old file byte-identical and
// no temporary file left; files of the common encodings are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EDI/edi.hpp"
#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using C = std::complex<double>;

// A tapered feed and a cut of 5 x 2 directions, two components, stored as an EDI file.
const std::string kModel =
    "freq frequency (frequency_list: sequence(12 GHz))\n"
    "glob coor_sys ()\n"
    "fcs coor_sys (origin: struct(x: 0 m, y: 0 m, z: 0.2 m), x_axis: struct(x: 1, y: 0, z: 0),\n"
    "  y_axis: struct(x: 0, y: -1, z: 0))\n" +
    kTap +
    "edx spherical_cut (coor_sys: ref(glob), theta_range: struct(start: -10, end: 10, np: 5),\n"
    "  phi_range: struct(start: 0, end: 90, np: 2), file_format: edi, file_name: \"e.edx\")\n";
const std::string kFile = "e.edx";
const std::string kPattern = "SpherCut_RadiationPattern";
const std::string kAdd = "command object edx add_field (source: sequence(ref(tap)))\n";
const std::string kSubtract = "command object edx subtract_field (source: sequence(ref(tap)))\n";

// The radiation pattern of the file (20 values), read through the EDI library.
std::vector<C> pattern_of(const RunFolder& f) {
  const std::string path = f.file(kFile);
  std::vector<C> v(20);
  int d = -1;
  if (edi_file_open(&d, path.data(), "old", static_cast<int>(path.size()), 3) != 0) return {};
  const int one = 1, rank = 4, first[4] = {1, 1, 1, 1}, count[4] = {1, 5, 2, 2};
  const int st = edi_var_get_dcomplexes(&d, kPattern.data(), &one, &rank, first, count,
                                        reinterpret_cast<double*>(v.data()), static_cast<int>(kPattern.size()));
  edi_file_close(&d);
  return st == 0 ? v : std::vector<C>{};
}

// The pattern's value text of a good file, split into its numbers, and the
// file rebuilt around another value text.
struct PatternText {
  std::string head, tail;           // the file before and after the value text
  std::vector<std::string> tokens;  // real, imaginary, real, ...
  explicit PatternText(const std::string& good) {
    const std::size_t open = good.find("<Value>", good.find("Class=\"Field:RadiationPattern\"")) + 7;
    const std::size_t close = good.find("</Value>", open);
    head = good.substr(0, open);
    tail = good.substr(close);
    const std::string text = good.substr(open, close - open);
    for (std::size_t at = 0; (at = text.find_first_not_of(' ', at)) != std::string::npos;) {
      const std::size_t end = std::min(text.find(' ', at), text.size());
      tokens.push_back(text.substr(at, end - at));
      at = end;
    }
  }
  // The file with the numbers t, each after gap.
  std::string file(const std::vector<std::string>& t, const std::string& gap = " ") const {
    std::string s = head;
    for (const std::string& x : t) s += gap + x;
    return s + tail;
  }
};

// The same number in n characters: trailing zeros after its mantissa's
// digits (a decimal point added when it has none), or leading zeros for a zero.
std::string long_form(const std::string& number, std::size_t n) {
  if (number == "0") return std::string(n, '0');
  std::string mantissa = number, exponent;
  if (const std::size_t e = number.find_first_of("eE"); e != std::string::npos) {
    mantissa = number.substr(0, e);
    exponent = number.substr(e);
  }
  if (mantissa.find('.') == std::string::npos) mantissa += '.';
  const std::size_t have = mantissa.size() + exponent.size();
  return mantissa + std::string(n > have ? n - have : 0, '0') + exponent;
}

// The run's output with its lines joined: a message longer than a line is
// wrapped onto the next.
std::string unwrapped(std::string out) {
  for (std::size_t at = 0; (at = out.find("\n ", at)) != std::string::npos;) out.replace(at, 2, " ");
  return out;
}

class EdiHostileNumbers : public SurfaceFindings {
 protected:
  // A folder whose e.edx was written by get_field; good: its text.
  std::unique_ptr<RunFolder> prepared(std::string& good) {
    auto f = model_folder("edi_numbers", kModel);
    const RunResult r = run_commands(*f, "command object edx get_field (source: sequence(ref(tap)))\n");
    EXPECT_EQ(r.exit_status, 0) << r.out;
    good = f->read(kFile);
    return f;
  }
  // No temporary or partial file of a write is left in the folder.
  void expect_no_leftovers(const std::string& what, const RunFolder& f) {
    for (const auto& e : fs::directory_iterator(f.path())) {
      const std::string name = e.path().filename().string();
      if (contains(name, ".tmp") || contains(name, "partial") || name.rfind("tmp_", 0) == 0)
        note(what, "left behind: " + name);
    }
  }
};

// Numbers of any length up to 4096 characters are read whole, and white space
// of any length or kind separates them: add_field then doubles every value of
// the file exactly. A number of 128 to 254 characters was read as two numbers
// (every later value one place on, exit 0); one of 255 to 4096 characters or a
// zero of 4096 digits was refused without a reason; 5000 line ends between the
// two parts of a complex value were refused as a number too long.
TEST_F(EdiHostileNumbers, LongNumbersAndLongWhiteSpaceReadAsTheirValues) {
  std::string good;
  auto f = prepared(good);
  ASSERT_FALSE(good.empty());
  const std::vector<C> once = pattern_of(*f);
  ASSERT_EQ(once.size(), 20u);
  const PatternText p(good);
  ASSERT_EQ(p.tokens.size(), 40u);
  const std::size_t zero = static_cast<std::size_t>(
      std::find(p.tokens.begin(), p.tokens.end(), "0") - p.tokens.begin());
  ASSERT_LT(zero, p.tokens.size()) << "the pattern holds no zero";

  struct Case {
    std::string what, text;
  };
  std::vector<Case> cases;
  for (std::size_t n : {128u, 200u, 254u, 255u, 1000u, 4096u}) {
    std::vector<std::string> t = p.tokens;
    t[0] = long_form(t[0], n);
    cases.push_back({"first number in " + std::to_string(n) + " characters", p.file(t)});
  }
  {
    std::vector<std::string> t = p.tokens;
    for (std::string& x : t) x = long_form(x, 200);
    cases.push_back({"every number in 200 characters", p.file(t)});
    t = p.tokens;
    t[zero] = std::string(4096, '0');
    cases.push_back({"a zero of 4096 digits", p.file(t)});
  }
  cases.push_back({"5000 blanks between the numbers", p.file(p.tokens, std::string(5000, ' '))});
  cases.push_back({"5000 line ends between the numbers", p.file(p.tokens, std::string(5000, '\n'))});
  cases.push_back({"5000 tabs and carriage returns between the numbers", p.file(p.tokens, std::string(2500, '\t') + std::string(2500, '\r'))});

  for (const Case& c : cases) {
    f->write(kFile, c.text);
    const RunResult r = run_commands(*f, kAdd);
    expect_end(c.what, r, false);
    const std::vector<C> twice = pattern_of(*f);
    if (twice.size() != once.size()) {
      note(c.what, "pattern not readable after add_field");
    } else {
      int wrong = 0;
      for (std::size_t i = 0; i < once.size(); ++i) wrong += twice[i] != 2.0 * once[i];  // x + x is exact
      if (wrong) note(c.what, std::to_string(wrong) + " of 20 values not doubled");
    }
    expect_no_leftovers(c.what, *f);
  }
}

// A file declared ISO-8859-1 is read in that encoding: its Latin-1 user text
// comes back as the same characters (written again in UTF-8), its values doubled.
TEST_F(EdiHostileNumbers, DeclaredLatin1FileIsReadInItsEncoding) {
  std::string good;
  auto f = prepared(good);
  const std::vector<C> once = pattern_of(*f);
  ASSERT_EQ(once.size(), 20u);
  std::string latin1 = good;
  const std::string decl = "encoding=\"UTF-8\"", text = "<UserText>Field data in cuts";
  ASSERT_NE(latin1.find(decl), std::string::npos);
  ASSERT_NE(latin1.find(text), std::string::npos);
  latin1.replace(latin1.find(decl), decl.size(), "encoding=\"ISO-8859-1\"");
  latin1.replace(latin1.find(text), text.size(), text + " \xE9t\xE9");
  f->write(kFile, latin1);
  const RunResult r = run_commands(*f, kAdd);
  expect_end("ISO-8859-1", r, false);
  const std::string now = f->read(kFile);
  if (!contains(now, "<UserText>Field data in cuts \xC3\xA9t\xC3\xA9</UserText>"))
    note("ISO-8859-1", "user text not read as Latin-1:\n" + now.substr(0, 1000));
  const std::vector<C> twice = pattern_of(*f);
  if (twice.size() != once.size()) {
    note("ISO-8859-1", "pattern not readable after add_field");
  } else {
    for (std::size_t i = 0; i < once.size(); ++i)
      if (twice[i] != 2.0 * once[i]) note("ISO-8859-1", "value " + std::to_string(i) + " not doubled");
  }
  expect_no_leftovers("ISO-8859-1", *f);
}

// Files that other tools write under the common names of their encodings are
// read: ASCII bytes alone whatever name they declare, and the characters of a
// windows-1252 file (its user text comes back in UTF-8); add_field doubles
// every value. These were refused as an encoding not accepted.
TEST_F(EdiHostileNumbers, FilesOfEveryCommonEncodingAreRead) {
  std::string good;
  auto f = prepared(good);
  const std::vector<C> once = pattern_of(*f);
  ASSERT_EQ(once.size(), 20u);
  const std::string decl = "encoding=\"UTF-8\"", text = "<UserText>Field data in cuts";
  ASSERT_NE(good.find(decl), std::string::npos);
  ASSERT_NE(good.find(text), std::string::npos);
  struct Case {
    std::string name, added, read;  // the declared name, bytes added to the user text and how they read
  };
  const Case cases[] = {{"windows-1252", "", ""}, {"ASCII", "", ""},       {"latin1", "", ""},
                        {"utf8", "", ""},         {"ISO-8859-15", "", ""}, {"KOI8-R", "", ""},
                        {"windows-1252", " \x80 \x93x\x94", " \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"}};
  for (const Case& c : cases) {
    const std::string what = c.name + (c.added.empty() ? ", ASCII bytes" : ", with its own characters");
    std::string bytes = good;
    bytes.replace(bytes.find(decl), decl.size(), "encoding=\"" + c.name + "\"");
    bytes.replace(bytes.find(text), text.size(), text + c.added);
    f->write(kFile, bytes);
    const RunResult r = run_commands(*f, kAdd);
    expect_end(what, r, false);
    if (!contains(f->read(kFile), text + c.read + "</UserText>")) note(what, "user text not read in its encoding");
    const std::vector<C> twice = pattern_of(*f);
    if (twice.size() != once.size()) {
      note(what, "pattern not readable after add_field");
    } else {
      for (std::size_t i = 0; i < once.size(); ++i)
        if (twice[i] != 2.0 * once[i]) note(what, "value " + std::to_string(i) + " not doubled");
    }
    expect_no_leftovers(what, *f);
  }
}

// Damaged files are refused by add_field and subtract_field with the reason
// and the variable where there is one (there was only "Can't open existing EDX
// file"); the file keeps its bytes and no temporary file is left.
TEST_F(EdiHostileNumbers, DamagedFilesAreRefusedWithTheirReason) {
  std::string good;
  auto f = prepared(good);
  ASSERT_FALSE(good.empty());
  const PatternText p(good);
  ASSERT_EQ(p.tokens.size(), 40u);
  const std::string in_pattern = " in the EDI file: " + kFile + ", variable " + kPattern;
  auto with_first = [&](const std::string& first) {
    std::vector<std::string> t = p.tokens;
    t[0] = first;
    return p.file(t);
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const std::size_t at = s.find(from);
    return at == std::string::npos ? std::string() : s.replace(at, from.size(), to);
  };
  struct Case {
    std::string what, text, message;
  };
  const std::vector<Case> cases = {
      {"a number of 4097 characters", with_first(long_form(p.tokens[0], 4097)), "Number too long" + in_pattern},
      {"a number of 5000 characters", with_first(long_form(p.tokens[0], 5000)), "Number too long" + in_pattern},
      {"a zero of 4097 digits", with_first(std::string(4097, '0')), "Number too long" + in_pattern},
      {"an integer of 4096 digits, beyond the range of numbers", with_first("1" + std::string(4095, '0')),
       "Non-finite field value" + in_pattern},
      {"a malformed number", with_first("1.5x"), "Malformed number" + in_pattern},
      {"a number more than the variable holds", p.file([&] {
         std::vector<std::string> t = p.tokens;
         t.push_back("1");
         t.push_back("2");
         return t;
       }()),
       "Too many values" + in_pattern},
      {"an empty value list", p.file({}), "Values missing" + in_pattern},
      {"a value list of white space", p.file({}, std::string(3000, '\n')), "Values missing" + in_pattern},
      {"a Latin-1 byte in a number", with_first(p.tokens[0] + "\xB5"), "Text not in UTF-8" + in_pattern},
      {"a Latin-1 byte in the user text",
       replaced("<UserText>Field data in cuts", "<UserText>Field data in cuts \xE9t\xE9"),
       "Text not in UTF-8 in the EDI file: " + kFile + ", line 20"},
      {"a byte beyond ASCII under an encoding the reader does not know", [&] {
         std::string s = replaced("encoding=\"UTF-8\"", "encoding=\"KOI8-R\"");
         return s.replace(s.find("<UserText>Field data in cuts"), 28, "<UserText>Field data in cuts \xC1");
       }(),
       "Encoding KOI8-R not accepted in the EDI file: " + kFile},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.text.empty()) << c.what;
    for (const std::string& command : {kAdd, kSubtract}) {
      const std::string what = c.what + (command == kAdd ? " (add_field)" : " (subtract_field)");
      f->write(kFile, c.text);
      const RunResult r = run_commands(*f, command);
      expect_end(what, r, true);
      if (!contains(unwrapped(r.out), c.message)) note(what, "no \"" + c.message + "\" in\n" + r.out.substr(0, 3000));
      if (f->read(kFile) != c.text) note(what, "old file changed");
      expect_no_leftovers(what, *f);
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
