// The grid pattern operation: a stored smooth feed pattern resampled onto
// identical, finer and rotated target grids; the reader's layouts, warnings
// and lookups; the three output forms against golden files; the combining
// words; the refusals; and the old target file kept whole when writing fails.
#include "fieldout/grid_pattern.hpp"

#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/machine.hpp"
#include "fieldout/field_commands.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/grid.hpp"
#include "fieldout_support.hpp"

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using C = std::complex<double>;
using Pair = std::array<C, 2>;
constexpr double kDeg = M_PI / 180;

// A text grid file read back.
struct Row {
  long long is = 1, in = 0;
  std::vector<Pair> v;
};
struct Set {
  long long nx = 0, ny = 0, k = 0;
  std::vector<Row> rows;
};
struct GridText {
  std::vector<std::string> header;  // before "++++"
  std::vector<std::string> lines;   // every line
  long long nset = 0, pol = 0, comp = 0, type = 0;
  std::vector<std::array<long long, 2>> offsets;
  std::vector<Set> sets;
};

GridText parse(const std::string& text) {
  GridText g;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) g.lines.push_back(l);
  std::size_t i = 0;
  while (i < g.lines.size() && g.lines[i].rfind("++++", 0) != 0) g.header.push_back(g.lines[i++]);
  i += 2;  // "++++" and KTYPE
  auto ints = [&](int n) {
    std::istringstream s(g.lines.at(i++));
    std::vector<long long> v(n);
    for (auto& x : v) s >> x;
    return v;
  };
  auto set_line = ints(4);
  g.nset = set_line[0];
  g.pol = set_line[1];
  g.comp = set_line[2];
  g.type = set_line[3];
  for (long long s = 0; s < g.nset; ++s) {
    auto o = ints(2);
    g.offsets.push_back({o[0], o[1]});
  }
  for (long long s = 0; s < g.nset; ++s) {
    ++i;  // limits
    auto n = ints(3);
    Set set{n[0], n[1], n[2], {}};
    for (long long r = 0; r < set.ny; ++r) {
      Row row{1, set.nx, {}};
      if (set.k == 1) {
        auto w = ints(2);
        row.is = w[0];
        row.in = w[1];
      }
      for (long long p = 0; p < row.in; ++p) {
        std::istringstream l(g.lines.at(i++));
        double a, b, c, d;
        l >> a >> b >> c >> d;
        row.v.push_back({C(a, b), C(c, d)});
      }
      set.rows.push_back(row);
    }
    g.sets.push_back(set);
  }
  return g;
}

// Writes a text grid file: nset sets of nx x ny points with the values
// f(x, y, set) at the given limits (as given: degrees or u, v).
std::string stored_text(int nset, int pol, int type, double x0, double y0, double x1, double y1, int nx, int ny,
                        const std::function<Pair(double, double, int)>& f, const std::string& set_line = "") {
  std::string s = "VERSION: KALMO-EM-FIELD-V0.1\nstored\n++++\n 1\n";
  s += set_line.empty() ? core::fmt_i(nset, 12) + core::fmt_i(pol, 12) + "           2" + core::fmt_i(type, 12) + "\n"
                        : set_line + "\n";
  for (int k = 0; k < nset; ++k) s += "           0           0\n";
  const double dx = (x1 - x0) / (nx - 1), dy = (y1 - y0) / (ny - 1);
  for (int k = 0; k < nset; ++k) {
    for (double v : {x0, y0, x1, y1}) core::append_e(s, v, 18, 10);
    s += "\n" + core::fmt_i(nx, 12) + core::fmt_i(ny, 12) + core::fmt_i(0, 12) + "\n";
    for (int j = 0; j < ny; ++j) {
      for (int i = 0; i < nx; ++i) {
        const Pair p = f(x0 + i * dx, y0 + j * dy, k);
        for (const C& c : p) {
          core::append_e(s, c.real(), 18, 10);
          core::append_e(s, c.imag(), 18, 10);
        }
        s += "\n";
      }
    }
  }
  return s;
}

