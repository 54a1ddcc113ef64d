// The field commands on spherical cuts: sums of sources, repeated sources,
// add and subtract, frames, polarisation bases, the refusals, the abandoned
// file after a failure, the frequency check against a written field, and the
// call numbering over beams and partitions.
#include "fieldout/field_commands.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/messages.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout_support.hpp"
#include "objman/obj_table.hpp"
#include "sources/source.hpp"

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using C = std::complex<double>;

// One cut of a cut file: its header numbers and two complex components per point.
struct FileCut {
  double start = 0, step = 0, angle = 0;
  int n = 0, pol = 0, type = 0;
  std::vector<std::array<C, 2>> values;
};

std::vector<FileCut> read_cut_file(const fs::path& path) {
  std::ifstream in(path);
  std::vector<FileCut> cuts;
  std::string comment, header;
  while (std::getline(in, comment) && std::getline(in, header)) {
    FileCut c;
    int comps = 0;
    std::istringstream h(header);
    h >> c.start >> c.step >> c.n >> c.angle >> c.pol >> c.type >> comps;
    for (int i = 0; i < c.n; ++i) {
      std::string line;
      std::getline(in, line);
      std::istringstream l(line);
      double a, b, d, e;
      l >> a >> b >> d >> e;
      c.values.push_back({C(a, b), C(d, e)});
    }
    cuts.push_back(c);
  }
  return cuts;
}

class FieldCommands : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    field_commands_reset();
    dir_ = fs::temp_directory_path() / ("vexil_field_commands_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string model =
        "f10 frequency (frequency_list: sequence(10 GHz, 12 GHz))\n"
        "f20 frequency (frequency_list: sequence(20 GHz))\n"
        "cs coor_sys ()\n"
        "a simple_tapered_pattern (frequency: ref(f10), coor_sys: ref(cs), taper_angle: 30, taper: sequence(-12, -12))\n"
        "b simple_tapered_pattern (frequency: ref(f10), coor_sys: ref(cs), taper_angle: 15, taper: sequence(-6, -20), "
        "polarisation: rhc, factor: sequence(2, 60))\n"
        "other simple_tapered_pattern (frequency: ref(f20), coor_sys: ref(cs), taper_angle: 30, taper: sequence(-12, -12))\n"
        "pw plane_wave (frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)\n" +
        cut("c", "cs", "linear");
    ASSERT_EQ(load_objects(model), 0) << terminal();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    FieldoutTest::TearDown();
  }
  std::string cut(const std::string& name, const std::string& system, const std::string& pol,
                  const std::string& phi = "start: 0, end: 90, np: 3") {
    return name + " spherical_cut (coor_sys: ref(" + system + "), theta_range: struct(start: -180, end: 180, np: 73), "
           "phi_range: struct(" + phi + "), polarisation: " + pol + ", file_name: \"" + (dir_ / (name + ".cut")).string() +
           "\")\n";
  }
  int command(const std::string& object, const std::string& word, const std::string& sources) {
    core::kal_lsi_fatal_remove();
    return basic::test::run_command(object + " " + word + " (source: sequence(" + sources + "))");
  }
  std::vector<FileCut> file(const std::string& name) { return read_cut_file(dir_ / (name + ".cut")); }
  fs::path dir_;
};

// Largest magnitude in a file. E18.10 keeps 10 significant digits: each value
// is rounded by at most 5e-10 of itself, so of the peak.
double peak(const std::vector<FileCut>& x) {
  double p = 0;
  for (const FileCut& c : x)
    for (const auto& v : c.values) p = std::max({p, std::abs(v[0]), std::abs(v[1])});
  return p;
}

// Largest difference between the values of two files of the same layout.
double difference(const std::vector<FileCut>& x, const std::vector<FileCut>& y, C scale_y = 1.0) {
  EXPECT_EQ(x.size(), y.size());
  double d = 0;
  for (std::size_t k = 0; k < std::min(x.size(), y.size()); ++k)
    for (std::size_t i = 0; i < x[k].values.size(); ++i)
      for (int j = 0; j < 2; ++j) d = std::max(d, std::abs(x[k].values[i][j] - scale_y * y[k].values[i][j]));
  return d;
}

