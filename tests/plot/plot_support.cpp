// tests/plot/plot_support.cpp — fixture of the plot-stream tests.
#include "plot_support.hpp"

#include "core/lsi_capture.hpp"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "basic/coor_sys.hpp"
#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_reader.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_table.hpp"
#include "objplot/obj_plot.hpp"
#include "plot/plot_settings.hpp"
#include "plot/plot_stream.hpp"

namespace vexil::plot::test {

// Turns captured bytes and plot-file text into values that tests can compare, and brings the
// program's global state to a known start around each test. Byte buffers are cut into 32-bit words
// first, and vertex records are built from those words. The fixture installs its own sink and
// temporary message streams in SetUp and detaches them in TearDown. The plot-file helpers share
// the stream's file_unit, where -1 means that no file is open.
Words::Words(const std::vector<char>& bytes, std::size_t from) {
  for (std::size_t p = from; p + 4 <= bytes.size(); p += 4) {
    std::uint32_t u = 0;
    // Starting at the highest byte makes the result independent of the host's byte order: 47, 0,
    // 0, 0 gives 47. Without the unsigned cast a byte of 128 or more could be sign-extended and
    // spoil the upper bits.
    for (int b = 3; b >= 0; --b) u = (u << 8) | static_cast<unsigned char>(bytes[p + b]);
    w.push_back(u);
  }
}
std::int32_t Words::i(std::size_t k) const { return static_cast<std::int32_t>(w.at(k)); }
float Words::f(std::size_t k) const {
  float v = 0;
  const std::uint32_t u = w.at(k);
  std::memcpy(&v, &u, 4);
  return v;
}

std::vector<VertexRecord> vertex_records(const std::vector<char>& bytes) {
  const Words w(bytes);
  std::vector<VertexRecord> out;
  for (std::size_t k = 0; k + 8 <= w.size(); k += 8)
    out.push_back({w.i(k), w.i(k + 1), {w.f(k + 2), w.f(k + 3), w.f(k + 4)},
                   {w.f(k + 5), w.f(k + 6), w.f(k + 7)}});
  return out;
}

std::vector<FileVertex> file_vertices(const std::vector<std::string>& lines) {
  std::vector<FileVertex> out;
  bool skip = false;
  for (const std::string& l : lines) {
    // This test comes before the length check, so even a long label line is passed over and not
    // parsed as a vertex.
    if (skip) {  // the label line after a labelled vertex
      skip = false;
      continue;
    }
    // A vertex line has six columns of 14 characters, then pen and flag of 4 each: 84 + 8 = 92.
    // Shorter lines hold no vertex.
    if (l.size() < 92) continue;
    FileVertex v;
    for (int k = 0; k < 3; ++k) v.p[k] = std::stod(l.substr(14 * k, 14));
    v.pen = std::stoi(l.substr(84, 4));
    v.flag = std::stoi(l.substr(88, 4));
    skip = v.flag == -1;
    out.push_back(v);
  }
  return out;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_text_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) { return vexil::test::split_lines(text); }

void PlotTest::SetUpTestSuite() {
  // The kernel's classes and two plot classes that have no module.
  ASSERT_EQ(classdef::idl_parse_string(
                read_text_file(std::string(VEXIL_SOURCE_DIR) + "/data/vexil.idl") +
                read_text_file(std::string(VEXIL_TEST_DATA) + "/plot/data/test_classes.idl")),
            0);
}

void PlotTest::SetUp() {
  core::lsi_reset_state();
  core::lsi_threshold_screen = -1;
  core::lsi_command_window_width = 300;
  term_ = std::tmpfile();
  log_ = std::tmpfile();
  result_ = std::tmpfile();
  core::lsi_set_terminal_stream(term_);
  core::lsi_set_log_stream(log_);
  core::lsi_set_result_stream(result_);
  core::tasks_reset_state();
  objman::om_initialize_base();
  objman::om_init_fnci_table();
  objman::fnci_init();
  objman::om_time_update_enable();
  objio::objio_input_flag_set(true);
  basic::coor_sys_reset_records();
  plot_settings_reset_records();
  objplot::obj_plot_reset_records();
  plot_stream_reset();
  core::set_answer_sink(&sink);
  core::chan_waiting_data = false;
  core::chan_break_flag = false;
}

void PlotTest::TearDown() {
  // The unit number is kept in the stream, so the file is closed before plot_stream_reset runs.
  if (stream().file_unit >= 0) core::kal_close(stream().file_unit);
  for (const std::string& path : plot_paths_) ::unlink(path.c_str());
  plot_paths_.clear();
  plot_stream_reset();
  core::lsi_background = false;
  core::set_answer_sink(nullptr);
  // The streams are detached before the fclose loop at the end, so that no later message goes to a
  // closed file.
  core::lsi_set_terminal_stream(nullptr);
  core::lsi_set_log_stream(nullptr);
  core::lsi_set_result_stream(nullptr);
  core::lsi_reset_state();
  core::lsi_threshold_screen = 1;
  core::lsi_command_window_width = 80;
  objio::oql_stream_reset();
  for (std::FILE* f : {term_, log_, result_}) std::fclose(f);
}

std::string PlotTest::open_plot_file() {
  char name[] = "/tmp/vexil_plot_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd >= 0) ::close(fd);
  plot_path = name;
  // Recorded before the unit is opened, so TearDown removes the temporary file even when that open
  // fails.
  plot_paths_.push_back(plot_path);
  int unit = -1, status = 0;
  core::kal_open_write(plot_path, "formatted", "UNKNOWN", unit, status, false, false, -100);
  EXPECT_EQ(status, 0);
  stream().file_unit = status == 0 ? unit : -1;
  return plot_path;
}

std::vector<std::string> PlotTest::close_plot_file() {
  if (stream().file_unit >= 0) core::kal_close(stream().file_unit);
  stream().file_unit = -1;
  // Read only after the close, when buffered lines have reached the file.
  return lines_of(read_text_file(plot_path));
}

// Presets the stream's line counter and returns how far the drawing moved it: starting at 1000 and
// ending at 1004 gives 4. The counter and plot_file_too_long keep their final values for the
// caller to look at; -1 means the unit did not open and nothing was drawn.
long long PlotTest::lines_written(long long lines, const std::function<void()>& draw) {
  int unit = -1, status = 0;
  core::kal_open_write("/dev/null", "formatted", "UNKNOWN", unit, status, false, true, -100);
  EXPECT_EQ(status, 0);
  if (status != 0) return -1;
  PlotStream& s = stream();
  s.file_unit = unit;
  s.file_lines = lines;
  s.plot_file_too_long = false;
  s.break_flag = false;
  draw();
  core::kal_close(unit);
  s.file_unit = -1;
  return s.file_lines - lines;
}

void PlotTest::front_end(bool on) { core::lsi_background = on; }

std::string PlotTest::log_text() { return vexil::test::read_all(log_); }

std::string PlotTest::result_text() { return vexil::test::read_all(result_); }

int PlotTest::fatal_count() {
  int n = 0;
  const std::string t = log_text();
  for (std::size_t p = t.find("ERROR:"); p != std::string::npos; p = t.find("ERROR:", p + 1)) ++n;
  return n;
}

}  // namespace vexil::plot::test