class GridPattern : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    dir_ = fs::temp_directory_path() / ("vexil_grid_pattern_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ASSERT_EQ(load_objects("cs coor_sys ()\n"
                           "rot coor_sys (x_axis: struct(x: 0.8660254037844386, y: 0.5, z: 0), "
                           "y_axis: struct(x: -0.5, y: 0.8660254037844386, z: 0))\n"
                           "f1 frequency (frequency_list: sequence(10 GHz))\n"
                           "f2 frequency (frequency_list: sequence(10 GHz, 12 GHz))\n"
                           "feed simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(cs), taper_angle: 30, "
                           "taper: sequence(-12, -12), polarisation: linear_x)"),
              0)
        << terminal();
  }
  void TearDown() override {
    core::this_cpu = 0;
    fs::remove_all(dir_);
    FieldoutTest::TearDown();
  }
  std::string path(const std::string& name) { return (dir_ / (name + ".grd")).string(); }
  // A grid object whose file is name.grd in the test folder.
  void grid(const std::string& name, const std::string& x, const std::string& y, const std::string& more = "") {
    ASSERT_EQ(load_objects(name + " spherical_grid (coor_sys: ref(cs), x_range: struct(" + x + "), y_range: struct(" +
                           y + "), file_name: \"" + path(name) + "\"" + more + ")"),
              0)
        << terminal();
  }
  void write(const std::string& name, const std::string& text) { std::ofstream(path(name), std::ios::binary) << text; }
  GridText values(const std::string& name) { return parse(read_text(path(name))); }
  int run(const std::string& target, const std::string& pattern, C factor, const std::string& word,
          const std::string& method = "cubic_complex") {
    return grid_get_pattern(number_of(target), "spherical_grid", slot_of(target), number_of(pattern), factor, word,
                            method);
  }
  FieldStorageRecord& rec(const std::string& name) { return *field_storage_record_at(slot_of(name)); }
  fs::path dir_;
};

// The feed's co-polar pattern a0 10^(-12/20 (theta / 30 deg)^2) (cross-polar 0).
double feed(double a0, double theta) {
  return a0 * std::pow(10.0, -12.0 / 20.0 * (theta / (30 * kDeg)) * (theta / (30 * kDeg)));
}

