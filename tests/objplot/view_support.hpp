// tests/objplot/view_support.hpp — fixture of the display-list and view tests:
// the plot fixture in front-end mode with a sink that keeps every append as a
// chunk of its own, so that item headers and framing records can be told from
// the plot records between them.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/answer_sink.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "plot/display_list.hpp"
#include "plot/plot_support.hpp"
#include "plot/view.hpp"

namespace vexil::plot::test {

class ChunkSink : public core::BufferAnswerSink {
 public:
  int write(const void* data, std::size_t n) override {
    const int st = BufferAnswerSink::write(data, n);
    if (st == 0) {
      const char* c = static_cast<const char*>(data);
      chunks.emplace_back(c, c + n);
    }
    return st;
  }
  bool poll_break() override { return break_requested; }
  void clear() {
    chunks.clear();
    buffer.clear();
  }
  std::vector<std::vector<char>> chunks;
};

// The framing records among the chunks: item headers (101/102/103 with their
// numbers), [201, 0], [202, 0], and 999 (only its code).
inline std::vector<std::vector<int>> framing(const std::vector<std::vector<char>>& chunks) {
  std::vector<std::vector<int>> out;
  for (const std::vector<char>& c : chunks) {
    if (c.size() < 8 || c.size() % 4 != 0) continue;
    std::vector<int> w(c.size() / 4);
    std::memcpy(w.data(), c.data(), c.size());
    if (w[0] == 999) {
      out.push_back({999});
    } else if ((w[0] == 201 || w[0] == 202) && w.size() == 2 && w[1] == 0) {
      out.push_back(w);
    } else if ((w[0] == 101 || w[0] == 102 || w[0] == 103) && w.size() >= 3 &&
               (w[1] == 0 || w[1] == 1) && static_cast<int>(w.size()) == 3 + w[2]) {
      out.push_back(w);
    }
  }
  return out;
}

// The text of the 999 record of the chunks ("" without one).
inline std::string plotting_errors_record(const std::vector<std::vector<char>>& chunks) {
  for (const std::vector<char>& c : chunks) {
    if (c.size() < 12) continue;
    std::int32_t head[3];
    std::memcpy(head, c.data(), 12);
    if (head[0] == 999) return std::string(c.begin() + 12, c.end());
  }
  return "";
}

class FrontEndPlotTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    display_list_reset_state();
    view_reset_records();
    core::set_answer_sink(&chunks_);
    front_end();
  }
  void TearDown() override {
    core::lsi_update_view_in_progress = false;
    display_list_reset_state();
    view_reset_records();
    PlotTest::TearDown();
  }
  std::vector<std::vector<int>> records() const { return framing(chunks_.chunks); }
  // Headers of flag 0 (drawn) and 1 (removed).
  int headers(int flag) const {
    int n = 0;
    for (const auto& r : records())
      if (r[0] >= 101 && r[0] <= 103 && r[1] == flag) ++n;
    return n;
  }
  bool has_record(const std::vector<int>& r) const {
    for (const auto& x : records())
      if (x == r) return true;
    return false;
  }
  ChunkSink chunks_;
};

}  // namespace vexil::plot::test
