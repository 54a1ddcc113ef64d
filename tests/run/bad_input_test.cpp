// Bad input: a seeded, repeatable mutation run over the object-file reader,
// the command-file reader and the class-definition parser. Every mutated input
// runs the built vexil9 in a folder of its own under a time limit. A finding is
// a crash or sanitizer report, a hang, exit status 0 after an ERROR or FATAL, a
// non-zero exit without a message, or a written object file that does not read
// back. The run must find nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A small generator of its own, so that the inputs are the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

 private:
  std::uint64_t state_;
};

const char* const kDelimiters[] = {"(", ")", ",", ":", "\"", "/*", "*/", "//", "&", "%&%",
                                   "struct(", "ref(", "sequence(", "table(", "\n", "#", "="};
const char* const kNumbers[] = {"1e400",   "-1e999",   "nan",      "inf",    "1e-400",
                                "99999999999999999999", "\"10^400\"", "\"exp(1000)\"",
                                "\"ref(x)3\"", "-0", "\"1/0\"", "2147483648"};

std::string mutate(const std::string& seed, Random& rng) {
  std::string text = seed;
  const std::size_t steps = 1 + rng.below(4);
  for (std::size_t s = 0; s < steps; ++s) {
    const std::size_t at = rng.below(text.size() + 1);
    switch (rng.below(10)) {
      case 0:  // truncation
        text.resize(at);
        break;
      case 1:  // inserted delimiter
        text.insert(at, kDelimiters[rng.below(std::size(kDelimiters))]);
        break;
      case 2: {  // deleted delimiter
        const std::size_t p = text.find_first_of("(),:\"", at);
        if (p != std::string::npos) text.erase(p, 1);
        break;
      }
      case 3:  // long name
        text.insert(at, " " + std::string(3000 + rng.below(3000), 'n') + " ");
        break;
      case 4: {  // long line
        std::string line;
        for (std::size_t i = 0; i < 4000; ++i) line += "x1 ";
        text.insert(at, line);
        break;
      }
      case 5: {  // deep nesting
        std::string nest;
        const std::size_t depth = 100 + rng.below(400);
        for (std::size_t i = 0; i < depth; ++i) nest += rng.below(2) ? "struct(x: " : "(";
        text.insert(at, nest);
        break;
      }
      case 6: {  // binary bytes
        std::string bytes;
        for (std::size_t i = 0, n = 1 + rng.below(16); i < n; ++i)
          bytes.push_back(static_cast<char>(rng.below(256)));
        text.insert(at, bytes);
        break;
      }
      case 7: {  // a number replaced by a huge or non-finite one
        const std::size_t p = text.find_first_of("0123456789", at);
        if (p == std::string::npos) break;
        const std::size_t e = text.find_first_not_of("0123456789.", p);
        text.replace(p, (e == std::string::npos ? text.size() : e) - p,
                     kNumbers[rng.below(std::size(kNumbers))]);
        break;
      }
      case 8: {  // a line twice
        const std::size_t b = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t start = b == std::string::npos ? 0 : b + 1;
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start + 1);
        text.insert(start, line);
        break;
      }
      default: {  // a line less
        const std::size_t b = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t start = b == std::string::npos ? 0 : b + 1;
        const std::size_t end = text.find('\n', start);
        text.erase(start, end == std::string::npos ? end : end - start + 1);
        break;
      }
    }
  }
  return text;
}

// Long chains and rings of references, and a chain of variables.
std::vector<std::string> generated_object_files() {
  std::vector<std::string> files;
  for (bool ring : {false, true}) {
    std::string kob;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
      const int next = i + 1 < n ? i + 1 : (ring ? 0 : -1);
      kob += "c" + std::to_string(i) + " coor_sys (";
      if (next >= 0) kob += "base: ref(c" + std::to_string(next) + ")";
      kob += ")\n";
    }
    files.push_back(kob);
  }
  std::string vars;
  for (int i = 1; i < 500; ++i)
    vars += "v" + std::to_string(i) + " real_variable (value: \"ref(v" + std::to_string(i + 1) +
            ")*1.5+1\")\n";
  vars += "v500 real_variable (value: 1)\n";
  files.push_back(vars);
  files.push_back(vars + "v500 real_variable (value: 2)\n");  // a name twice
  return files;
}