TEST_F(GridPattern, FeedPatternOnIdenticalAndFinerGrids) {
  // Rows: grid type, stored ranges, finer ranges, the step h of both stored
  // coordinates (internal units) and the direction of a grid point.
  struct Case {
    std::string type, x, y, fx, fy;
    double h;
    std::function<double(double, double)> theta;  // of internal x, y
  } cases[] = {
      {"uv", "start: -0.4, end: 0.4, np: 21", "start: -0.4, end: 0.4, np: 21", "start: -0.38, end: 0.38, np: 39",
       "start: -0.4, end: 0.4, np: 41", 0.04, [](double u, double v) { return std::asin(std::sqrt(u * u + v * v)); }},
      {"theta_phi", "start: 0, end: 350, np: 36", "start: 0, end: 60, np: 25", "start: 0, end: 40, np: 17",
       "start: 0, end: 58, np: 30", 2.5 * kDeg, [](double, double t) { return t; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    const std::string pat = k.type + "_pat", same_name = k.type + "_same", fine_name = k.type + "_fine";
    const std::string more = ", grid_type: " + k.type;
    grid(pat, k.x, k.y, more);
    ASSERT_EQ(get_field(number_of(pat), number_of("feed"), C(1, 0), false), 0) << terminal();
    const GridText stored = values(pat);
    // Onto an identical grid the stored samples come back, to the file's precision.
    grid(same_name, k.x, k.y, more);
    ASSERT_EQ(run(same_name, pat, C(1, 0), "get"), 0) << terminal();
    const GridText same = values(same_name);
    ASSERT_EQ(same.sets.size(), 1u);
    // Tolerance: the samples themselves, except that the field file writer
    // writes tiny values as 0 and this output does not.
    for (std::size_t r = 0; r < stored.sets[0].rows.size(); ++r) {
      for (std::size_t c = 0; c < stored.sets[0].rows[r].v.size(); ++c) {
        for (int m = 0; m < 2; ++m) {
          EXPECT_NEAR(std::abs(same.sets[0].rows[r].v[c][m] - stored.sets[0].rows[r].v[c][m]), 0, 1e-30) << r << " " << c;
        }
      }
    }
    EXPECT_THAT(result(), HasSubstr("Field generated"));
    // Onto a finer grid: the closed-form pattern within the error of the
    // tensor Catmull-Rom interpolation, h^3 max|g'''| per direction, the
    // second direction's error carried through the first's weights (their
    // absolute sum is at most 1.25); g''' is taken by differences.
    grid(fine_name, k.fx, k.fy, more);
    ASSERT_EQ(run(fine_name, pat, C(1, 0), "get"), 0) << terminal();
    GridRecord& fg = *rec(fine_name).grid_rec;
    grid_internal_limits(fg);
    const int centre = k.type == "uv" ? 10 : 0;  // the row and column of theta 0
    const double a0 = stored.sets[0].rows[centre].v[centre][0].real();
    auto g = [&](double x, double y) { return feed(a0, k.theta(x, y)); };
    const double e = 1e-3;
    double m3 = 0;
    for (double x = fg.x_start; x <= fg.x_end; x += 0.01) {
      for (double y = fg.y_start + 2 * e; y <= fg.y_end; y += 0.01) {
        m3 = std::max(m3, std::fabs(g(x + 2 * e, y) - 2 * g(x + e, y) + 2 * g(x - e, y) - g(x - 2 * e, y)) / (2 * e * e * e));
        m3 = std::max(m3, std::fabs(g(x, y + 2 * e) - 2 * g(x, y + e) + 2 * g(x, y - e) - g(x, y - 2 * e)) / (2 * e * e * e));
      }
    }
    const double bound = 2.25 * std::pow(k.h, 3) * m3;
    ASSERT_LT(bound, 0.02 * a0);  // small against the pattern: the comparison means something
    const GridText fine = values(fine_name);
    const double dx = grid_step(fg.x_start, fg.x_end, fg.n_x), dy = grid_step(fg.y_start, fg.y_end, fg.n_y);
    for (int r = 0; r < fg.n_y; ++r) {
      for (int c = 0; c < fg.n_x; ++c) {
        const Pair& p = fine.sets[0].rows[r].v[c];
        const double expected = g(fg.x_start + c * dx, fg.y_start + r * dy);
        EXPECT_NEAR(std::abs(p[0] - expected), 0.0, bound) << r << " " << c;
        EXPECT_NEAR(std::abs(p[1]), 0.0, bound) << r << " " << c;
      }
    }
  }
}

// A smooth pattern that depends on phi, finite at the pole.
Pair turning(double phi_deg, double theta_deg) {
  const double t = theta_deg * kDeg, p = phi_deg * kDeg;
  return {C(std::cos(t / 2) * (1 + 0.5 * std::sin(t) * std::cos(p)), 0.1 * std::sin(t)), C(0.3 * std::sin(t) * std::sin(p), 0)};
}

TEST_F(GridPattern, RotatedTargetSeesThePatternAtTheTurnedDirections) {
  grid("pat", "start: 0, end: 350, np: 36", "start: 0, end: 90, np: 10", ", grid_type: theta_phi");
  write("pat", stored_text(1, 3, 7, 0, 0, 350, 90, 36, 10, [](double x, double y, int) { return turning(x, y); }));
  // The target system is turned 30 deg about z: its phi is the pattern's phi - 30,
  // and its points fall on stored samples (short of 360, which lies beyond them).
  ASSERT_EQ(load_objects("tgt spherical_grid (coor_sys: ref(rot), grid_type: theta_phi, x_range: struct(start: 0, "
                         "end: 300, np: 11), y_range: struct(start: 0, end: 90, np: 10), file_name: \"" +
                         path("tgt") + "\")"),
            0);
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  const GridText v = values("tgt");
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 11; ++c) {
      const Pair p = v.sets[0].rows[r].v[c];
      const Pair q = turning(30 * c + 30, 10 * r);
      // Ludwig-3 co and cross directions of the target are those of the
      // pattern turned by the 30 deg between the systems' x axes:
      // co' = co cos 30 + cx sin 30, cx' = -co sin 30 + cx cos 30.
      // Tolerance: 10-digit values through a rotation of the components.
      const double cs = std::cos(30 * kDeg), sn = std::sin(30 * kDeg);
      EXPECT_NEAR(std::abs(p[0] - (q[0] * cs + q[1] * sn)), 0.0, 1e-9) << r << " " << c;
      EXPECT_NEAR(std::abs(p[1] - (-q[0] * sn + q[1] * cs)), 0.0, 1e-9) << r << " " << c;
    }
  }
  // A uv stored grid has no change of system.
  grid("uvp", "start: -0.5, end: 0.5, np: 3", "start: -0.5, end: 0.5, np: 3");
  write("uvp", stored_text(1, 3, 1, -0.5, -0.5, 0.5, 0.5, 3, 3, [](double, double, int) { return Pair{C(1), C()}; }));
  ASSERT_EQ(load_objects("tuv spherical_grid (coor_sys: ref(rot), x_range: struct(start: -0.5, end: 0.5, np: 3), "
                         "y_range: struct(start: -0.5, end: 0.5, np: 3), file_name: \"" + path("tuv") + "\")"),
            0);
  EXPECT_EQ(run("tuv", "uvp", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in PATTERN_GRID"));
}

TEST_F(GridPattern, OriginShiftTakesThePhaseOfTheFrequency) {
  // The pattern's system lies 1 cm up the z axis of the target's, axes alike:
  // the components keep their magnitudes and gain the phase k d.o of the shift.
  ASSERT_EQ(load_objects("up coor_sys (origin: struct(x: 0 m, y: 0 m, z: 0.01 m))\n"
                         "pat spherical_grid (coor_sys: ref(up), grid_type: theta_phi, x_range: struct(start: 0, end: "
                         "350, np: 36), y_range: struct(start: 0, end: 90, np: 10), file_name: \"" + path("pat") + "\")"),
            0)
      << terminal();
  write("pat", stored_text(1, 3, 7, 0, 0, 350, 90, 36, 10, [](double x, double y, int) { return turning(x, y); }));
  grid("tgt", "start: 0, end: 340, np: 35", "start: 0, end: 90, np: 10", ", grid_type: theta_phi");
  // Without a frequency there is no wave number for the phase: refused.
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in PATTERN_GRID"));
  rec("tgt").last_freq_obj = number_of("f1");
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  const double k = 2 * M_PI * 10e9 / 299792458.0;
  const GridText v = values("tgt");
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 35; ++c) {
      const C shift = std::polar(1.0, k * 0.01 * std::cos(10 * r * kDeg));
      const Pair q = turning(10 * c, 10 * r), p = v.sets[0].rows[r].v[c];
      // Tolerance: 10-digit values of magnitude about 1.
      EXPECT_NEAR(std::abs(p[0] - q[0] * shift), 0, 1e-9) << r << " " << c;
      EXPECT_NEAR(std::abs(p[1] - q[1] * shift), 0, 1e-9) << r << " " << c;
    }
  }
}

