// A currents file changed between commands of a run: a wave number in its
// header that is not finite and positive or whose frequency is no finite
// number, or a value of a point block that is not finite, is refused as a
// corrupted file, whether the field reads the file
// whole, streams it under a small memory budget or a second PO object takes
// its stored points as rays. The refused command leaves the old cut file as it
// was and no temporary file behind; the unchanged file copied back still gives
// its cut.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The focus-fed paraboloid of the convergence run, and a second PO object
// whose PTD edges take the stored points of the first as their rays.
std::string model() {
  return read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob") +
         "po2 po_single_face_scatterer(frequency: ref(freq), scatterer: ref(main), method: ptd)\n";
}

const char* const kGetCurrents = "command object po_main get_currents (source: sequence(ref(feed)))\n";
const char* const kField = "command object pattern get_field (source: sequence(ref(po_main)))\n";
const char* const kStoredPoints = "command object po2 get_currents (source: sequence(ref(po_main)))\n";

std::int32_t get_i4(const std::string& b, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
std::int64_t get_i8(const std::string& b, std::size_t at) {
  std::int64_t v = 0;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
void put_r8(std::string& b, std::size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }

// Where the first wave number of the header and the last value (an imaginary
// part of a current) of the first point block of a one-face file lie.
struct Offsets {
  std::size_t wave_number = 0, block_value = 0;
};
Offsets offsets(const std::string& b) {
  Offsets o;
  std::size_t at = 32;
  const int name = get_i4(b, at);
  at += 4 + static_cast<std::size_t>(name);
  const int n_freq = get_i4(b, at), n_beams = get_i4(b, at + 4);
  const int lists = get_i4(b, at + 8) + get_i4(b, at + 12) + get_i4(b, at + 16);
  at += 20 + 4 * static_cast<std::size_t>(lists);
  o.wave_number = at;
  at += 8 * static_cast<std::size_t>(n_freq) + 32 * static_cast<std::size_t>(n_beams);
  const int current_type = get_i4(b, at + 32);
  at += 32 + 12 + 8 + 4 + 64;  // the face header
  const std::int64_t n = get_i8(b, at + 8) - get_i8(b, at) + 1;
  const bool all_zero = (get_i4(b, at + 16) & 1) != 0, no_normals = (get_i4(b, at + 20) & 1) != 0;
  at += 24;
  EXPECT_FALSE(all_zero);
  EXPECT_GT(n, 0);
  const std::size_t per_point =
      24 + (no_normals ? 0 : 24) + (current_type != 2 ? 48 : 0) + (current_type != 1 ? 48 : 0);
  o.block_value = at + static_cast<std::size_t>(n) * per_point - 8;
  return o;
}

class ChangedCurrentsRun : public RunFolderTest {
 protected:
  ChangedCurrentsRun() : RunFolderTest("po_changed_currents") {}
  RunResult run(const std::string& commands, const std::string& budget_mb) {
    folder_.write("run.cmf", "files read all po.kob\n" + commands + "quit\n");
    if (!budget_mb.empty()) ::setenv("VEXIL_CURRENTS_MEMORY_MB", budget_mb.c_str(), 1);
    RunResult r = run_vexil({"run.cmf"}, folder_.path());
    ::unsetenv("VEXIL_CURRENTS_MEMORY_MB");
    return r;
  }
  // Names the run left that it should not have: its temporary and partial files.
  std::string leftovers() const {
    std::string names;
    for (const auto& e : fs::directory_iterator(folder_.path())) {
      const std::string n = e.path().filename().string();
      if (n.rfind("tmp_", 0) == 0 || n.find(".partial") != std::string::npos) names += n + " ";
    }
    return names;
  }
};

TEST_F(ChangedCurrentsRun, WaveNumbersAndValuesThatAreNotFiniteAreRefused) {
  if (std::getenv("VEXIL_CURRENTS_MEMORY_MB") != nullptr) GTEST_SKIP() << "the environment sets the budget";
  folder_.write("po.kob", model());
  // The file as get_currents writes it.
  RunResult r = run(std::string(kGetCurrents) + "system cp tmp_0001 saved.bin\n", "");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::string saved = folder_.read("saved.bin");
  ASSERT_GT(saved.size(), 1000u);
  const Offsets at = offsets(saved);
  double k = 0.0;
  std::memcpy(&k, saved.data() + at.wave_number, 8);
  ASSERT_NEAR(k, 2.0 * 3.141592653589793 * 10e9 / 299792458.0, 1e-9);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  enum Where { kNone, kWaveNumber, kBlockValue };
  struct Case {
    const char* what;
    Where where;   // the value changed, kNone for the file as written
    double value;
    const char* command;
    const char* budget;
  };
  const Case cases[] = {
      {"unchanged file, whole", kNone, 0.0, kField, ""},
      {"unchanged file, streamed", kNone, 0.0, kField, "0.005"},
      {"unchanged file, stored points", kNone, 0.0, kStoredPoints, ""},
      {"NaN wave number, whole", kWaveNumber, nan, kField, ""},
      {"negative wave number, whole", kWaveNumber, -k, kField, ""},
      {"zero wave number, whole", kWaveNumber, 0.0, kField, ""},
      {"infinite wave number, whole", kWaveNumber, inf, kField, ""},
      {"wave number of no finite frequency, whole", kWaveNumber, k * 1e300, kField, ""},
      {"NaN wave number, streamed", kWaveNumber, nan, kField, "0.005"},
      {"NaN wave number, stored points", kWaveNumber, nan, kStoredPoints, ""},
      {"NaN current, whole", kBlockValue, nan, kField, ""},
      {"NaN current, streamed", kBlockValue, nan, kField, "0.005"},
      {"infinite current, stored points", kBlockValue, -inf, kStoredPoints, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = saved;
    const bool unchanged = c.where == kNone;
    if (!unchanged) put_r8(bytes, c.where == kWaveNumber ? at.wave_number : at.block_value, c.value);
    folder_.write("bad.bin", bytes);
    folder_.write("pattern.cut", "old cut\n");
    // A fixed past time, so that the copy never carries the stamp of the file written.
    r = run(std::string(kGetCurrents) + "system cp bad.bin tmp_0001 && touch -d 2001-01-01 tmp_0001\n" + c.command,
            c.budget);
    EXPECT_EQ(finding(r), "") << r.out << r.err;
    EXPECT_EQ(leftovers(), "");
    if (unchanged) {
      EXPECT_EQ(r.exit_status, 0) << r.out;
      EXPECT_FALSE(contains(r.out, "Corrupted current file")) << r.out;
      if (c.command == kField) {
        EXPECT_TRUE(contains(folder_.read("pattern.cut"), "Field data in cuts"));
      }
      continue;
    }
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "Corrupted current file")) << r.out;
    EXPECT_FALSE(contains(r.out, "NaN")) << r.out;
    EXPECT_FALSE(contains(r.out, "Proceeding with frequencies found in file")) << r.out;
    EXPECT_TRUE(folder_.read("pattern.cut") == "old cut\n") << "the old cut file was changed";
  }
}

}  // namespace
}  // namespace vexil::runtest
