// plot/plot_stream.hpp — the one stream every picture of the kernel goes
// through: output mode (xyz or ogl text plot file, DXF file, records to the
// front end), the open plot file, the current plot definition and frame,
// colour and pens, sizes; the colour model with its tables; the vertex line
// writer, the DXF line writers and the checked appends to the front-end
// answer buffer.
//
// Main thread only: the stream is process-wide state without locks; no routine
// here may be called inside a parallel loop.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/vectors.hpp"

namespace vexil::plot {

using core::Frame;
using core::Vec3;
using core::Vec3f;

// Plot definition of a plot-settings object or a view.
struct DefPlot {
  double plot_accuracy = 0.0;     // metres; 0 means automatic
  std::string coor_sys;           // base coordinate system name; blank: global
  std::string output_file_name = " ";  // blank: no file
  int coor_sys_no = 0;            // resolved when a plot starts; 0 global
  Frame plot_frame;               // base system in drawing coordinates
};

// State of the stream (one process-wide instance, see stream()).
struct PlotStream {
  bool xyz = false;
  bool ogl = false;
  bool dxf = false;
  int file_unit = -1;             // negative: no plot file open
  DefPlot* p_def_plot = nullptr;  // never null: stream() points it at a default record
  int colour = 0;                 // 0..15 (sign: flag), -100 / -200 explicit colour
  std::array<float, 3> rgb_colour{0.0f, 0.0f, 0.0f};
  int ipen1 = 1, ipen2 = 2, ipen3 = 3;
  double accuracy = 0.0;
  double plot_size = 0.0;
  double symbol_size = 0.0;
  double thickness = 0.0;
  bool break_flag = false;        // the user asked to break the plot
  int color_dxf = 0;
  int obj_plot_no = 0;
  int view_resolution_index = 1;
  // First failed write to the plot file since the file was opened (0: none).
  int file_write_error = 0;
  // Lines written to the plot file since it was opened; past kMaxPlotFileLines
  // nothing more is written and plot_file_too_long is set.
  long long file_lines = 0;
  bool plot_file_too_long = false;
  bool vertex_out_of_range = false;  // a vertex beyond the single precision of the files
  // Layer names each DXF writer remembers across calls (25 characters).
  struct Layers {
    std::string polyline = "no_name", line = "no_name", face = "no_name", cone = "no_name",
                elliptic_cone = "no_name", box = "no_name";
  } layers;
};
PlotStream& stream();
void plot_stream_reset();         // back to the start-of-run state (tests)
DefPlot& current_def_plot();      // *stream().p_def_plot
void use_default_def_plot();      // p_def_plot back to the stream's own record
Frame& plot_frame();              // current_def_plot().plot_frame

// ---- colour model -----------------------------------------------------------
inline constexpr int kColourRows = 16;
extern const float rgb_table_line_r[kColourRows], rgb_table_line_g[kColourRows],
    rgb_table_line_b[kColourRows];
extern const float rgb_table_solid_r[kColourRows], rgb_table_solid_g[kColourRows],
    rgb_table_solid_b[kColourRows];
extern const int dxf_colour[kColourRows];

struct VertexColour {
  std::array<float, 3> rgb{0.0f, 0.0f, 0.0f};
  int flag = 0;
};
// Colour and flag of a vertex of colour code c drawn with pen (line table
// below pen 30, solid table from 30).
VertexColour colour_of(int c, int pen);
// Colour and flag of a filled surface (solid table whatever the pen).
VertexColour solid_colour(int c);
// Colour of a line strip (line table, flag 0).
VertexColour line_strip_colour(int c);
// DXF colour number: row c for c in 1..15, else 0.
int dxf_colour_of(int c);
// DXF colour number of the segment, symbol and face primitives: row |c| for |c| <= 15, else 0.
int dxf_colour_abs(int c);

// ---- plot file --------------------------------------------------------------
// The most lines one plot command writes to its plot file (about 1 GB of
// vertex lines): far beyond any real drawing, so that a line count or an
// accuracy that asks for more cannot fill the disk.
inline constexpr long long kMaxPlotFileLines = 10000000;
// One vertex line: six reals in E14.6, two integers in I4, trimmed.
std::string vertex_line(float x, float y, float z, float r, float g, float b, int pen, int flag);
// Writes one line to the plot file when one is open; a failure is remembered
// in file_write_error (the first only). After a failed write, or once the file
// holds kMaxPlotFileLines lines, nothing more is written and break_flag is set
// so that the drawing loops stop; the writer then refuses the plot.
void plot_file_line(std::string_view text);
// A drawing whose plot-file lines are known before it starts asks here first
// (lines: what it writes, or fewer where the exact count is not known). When
// a plot file is open and lines more would take it beyond kMaxPlotFileLines,
// nothing is drawn: plot_file_too_long and break_flag are set, so that the
// writer refuses the plot as it refuses one that grows too long, and false
// is returned.
bool plot_file_lines_fit(long long lines);
// write_data: a vertex line (or a labelled vertex) when a file is open and the
// DXF mode is off. has_flag: the flag replaces the colour model's flag.
void write_data(const Vec3& position, int pen, int colour, const std::string& label = "",
                bool has_flag = false, int flag = 0);
// One vertex line with the given position and colour when a file is open.
void write_data_rgb(const Vec3f& position, const std::array<float, 3>& rgb, int pen, int flag);
// The ogl trailer: the origin of the current plot frame twice, pen 50, flag 0.
void write_ogl_trailer();

// ---- DXF file ----------------------------------------------------------------
// Reals are written as the shortest text that reads back to the same double
// (std::to_chars): fixed form for magnitudes from 1e-5 to below 1e15, else
// the exponent form ("0.25", "1", "0.0005", "12345678.5", "-3.5e-07", "1e+20").
std::string dxf_real(double v);
std::string dxf_int(int v);                     // I3
void dxf_line(std::string_view text);           // one line (trailing blanks removed)
void dxf_comment(std::string_view comment);     // "999" and the first 25 characters
void dxf_header();                              // the 14 header lines
void dxf_trailer();                             // the 4 trailer lines
// A remembered layer: a non-blank name replaces it (first 25 characters).
void remember_layer(std::string& layer, const std::string& name);
std::string trimmed_layer(const std::string& layer);

// ---- front-end records ---------------------------------------------------------
// Little-endian 32-bit words of one record (or part of one).
class ChannelRecord {
 public:
  void put_i(std::int32_t v);
  void put_f(float v);
  void put_f3(const Vec3f& v) { put_f(v[0]); put_f(v[1]); put_f(v[2]); }
  void put_rgb(const std::array<float, 3>& c) { put_f(c[0]); put_f(c[1]); put_f(c[2]); }
  const std::vector<unsigned char>& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  void clear() { bytes_.clear(); }

