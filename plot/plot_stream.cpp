// plot/plot_stream.cpp — stream state, colour model, vertex lines, DXF lines
// and the checked appends to the front-end answer buffer.
#include "plot/plot_stream.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/run_state.hpp"
#include "objman/om_error.hpp"
#include "plot/display_list.hpp"

namespace vexil::plot {
namespace {
// Keeps the single plot-stream state and turns vertices, colours and DXF groups into output. Text
// for the plot file passes through plot_file_line, which counts lines and goes silent after a
// write error or at the line limit, raising the break flag so that drawing can stop. Data for the
// front end is packed into byte records and appended to the answer buffer, where a failure is
// reported as low memory. Colour codes and the plot frame are looked up in the current state at
// each call, so they must be set before the drawing that uses them.
DefPlot default_def_plot;
PlotStream state;
}  // namespace

PlotStream& stream() {
  // Fills in the default definition on first use, so current_def_plot can dereference the pointer
  // without a test.
  if (state.p_def_plot == nullptr) state.p_def_plot = &default_def_plot;
  return state;
}

void plot_stream_reset() {
  default_def_plot = DefPlot{};
  state = PlotStream{};
  // Must follow the assignment above, which replaces the whole state including this pointer.
  state.p_def_plot = &default_def_plot;
  low_memory_in_view = 0;
  errors_in_view = false;
}

DefPlot& current_def_plot() { return *stream().p_def_plot; }
void use_default_def_plot() { state.p_def_plot = &default_def_plot; }
// Returns a reference into the current definition, so a change to the frame affects all later
// transformations.
Frame& plot_frame() { return current_def_plot().plot_frame; }

// ---- colour model -----------------------------------------------------------
const float rgb_table_line_r[kColourRows] = {0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.63f,
                                             0.76f, 0, 0, 0, 1, 1, 1, 1};
const float rgb_table_line_g[kColourRows] = {0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.63f,
                                             0.76f, 0, 1, 1, 0, 0, 1, 1};
const float rgb_table_line_b[kColourRows] = {0, 0.5f, 0, 0.5f, 0, 0.5f, 0.5f, 0.63f,
                                             0.76f, 1, 0, 1, 0, 1, 0, 1};
// The solid tables serve pens of 30 and above, the line tables those below. All six share one row
// index with dxf_colour, so a colour must sit at the same position in each.
const float rgb_table_solid_r[kColourRows] = {0.72f, 0.2f, 0.2f, 0.2f, 0.5f, 0.5f, 0.2f, 0.3f,
                                              0.4f, 0.4f, 0.2f, 0.2f, 0.8f, 0.65f, 0.8f, 0.5f};
const float rgb_table_solid_g[kColourRows] = {0.45f, 0.2f, 0.5f, 0.5f, 0.2f, 0.2f, 0.2f, 0.3f,
                                              0.4f, 0.67f, 0.8f, 0.65f, 0.2f, 0.2f, 0.8f, 0.5f};
const float rgb_table_solid_b[kColourRows] = {0.2f, 0.5f, 0.2f, 0.5f, 0.2f, 0.5f, 0.2f, 0.3f,
                                              0.4f, 0.91f, 0.2f, 0.65f, 0.2f, 0.65f, 0.0f, 0.5f};
const int dxf_colour[kColourRows] = {0, 0, 1, 3, 2, 5, 6, 4, 0, 5, 3, 4, 1, 6, 2, 0};

namespace {
// Row of a colour code; codes outside -15..15 use row 0 so no table is read
// past its end.
int row_of(int c) {
  const int k = c < 0 ? -c : c;
  return k < kColourRows ? k : 0;
}
}  // namespace

VertexColour colour_of(int c, int pen) {
  VertexColour out;
  // These two codes take the free colour stored in the stream and differ only in the flag. They
  // must be caught before row_of, which would send them to row 0.
  if (c == -100 || c == -200) {
    out.rgb = stream().rgb_colour;
    out.flag = c == -100 ? 0 : 1;
    return out;
  }
  const int k = row_of(c);
  if (pen < 30) {
    out.rgb = {rgb_table_line_r[k], rgb_table_line_g[k], rgb_table_line_b[k]};
    out.flag = k == 0 ? 2 : 0;
  } else {
    out.rgb = {rgb_table_solid_r[k], rgb_table_solid_g[k], rgb_table_solid_b[k]};
    // The sign of the code survives only here, as the flag. Code -3 with pen 30 gives row 3 of the
    // solid tables and flag 1; with pen 2 it gives row 3 of the line tables and flag 0.
    out.flag = c < 0 ? 1 : 0;
  }
  return out;
}

VertexColour solid_colour(int c) { return colour_of(c, 30); }

// Pen 0 selects the line tables; the flag is then cleared, whatever colour_of chose for row 0 or
// the free colour.
VertexColour line_strip_colour(int c) {
  VertexColour out = colour_of(c, 0);
  out.flag = 0;
  return out;
}

// Negative codes give 0 here, while dxf_colour_abs ignores the sign: code -4 gives 0 here and 2
// there.
int dxf_colour_of(int c) { return c >= 1 && c <= 15 ? dxf_colour[c] : 0; }
int dxf_colour_abs(int c) {
  const int k = c < 0 ? -c : c;
  return k <= 15 ? dxf_colour[k] : 0;
}

// ---- plot file --------------------------------------------------------------
std::string vertex_line(float x, float y, float z, float r, float g, float b, int pen, int flag) {
  // A coordinate that is infinite or not a number is only recorded in the state; the line is still
  // built and returned.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) stream().vertex_out_of_range = true;
  std::string line;
  // Six fields of 14 and two of 4 characters make 92, so the string need not grow.
  line.reserve(96);
  for (float v : {x, y, z, r, g, b}) core::append_e(line, static_cast<double>(v), 14, 6);
  core::append_i(line, pen, 4);
  core::append_i(line, flag, 4);
  return core::trim_right(line);
}

void plot_file_line(std::string_view text) {
  PlotStream& s = stream();
  // Once an error or the limit is recorded, later lines are dropped, which also preserves the
  // first error code.
  if (s.file_unit < 0 || s.file_write_error != 0 || s.plot_file_too_long) return;
  if (s.file_lines >= kMaxPlotFileLines) {
    s.plot_file_too_long = true;
    s.break_flag = true;
    return;
  }
  ++s.file_lines;
  const int rc = core::kal_write_line(s.file_unit, text);
  if (rc != 0) {
    s.file_write_error = rc;
    s.break_flag = true;
  }
}

// Lets a caller test a whole block before writing any of it. The limit is compared with a
// difference, so a huge count cannot overflow a sum. With 10 lines left, 10 fit and 11 do not; a
// refusal also silences plot_file_line from then on.
bool plot_file_lines_fit(long long lines) {
  PlotStream& s = stream();
  if (s.file_unit < 0 || lines <= kMaxPlotFileLines - s.file_lines) return true;
  s.plot_file_too_long = true;
  s.break_flag = true;
  return false;
}

void write_data(const Vec3& position, int pen, int colour, const std::string& label, bool has_flag,
                int flag) {
  const PlotStream& s = stream();
  if (s.file_unit < 0 || s.dxf) return;
  const Vec3f p = to_single(position);
  // A labelled point takes two lines, a vertex with zero colour and flag -1 and then the text, so
  // the two must stay together. The colour argument is not used in this case.
  if (!core::trim_right(label).empty()) {
    plot_file_line(vertex_line(p[0], p[1], p[2], 0, 0, 0, pen, -1));
    plot_file_line(core::trim_right(std::string_view(label).substr(0, 256)));
    return;
  }
  const VertexColour c = colour_of(colour, pen);
  plot_file_line(vertex_line(p[0], p[1], p[2], c.rgb[0], c.rgb[1], c.rgb[2], pen,
                             has_flag ? flag : c.flag));
}

void write_data_rgb(const Vec3f& p, const std::array<float, 3>& rgb, int pen, int flag) {
  // Tested here as well, so that without a file no line is formatted and no out-of-range mark is
  // set.
  if (stream().file_unit < 0) return;
  plot_file_line(vertex_line(p[0], p[1], p[2], rgb[0], rgb[1], rgb[2], pen, flag));
}

void write_ogl_trailer() {
  const Vec3f o = to_single(plot_frame().origin);
  // The frame origin fills both the coordinate and the colour columns; pen 50 marks the line.
  plot_file_line(vertex_line(o[0], o[1], o[2], o[0], o[1], o[2], 50, 0));
}

// ---- DXF file ----------------------------------------------------------------
std::string dxf_real(double v) {
  if (!std::isfinite(v)) stream().vertex_out_of_range = true;
  if (v == 0.0) v = 0.0;  // no "-0"
  char buf[40];
  const double a = std::fabs(v);
  // Plain decimals are used for 0 and for sizes from 1e-5 up to 1e15, exponents elsewhere: 0.5
  // becomes "0.5" and 1e-6 becomes "1e-06". Without a precision, to_chars writes the shortest text
  // that reads back as the same number, which fits easily in the buffer.
  const auto form = a == 0.0 || (a >= 1e-5 && a < 1e15) ? std::chars_format::fixed
                                                         : std::chars_format::scientific;
  const auto res = std::to_chars(buf, buf + sizeof buf, v, form);
  return std::string(buf, res.ptr);
}

std::string dxf_int(int v) { return core::fmt_i(v, 3); }

// Only trailing blanks go; the leading blanks of group codes are kept.
void dxf_line(std::string_view text) { plot_file_line(core::trim_right(text)); }

void dxf_comment(std::string_view comment) {
  // Group code 999 introduces a comment in DXF; the text is cut to 25 characters.
  dxf_line("999");
  dxf_line(comment.substr(0, std::min<std::size_t>(comment.size(), 25)));
}

// Leaves the ENTITIES section open, so entities must be written after this call and before
// dxf_trailer, which closes the section and the file.
void dxf_header() {
  for (const char* l : {"  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", "AC1009",
                        "  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"})
    plot_file_line(l);
}

void dxf_trailer() {
  for (const char* l : {"  0", "ENDSEC", "  0", "EOF"}) plot_file_line(l);
}

void remember_layer(std::string& layer, const std::string& name) {
  if (!core::trim(name).empty()) layer = name.substr(0, std::min<std::size_t>(name.size(), 25));
}

std::string trimmed_layer(const std::string& layer) { return core::trim_right(layer); }

// ---- front-end records ---------------------------------------------------------
void ChannelRecord::put_i(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Shifting writes the lowest byte first on any host: 258 becomes 2, 1, 0, 0.
  for (int b = 0; b < 4; ++b) bytes_.push_back(static_cast<unsigned char>(u >> (8 * b)));
}

void ChannelRecord::put_f(float v) {
  std::uint32_t u = 0;
  // Copies the bit pattern, so the float travels unchanged through put_i.
  std::memcpy(&u, &v, 4);
  put_i(static_cast<std::int32_t>(u));
}

int chan_append(const void* data, std::size_t n) {
  // Outside front-end mode there is no answer buffer to fill, and the call counts as a success.
  if (!core::lsi_background) return 0;
  if (core::answer_write(data, n) == 0) return 0;
  // The append may have taken the kernel out of front-end mode: then it is ignored.
  if (!core::lsi_background) return 0;
  low_memory_in_view = -1;
  objman::om_error(0, "LOW_MEMORY", "FATAL", " ");
  return 1;
}

int chan_append(const ChannelRecord& record) {
  return chan_append(record.bytes().data(), record.size());
}

int chan_append_floats(const Vec3f* v, std::size_t n) {
  ChannelRecord r;
  // All points are gathered in one record, so there is a single append and at most one error
  // report.
  for (std::size_t i = 0; i < n; ++i) r.put_f3(v[i]);
  return chan_append(r);
}

// ---- reports ----------------------------------------------------------------------
int plot_fatal(int obj_no, const char* tag, const std::string& text, bool internal) {
  if (internal) core::internal_error = true;
  objman::error_mess = text;
  objman::om_error(obj_no, tag, "FATAL", objman::error_mess);
  // The fixed result lets a caller report and set its status in one statement.
  return 1;
}

// ---- small colour routines -------------------------------------------------
void break_plot(int& status) {
  status = 0;
  if (core::lsi_background) stream().break_flag = core::answer_break_poll();
}

void color_map(int n, const float* values, float vmin, float vmax, float* rgb) {
  for (int i = 0; i < n; ++i) {
    float* c = rgb + 3 * i;
    // Written as a negation so that limits that are not numbers also land here; an empty range is
    // painted blue instead of dividing by zero.
    if (!(vmax > vmin)) {
      c[0] = 0; c[1] = 0; c[2] = 1;
      continue;
    }
    const float t = std::min(1.0f, (values[i] - vmin) / (vmax - vmin));
    // Four equal ramps run blue, cyan, green, yellow, red and agree where they meet. With limits 0
    // and 10, value 2.5 gives (0, 1, 1), 5 gives (0, 1, 0) and 10 gives (1, 0, 0).
    if (t < 0.25f) {
      c[0] = 0; c[1] = 4 * t; c[2] = 1;
    } else if (t < 0.5f) {
      c[0] = 0; c[1] = 1; c[2] = 2 - 4 * t;
    } else if (t < 0.75f) {
      c[0] = 4 * t - 2; c[1] = 1; c[2] = 0;
    } else {
      c[0] = 1; c[1] = 4 - 4 * t; c[2] = 0;
    }
  }
}

void eps_to_rgb(double eps, std::array<float, 3>& rgb) {
  const double e = std::clamp(eps, 1.0, 6.0);
  // A higher eps gives a darker green: 1 yields a brightness of about 0.87 and 6 about 0.22;
  // values outside this range are clamped.
  const double v = ((6.0 - e) / 6.0 * 200.0 + 55.0) / 255.0;
  const double s = 250.0 / 255.0;
  rgb = {static_cast<float>(v * (1.0 - s)), static_cast<float>(v),
         static_cast<float>(v * (1.0 - s / 2.0))};
}

void hsv_to_rgb(const double hsv[3], std::array<float, 3>& rgb) {
  double h = hsv[0];
  // Hue is in degrees, while saturation and value run from 0 to 255.
  const double s = hsv[1] / 255.0, v = hsv[2] / 255.0;
  if (std::fabs(h - 360.0) < 1e-10) h = 0.0;
  if (s <= 0.0) {
    rgb = {static_cast<float>(v), static_cast<float>(v), static_cast<float>(v)};
    return;
  }
  h /= 60.0;
  // i is the 60-degree sector and f the position inside it. Hue 90 at full saturation and value
  // gives i = 1 and f = 0.5, hence (0.5, 1, 0).
  const int i = static_cast<int>(std::floor(h)) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r = v, g = t, b = p;
  // The remainder keeps its sign, so a negative hue needs the shift: -30 gives -1, which becomes
  // sector 5.
  switch (i < 0 ? i + 6 : i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
  }
  rgb = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
}

void chan_low_mem_nice_error(int& status) {
  if (!core::lsi_background) {
    status = 0;
    return;
  }
  // Any non-zero status is reduced to 1 and reported; zero passes without a report.
  if (status != 0) {
    status = 1;
    low_memory_in_view = -1;
    objman::om_error(0, "LOW_MEMORY", "FATAL", " ");
  }
}

FrameF frame_single(const Frame& f) {
  return {to_single(f.origin), to_single(f.x_axis), to_single(f.y_axis), to_single(f.z_axis)};
}

Vec3f to_single(const Vec3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

void to_plot_points(Vec3f* v, std::size_t n) {
  // The frame is reduced to single precision to match the array routine, which then overwrites v
  // in place.
  const FrameF f = frame_single(plot_frame());
  core::vtrans_a_s(n, f.origin, f.x, f.y, f.z, core::kPointToLocal, v, v);
}

void to_plot_vectors(Vec3f* v, std::size_t n) {
  const FrameF f = frame_single(plot_frame());
  core::vtrans_a_s(n, f.origin, f.x, f.y, f.z, core::kVecToLocal, v, v);
}

// Stays in double precision and leaves p unchanged, unlike the array versions.
Vec3 to_plot_point(const Vec3& p) {
  Vec3 q;
  core::vtrans_p_d(plot_frame(), core::kPointToLocal, p, q);
  return q;
}

}  // namespace vexil::plot
