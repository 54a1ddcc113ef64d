// The automatic convergence of the PO grid counts: the comparison of two trial
// fields with its table, the count sequence of a refinement pass with a fake
// field, the output lines, and a whole run on a focus-fed paraboloid against a
// much finer grid.
#include "po/po_convergence.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "fieldout/field_points.hpp"
#include "po/po_object.hpp"
#include "po_support.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One record per (frequency, beam, set) with one point whose E has x component value.
FieldArray array_of(int nf, int ns, const std::vector<std::complex<double>>& x) {
  FieldArray a;
  a.allocate(nf, 1, ns);
  for (std::size_t c = 0; c < a.records.size(); ++c) {
    fieldlib::field_type& r = a.records[c];
    r.n_points = 1;
    r.points.assign(1, core::Vec3{0, 0, 1});
    r.e.assign(1, core::CVec3{x[c], 0.0, 0.0});
  }
  return a;
}

// The result-file lines without the one blank the result file puts before each.
std::string rows_of(const std::string& out) {
  std::string text;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) text += (line.empty() ? line : line.substr(1)) + "\n";
  return text;
}

class CheckAccuracy : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    conv_reset();
  }
  void TearDown() override {
    conv_reset();
    PoTest::TearDown();
  }
  void sets(int n) { conv_test_sets().assign(static_cast<std::size_t>(n), test_point_set{}); }
  CurrentRecord cur;
};

TEST_F(CheckAccuracy, SingleTableRowsAndDecisions) {
  // |E_ref| = 1e4 (P = 80 dB); the trial differs by diff. Rows: difference, level
  // preset in max_elem_all (dB, none when below -300), expected row, converged, negligible.
  const double at_80 = 1.0;                                  // D/P = 1e-8: exactly -80 dB
  const double above = 1e4 * std::pow(10.0, -79.99 / 20.0);  // 0.01 dB above the desired value
  struct Row { double diff; double level_db; const char* row; bool conv, negl; } rows[] = {
      {at_80, -400, "     20/10     10/10       80.00     80.00    -80.00  *", true, false},
      {above, -400, "     20/10     10/10       80.00     80.00    -79.99", false, false},
      // Own level 85 dB below the run's level: within 90 dB, so its own -15 dB
      // difference must be at most -20 dB as well; not converged despite the marker.
      {1e4 * std::pow(10.0, -15.0 / 20.0), 165, "     20/10     10/10       80.00    165.00   -100.00  *", false, false},
      // 95 dB below: converged and negligible.
      {1e4 * std::pow(10.0, -15.0 / 20.0), 175, "     20/10     10/10       80.00    175.00   -110.00  *", true, true},
      // 85 dB below with its own difference -30 dB: within 90 dB, but -30 is
      // below the -20 dB bound, so converged; its level is below the desired
      // -80 dB, so negligible as well.
      {1e4 * std::pow(10.0, -30.0 / 20.0), 165, "     20/10     10/10       80.00    165.00   -115.00  *", true, true},
      // 75 dB below, -30 dB own difference: converged, but not negligible.
      {1e4 * std::pow(10.0, -30.0 / 20.0), 155, "     20/10     10/10       80.00    155.00   -105.00  *", true, false},
      {0.0, -400, "     20/10     10/10      Test- and Ref.-fields identical. *", true, false},
  };
  for (const Row& row : rows) {
    conv_reset();
    sets(1);
    if (row.level_db > -300) conv_max_elem_all().assign(1, std::pow(10.0, row.level_db / 10.0));
    const FieldArray ref = array_of(1, 1, {1e4});
    const FieldArray trial = array_of(1, 1, {1e4 + row.diff});
    bool conv = false, negl = false;
    double worst = 0.0;
    result();
    check_accuracy(cur, ref, trial, -80.0, "10/10", "20/10", conv, negl, worst);
    const std::string out = rows_of(result());
    EXPECT_EQ(out, std::string(row.row) + "\n") << row.row;
    EXPECT_EQ(conv, row.conv) << row.row;
    EXPECT_EQ(negl, row.negl) << row.row;
    EXPECT_EQ(conv_test_sets()[0].converged, row.conv) << row.row;
  }
  // A zero reference: converged and negligible, the worst accuracy is the desired one.
  conv_reset();
  sets(1);
  bool conv = false, negl = false;
  double worst = 0.0;
  check_accuracy(cur, array_of(1, 1, {0.0}), array_of(1, 1, {1.0}), -80.0, "10/10", "20/10", conv, negl, worst);
  EXPECT_EQ(rows_of(result()), "     20/10     10/10      Ref.-field is zero. *\n");
  EXPECT_TRUE(conv);
  EXPECT_TRUE(negl);
  EXPECT_EQ(worst, -80.0);
}