TEST_F(GridPattern, ReaderLayoutsAndLookups) {
  auto lin = [](double x, double y, int s) { return Pair{C(1 + x + 2 * y + s, 0.5), C(y, -x)}; };
  grid("pat", "start: -0.5, end: 0.5, np: 5", "start: -0.5, end: 0.5, np: 5");
  grid("tgt", "start: -0.5, end: 0.5, np: 5", "start: -0.5, end: 0.5, np: 5");
  // The touching 4-column set line, with the pattern's code negated.
  write("pat", stored_text(1, 3, 1, -0.5, -0.5, 0.5, 0.5, 5, 5, lin, "   1  -3   2   1"));
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  EXPECT_NEAR(std::abs(values("tgt").sets[0].rows[4].v[4][0] - C(2.5, 0.5)), 0, 1e-9);
  {
    // "1000-103" followed by 2 and 7: read through the fixed fields.
    std::string t = stored_text(1, 3, 1, -0.5, -0.5, 0.5, 0.5, 5, 5, lin, "1000-103   2   7");
    write("pat", t);
    EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 1);
    EXPECT_THAT(terminal(), HasSubstr("Wrong polarisation in file"));  // code 103 read, not the pattern's 3
  }
  // Frequency warning only when both storages have one.
  rec("pat").last_freq_obj = number_of("f1");
  rec("tgt").last_freq_obj = number_of("f2");
  write("pat", stored_text(2, 3, 1, -0.5, -0.5, 0.5, 0.5, 5, 5, lin));
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  EXPECT_THAT(terminal(), HasSubstr("Frequency inconsistency of field storages"));
  // Three sets do not split over two frequencies.
  write("pat", stored_text(3, 3, 1, -0.5, -0.5, 0.5, 0.5, 5, 5, lin));
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in PATTERN_GRID"));
  rec("pat").last_freq_obj = 0;
  write("pat", stored_text(2, 3, 1, -0.5, -0.5, 0.5, 0.5, 5, 5, lin));
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  EXPECT_THAT(terminal(), Not(HasSubstr("Frequency inconsistency")));
  // Without a frequency object: one frequency, the sets are beams.
  rec("tgt").last_freq_obj = 0;
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  const GridText two = values("tgt");
  EXPECT_EQ(two.nset, 2);
  EXPECT_NEAR(std::abs(two.sets[1].rows[0].v[0][0] - C(0.5, 0.5)), 0, 1e-9);  // set 2 holds 1 more
  for (const auto& l : two.header) EXPECT_THAT(l, Not(HasSubstr("FREQUENCY")));

  // A truncated stored set (row 1 without samples, the others from column 2):
  // the warning at every set; a row with IN 0 is outside everywhere.
  std::string t = "head\n++++\n 1\n   2   3   2   1\n   0   0\n   0   0\n";
  for (int s = 0; s < 2; ++s) {
    t += "  -0.5 -0.5 0.5 0.5\n   5   5   1\n   0   0\n";
    for (int j = 1; j < 5; ++j) {
      t += "   2   4\n";
      for (int i = 1; i < 5; ++i) t += "1.0 0.0 0.0 0.0\n";
    }
  }
  write("pat", t);
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  const std::string out = terminal();
  std::size_t warnings = 0;
  for (std::size_t at = out.find("The truncated input field"); at != std::string::npos;
       at = out.find("The truncated input field", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 2u);
  const GridText tr = values("tgt");
  EXPECT_EQ(tr.sets[0].rows[0].v[2][0], C());   // row 1: IN 0
  EXPECT_EQ(tr.sets[0].rows[2].v[0][0], C());   // column 1: fx 0 lies before IS - 1 = 1
  EXPECT_NEAR(tr.sets[0].rows[2].v[3][0].real(), 1.0, 1e-12);
}