TEST_F(FieldCommands, SumsOfSourcesAndRepeatedSources) {
  ASSERT_EQ(command("c", "get_field", "ref(a)"), 0) << terminal();
  const auto a = file("c");
  ASSERT_EQ(a.size(), 2u * 3u);  // two frequencies of three cuts
  ASSERT_EQ(command("c", "get_field", "ref(b)"), 0) << terminal();
  const auto b = file("c");
  ASSERT_EQ(command("c", "get_field", "ref(a), ref(b)"), 0) << terminal();
  const auto ab = file("c");
  // Three rounded values (a, b and their sum), each within 5e-10 of the peak.
  const double tol = 1.5e-9 * peak(ab);
  for (std::size_t k = 0; k < ab.size(); ++k)
    for (std::size_t i = 0; i < ab[k].values.size(); ++i)
      for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(std::abs(ab[k].values[i][j] - a[k].values[i][j] - b[k].values[i][j]), 0.0, tol);
  EXPECT_THAT(result(), HasSubstr(" Source : a\n  Source : b\n"));
  // A, A: one WARNING, twice A.
  ASSERT_EQ(command("c", "get_field", "ref(a), ref(a)"), 0);
  std::string t = terminal();
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n') > 0, true);
  EXPECT_THAT(t, HasSubstr("The same source is specified more than once in the get_field command."));
  EXPECT_LT(difference(file("c"), a, 2.0), 1.5e-9 * peak(a) * 2);
  // A second get_field with A alone replaces the file.
  ASSERT_EQ(command("c", "get_field", "ref(a)"), 0);
  EXPECT_EQ(difference(file("c"), a), 0.0);
  // add_field with A, B, A, A: three WARNINGs (one for the third, two for the fourth).
  ASSERT_EQ(command("c", "add_field", "ref(a), ref(b), ref(a), ref(a)"), 0);
  t = terminal();
  std::size_t warnings = 0;
  for (std::size_t at = t.find("more than once in the add_field command."); at != std::string::npos;
       at = t.find("more than once in the add_field command.", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 3u) << t;
}

TEST_F(FieldCommands, AddThenSubtractRestoresTheFile) {
  ASSERT_EQ(command("c", "get_field", "ref(b)"), 0);
  const auto before = file("c");
  ASSERT_EQ(command("c", "add_field", "ref(a)"), 0) << terminal();
  EXPECT_GT(difference(file("c"), before), 1e-3);
  ASSERT_EQ(command("c", "subtract_field", "ref(a)"), 0) << terminal();
  // Back to the old values to the precision of the text file: the sum was
  // rounded, read back, added to and rounded again (three roundings).
  EXPECT_LT(difference(file("c"), before), 1.5e-9 * peak(before));
}

TEST_F(FieldCommands, FramesOfTheCut) {
  const double lambda = 299792458.0 / 10e9;
  char half[40];
  std::snprintf(half, sizeof half, "%.17g", lambda / 2);
  ASSERT_EQ(load_objects("turned coor_sys (x_axis: struct(x: 0, y: 1, z: 0), y_axis: struct(x: -1, y: 0, z: 0))\n"
                         "moved coor_sys (origin: struct(x: 0 m, y: 0 m, z: " + std::string(half) + " m))\n" +
                         cut("ct", "turned", "linear", "start: 0, end: 0, np: 1") +
                         cut("cm", "moved", "linear", "start: 0, end: 90, np: 3")),
            0) << terminal();
  ASSERT_EQ(command("c", "get_field", "ref(b)"), 0);
  ASSERT_EQ(command("ct", "get_field", "ref(b)"), 0);
  ASSERT_EQ(command("cm", "get_field", "ref(b)"), 0);
  const auto global = file("c"), turned = file("ct"), moved = file("cm");
  // The phi = 0 cut of the turned system lies in the global phi = 90 plane:
  // the magnitudes of the global phi = 90 cut (same polarisation power per point).
  for (std::size_t i = 0; i < turned[0].values.size(); ++i) {
    const double t2 = std::norm(turned[0].values[i][0]) + std::norm(turned[0].values[i][1]);
    const double g2 = std::norm(global[2].values[i][0]) + std::norm(global[2].values[i][1]);
    EXPECT_NEAR(t2, g2, 2e-9 * peak(global) * peak(global)) << i;  // squares of rounded values
  }
  // Moving the phase reference by lambda/2 along z flips the on-axis field.
  const std::size_t axis = 36;  // theta = 0
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(std::abs(moved[0].values[axis][j] + global[0].values[axis][j]), 0.0, 1e-9 * peak(global));  // two roundings
  }
  EXPECT_GT(std::abs(global[0].values[axis][0]), 0.5 * peak(global));
}