TEST_F(CheckAccuracy, HeadsAndFullTable) {
  sets(1);
  bool conv = false, negl = false;
  double worst = 0.0;
  const FieldArray one = array_of(1, 1, {1.0});
  check_accuracy(cur, one, one, -80.0, " ", "  po1/po2", conv, negl, worst);
  EXPECT_EQ(rows_of(result()), "\nPO convergence\n Test-grid  Ref-grid       P_max   P_level  Accuracy\n"
                      "  po1/po2  po1/po2       [dBi]     [dBi]      [dB]\n");
  // Two frequencies and two sets: the long form with 1-based indices.
  sets(2);
  const FieldArray two = array_of(2, 2, {1.0, 1.0, 1.0, 1.0});
  check_accuracy(cur, two, two, -80.0, " ", "      ptd", conv, negl, worst);
  EXPECT_EQ(rows_of(result()), "\nPO convergence\n Test-grid  Ref-grid    Freq  Beam  Grid       P_max   P_level  Accuracy\n"
                      "      ptd      ptd                           [dBi]     [dBi]      [dB]\n");
  // Frequency 2, set 1 differs by -40 dB: only that cell is not converged, so set 1
  // is not flagged and set 2 is.
  const FieldArray trial = array_of(2, 2, {1.0, 1.0, 1.01, 1.0});
  check_accuracy(cur, two, trial, -80.0, "40", "80", conv, negl, worst);
  EXPECT_EQ(rows_of(result()),
            "        80        40                          Test- and Ref.-fields identical. *\n"
            "        80        40                          Test- and Ref.-fields identical. *\n"
            "        80        40       2     1     1        0.00      0.00    -40.00\n"
            "        80        40                          Test- and Ref.-fields identical. *\n");
  EXPECT_FALSE(conv);
  EXPECT_FALSE(conv_test_sets()[0].converged);
  EXPECT_TRUE(conv_test_sets()[1].converged);
  // Set 2 is skipped from now on.
  check_accuracy(cur, two, trial, -80.0, "40", "80", conv, negl, worst);
  EXPECT_EQ(count_of(result(), "\n"), 2);
}

TEST_F(CheckAccuracy, LongLabels) {
  sets(1);
  bool conv = false, negl = false;
  double worst = 0.0;
  check_accuracy(cur, array_of(1, 1, {1e4}), array_of(1, 1, {1e4 + 1.0}), -80.0, "100000/100000",
                 "123456/123456", conv, negl, worst);
  // The trial label from column 1, the reference label left out.
  EXPECT_EQ(rows_of(result()), "123456/123456              80.00     80.00    -80.00  *\n");
}

// A fake refinement: compare decides from the two counts; the sequence of the
// evaluated counts is recorded.
struct FakePass {
  std::vector<int> trials;
  std::function<bool(int ref, int trial)> agree;
  bool negligible = false;
  PassOps ops() {
    PassOps o;
    o.evaluate = [this](int c, bool) { trials.push_back(c); return 0; };
    o.compare = [this](const std::string& ref, const std::string& trial, bool& conv, bool& negl, double& worst) {
      if (ref == " ") return;
      conv = agree(std::stoi(ref), std::stoi(trial));
      negl = conv && negligible;
      worst = conv ? -85.7 : -61.9;
    };
    o.copy_trial_to_ref = [] {};
    o.clear_flags = [] {};
    o.label = [](int c) { return std::to_string(c); };
    o.progress = [](int) {};
    return o;
  }
};

