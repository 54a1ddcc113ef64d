// Field files and plates at the edges of their ranges: frequencies whose fixed
// form overflows the grid file header, plates of sizes beyond the range of
// numbers or too small for PO points, EDI files whose values are missing or
// hold a number of millions of digits. Every run must end without a crash,
// with exit status 1 and a message when it refuses, with no NaN, Inf or
// asterisks in any file written and every old file byte-identical after a
// failed command.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A reflector lit by a tapered feed, a cut and a grid in text files, an EDI cut and grid.
const std::string kModel =
    kDish + kTap + kSmallCut +
    "grid spherical_grid (coor_sys: ref(glob), x_range: struct(start: -0.1, end: 0.1, np: 3),\n"
    "  y_range: struct(start: -0.1, end: 0.1, np: 3), file_name: \"g.grd\")\n"
    "edx spherical_cut (coor_sys: ref(glob), theta_range: struct(start: -10, end: 10, np: 5),\n"
    "  phi_range: struct(start: 0, end: 90, np: 2), file_format: edi, file_name: \"e.edx\")\n"
    "edg spherical_grid (coor_sys: ref(glob), x_range: struct(start: -0.1, end: 0.1, np: 3),\n"
    "  y_range: struct(start: -0.1, end: 0.1, np: 3), file_format: edi, file_name: \"g.edx\")\n";

std::string get(const std::string& object, const std::string& sources = "ref(tap)") {
  return "command object " + object + " get_field (source: sequence(" + sources + "))\n";
}
std::string add(const std::string& object, const std::string& sources = "ref(tap)") {
  return "command object " + object + " add_field (source: sequence(" + sources + "))\n";
}

// The model with the line starting with `start` (and its continuation lines) replaced.
std::string with_line(const std::string& start, const std::string& line, const std::string& base = kModel) {
  std::string model;
  for (std::size_t at = 0; at < base.size();) {
    std::size_t end = base.find('\n', at);
    std::string l = base.substr(at, end + 1 - at);
    if (l.rfind(start, 0) == 0) {
      l = line;
      while (end + 1 < base.size() && base[end + 1] == ' ') end = base.find('\n', end + 1);
    }
    model += l;
    at = end + 1;
  }
  return model;
}

class FieldFileSurfaces : public SurfaceFindings {
 protected:
  static std::unique_ptr<RunFolder> folder(const std::string& tag, const std::string& model = kModel) {
    return model_folder(tag, model);
  }
  static RunResult run(const RunFolder& f, const std::string& commands) { return run_commands(f, commands); }
};

// ---- frequencies in grid file headers ------------------------------------------------------------