TEST_F(FieldCommands, ThreeBasesCarryTheSamePower) {
  ASSERT_EQ(load_objects(cut("tp", "cs", "theta_phi") + cut("ci", "cs", "circular")), 0);
  for (const char* name : {"c", "tp", "ci"}) ASSERT_EQ(command(name, "get_field", "ref(b)"), 0) << name;
  const auto lin = file("c"), tp = file("tp"), ci = file("ci");
  ASSERT_EQ(lin.size(), tp.size());
  for (std::size_t k = 0; k < lin.size(); ++k) {
    EXPECT_EQ(tp[k].pol, 1);
    EXPECT_EQ(ci[k].pol, 2);
    for (std::size_t i = 0; i < lin[k].values.size(); ++i) {
      const double p = std::norm(lin[k].values[i][0]) + std::norm(lin[k].values[i][1]);
      // Squares of two rounded components in each file: within 2e-9 of the peak power.
      const double tol = 2e-9 * peak(lin) * peak(lin);
      EXPECT_NEAR(std::norm(tp[k].values[i][0]) + std::norm(tp[k].values[i][1]), p, tol);
      EXPECT_NEAR(std::norm(ci[k].values[i][0]) + std::norm(ci[k].values[i][1]), p, tol);
    }
  }
}

TEST_F(FieldCommands, RefusedCommands) {
  struct Row { const char* word; const char* sources; const char* text; } rows[] = {
      {"get_field", "", "No source has been specified in the get_field command."},
      {"add_field", "", "No source has been specified in the add_field command."},
      {"subtract_field", "ref(a), ref(nothing)", "The source specified in the subtract_field command does not exist."},
  };
  for (const Row& row : rows) {
    result();
    EXPECT_NE(command("c", row.word, row.sources), 0) << row.word;
    EXPECT_THAT(terminal(), HasSubstr(row.text)) << row.word;
    EXPECT_FALSE(fs::exists(dir_ / "c.cut")) << row.word;  // nothing computed
  }
  // Without "source" at all.
  core::kal_lsi_fatal_remove();
  EXPECT_NE(basic::test::run_command("c get_field ()"), 0);
  EXPECT_THAT(terminal(), HasSubstr("No source has been specified in the get_field command."));
  // The names before the missing one are echoed.
  EXPECT_NE(command("c", "get_field", "ref(a), ref(nothing)"), 0);
  terminal();
  EXPECT_THAT(result(), HasSubstr(" Source : a\n"));
  // add_field on a missing file adds nothing and fails.
  EXPECT_NE(command("c", "add_field", "ref(a)"), 0);
  EXPECT_THAT(terminal(), HasSubstr("does not exist"));
  EXPECT_FALSE(fs::exists(dir_ / "c.cut"));
}

TEST_F(FieldCommands, FrequencyInconsistencyStopsTheSecondSource) {
  // No partial sum takes the name: without an old file there is still none ...
  EXPECT_NE(command("c", "get_field", "ref(a), ref(other)"), 0);
  EXPECT_THAT(terminal(), HasSubstr("Frequency inconsistency of fields"));
  EXPECT_FALSE(fs::exists(dir_ / "c.cut"));
  // ... and an old file stays as it was.
  ASSERT_EQ(command("c", "get_field", "ref(a)"), 0);
  const std::string before = read_text(dir_ / "c.cut");
  EXPECT_NE(command("c", "get_field", "ref(a), ref(other)"), 0);
  EXPECT_EQ(read_text(dir_ / "c.cut"), before);
  ASSERT_EQ(command("c", "add_field", "ref(a), ref(other)"), 1);
  EXPECT_EQ(read_text(dir_ / "c.cut"), before);
}