 private:
  std::vector<unsigned char> bytes_;
};
// Appends bytes to the answer buffer. A failed append in front-end mode sets
// low_memory_in_view, reports FATAL "LOW_MEMORY" for object 0 and returns 1;
// outside front-end mode nothing is appended and the result is 0.
int chan_append(const void* data, std::size_t n);
int chan_append(const ChannelRecord& record);
// Positions (or normals) of n points as 32-bit reals.
int chan_append_floats(const Vec3f* v, std::size_t n);

// ---- reports ----------------------------------------------------------------------
// FATAL of routine tag about object obj_no (0: none) with the text put in the
// registry's error buffer first; internal sets the internal-error flag. Returns 1.
int plot_fatal(int obj_no, const char* tag, const std::string& text, bool internal = false);

// ---- small colour routines -------------------------------------------------
void break_plot(int& status);       // front end: polls the break
void color_map(int n, const float* values, float vmin, float vmax, float* rgb);
void eps_to_rgb(double eps, std::array<float, 3>& rgb);
void hsv_to_rgb(const double hsv[3], std::array<float, 3>& rgb);
void chan_low_mem_nice_error(int& status);

// The plot frame rounded to single precision.
struct FrameF {
  Vec3f origin, x, y, z;
};
FrameF frame_single(const Frame& f);
Vec3f to_single(const Vec3& v);
// In-place transforms with the current frame in single precision.
void to_plot_points(Vec3f* v, std::size_t n);
void to_plot_vectors(Vec3f* v, std::size_t n);
Vec3 to_plot_point(const Vec3& p);  // double precision, current frame

}  // namespace vexil::plot
