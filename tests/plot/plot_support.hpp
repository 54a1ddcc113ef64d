// tests/plot/plot_support.hpp — set-up of the plot-stream tests: a fresh stream,
// the kernel's class definitions and registry for coordinate systems, a plot
// file on a real unit, an answer sink that keeps every append apart, and the
// message streams captured.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basic/basic_support.hpp"
#include "core/answer_sink.hpp"

namespace vexil::plot::test {

// Keeps each append as its own piece (so chunk sizes can be checked).
class RecordingSink : public core::BufferAnswerSink {
 public:
  int write(const void* data, std::size_t n) override {
    const int st = BufferAnswerSink::write(data, n);
    if (st == 0) appends.push_back(n);
    return st;
  }
  std::vector<std::size_t> appends;
};

// Counts the break polls with the vertex records sent before each, and
// answers "break" from the given poll on.
class PollSink : public RecordingSink {
 public:
  bool poll_break() override {
    vertices_before.push_back(buffer.size() / 32);
    return static_cast<int>(vertices_before.size()) >= break_at;
  }
  std::vector<std::size_t> vertices_before;
  int break_at = 1 << 30;
};

// Little-endian 32-bit words of a byte buffer, read as integers or reals.
struct Words {
  explicit Words(const std::vector<char>& bytes, std::size_t from = 0);
  std::int32_t i(std::size_t k) const;
  float f(std::size_t k) const;
  std::size_t size() const { return w.size(); }
  std::vector<std::uint32_t> w;
};

// A front-end vertex record (pen, flag, position, colour).
struct VertexRecord {
  int pen = 0, flag = 0;
  std::array<float, 3> p{}, rgb{};
};
// The bytes as a sequence of vertex records (32 bytes each).
std::vector<VertexRecord> vertex_records(const std::vector<char>& bytes);
// Positions of the vertex lines of a text plot file (label lines skipped)
// with their pens.
struct FileVertex {
  std::array<double, 3> p{};
  int pen = 0, flag = 0;
};
std::vector<FileVertex> file_vertices(const std::vector<std::string>& lines);

// Objects read from object-file text, commands and messages, as the
// class-module tests of basic/ do them.
using basic::test::load_objects;
using basic::test::number_of;
using basic::test::run_command;
using basic::test::send;
std::string read_text_file(const std::string& path);
std::vector<std::string> lines_of(const std::string& text);

class PlotTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
  // Opens a plot file (formatted text) as the stream's file; its path. Every
  // plot file a test opens is removed when it ends.
  std::string open_plot_file();
  // Closes the plot file and returns its lines.
  std::vector<std::string> close_plot_file();
  // Runs the drawing into /dev/null as the plot file, which holds lines
  // already (the bound then leaves kMaxPlotFileLines - lines); the lines it
  // wrote. plot_file_too_long tells afterwards whether the writer refused it.
  long long lines_written(long long lines, const std::function<void()>& draw);
  // Front-end mode on with the recording sink.
  void front_end(bool on = true);
  std::string log_text();                 // log file text so far
  std::string result_text();              // result file text so far
  int fatal_count();                      // FATAL reports ("ERROR:" lines) in the log so far

  RecordingSink sink;
  std::string plot_path;                 // the plot file opened last
  std::vector<std::string> plot_paths_;  // every plot file opened, removed at the end
  std::FILE* term_ = nullptr;
  std::FILE* log_ = nullptr;
  std::FILE* result_ = nullptr;
};

}  // namespace vexil::plot::test