TEST_F(GridPattern, EdgeOfTheSamplesAndPhiWrap) {
  grid("pat", "start: 0, end: 4, np: 5", "start: 0, end: 4, np: 5", ", grid_type: elevation_over_azimuth");
  write("pat", stored_text(1, 3, 4, 0, 0, 4, 4, 5, 5, [](double x, double, int) { return Pair{C(1 + x), C()}; }));
  // Column x = 4 is the last sample (fx = NX - 1), 4.5 is NX - 0.5: inside, 0 by the cubic.
  grid("tgt", "start: 3.5, end: 4.5, np: 3", "start: 0, end: 4, np: 5", ", grid_type: elevation_over_azimuth");
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "replace"), 1);  // no file to combine with yet
  EXPECT_THAT(terminal(), HasSubstr("Field grid file does not exist. Field addition not possible"));
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  auto v = values("tgt").sets[0].rows[0].v;
  EXPECT_NEAR(v[0][0].real(), 4.5, 1e-9);
  EXPECT_NEAR(v[1][0].real(), 5.0, 1e-9);
  EXPECT_EQ(v[2][0], C());
  // Theta-phi stored over 0..350 deg: phi -10 is looked up at 350.
  grid("tp", "start: 0, end: 350, np: 36", "start: 0, end: 90, np: 10", ", grid_type: theta_phi");
  write("tp", stored_text(1, 3, 7, 0, 0, 350, 90, 36, 10, [](double x, double y, int) { return Pair{C(x + y), C()}; }));
  grid("wrap", "start: -10, end: -10, np: 1", "start: 10, end: 10, np: 1", ", grid_type: theta_phi");
  ASSERT_EQ(run("wrap", "tp", C(1, 0), "get"), 0) << terminal();
  EXPECT_NEAR(values("wrap").sets[0].rows[0].v[0][0].real(), 360.0, 1e-9);
}

// A stored grid 1e-90 high: the target's rows lie some 1e89 of its steps
// away, beyond any row index (whose cast was undefined), and read as outside.
TEST_F(GridPattern, TargetRowsFarBeyondATinyStoredGridAreOutside) {
  auto one = [](double, double, int) { return Pair{C(1), C()}; };
  grid("pat", "start: -0.5, end: 0.5, np: 3", "start: 0, end: 1e-90, np: 3");
  grid("tgt", "start: -0.5, end: 0.5, np: 3", "start: 0.25, end: 0.5, np: 2");
  write("pat", stored_text(1, 3, 1, -0.5, 0.0, 0.5, 1e-90, 3, 3, one));
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  const GridText v = values("tgt");
  ASSERT_EQ(v.sets.size(), 1u);
  for (const Row& row : v.sets[0].rows)
    for (const auto& point : row.v) EXPECT_EQ(point[0], C(0)) << point[0];
}

TEST_F(GridPattern, MethodWords) {
  // A field of constant magnitude with a turning phase, and one whose magnitude varies.
  auto f = [](double x, double y, int) { return Pair{std::polar(2.0, 3 * x + y), C(1 + x * x, 0)}; };
  grid("pat", "start: -0.5, end: 0.5, np: 5", "start: -0.5, end: 0.5, np: 5");
  write("pat", stored_text(1, 3, 1, -0.5, -0.5, 0.5, 0.5, 5, 5, f));
  grid("tgt", "start: -0.45, end: 0.45, np: 4", "start: -0.45, end: 0.45, np: 4");
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get", "cubic_amplitude_phase"), 0) << terminal();
  const GridText ap = values("tgt");
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get", "cubic_complex"), 0) << terminal();
  const GridText cc = values("tgt");
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get", "cubic_amplitude"), 0) << terminal();
  const GridText am = values("tgt");
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Amplitude with phase: the magnitude 2 exactly (a constant interpolates
      // exactly), the phase of the complex interpolation.
      EXPECT_NEAR(std::abs(ap.sets[0].rows[r].v[c][0]), 2.0, 1e-9);
      EXPECT_NEAR(std::arg(ap.sets[0].rows[r].v[c][0]), std::arg(cc.sets[0].rows[r].v[c][0]), 1e-9);
      // Amplitude alone: real magnitudes.
      EXPECT_EQ(am.sets[0].rows[r].v[c][0].imag(), 0.0);
      EXPECT_NEAR(am.sets[0].rows[r].v[c][0].real(), 2.0, 1e-9);
    }
  }
}