// The start of an input, printable, for the report.
std::string shown(const std::string& text) {
  std::string out;
  for (char c : text.substr(0, 160)) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (u < 32 || u > 126) out += "\\x" + std::string(1, "0123456789abcdef"[u >> 4]) + "0123456789abcdef"[u & 15];
    else out += c;
  }
  return out;
}

constexpr double kTimeLimit = 30;  // seconds per run; ample for the sanitizer build

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(vexil9_exe().empty()) << "vexil9 not built"; }
  // Runs commands (a command file) in a fresh folder holding files; exe "" the built one.
  RunResult run(const RunFolder& folder, const std::string& commands, const std::string& exe = "") {
    folder.write("run.cmf", commands);
    return run_vexil({"run.cmf"}, folder.path(), "", kTimeLimit, exe);
  }
  // Records what the run showed; with a written object file, reads it back.
  void check(const std::string& what, const std::string& input, const RunFolder& folder,
             const RunResult& r, const std::string& exe = "") {
    const std::string f = finding(r);
    if (!f.empty()) {
      findings_.push_back(what + ": " + f + " for input \"" + shown(input) + "\"\n" +
                          r.out.substr(0, 600));
      return;
    }
    if (r.exit_status != 0 || !folder.exists("out.kob")) return;
    const RunResult back =
        run(folder, "files read all out.kob\nfiles write all again.kob\nquit\n", exe);
    if (!finding(back).empty() || back.exit_status != 0)
      findings_.push_back(what + ": written file does not read back for input \"" + shown(input) +
                          "\"\n" + back.out.substr(0, 600));
  }
  void TearDown() override {
    std::string all;
    for (const std::string& f : findings_) all += f + "\n";
    EXPECT_TRUE(findings_.empty()) << findings_.size() << " findings:\n" << all;
  }
  std::vector<std::string> findings_;
};

const fs::path kData = fs::path(VEXIL_TEST_DATA) / "run" / "data";

TEST_F(BadInput, ObjectFileReader) {
  const std::vector<std::string> seeds = {read_file(kData / "basic_objects.kob"),
                                          read_file(kData / "surface_objects.kob")};
  ASSERT_FALSE(seeds[0].empty());
  ASSERT_FALSE(seeds[1].empty());
  std::vector<std::string> inputs = generated_object_files();
  Random rng(11);
  for (int i = 0; i < 60; ++i) inputs.push_back(mutate(seeds[static_cast<std::size_t>(i) % 2], rng));
  for (const std::string& input : inputs) {
    RunFolder folder("bad_kob");
    folder.provide_definition_files();
    folder.write("in.kob", input);
    check("object file", input, folder,
          run(folder, "files read all in.kob\nfiles write all out.kob\nquit\n"));
  }
}

TEST_F(BadInput, CommandFileReader) {
  const std::string objects = read_file(kData / "basic_objects.kob");
  ASSERT_FALSE(objects.empty());
  const std::string seed =
      "# commands on the basic objects\n"
      "files read all objects.kob\n"
      "command object tilted get_coor_sys ()\n"
      "command object feed_cs get_coor_sys (base: ref(base_a))  // a comment\n"
      "command object offset set (value: \"0.5*2\")\n"
      "command object feed_cs coor_sys_change_base (&\n"
      "  )\n"
      "files write all out.kob\n"
      "quit\n";
  Random rng(23);
  for (int i = 0; i < 40; ++i) {
    const std::string input = mutate(seed, rng);
    RunFolder folder("bad_cmf");
    folder.provide_definition_files();
    folder.write("objects.kob", objects);
    check("command file", input, folder, run(folder, input));
  }
}

TEST_F(BadInput, ClassDefinitionParser) {
  const std::string classes = read_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.idl");
  const std::string objects = read_file(kData / "basic_objects.kob");
  ASSERT_FALSE(classes.empty());
  RunFolder bin("bad_idl_bin");
  bin.provide_private_vexil9("class    coor_sys ",
                             fs::path(VEXIL_TEST_DATA) / "basic" / "data" / "basic_classes.idl");
  Random rng(37);
  for (int i = 0; i < 30; ++i) {
    const std::string input = mutate(classes, rng);
    bin.write("vexil.idl", input);
    RunFolder folder("bad_idl");
    folder.write("objects.kob", objects);
    check("class definitions", input, folder,
          run(folder, "files read all objects.kob\nfiles write all out.kob\nquit\n",
              bin.file("vexil9")),
          bin.file("vexil9"));
  }
}

}  // namespace
}  // namespace vexil::runtest