TEST(RefinementPass, CountSequences) {
  // Start 10, limit 25; rows: agreement rule, bisection trials, negligible,
  // expected trials, result, limit reached.
  struct Row {
    const char* what;
    std::function<bool(int, int)> agree;
    int max_bisect;
    bool negligible;
    std::vector<int> trials;
    int result;
    bool limit;
  } rows[] = {
      {"never", [](int, int) { return false; }, 5, false, {10, 20, 25, 40}, 25, true},
      // 25 and 40 agree; bisection between 20 and 25 against the field of 40.
      {"bisect", [](int r, int t) { return r >= 25 && t >= 22; }, 5, false, {10, 20, 25, 40, 23, 22, 21}, 22, false},
      {"first", [](int, int) { return true; }, 5, false, {10, 20}, 10, false},
      {"no bisection", [](int r, int) { return r >= 25; }, 0, false, {10, 20, 25, 40}, 40, false},
      {"negligible", [](int, int) { return true; }, 5, true, {10, 20}, 0, false},
  };
  for (const Row& row : rows) {
    FakePass fake;
    fake.agree = row.agree;
    fake.negligible = row.negligible;
    PassResult r;
    ASSERT_EQ(refinement_pass(10, 25, row.max_bisect, fake.ops(), r), 0);
    EXPECT_EQ(fake.trials, row.trials) << row.what;
    EXPECT_EQ(r.count, row.result) << row.what;
    EXPECT_EQ(r.limit_reached, row.limit) << row.what;
    if (row.limit) {
      EXPECT_EQ(r.limit_count, 25);
    }
  }
}

TEST(RefinementPass, LimitSwitch) {
  // Start 10, limit 25, fields agreeing first at 160 (against 80).
  auto agree = [](int r, int t) { return r >= 80 && t >= 160; };
  FakePass on, off;
  on.agree = off.agree = agree;
  PassResult r_on, r_off;
  ASSERT_EQ(refinement_pass(10, 25, 0, on.ops(), r_on, true), 0);
  EXPECT_EQ(on.trials, (std::vector<int>{10, 20, 25, 40}));
  EXPECT_EQ(r_on.count, 25);
  EXPECT_TRUE(r_on.limit_reached);
  ASSERT_EQ(refinement_pass(10, 25, 0, off.ops(), r_off, false), 0);
  EXPECT_EQ(off.trials, (std::vector<int>{10, 20, 40, 80, 160}));
  EXPECT_EQ(r_off.count, 160);
  EXPECT_FALSE(r_off.limit_reached);
  // Never agreeing: the doubling stops at the hard cap.
  FakePass never;
  never.agree = [](int, int) { return false; };
  PassResult r_never;
  ASSERT_EQ(refinement_pass(10, 25, 5, never.ops(), r_never, false), 0);
  EXPECT_EQ(never.trials, (std::vector<int>{10, 20, 40, 80, 160, 320, 400}));
  EXPECT_EQ(r_never.count, kUnlimitedCountFactor * 25);
  EXPECT_FALSE(r_never.limit_reached);
}

TEST(ConvergenceLines, NarrowAndWide) {
  struct Row { std::string line, expected; } rows[] = {
      {po_progress_line(10, 20, 1), " PO1 =   10  PO2 =   20  Face =    1, Performing PO convergence test"},
      {po_progress_line(100000, 20, 1), " PO1 =    100000  PO2 =        20  Face =    1,  PO convergence test"},
      {po_limit_line(25, 10, 2, -61.9), " PO1 =   25  PO2 =   10  Face =    2, Grid limit reached (acc: -61 dB)."},
      {po_limit_line(10, 200000, 2, -61.9),
       " PO1 =        10  PO2 =    200000  Face =    2, Limit reached (-61 dB)."},
      {po_final_line(10, 18, 1), " PO1 =   10  PO2 =   18  Face =    1, Final PO-values from auto-convergence"},
      {po_final_line(99999, 100000, 1),
       " PO1 =     99999  PO2 =    100000  Face =    1, Final PO-values from auto-c."},
      {ptd_progress_line(10, 3), " PTD =   10              Edge =    3, Performing PTD convergence test"},
      {ptd_limit_line(250000, 3, -70.2), " PTD =    250000         Edge =    3, Limit reached (-70 dB)."},
      {ptd_final_line(40, 3), " PTD =   40              Edge =    3, Final PTD-value from auto-convergence."},
  };
  for (const Row& row : rows) EXPECT_EQ(row.line, row.expected);
}