TEST_F(GridPattern, TargetPointsOffsetsAndTruncation) {
  auto one = [](double, double, int) { return Pair{C(1), C()}; };
  grid("pat", "start: -0.5, end: 0.5, np: 11", "start: -0.5, end: 0.5, np: 11");
  write("pat", stored_text(1, 3, 1, -0.5, -0.5, 0.5, 0.5, 11, 11, one));
  // Beam centres of 2.5 and -2.5 increments: offsets 3 and -3.
  grid("tgt", "start: -0.25, end: 0.25, np: 5", "start: -0.25, end: 0.25, np: 5");
  GridRecord& g = *rec("tgt").grid_rec;
  g.n_file_beams = 2;  // the stored file has one beam: only its offset is set
  g.x_beam = {0.3125, 7};  // 2.5 steps of 0.125
  g.y_beam = {-0.3125, 7};
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  GridText v = values("tgt");
  ASSERT_EQ(v.offsets.size(), 1u);
  EXPECT_EQ(v.offsets[0], (std::array<long long, 2>{3, -3}));
  // No beam centres: no shift.
  g.n_file_beams = 0;
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0);
  EXPECT_EQ(values("tgt").offsets[0], (std::array<long long, 2>{0, 0}));
  // One column: dx = 0 and every column offset 0.
  grid("col", "start: 0.1, end: 0.1, np: 1", "start: -0.2, end: 0.2, np: 5");
  rec("col").grid_rec->n_file_beams = 1;
  rec("col").grid_rec->x_beam = {0.3};
  rec("col").grid_rec->y_beam = {0.1};
  ASSERT_EQ(run("col", "pat", C(1, 0), "get"), 0) << terminal();
  EXPECT_EQ(values("col").offsets[0], (std::array<long long, 2>{0, 1}));

  // Elliptical truncation over 5 x 5: rows 1 and 5 keep their middle point
  // (touching), the corners go. Rows: IS, IN.
  grid("ell", "start: -0.2, end: 0.2, np: 5", "start: -0.2, end: 0.2, np: 5", ", truncation: elliptical");
  ASSERT_EQ(run("ell", "pat", C(1, 0), "get"), 0) << terminal();
  v = values("ell");
  const long long expect[5][2] = {{3, 1}, {2, 3}, {1, 5}, {2, 3}, {3, 1}};
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(v.sets[0].rows[r].is, expect[r][0]) << r;
    EXPECT_EQ(v.sets[0].rows[r].in, expect[r][1]) << r;
  }
  // Four columns: the first row touches the ellipse between two columns and has
  // no point; it is written as "0 0".
  grid("flat", "start: -0.2, end: 0.2, np: 4", "start: -0.2, end: 0.2, np: 5", ", truncation: elliptical");
  ASSERT_EQ(run("flat", "pat", C(1, 0), "get"), 0) << terminal();
  v = values("flat");
  EXPECT_EQ(v.sets[0].rows[0].in, 0);
  EXPECT_EQ(v.sets[0].rows[0].is, 0);
  EXPECT_THAT(v.lines, testing::Contains("   0   0"));

  // uv points: u^2 + v^2 = 1 + 1e-16 gives w = 0, 1.01 fails.
  grid("wide", "start: -1, end: 1, np: 3", "start: -1, end: 1, np: 3");
  grid("edge", "start: 0.6, end: 0.6, np: 1", "start: 0.8, end: 0.8, np: 1");
  GridRecord& e = *rec("edge").grid_rec;
  e.y_range_start = e.y_range_end = std::sqrt(1 + 1e-16 - 0.36);
  write("wide", stored_text(1, 3, 1, -1, -1, 1, 1, 3, 3, one));
  EXPECT_EQ(run("edge", "wide", C(1, 0), "get"), 0) << terminal();
  e.y_range_start = e.y_range_end = std::sqrt(1.01 - 0.36);
  EXPECT_EQ(run("edge", "wide", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("UV grid point where U*U+V*V > 1"));
}

