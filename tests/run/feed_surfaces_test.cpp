// The feed kinds under hostile and careless values: Gaussian beams whose beam
// parameter leaves the range of numbers, waveguide horns of infinite lengths,
// and a waveguide large enough that its spherical-wave expansion is long work.
// Every run must end without a crash or hang, with exit status 1 and a
// message naming the cause when it refuses, with the old cut byte-identical
// after a failed command and no NaN, Inf or asterisks in any file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A paraboloid of 0.2 m focal length lit from its focus; the feed line is
// added per case as object "tap".
const std::string kModel =
    kDish + kSmallCut;
const std::string kGetField = "command object cut get_field (source: sequence(ref(tap)))\n";

std::string gaussian(const std::string& angle, const std::string& taper) {
  return "tap gaussian_beam_pattern (frequency: ref(freq), coor_sys: ref(fcs), taper_angle: " + angle +
         ", taper: " + taper + ")\n";
}
std::string waveguide(const std::string& attributes) {
  return "tap fundamental_mode_circular_waveguide (frequency: ref(freq), coor_sys: ref(fcs), " + attributes + ")\n";
}

constexpr double kTimeLimit = 60;  // seconds per run; ample for the sanitizer build

class FeedSurfaces : public SurfaceFindings {
 protected:
  static std::unique_ptr<RunFolder> folder(const std::string& tag, const std::string& feed) {
    return model_folder(tag, kModel + feed);
  }
  static RunResult run(const RunFolder& f, const std::string& commands) {
    return run_commands(f, commands, kTimeLimit);
  }
};

// Values whose beam or horn is beyond the range of numbers are refused when
// set, with the attribute or the pair named and the object in the heading;
// the cut written before stays byte-identical.
TEST_F(FeedSurfaces, OutOfRangeFeedsAreRefusedWhenSet) {
  struct Case {
    const char* what;
    std::string feed;
    const char* message;
  };
  const char* const kBeam = "The taper and taper angle give a pattern beyond the range of numbers";
  const std::vector<Case> cases = {
      {"Gaussian taper of +1e300 dB", gaussian("64", "1e300"), kBeam},
      {"Gaussian taper of -1e300 dB", gaussian("64", "-1e300"), kBeam},
      {"Gaussian taper angle of 1e-7 degrees", gaussian("1e-7", "-12"), kBeam},
      {"Gaussian taper of +1000 dB at 64 degrees", gaussian("64", "1000"), kBeam},
      {"flare length of 1e155 m", waveguide("aperture_radius: 0.02 m, flare_length: 1e155 m"),
       "The flare_length gives a horn geometry beyond the range of numbers"},
      {"flare length of 1e300 m", waveguide("aperture_radius: 0.02 m, flare_length: 1e300 m"),
       "The flare_length gives a horn geometry beyond the range of numbers"},
      {"aperture radius of 1e200 m", waveguide("aperture_radius: 1e200 m"),
       "The aperture_radius gives a horn geometry beyond the range of numbers"},
      {"phase displacement of -1e160 m", waveguide("aperture_radius: 0.02 m, phase_displacement: -1e160 m"),
       "The phase_displacement gives a horn geometry beyond the range of numbers"},
  };
  for (const Case& c : cases) {
    auto f = folder("feed_values", c.feed);
    const std::string old_cut = "old contents\n";
    f->write("c.cut", old_cut);
    const RunResult r = run(*f, kGetField);
    expect_end(c.what, r, true, c.message);
    if (!contains(r.out, "Message from object tap:")) note(c.what, "the object is not named");
    if (f->read("c.cut") != old_cut) note(c.what, "the old cut changed");
    expect_clean_files(c.what, *f);
  }
}

// Seeded: huge, tiny and overflowing values in the Gaussian and waveguide
// attributes; a run may refuse them or compute, but never writes a NaN, an
// Inf or asterisks, and never ends with status 0 after an error.
TEST_F(FeedSurfaces, SeededFeedValuesNeverWriteBadNumbers) {
  const std::vector<std::string> lines = {
      gaussian("X", "-12"),
      gaussian("30", "X"),
      waveguide("aperture_radius: 0.02 m, flare_length: X m"),
      waveguide("aperture_radius: 0.02 m, phase_displacement: X m"),
  };
  const char* const numbers[] = {"1e300", "-1e300", "1e-300", "1e-7", "1e155", "179.9999", "700", "-700"};
  Random rng(53);
  for (int i = 0; i < 12; ++i) {
    std::string feed = lines[rng.below(lines.size())];
    const std::size_t x = feed.find('X');
    if (x != std::string::npos) feed.replace(x, 1, numbers[rng.below(std::size(numbers))]);
    auto f = folder("feed_seeded", feed);
    const RunResult r = run(*f, kGetField);
    const std::string what = "seeded " + feed.substr(0, feed.size() - 1);
    const std::string bad = finding(r);
    if (!bad.empty()) note(what, bad);
    expect_clean_files(what, *f);
  }
}

// A waveguide of some 300 wavelengths expanded in spherical waves: the run
// ends with the expansion's power tables written, its cut finite and equal
// to the cut of the direct route within the accuracy of the expansion.
TEST_F(FeedSurfaces, LargeWaveguideExpansionEndsWithFiniteResults) {
  auto f = folder("feed_expansion", waveguide("aperture_radius: 4 m, far_forced: swe"));
  const RunResult r = run(*f, kGetField);
  expect_end("expanded waveguide", r, false);
  expect_clean_files("expanded waveguide", *f);
  if (!contains(f->read("vexil.out"), "Power in each Polar mode")) note("expanded waveguide", "no polar power table");
  const std::string expanded = f->read("c.cut");
  auto g = folder("feed_direct", waveguide("aperture_radius: 4 m"));
  expect_end("direct waveguide", run(*g, kGetField), false);
  const std::string diff = golden_difference(expanded, g->read("c.cut"), 1e-6, false);
  if (expanded.empty() || !diff.empty()) note("expanded waveguide", "differs from the direct route: " + diff);
}

}  // namespace
}  // namespace vexil::runtest
