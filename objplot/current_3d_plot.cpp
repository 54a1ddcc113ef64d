// objplot/current_3d_plot.cpp — crosses, lines and polarisation ellipses of
// the stored currents of a po object, through a scratch copy of one frequency
// and beam of its currents file.
#include "objplot/current_3d_plot.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <new>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/file_units.hpp"
#include "core/cps.hpp"
#include "core/temp_files.hpp"
#include "core/vectors.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "plot/plot_circles.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"
#include "po/current.hpp"
#include "po/current_file.hpp"
#include "po/current_set.hpp"
#include "sources/source.hpp"

namespace vexil::objplot {
namespace {

using core::Vec3;
using C = std::complex<double>;

constexpr const char* kTag = "CURRENT_3D_PLOT";
constexpr const char* kCalledFailed = "Error in CURRENT_3D_PLOT";
constexpr const char* kStorage = "Storage for currents cannot be allocated";
constexpr const char* kNotPlotted = "symbol not plotted";
// Points the work record of a partition has room for at the first call.
constexpr int kSizeCur = 10000;
// Points drawn between two polls for a user break.
constexpr int kPointsPerBreakPoll = 100;

enum class PoWord { cross, line, direction, power, off, other };
enum class PtdWord { cross, line, off, other };

PoWord po_word_of(const std::string& word) {
  const std::string w = core::trim_right(word);
  if (w == "position_cross") return PoWord::cross;
  if (w == "position_line") return PoWord::line;
  if (w == "direction") return PoWord::direction;
  if (w == "power") return PoWord::power;
  if (w == "off") return PoWord::off;
  return PoWord::other;
}

PtdWord ptd_word_of(const std::string& word) {
  const std::string w = core::trim_right(word);
  if (w == "position_cross") return PtdWord::cross;
  if (w == "position_line") return PtdWord::line;
  if (w == "off") return PtdWord::off;
  return PtdWord::other;
}

struct State {
  bool initialised = true;  // the first call has not yet set the module up
  int unit = -1;            // scratch unit
  po::FaceCurrents face;
  po::FaceBlock block;
  po::EdgeCurrents edge;
  Current3dPlotWork work;
};
State st;

int fail(int obj_no, const std::string& text) {
  basic::report_fatal(obj_no, kTag, text);
  return 1;
}

// The work records at their resting size: one PO point (positions, normals,
// electric currents) and one PTD point with one element. false when memory
// is short.
bool cut_back() {
  try {
    st.face = po::FaceCurrents{};
    st.block = po::FaceBlock{};
    st.block.resize(1, true, true, false);
    st.edge = po::EdgeCurrents{};
    st.edge.points.allocate(1);
    st.edge.elements.allocate(1, 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// First call of the run: the scratch unit and the work records. The module
// counts as set up only when all of it succeeded.
int set_up(int obj_no) {
  int unit = -1;
  const int opened = core::open_scratch_file(unit);
  if (opened == 1) return fail(obj_no, "Error in opening scratch file");
  if (opened != 0) return fail(obj_no, "Could not open temporary file. Check TMP environment variable.");
  try {
    st.block.resize(kSizeCur, true, true, false);
    st.edge.points.allocate(1);
    st.edge.elements.allocate(1, 1);
  } catch (const std::bad_alloc&) {
    core::kal_close(unit);
    return fail(obj_no, kStorage);
  }
  st.unit = unit;
  st.initialised = false;
  return 0;
}

Vec3 position(const po::FaceBlock& b, std::size_t i) { return {b.x[i], b.y[i], b.z[i]}; }
Vec3 normal(const po::FaceBlock& b, std::size_t i) {
  return b.normals() ? Vec3{b.nx[i], b.ny[i], b.nz[i]} : Vec3{0.0, 0.0, 0.0};
}
core::CVec3 electric(const po::FaceBlock& b, std::size_t i) {
  return {C(b.jr[0][i], b.ji[0][i]), C(b.jr[1][i], b.ji[1][i]), C(b.jr[2][i], b.ji[2][i])};
}
Vec3 scaled(const Vec3& v, double f) { return {v[0] * f, v[1] * f, v[2] * f}; }
Vec3 plus(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
C dot(const Vec3& a, const core::CVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Power of the electric surface current at point i, per area when asked.
double power_of(const po::FaceBlock& b, std::size_t i, bool per_area) {
  const core::CVec3 j = electric(b, i);
  double p = std::norm(j[0]) + std::norm(j[1]) + std::norm(j[2]);
  if (per_area) {
    const Vec3 n = normal(b, i);
    const double area2 = core::dot(n, n);
    if (area2 > 0.0) p /= area2;
  }
  return p;
}

// Polarisation ellipse of the electric surface current at point i: unit
// normal n, direction d of the major axis, half axes in single precision.
struct Ellipse {
  Vec3 n{}, d{};
  float major = 0.0f, minor = 0.0f;
};

// false for a point that has no ellipse to draw (no normal, or a current
// along the normal or zero).
bool ellipse_of(const po::FaceBlock& b, std::size_t i, bool per_area, Ellipse& e) {
  const Vec3 big_n = normal(b, i);
  const double area = core::vecmod(big_n);
  if (!(area > 0.0)) return false;
  const Vec3 n = scaled(big_n, 1.0 / area);
  core::CVec3 j = electric(b, i);
  if (per_area) {
    for (C& c : j) c /= area;
  }
  const Vec3 a{std::abs(j[0]), std::abs(j[1]), std::abs(j[2])};
  const Vec3 w = core::cross(n, a);
  const double wl = core::vecmod(w);
  if (!(wl > 0.0)) return false;
  const Vec3 u1 = scaled(w, 1.0 / wl);
  const Vec3 u2 = core::cross(u1, n);
  const C c1 = dot(u1, j), c2 = dot(u2, j);
  const C jc1 = C(0.0, 1.0) * c1;
  const double big_a = std::abs(c2 + jc1), big_b = std::abs(c2 - jc1);
  const float fa = static_cast<float>(big_a), fb = static_cast<float>(big_b);
  e.major = (fa + fb) / 2.0f;
  e.minor = (fb - fa) / 2.0f;
  C g(1.0, 0.0);
  if (big_a > 0.0 && big_b > 0.0) {
    const C root = std::sqrt((c2 - jc1) / (c2 + jc1));
    g = root / std::abs(root);
  }
  e.n = n;
  e.d = plus(scaled(u2, g.real()), scaled(u1, -g.imag()));
  return true;
}

// What one call draws with.
struct Drawing {
  int obj_no = 0;
  PoWord po = PoWord::off;
  PtdWord ptd = PtdWord::off;
  bool per_area = false;
  double size = 0.0;
  double scale = 0.0;  // largest size measure of the drawn points
  bool sized() const { return po == PoWord::direction || po == PoWord::power; }
};

// The size measure of every point of a block of the drawn pair raises the scale.
void raise_scale(Drawing& d, int current_type, const po::FaceBlock& b) {
  if (!d.sized() || current_type == 2 || !b.electric()) return;
  for (std::size_t i = 0; i < static_cast<std::size_t>(b.size()); ++i) {
    if (d.po == PoWord::power) {
      d.scale = std::max(d.scale, power_of(b, i, d.per_area));
    } else {
      Ellipse e;
      if (ellipse_of(b, i, d.per_area, e)) d.scale = std::max(d.scale, static_cast<double>(e.major));
    }
  }
}

// One walk of the currents file up to the wanted frequency and beam, whose
// blocks of the faces and edges the object uses are copied to the scratch
// file (wcf) and give the scale.
int walk(Drawing& d, po::CurFile& cf, po::CurFile& wcf, int freq_index, int beam_index) {
  const int obj_no = d.obj_no;
  auto skipped = [](const std::vector<bool>& skip, int i) {
    return static_cast<std::size_t>(i) < skip.size() && skip[static_cast<std::size_t>(i)];
  };
  for (int l = 1; l <= cf.n_freq; ++l) {
    for (int m = 1; m <= cf.n_beams; ++m) {
      const bool wanted = l == freq_index && m == beam_index;
      for (int j = 1; j <= cf.n_po_faces; ++j) {
        const bool write = wanted && !skipped(cf.skip_face, j - 1);
        if (po::current_file_read_face(obj_no, cf, st.face) != 0) return fail(obj_no, kCalledFailed);
        if (write) {
          if (po::current_file_write_face(obj_no, wcf, st.face) != 0) return fail(obj_no, kCalledFailed);
          ++st.work.faces_copied;
        }
        for (std::int64_t p = 0; p < st.face.n_partitions; ++p) {
          if (po::current_file_read_block(obj_no, cf, st.face.current_type, write, st.block) != 0)
            return fail(obj_no, kCalledFailed);
          if (!write) continue;
          if (po::current_file_write_block(obj_no, wcf, st.face.current_type, st.block) != 0)
            return fail(obj_no, kCalledFailed);
          raise_scale(d, st.face.current_type, st.block);
        }
      }
      for (int e = 1; e <= cf.n_ptd_edges; ++e) {
        const bool write = wanted && !skipped(cf.skip_edge, e - 1);
        if (po::current_file_read_edge(obj_no, cf, st.edge) != 0) return fail(obj_no, kCalledFailed);
        if (!write) continue;
        if (po::current_file_write_edge(obj_no, wcf, st.edge) != 0) return fail(obj_no, kCalledFailed);
        ++st.work.edges_copied;
      }
      if (wanted) return 0;
    }
  }
  return fail(obj_no, "Beam not found");
}

// Polls for a user break; true when the user asked for one.
bool break_asked() {
  int status = 0;
  plot::break_plot(status);
  return plot::stream().break_flag;
}

// One PO point of a face of current_type at P.
int draw_po_point(const Drawing& d, int current_type, const po::FaceBlock& b, std::size_t i, bool first_of_part) {
  plot::PlotStream& s = plot::stream();
  const Vec3 p = position(b, i);
  int status = 0;
  switch (d.po) {
    case PoWord::cross:
      plot::symbol_3d_plot(p, status);
      break;
    case PoWord::line:
      plot::point_3d_plot(p, first_of_part ? s.ipen3 : s.ipen2, " ", " ", status);
      break;
    case PoWord::power: {
      if (current_type == 2) {
        s.symbol_size = d.size;
      } else {
        const double pw = b.electric() ? power_of(b, i, d.per_area) : 0.0;
        if (!(pw > 0.0)) return 0;
        s.symbol_size = d.size * pw / d.scale;
      }
      plot::symbol_3d_plot(p, status);
      break;
    }
    case PoWord::direction: {
      Ellipse e;
      if (current_type == 2 || !b.electric() || !ellipse_of(b, i, d.per_area, e)) return 0;
      const Vec3 e1 = scaled(e.d, d.size / (2.0 * d.scale));
      const Vec3 e2 = core::cross(e.n, e1);
      const Vec3 half = scaled(e1, static_cast<double>(e.major));
      plot::line_3d_plot(plus(p, scaled(half, -1.0)), plus(p, half), " ", " ", status);
      plot::ellipse_3d_plot(p, half, scaled(e2, static_cast<double>(e.minor)));
      break;
    }
    case PoWord::off:
    case PoWord::other:
      break;
  }
  return status == 0 ? 0 : fail(d.obj_no, kNotPlotted);
}

// The drawing from the scratch file: the PO points of every copied face, then
// the PTD points of every copied edge. 0 also after a user break.
int draw(const Drawing& d) {
  const int obj_no = d.obj_no;
  po::CurFile rcf;
  rcf.unit_read = st.unit;
  rcf.read_flag = true;
  rcf.version = po::kVersion93;
  bool labelled = false;
  for (int j = 0; j < st.work.faces_copied; ++j) {
    if (po::current_file_read_face(obj_no, rcf, st.face) != 0) return fail(obj_no, kCalledFailed);
    for (std::int64_t q = 0; q < st.face.n_partitions; ++q) {
      if (po::current_file_read_block(obj_no, rcf, st.face.current_type, true, st.block) != 0)
        return fail(obj_no, kCalledFailed);
      if (d.po == PoWord::off) continue;
      const po::FaceBlock& b = st.block;
      const std::int64_t n = b.last - b.first + 1;
      for (std::int64_t t = 1; t <= n; ++t) {
        if (t % kPointsPerBreakPoll == 0 && break_asked()) return 0;
        // A block stored as all zero keeps no positions: nothing to draw there.
        if (b.size() == 0) continue;
        const auto i = static_cast<std::size_t>(t - 1);
        if (!labelled) {
          plot::d3_plot_object_name(position(b, i), obj_no, "po plot");
          labelled = true;
        }
        if (draw_po_point(d, st.face.current_type, b, i, t == 1) != 0) return 1;
      }
    }
  }
  if (d.ptd == PtdWord::off) return 0;
  plot::PlotStream& s = plot::stream();
  for (int e = 0; e < st.work.edges_copied; ++e) {
    if (po::current_file_read_edge(obj_no, rcf, st.edge) != 0) return fail(obj_no, kCalledFailed);
    for (int k = 1; k <= st.edge.n_points; ++k) {
      if (k % kPointsPerBreakPoll == 0 && break_asked()) return 0;
      const Vec3& p = st.edge.points.position[static_cast<std::size_t>(k - 1)];
      int status = 0;
      if (d.ptd == PtdWord::cross) plot::symbol_3d_plot(p, status);
      if (d.ptd == PtdWord::line) plot::point_3d_plot(p, k == 1 ? s.ipen3 : s.ipen2, " ", " ", status);
      if (status != 0) return fail(obj_no, kNotPlotted);
    }
  }
  return 0;
}

// The call after the set-up of the module.
int plot_currents(int obj_no, int freq_index, int beam_index, Drawing& d) {
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0) return fail(obj_no, "source object name not found");
  int slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0) return fail(obj_no, "Object number does not exist");
  if (po::current_init(obj_no) != 0) return fail(obj_no, "Not able to initialize CURRENT class-data");
  const sources::SourceRecord* src = sources::source_record_at(slot);
  const po::CurrentRecord* cur = po::current_record_at(slot);
  if (src == nullptr || cur == nullptr) return fail(obj_no, "Object number does not exist");
  if (cur->data_kind == 2) {
    objman::om_error(obj_no, kTag, "WARNING", "Cannot plot a plane wave spectrum");
    return 0;
  }
  if (beam_index < 1 || beam_index > src->n_beams) return fail(obj_no, "Invalid beam No.");
  int status = 0;
  const int nfo = basic::freq_n(src->frequency, status);
  if (status != 0) return fail(obj_no, kCalledFailed);
  if (freq_index < 1 || freq_index > nfo) return fail(obj_no, "Invalid frequency No.");

  po::CurFile cf;
  if (po::current_file_request(slot, nfo, cf) != 0) return fail(obj_no, kCalledFailed);
  if (po::current_file_read_header(obj_no, slot, cf, true) != 0)
    return fail(obj_no, "Not able to read currents from file");
  const po::CurFileReadGuard closer(cf);
  cf.wave_nos.clear();
  if ((d.per_area || d.po == PoWord::direction) && (cf.version == po::kVersion80 || cf.version == po::kVersion81)) {
    objman::error_mess_add_lines = {"Please recompute currents"};
    return fail(obj_no, " Not able to plot file with currents written in old format");
  }

  // A new, empty scratch file on every call.
  if (st.unit > 0) core::kal_close(st.unit);
  st.unit = -1;
  int unit = -1;
  if (core::open_scratch_file(unit) != 0) return fail(obj_no, "Could not open temporary file. Check TMP environment variable.");
  st.unit = unit;
  po::CurFile wcf;
  wcf.unit_write = unit;
  wcf.write_flag = true;
  wcf.version = po::kVersion93;
  plot::stream().symbol_size = d.size;
  st.work.faces_copied = st.work.edges_copied = 0;
  if (walk(d, cf, wcf, freq_index, beam_index) != 0) return 1;
  if (core::kal_flush(unit) != 0 || core::kal_write_error(unit) != 0) return fail(obj_no, kCalledFailed);
  if (cf.unit_read > 0) core::kal_close(cf.unit_read);
  cf.unit_read = 0;
  if (d.sized() && !(d.scale > 0.0)) return 0;  // nothing to draw
  if (core::kal_rewind(unit) != 0) return fail(obj_no, kCalledFailed);
  return draw(d);
}

}  // namespace

int current_3d_plot(int obj_no, int freq_index, int beam_index, bool per_area, const std::string& po_word,
                    const std::string& ptd_word, double size) {
  if (st.initialised && set_up(obj_no) != 0) return 1;
  Drawing d;
  d.obj_no = obj_no;
  d.po = po_word_of(po_word);
  d.ptd = ptd_word_of(ptd_word);
  d.per_area = per_area;
  d.size = size;
  const int status = plot_currents(obj_no, freq_index, beam_index, d);
  // The memory of a large plot is given back, however the call ended.
  if (!cut_back() && status == 0) return fail(obj_no, kStorage);
  return status;
}

Current3dPlotWork current_3d_plot_work() {
  Current3dPlotWork w = st.work;
  w.po_points = st.block.x.capacity();
  w.ptd_points = st.edge.points.position.capacity();
  return w;
}

void current_3d_plot_reset() {
  if (st.unit > 0) core::kal_close(st.unit);
  st = State{};
}

}  // namespace vexil::objplot