// A focus-fed paraboloid of diameter 20 wavelengths under a tapered feed, with a polar cut.
const char* const kDish =
    "fcs coor_sys (origin: struct(x: 0 m, y: 0 m, z: 0.3 m), x_axis: struct(x: 1, y: 0, z: 0), "
    "y_axis: struct(x: 0, y: -1, z: 0))\n"
    "d20 paraboloid (focal_length: 0.3 m)\n"
    "r20 elliptical_rim (half_axis: struct(x: 0.3 m, y: 0.3 m))\n"
    "m20 reflector (coor_sys: ref(cs), surface: ref(d20), rim: ref(r20))\n"
    "feed simple_tapered_pattern (frequency: ref(f10), coor_sys: ref(fcs), taper_angle: 53.130102354155987, "
    "taper: sequence(-12, -12), polarisation: linear_x)\n"
    "p20 po_single_face_scatterer (frequency: ref(f10), scatterer: ref(m20), method: po)\n"
    "cut spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -10, end: 10, np: 41), "
    "phi_range: struct(start: 0, end: 90, np: 2), polarisation: linear)\n";

class ConvergenceRun : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    po_install_field_storage_test_points(&fieldout::field_storage_test_points);
    ASSERT_EQ(load_objects(std::string("cs coor_sys()\nf10 frequency(frequency_list: sequence(10 GHz))\n") + kDish), 0) << terminal();
    terminal();
    result();
  }
  void TearDown() override {
    po_install_field_storage_test_points(nullptr);
    PoTest::TearDown();
  }
  // E of the object's stored currents on the cut's directions (two phi cuts).
  std::vector<core::CVec3> cut_field() {
    fieldlib::field_type r;
    r.near_far_flag = 2;
    r.e_h = 1;
    for (double phi : {0.0, 90.0}) {
      for (int i = 0; i < 41; ++i) {
        const double t = (-10.0 + 0.5 * i) * M_PI / 180, p = phi * M_PI / 180;
        r.points.push_back({std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)});
      }
    }
    r.n_points = r.capacity = static_cast<int>(r.points.size());
    r.wave_number = kTwoPi * 10e9 / kLight;
    r.e.assign(r.points.size(), core::CVec3{});
    EXPECT_EQ(sources::field(number_of("p20"), number_of("f10"), 1, 1, {1.0, 0.0}, r, -1), 0) << terminal();
    return r.e;
  }
};

double power(const core::CVec3& v) { return std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2]); }

TEST_F(ConvergenceRun, ChosenCountsAgreeWithDoubledCounts) {
  ASSERT_EQ(run_command("p20 get_currents (source: sequence(ref(feed)))"), 0) << terminal();
  const std::string out = result();
  EXPECT_THAT(out, HasSubstr("  Source : feed\n"));
  EXPECT_THAT(out, HasSubstr("\n  Auto-convergence with desired accuracy of -80.00 dB.\n \n  Face 1:\n"
                             "  Max. values: po1/po2 = 660/1600\n"));
  EXPECT_THAT(out, HasSubstr("\n PO convergence\n  Test-grid  Ref-grid       P_max   P_level  Accuracy\n"));
  const auto final_at = out.find(", Final PO-values from auto-convergence");
  ASSERT_NE(final_at, std::string::npos) << out;
  // The chosen counts from the final line.
  const auto line_start = out.rfind('\n', final_at) + 1;
  int po1 = 0, po2 = 0, face = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + line_start, " PO1 =%d  PO2 =%d  Face =%d", &po1, &po2, &face), 3) << out;
  EXPECT_GE(po1, 10);
  EXPECT_GE(po2, 10);
  // The object has its entry counts back.
  CurrentRecord& cur = current("p20");
  EXPECT_EQ(cur.po_data->po_counts, (std::vector<int>{0, 0}));
  const std::vector<core::CVec3> chosen = cut_field();
  // Both counts doubled, computed directly.
  cur.po_data->po_counts = {2 * po1, 2 * po2};
  ASSERT_EQ(current_get_currents(number_of("p20"), 1, {number_of("feed")}, true), 0) << terminal();
  const std::vector<core::CVec3> fine = cut_field();
  double peak = 0.0, diff = 0.0;
  for (std::size_t i = 0; i < fine.size(); ++i) {
    peak = std::max(peak, power(fine[i]));
    diff = std::max(diff, power({chosen[i][0] - fine[i][0], chosen[i][1] - fine[i][1], chosen[i][2] - fine[i][2]}));
  }
  ASSERT_GT(peak, 0.0);
  // The convergence judges its test points at -80 dB of the peak. Between the
  // test points the full cut also samples nulls and far lobes that no test
  // point lies in, where the difference of the two grids may rise somewhat
  // above that: -70 dB leaves 10 dB for it.
  EXPECT_LT(10 * std::log10(diff / peak), -70.0) << po1 << "/" << po2;
}