TEST_F(FieldCommands, FailureLeavesTheOldFileByteIdentical) {
  ASSERT_EQ(command("c", "get_field", "ref(a)"), 0);
  const std::string before = read_text(dir_ / "c.cut");
  // The plane wave has no far field: the computation fails after the file was
  // opened, in add, subtract and get mode alike.
  for (const char* word : {"add_field", "subtract_field", "get_field"}) {
    EXPECT_NE(command("c", word, "ref(pw)"), 0) << word;
    EXPECT_THAT(terminal(), HasSubstr("Only near fields can be calculated")) << word;
    EXPECT_EQ(read_text(dir_ / "c.cut"), before) << word;
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << word;  // no unfinished copy left beside it
  }
  // A failed get_field never leaves a file where none was.
  ASSERT_EQ(load_objects(cut("fresh", "cs", "linear")), 0);
  EXPECT_NE(command("fresh", "get_field", "ref(pw)"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "fresh.cut"));
}

TEST_F(FieldCommands, FrequencyOfTheFileIsThatOfAWrittenField) {
  ASSERT_EQ(load_objects("pw20 plane_wave (frequency: ref(f20), coor_sys: ref(cs), aperture_radius: 1 m)"), 0);
  ASSERT_EQ(command("c", "get_field", "ref(a)"), 0);
  int slot = 0;
  EXPECT_EQ(field_storage_record_of(number_of("c"), slot)->last_freq_obj, number_of("f10"));
  // A get_field of another frequency that fails writes nothing, so the file
  // still holds the f10 field and adding to it is accepted.
  EXPECT_NE(command("c", "get_field", "ref(pw20)"), 0);
  terminal();
  EXPECT_EQ(field_storage_record_of(number_of("c"), slot)->last_freq_obj, number_of("f10"));
  EXPECT_EQ(command("c", "add_field", "ref(a)"), 0) << terminal();
}

TEST_F(FieldCommands, CallNumbersOverBeamsAndPartitions) {
  // 2 beams and 3 partitions (361 x 250 points): 1, 2, 3, 4, 5, -6 per frequency.
  ASSERT_EQ(load_objects("big spherical_cut (coor_sys: ref(cs), theta_range: struct(start: 0, end: 180, np: 361), "
                         "phi_range: struct(start: 0, end: 359, np: 250), file_name: \"" +
                         (dir_ / "big.cut").string() + "\")"),
            0);
  int slot = 0;
  sources::SourceRecord* a = sources::source_record_of(number_of("a"), slot);
  a->n_beams = 2;
  a->beam_names = {"one", "two"};
  ASSERT_EQ(command("big", "get_field", "ref(a)"), 0) << terminal();
  // Last value of the last frequency; a count running on over frequencies would give -12.
  EXPECT_EQ(field_data().call_count, -6);
  const std::string out = result();
  EXPECT_THAT(out, HasSubstr(" Frequency No. :     2\n  Beam No. :     2\n"));
  EXPECT_EQ(read_cut_file(dir_ / "big.cut").size(), 2u * 2u * 250u);
}

TEST_F(FieldCommands, FrequencyObjectWithoutFrequencies) {
  ASSERT_EQ(load_objects("none frequency ()\n"
                         "e simple_tapered_pattern (frequency: ref(none), coor_sys: ref(cs), taper_angle: 30, "
                         "taper: sequence(-12, -12))"),
            0);
  ASSERT_EQ(get_field(number_of("c"), number_of("e"), {1.0, 0.0}, false), 0) << terminal();
  EXPECT_TRUE(fs::exists(dir_ / "c.cut"));
  EXPECT_EQ(fs::file_size(dir_ / "c.cut"), 0u);
}

}  // namespace
}  // namespace vexil::fieldout::test
