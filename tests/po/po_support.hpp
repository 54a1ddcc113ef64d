// tests/po/po_support.hpp — fixture of the PO tests: the class-module harness of
// tests/basic with every scatterer, source and current record freed, a model
// with a reflector, a frequency and a PO object, and the look-ups the tests use.
#pragma once
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "basic/basic_support.hpp"
#include "fieldlib/field_record.hpp"
#include "po/current.hpp"
#include "po/scratch_file_manager.hpp"
#include "sources/source.hpp"

namespace vexil::po::test {

using basic::test::load_objects;
using basic::test::number_of;
using basic::test::run_command;
using basic::test::send;

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kLight = 299792458.0;

// cs (global axes), dish (paraboloid f = 1 m), circle (rim radius 1 m), refl
// (reflector), f10 (10 GHz), f2 (1 and 2 GHz).
extern const char* const kModel;
// lam1 (299.792458 MHz), down (axes x, -y, -z), flat (plane), plate (flat
// reflector with the unit circle rim) and pw (plane wave along -z through down).
extern const char* const kPlateModel;

class PoTest : public basic::test::BasicTest {
 protected:
  static void SetUpTestSuite();  // kernel classes plus tests/po/data/po_test_classes.idl
  void SetUp() override;
  void TearDown() override;
  // Records of a named object (fails the test when missing).
  static CurrentRecord& current(const std::string& name);
  static sources::SourceRecord& source(const std::string& name);
  static int slot_of(const std::string& name);
  static bool complete(const std::string& name);
};

// PO objects lit by the plane wave "pw", each with a currents file of its own
// in the temporary folder (removed at the end).
class PoFilesTest : public PoTest {
 protected:
  void TearDown() override;
  void own_file(const std::string& object, const std::string& tag);
  // The plate's PO object "p" (method po, grid 40 x 60) with a currents file
  // of its own named after tag; the status of reading the objects.
  int load_plate_po(const std::string& tag);
  int compute(const std::string& po);  // the object's currents for "pw"
  std::vector<std::filesystem::path> files_;
};

// Little-endian items of the currents file packed byte by byte, independently
// of the code under test: I4, I8, R8, C16, L4 (0 or -1) and blank-padded CHAR*n.
struct Pack {
  std::string b;
  void u(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  void i4(int v) { u(static_cast<std::uint32_t>(v), 4); }
  void i8(std::int64_t v) { u(static_cast<std::uint64_t>(v), 8); }
  void r8(double v) {
    std::uint64_t x;
    std::memcpy(&x, &v, 8);
    u(x, 8);
  }
  void c16(std::complex<double> v) {
    r8(v.real());
    r8(v.imag());
  }
  void l4(bool v) { i4(v ? -1 : 0); }
  void ch(std::string s, std::size_t n) {
    s.resize(n, ' ');
    b += s;
  }
};

int count_of(const std::string& text, const std::string& part);

// A record of E and H at the given points: near field (1) or far-field
// directions (2).
fieldlib::field_type field_at(const std::vector<core::Vec3>& points, int near_far);

// A far-field record (E and H) of the directions at the angles theta (degrees)
// from the z axis in the plane of azimuth phi (degrees).
fieldlib::field_type far_cut(const std::vector<double>& theta, double phi);

// One request as the stored-point interface answers it, laid out by index so
// that the checks read as a table: reals position, then normal (PO) or the
// edge frame a1 a2 a3, element count and wedge (PTD); complex J then M. An
// element (point -w) fills reals s0..s3 and complex c0, c1.
inline constexpr int kReals = 14, kComplex = 6;
struct Answer {
  int status = 0, kind = -1;
  std::int64_t count = -1;
  double ak = 0.0;
  double r[kReals] = {};
  std::complex<double> c[kComplex] = {};
};
Answer ask_stored(const StoredRequest& request, std::int64_t point);

// Gives a file a stamp no earlier one had (a modification time later than
// any given before), as a new write of the currents would.
void restamp(const std::filesystem::path& file);

}  // namespace vexil::po::test