TEST_F(ConvergenceRun, FailedTrialLeavesTheCurrentsFileAlone) {
  // The run after the PO and PTD trials of the default method fails: its partial
  // file cannot be created, a folder of that name being in the way.
  ASSERT_EQ(load_objects("p21 po_single_face_scatterer (frequency: ref(f10), scatterer: ref(m20))"), 0);
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("conv_user_currents_" + std::to_string(getpid()) + ".cur")).string();
  { std::ofstream(file) << "the user's currents\n"; }
  std::filesystem::create_directory(file + ".partial");
  current("p21").currents_file = file;
  terminal();
  EXPECT_EQ(run_command("p21 get_currents (source: sequence(ref(feed)))"), 1);
  std::filesystem::remove(file + ".partial");
  const std::string screen = terminal();
  EXPECT_THAT(screen, HasSubstr("Final PTD-value from auto-convergence."));
  EXPECT_THAT(screen, HasSubstr("The 'get_currents' command failed due to errors."));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "the user's currents\n");
  EXPECT_EQ(current("p21").currents_file, file);
  std::filesystem::remove(file);
}

TEST_F(ConvergenceRun, RefusalsAndTestLists) {
  struct Case { const char* command; const char* text; } cases[] = {
      {"p20 get_currents ()", "No source has been specified in the get_currents command."},
      {"p20 get_currents (source: sequence(ref(nothing)))",
       "The source specified in the get_currents command does not exist."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_command(c.command), 1) << c.command;
    const std::string screen = terminal();
    EXPECT_THAT(screen, HasSubstr(c.text)) << c.command;
    EXPECT_THAT(screen, HasSubstr("The 'get_currents' command failed due to errors.")) << c.command;
  }
}

TEST_F(ConvergenceRun, OtherScattererAloneIsTheTestListAndMayNotConverge) {
  // A run with two scatterers and no cut or grid: the test list is the other
  // reflector alone (one test set: the short table). Its points lie on the
  // radiating dish itself (both share the vertex), so the count hits its limit.
  conv_reset();
  PoTest::TearDown();
  PoTest::SetUp();
  const std::string dish(kDish);
  ASSERT_EQ(load_objects(std::string(kModel) + dish.substr(0, dish.find("cut spherical_cut"))), 0) << terminal();
  terminal();
  result();
  ASSERT_EQ(run_command("p20 get_currents (source: sequence(ref(feed)))"), 0) << terminal();
  const std::string out = result();
  EXPECT_THAT(out, HasSubstr("\n PO convergence\n  Test-grid  Ref-grid       P_max   P_level  Accuracy\n"));
  EXPECT_THAT(out, Not(HasSubstr("Freq  Beam  Grid")));
  EXPECT_THAT(out, HasSubstr("  PO1 =  660  PO2 =   10  Face =    1, Grid limit reached (acc: "));
  const std::string screen = terminal();
  EXPECT_THAT(screen, HasSubstr(" WARNING: Message from object p20:\n"
                                " The integration does not converge within the allowed integration grid limit.\n"
                                " See the output-file for details.\n"));
  EXPECT_THAT(screen, HasSubstr(" Calculating currents."));
  EXPECT_EQ(current("p20").po_data->po_counts, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace vexil::po::test