TEST_F(GridPattern, PolarisationModes) {
  auto f = [](double x, double y, int) { return Pair{C(1 + x / 360, 0.1), C(0.3 * y / 90, 0)}; };
  grid("pat", "start: 0, end: 350, np: 36", "start: 0, end: 90, np: 10", ", grid_type: theta_phi, polarisation: theta_phi");
  write("pat", stored_text(1, 1, 7, 0, 0, 350, 90, 36, 10, f));
  // Same code: components pass as stored.
  grid("same", "start: 0, end: 350, np: 36", "start: 0, end: 90, np: 10", ", grid_type: theta_phi, polarisation: theta_phi");
  ASSERT_EQ(run("same", "pat", C(1, 0), "get"), 0) << terminal();
  EXPECT_NEAR(std::abs(values("same").sets[0].rows[3].v[4][0] - f(40, 30, 0)[0]), 0, 1e-9);
  // Code 1 onto code 3: a rotation by the point's phi, the power kept.
  grid("lin", "start: 0, end: 350, np: 36", "start: 0, end: 90, np: 10", ", grid_type: theta_phi");
  ASSERT_EQ(run("lin", "pat", C(1, 0), "get"), 0) << terminal();
  const GridText v = values("lin");
  for (int r = 1; r < 10; ++r) {
    for (int c = 0; c < 36; ++c) {
      const Pair q = f(10 * c, 10 * r, 0), p = v.sets[0].rows[r].v[c];
      const double phi = 10 * c * kDeg;
      // Ludwig-3 from theta-phi: co = cos(phi) E_theta - sin(phi) E_phi; cx = sin(phi) E_theta + cos(phi) E_phi.
      // Tolerance: 10-digit values.
      EXPECT_NEAR(std::abs(p[0] - (std::cos(phi) * q[0] - std::sin(phi) * q[1])), 0, 1e-9) << r << " " << c;
      EXPECT_NEAR(std::abs(p[1] - (std::sin(phi) * q[0] + std::cos(phi) * q[1])), 0, 1e-9) << r << " " << c;
    }
  }
  // The theta-0 row of a theta-phi target with code 1 is taken at 2e-20, with code 3 at 0:
  // both give the stored pole values.
  EXPECT_NEAR(std::abs(values("same").sets[0].rows[0].v[9][0] - f(90, 0, 0)[0]), 0, 1e-9);
  // Stored code 5 cannot be converted.
  write("pat", stored_text(1, 5, 7, 0, 0, 350, 90, 36, 10, f));
  rec("pat").polarisation_code = 5;
  EXPECT_EQ(run("lin", "pat", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Wrong polarisation in file"));
}

TEST_F(GridPattern, ThreeFormsMatchTheGoldenFiles) {
  auto f = [](double x, double y, int) { return Pair{C(1 + x, -y), C(0.5 * x * y, 0.25)}; };
  grid("pat", "start: -0.5, end: 0.5, np: 3", "start: -0.5, end: 0.5, np: 3");
  write("pat", stored_text(1, 3, 1, -0.5, -0.5, 0.5, 0.5, 3, 3, f));
  rec("pat").last_freq_obj = number_of("f1");
  // Rows: file form, golden file.
  const std::pair<std::string, std::string> rows[] = {{"formatted", "grid_pattern_3x3_text.golden"},
                                                       {"unformatted_single", "grid_pattern_3x3_single.golden"},
                                                       {"unformatted_double", "grid_pattern_3x3_double.golden"}};
  for (const auto& [form, golden] : rows) {
    const std::string tgt = "tgt_" + form;
    grid(tgt, "start: -0.5, end: 0.5, np: 3", "start: -0.5, end: 0.5, np: 3");
    rec(tgt).file_form = form;
    rec(tgt).last_freq_obj = number_of("f1");
    ASSERT_EQ(run(tgt, "pat", C(1, 0), "get"), 0) << terminal();
    const std::string got = read_text(path(tgt));
    EXPECT_EQ(got, read_text(fs::path(VEXIL_TEST_DATA) / "fieldout" / "data" / golden)) << form;
  }
}

TEST_F(GridPattern, CombiningWords) {
  auto f = [](double x, double y, int) { return Pair{C(1 + x, -y), C(0.5 * x * y, 0.25)}; };
  grid("pat", "start: -0.5, end: 0.5, np: 5", "start: -0.5, end: 0.5, np: 5");
  write("pat", stored_text(1, 3, 1, -0.5, -0.5, 0.5, 0.5, 5, 5, f));
  grid("tgt", "start: -0.5, end: 0.5, np: 5", "start: -0.5, end: 0.5, np: 5");
  rec("tgt").last_freq_obj = number_of("f1");
  write("tgt", "old contents\n");
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  const GridText once = values("tgt");
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0);
  const GridText again = values("tgt");
  EXPECT_EQ(std::count(again.header.begin(), again.header.end(), "SOURCE_FIELD_NAME: pat"), 1);
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "add"), 0) << terminal();
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "sum"), 0) << terminal();
  const GridText thrice = values("tgt");
  EXPECT_EQ(std::count(thrice.header.begin(), thrice.header.end(), "SOURCE_FIELD_NAME: pat"), 3);
  EXPECT_EQ(std::count(thrice.header.begin(), thrice.header.end(), "FREQUENCY_NAME: f1"), 3);
  EXPECT_EQ(thrice.header[0], "VERSION: KALMO-EM-FIELD-V0.1");
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      // Tolerance: three values rounded to 10 digits.
      EXPECT_NEAR(std::abs(thrice.sets[0].rows[r].v[c][0] - 3.0 * once.sets[0].rows[r].v[c][0]), 0, 1e-9);
    }
  }
  ASSERT_EQ(run("tgt", "pat", C(-2, 0), "subtract"), 0) << terminal();
  const GridText back = values("tgt");
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) EXPECT_NEAR(std::abs(back.sets[0].rows[r].v[c][1] - once.sets[0].rows[r].v[c][1]), 0, 1e-9);
  }
  // A pattern over the left half only: "replace" keeps the old values on the right.
  grid("half", "start: -0.5, end: 0, np: 3", "start: -0.5, end: 0.5, np: 5");
  write("half", stored_text(1, 3, 1, -0.5, -0.5, 0, 0.5, 3, 5, [](double, double, int) { return Pair{C(9), C(9)}; }));
  ASSERT_EQ(run("tgt", "half", C(1, 0), "replace"), 0) << terminal();
  const GridText rep = values("tgt");
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      if (c <= 2) {
        EXPECT_EQ(rep.sets[0].rows[r].v[c][0], C(9)) << r << " " << c;
      } else if (c == 3) {
        // One step beyond the last sample still counts as inside; the cubic gives 0 there.
        EXPECT_EQ(rep.sets[0].rows[r].v[c][0], C()) << r << " " << c;
      } else {
        EXPECT_EQ(rep.sets[0].rows[r].v[c], back.sets[0].rows[r].v[c]) << r << " " << c;
      }
    }
  }
  // Another grid type or other counts in the old file: refused, the file kept.
  const std::string kept = read_text(path("tgt"));
  rec("tgt").grid_rec->grid_type = kGridElOverAz;
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "add"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in GRID_GET_PATTERN"));
  rec("tgt").grid_rec->grid_type = kGridUv;
  rec("tgt").grid_rec->n_x = 4;  // the copy checks the counts and reports first
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "add"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in GRID_FILE_COPY"));
  EXPECT_EQ(read_text(path("tgt")), kept);
}