// The FREQUENCY line of a grid file holds every frequency the object accepts,
// and add_field reads the file back; an ordinary frequency keeps its line.
TEST_F(FieldFileSurfaces, GridHeadersHoldEveryAcceptedFrequency) {
  struct Case {
    const char* list;
    const char* line;  // the expected FREQUENCY line
  };
  const std::vector<Case> cases = {
      {"12 GHz", "FREQUENCY:  12.0000 GHz,"},
      {"1e9 GHz", "FREQUENCY:  1000000000.00000 GHz,"},
      {"2147483648 GHz", "FREQUENCY:  2147483648.00000 GHz,"},
      {"1e30 Hz", "FREQUENCY:  1.000000000000000E+030 Hz,"},
      {"1e-5 GHz", "FREQUENCY:  1.000000000000000E-005 GHz,"},
      {"1e30 Hz, 12 GHz", "FREQUENCY:  1.000000000000000E+030 Hz, 12.0000 GHz,"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string("frequency ") + c.list;
    auto f = folder("frequency", with_line("freq ", "freq frequency (frequency_list: sequence(" + std::string(c.list) + "))\n"));
    const RunResult r = run(*f, get("grid") + get("cut") + add("grid"));
    expect_end(what, r, false);
    const std::string grid = f->read("g.grd");
    if (!contains(grid, std::string("\n") + c.line + "\n")) note(what, "no line \"" + std::string(c.line) + "\" in\n" + grid.substr(0, 400));
    expect_clean_files(what, *f);
  }
  // Seeded: a frequency of 10^k in a random unit, 0 <= k <= 30.
  const char* const units[] = {"Hz", "MHz", "GHz"};
  Random rng(53);
  for (int i = 0; i < 6; ++i) {
    const std::string list = "1e" + std::to_string(rng.below(31)) + " " + units[rng.below(3)];
    auto f = folder("seeded_frequency", with_line("freq ", "freq frequency (frequency_list: sequence(" + list + "))\n"));
    const RunResult r = run(*f, get("grid") + add("grid") + get("edg") + add("edg"));
    const std::string bad = finding(r);
    if (!bad.empty()) note("seeded frequency " + list, bad);
    if (r.exit_status == 0 && !contains(f->read("g.grd"), "FREQUENCY:  ")) note("seeded frequency " + list, "no FREQUENCY line");
    expect_clean_files("seeded frequency " + list, *f);
  }
}

// ---- plates -------------------------------------------------------------------------------------------

std::string plate_model(const std::string& size) {
  return kModel +
         "plate rectangular_plate (coor_sys: ref(glob), corner_1: struct(x: -" + size + " m, y: -" + size +
         " m, z: 0 m),\n  corner_2: struct(x: " + size + " m, y: -" + size + " m, z: 0 m), opp_point: struct(x: " +
         size + " m, y: " + size + " m, z: 0 m))\n"
         "po po_single_face_scatterer (frequency: ref(freq), scatterer: ref(plate), method: po)\n";
}

// A plate whose sides or area are beyond the range of numbers is refused when
// set; a plate too small for PO points is warned of; neither prints the
// placeholder power or spill-over.
TEST_F(FieldFileSurfaces, PlatesBeyondTheRangeOrTooSmall) {
  const std::string commands = "command object po get_currents (source: sequence(ref(tap)))\n" + get("cut", "ref(po)");
  for (const char* size : {"1e300", "1e200", "1e160"}) {
    const std::string what = std::string("plate of ") + size + " m";
    auto f = folder("huge_plate", plate_model(size));
    f->write("c.cut", "old contents\n");
    const RunResult r = run(*f, commands);
    expect_end(what, r, true, "of rectangular_plate beyond the range of numbers");
    if (!contains(r.out, "Message from object plate")) note(what, "the plate is not named");
    if (f->read("c.cut") != "old contents\n") note(what, "old cut file changed");
    expect_clean_files(what, *f);
  }
  for (const char* size : {"1e-9", "1e-6"}) {
    const std::string what = std::string("plate of ") + size + " m";
    auto f = folder("small_plate", plate_model(size));
    const RunResult r = run(*f, commands);
    expect_end(what, r, false, "too small to carry PO points");
    const std::string result = f->read("vexil.out");
    for (const char* placeholder : {"1.000000E-20", "200.0000 dB"})
      if (contains(result, placeholder)) note(what, std::string("placeholder ") + placeholder + " printed");
    expect_clean_files(what, *f);
  }
}

// ---- damaged EDI files ------------------------------------------------------------------------------

// add_field onto an EDI cut or grid whose pattern values or axis values are
// missing, or which holds a number of millions of digits (in a value or in an
// ID), is refused with the variable named and keeps the file.
TEST_F(FieldFileSurfaces, EdiFilesWithoutValuesOrWithHugeNumbersAreRefused) {
  for (const auto& [object, file] : {std::pair<std::string, std::string>{"edx", "e.edx"}, {"edg", "g.edx"}}) {
    auto f = folder("edi");
    ASSERT_EQ(run(*f, get(object)).exit_status, 0);
    const std::string good = f->read(file);
    const std::size_t pattern = good.find("<Value>", good.find("Class=\"Field:RadiationPattern\""));
    ASSERT_NE(pattern, std::string::npos) << object;
    auto without_value_at = [&](std::size_t at) {
      const std::size_t end = good.find("</Value>", at) + 8;
      return good.substr(0, at) + good.substr(end);
    };
    const std::size_t frequency = good.find("<Value>", good.find("Class=\"Frequency\""));
    const std::size_t id = good.find("ID=\"", good.find("Class=\"Frequency\""));
    struct Case {
      std::string what, text, message;
    };
    std::vector<Case> cases = {
        {"pattern values removed", without_value_at(pattern), "Values missing in the EDI file"},
        {"frequency values removed", without_value_at(frequency), "Values missing in the EDI file"},
        {"a value of 10 million digits",
         good.substr(0, pattern + 7) + " 1" + std::string(10000000, '0') + good.substr(good.find(' ', pattern + 8)),
         "Number too long in the EDI file"},
        {"an ID of 10 million digits", good.substr(0, id + 4) + std::string(10000000, '1') + good.substr(id + 4),
         "Number too long in the EDI file"},
    };
    for (const Case& c : cases) {
      const std::string what = object + ": " + c.what;
      f->write(file, c.text);
      const RunResult r = run(*f, add(object));
      expect_end(what, r, true, c.message);
      if (!contains(r.out, "variable ")) note(what, "no variable named");
      if (f->read(file) != c.text) note(what, "old file changed");
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
