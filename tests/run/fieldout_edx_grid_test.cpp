// End-to-end "get_field", "add_field" and "subtract_field" on an elliptically
// truncated spherical grid stored as an EDI file: the points inside the
// outline equal those of the same grid written as a text grid file, the
// points outside stay unwritten, an addition doubles and a subtraction
// restores the stored field exactly.
#include <gtest/gtest.h>

#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "EDI/edi.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_field_check.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using C = std::complex<double>;

const char* const kModel = R"(freq  frequency (frequency_list: sequence(10 GHz))
cs    coor_sys ()
feed  simple_tapered_pattern
(
  frequency    : ref(freq),
  coor_sys     : ref(cs),
  taper_angle  : 30,
  taper        : sequence(-12, -12),
  polarisation : linear_x
)
ellipse  spherical_grid
(
  coor_sys     : ref(cs),
  x_range      : struct(start: -0.6, end: 0.6, np: 5),
  y_range      : struct(start: -0.6, end: 0.6, np: 5),
  truncation   : elliptical,
  file_format  : edi
)
text_ellipse  spherical_grid
(
  coor_sys     : ref(cs),
  x_range      : struct(start: -0.6, end: 0.6, np: 5),
  y_range      : struct(start: -0.6, end: 0.6, np: 5),
  truncation   : elliptical
)
)";

class EdxGridRun : public RunFolderTest {
 protected:
  EdxGridRun() : RunFolderTest("edx_grid_run") {}
  RunResult run(const std::string& commands) {
    return run_model(kModel, commands);
  }
  // The whole component array of the EDI file (its domains: frequency, x, y, component).
  std::vector<C> stored(std::vector<int>& sizes) {
    const std::string path = (folder_.path() / "ellipse.edx").string();
    int d = -1;
    EXPECT_EQ(edi_file_open(&d, path.data(), "old", static_cast<int>(path.size()), 3), 0);
    EXPECT_EQ(edx::edx_load_classes(), 0);
    edx::EdxFieldCheck check;
    check.rank = 6;
    EXPECT_EQ(edx::edx_check_field_in_file(d, check), 0);
    sizes.assign(check.sizes.begin(), check.sizes.begin() + check.rank);
    std::size_t n = 1;
    for (int s : sizes) n *= static_cast<std::size_t>(s);
    std::vector<C> v(n);
    const int one = 1;
    const std::vector<int> first(sizes.size(), 1);
    EXPECT_EQ(edi_var_get_dcomplexes(&d, check.component_var.data(), &one, &check.rank, first.data(), sizes.data(),
                                     reinterpret_cast<double*>(v.data()), static_cast<int>(check.component_var.size())),
              0);
    EXPECT_EQ(edi_file_close(&d), 0);
    return v;
  }
};

TEST_F(EdxGridRun, TruncatedGridGetAddSubtract) {
  RunResult r = run("COMMAND OBJECT ellipse get_field (source: sequence(ref(feed)))\n"
                    "COMMAND OBJECT text_ellipse get_field (source: sequence(ref(feed)))\n");
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  std::vector<int> sizes;
  const std::vector<C> once = stored(sizes);
  ASSERT_EQ(sizes, (std::vector<int>{1, 5, 5, 2}));
  // The text grid file: after "++++" five lines, then per row "first count" and its points.
  std::istringstream in(folder_.read("text_ellipse.grd"));
  std::string line;
  while (std::getline(in, line) && line != "++++") {
  }
  for (int i = 0; i < 5; ++i) std::getline(in, line);
  std::vector<bool> inside(25, false);
  for (int row = 1; row <= 5; ++row) {
    ASSERT_TRUE(std::getline(in, line));
    std::istringstream h(line);
    int first = 0, count = 0;
    h >> first >> count;
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(std::getline(in, line));
      std::istringstream l(line);
      double a, b, c, d;
      l >> a >> b >> c >> d;
      const C text[2] = {C(a, b), C(c, d)};
      const int col = first + i;
      inside[static_cast<std::size_t>((row - 1) * 5 + col - 1)] = true;
      for (int k = 0; k < 2; ++k) {
        const C edi = once[static_cast<std::size_t>((col - 1) + 5 * ((row - 1) + 5 * k))];
        // 10 significant digits in the text file (E18.10): 5e-10 of each part.
        EXPECT_LE(std::abs(edi.real() - text[k].real()), 5e-10 * std::abs(text[k].real())) << row << " " << col;
        EXPECT_LE(std::abs(edi.imag() - text[k].imag()), 5e-10 * std::abs(text[k].imag())) << row << " " << col;
      }
    }
  }
  for (int p = 0; p < 25; ++p) {
    if (inside[static_cast<std::size_t>(p)]) continue;
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(once[static_cast<std::size_t>(p + 25 * k)], C(0.0)) << p;
    }
  }

  r = run("COMMAND OBJECT ellipse add_field (source: sequence(ref(feed)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::vector<C> twice = stored(sizes);
  for (std::size_t i = 0; i < once.size(); ++i) EXPECT_EQ(twice[i], 2.0 * once[i]) << i;
  r = run("COMMAND OBJECT ellipse subtract_field (source: sequence(ref(feed)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::vector<C> back = stored(sizes);
  for (std::size_t i = 0; i < once.size(); ++i) EXPECT_EQ(back[i], once[i]) << i;
}

}  // namespace
}  // namespace vexil::runtest