TEST_F(GridPattern, FreeFormatLines) {
  // 10000 sets over one frequency: 10000 beams; the first beam's offset is -100.
  const std::string type = ", grid_type: elevation_over_azimuth";
  grid("pat", "start: -0.5, end: 0.5, np: 2", "start: -0.5, end: 0.5, np: 2", type);
  write("pat", stored_text(10000, 3, 4, -0.5, -0.5, 0.5, 0.5, 2, 2, [](double, double, int) { return Pair{C(1), C()}; }));
  grid("tgt", "start: -0.5, end: 0.5, np: 2", "start: -0.5, end: 0.5, np: 2", type);
  GridRecord& g = *rec("tgt").grid_rec;
  g.n_file_beams = 1;
  g.x_beam = {-100.0 * kDeg};  // 100 steps of 1 deg
  g.y_beam = {0.0};
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  const GridText v = values("tgt");
  EXPECT_EQ(v.lines[v.header.size() + 2], "       10000           3           2           4");
  EXPECT_EQ(v.lines[v.header.size() + 3], "        -100           0");
  EXPECT_EQ(v.lines[v.header.size() + 4], "   0   0");
  EXPECT_EQ(v.sets.size(), 10000u);
}

TEST_F(GridPattern, RefusalsLeaveTheOldTarget) {
  auto one = [](double, double, int) { return Pair{C(1), C()}; };
  grid("pat", "start: -0.5, end: 0.5, np: 3", "start: -0.5, end: 0.5, np: 3");
  grid("tgt", "start: -0.5, end: 0.5, np: 3", "start: -0.5, end: 0.5, np: 3");
  std::string stored = stored_text(1, 3, 1, -0.5, -0.5, 0.5, 0.5, 3, 3, one);
  write("pat", stored.substr(0, stored.size() - 40));  // the last point cut short
  write("tgt", "old contents\n");
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in PATTERN_GRID"));
  EXPECT_EQ(read_text(path("tgt")), "old contents\n");
  EXPECT_EQ(core::kal_unit_of_file(path("pat")), -1);
  int left = 0;
  for (const auto& e : fs::directory_iterator(dir_)) left += e.path().extension() != ".grd";
  EXPECT_EQ(left, 0);  // no copy left beside the target

  ASSERT_EQ(load_objects("c spherical_cut (coor_sys: ref(cs))"), 0);
  EXPECT_EQ(grid_get_pattern(number_of("tgt"), "spherical_grid", slot_of("tgt"), number_of("c"), 1.0, "get", ""), 1);
  EXPECT_THAT(terminal(), HasSubstr("The input and output storage must be of the same class"));
  EXPECT_EQ(grid_get_pattern(number_of("tgt"), "spherical_grid", slot_of("tgt"), 99999, 1.0, "get", ""), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid object no."));

  // A write failure part-way (the file size limit reached): the old target stays.
  write("pat", stored_text(200, 3, 1, -0.5, -0.5, 0.5, 0.5, 3, 3, one));
  write("tgt", "old contents\n");
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const int rc = run("tgt", "pat", C(1, 0), "get");
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(rc, 1);  // (its report may be lost too while the limit holds)
  terminal();
  EXPECT_EQ(read_text(path("tgt")), "old contents\n");
  EXPECT_EQ(core::kal_unit_of_file(path("pat")), -1);
  left = 0;
  for (const auto& e : fs::directory_iterator(dir_)) left += e.path().extension() != ".grd";
  EXPECT_EQ(left, 0);

  // Another process rank does nothing.
  core::this_cpu = 1;
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 0);
  EXPECT_EQ(terminal(), "");
  EXPECT_EQ(read_text(path("tgt")), "old contents\n");
}

}  // namespace
}  // namespace vexil::fieldout::test
