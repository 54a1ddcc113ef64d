// End-to-end "get_field", "add_field" and "subtract_field" on a spherical cut
// stored as an EDI file: the stored field read back through the EDI flat
// interface equals the same cut written as a text cut file, an addition of
// the same feed doubles it exactly and a subtraction restores it; a field of
// other frequencies is refused and leaves the file's bytes as they were; the
// output-file summary lists the file with format "Edx".
#include <gtest/gtest.h>

#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "EDI/edi.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using C = std::complex<double>;

class EdxFieldRun : public RunFolderTest {
 protected:
  EdxFieldRun() : RunFolderTest("edx_field_run") {}
  RunResult run(const std::string& commands) {
    return run_model(read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "edx_field.kob"), commands);
  }
  // The radiation pattern of the EDI file in its caller order (frequency fastest,
  // then theta, phi, component).
  std::vector<C> stored() {
    const std::string path = (folder_.path() / "pattern.edx").string();
    int d = -1;
    EXPECT_EQ(edi_file_open(&d, path.data(), "old", static_cast<int>(path.size()), 3), 0);
    const std::string name = "SpherCut_RadiationPattern";
    const int one = 1, rank = 4, first[4] = {1, 1, 1, 1}, count[4] = {2, 37, 3, 2};
    std::vector<C> v(2 * 37 * 3 * 2);
    EXPECT_EQ(edi_var_get_dcomplexes(&d, name.data(), &one, &rank, first, count,
                                     reinterpret_cast<double*>(v.data()), static_cast<int>(name.size())),
              0);
    EXPECT_EQ(edi_file_close(&d), 0);
    return v;
  }
};

TEST_F(EdxFieldRun, GetAddSubtractOnAnEdiCut) {
  RunResult r = run("COMMAND OBJECT pattern get_field (source: sequence(ref(feed)))\n"
                    "COMMAND OBJECT text_pattern get_field (source: sequence(ref(feed)))\n");
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::vector<C> once = stored();
  // The text cut file: per frequency, per cut a comment, a header and 37 lines of co, cx.
  std::istringstream file(folder_.read("text_pattern.cut"));
  std::string comment, header, line;
  double a0 = 0;
  for (int f = 0; f < 2; ++f)
    for (int p = 0; p < 3; ++p) {
      ASSERT_TRUE(std::getline(file, comment) && std::getline(file, header));
      for (int t = 0; t < 37; ++t) {
        ASSERT_TRUE(std::getline(file, line));
        std::istringstream l(line);
        double a, b, c, d;
        l >> a >> b >> c >> d;
        const C text[2] = {C(a, b), C(c, d)};
        if (t == 18) a0 = std::max(a0, std::abs(text[0]));
        for (int k = 0; k < 2; ++k) {
          const C edi = once[static_cast<std::size_t>(f + 2 * (t + 37 * (p + 3 * k)))];
          // The text file keeps 10 significant digits (E18.10) of the same values:
          // each part is rounded by at most 5e-10 of its own size.
          EXPECT_LE(std::abs(edi.real() - text[k].real()), 5e-10 * std::abs(text[k].real()))
              << f << " " << p << " " << t << " " << k << " [" << line << "]";
          EXPECT_LE(std::abs(edi.imag() - text[k].imag()), 5e-10 * std::abs(text[k].imag()))
              << f << " " << p << " " << t << " " << k << " [" << line << "]";
        }
      }
    }
  ASSERT_GT(a0, 0.0);
  bool entry = false;
  for (const auto& e : fs::directory_iterator(folder_.path()))
    if (e.path().extension() == ".xml")
      entry = entry || contains(read_file(e.path()), "Path=\"pattern.edx\" Type=\"Cut:Spherical\" Format=\"Edx\"");
  EXPECT_TRUE(entry);
  EXPECT_TRUE(contains(folder_.read("pattern.edx"), "<UserText>EDX field of the tapered feed</UserText>"));

  // Each run reads the model afresh; the file of the first run stays.
  r = run("COMMAND OBJECT pattern add_field (source: sequence(ref(feed)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::vector<C> twice = stored();
  for (std::size_t i = 0; i < once.size(); ++i) EXPECT_EQ(twice[i], 2.0 * once[i]) << i;  // x + x is exact
  r = run("COMMAND OBJECT pattern subtract_field (source: sequence(ref(feed)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::vector<C> back = stored();
  for (std::size_t i = 0; i < once.size(); ++i) EXPECT_EQ(back[i], once[i]) << i;  // 2x - x is exact

  const std::string bytes = folder_.read("pattern.edx");
  r = run("COMMAND OBJECT pattern add_field (source: sequence(ref(shifted_feed)))\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "Frequency of field in file differs from frequency of field to be added")) << r.out;
  EXPECT_EQ(folder_.read("pattern.edx"), bytes);

  // Adding to a file that does not exist finds no field and leaves no file behind.
  fs::remove(folder_.path() / "pattern.edx");
  r = run("COMMAND OBJECT pattern add_field (source: sequence(ref(feed)))\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "No field found in EDI file")) << r.out;
  EXPECT_FALSE(fs::exists(folder_.path() / "pattern.edx"));
}

}  // namespace
}  // namespace vexil::runtest
