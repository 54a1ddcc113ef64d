// tests/po/po_support.cpp — the PO tests' fixture; the basic fixture is
// compiled in here as well, so that the folders share one.
#include "po_support.hpp"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "basic/basic_support.cpp"  // NOLINT: the shared fixture of tests/basic
#include "basic/surface.hpp"
#include "classdef/idl_query.hpp"
#include "core/file_units.hpp"
#include "core/temp_files.hpp"
#include "objman/obj_table.hpp"
#include "po/current_file.hpp"
#include "po/po_object.hpp"
#include "scatterers/parallelogram_grid.hpp"
#include "scatterers/parallelogram_shadow.hpp"
#include "scatterers/reflector_po_grid.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::po::test {

// Names are linked by ref(), so a test can append further objects to this string and refer to cs,
// dish, circle or refl.
const char* const kModel =
    "cs coor_sys()\n"
    "dish paraboloid(focal_length: 1 m)\n"
    "circle elliptical_rim(half_axis: struct(x: 1 m, y: 1 m))\n"
    "refl reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))\n"
    "f10 frequency(frequency_list: sequence(10 GHz))\n"
    "f2 frequency(frequency_list: sequence(1 GHz, 2 GHz))\n";

// Refers to cs and circle of kModel, so both strings are read together, kModel first. At
// 0.299792458 GHz the wavelength is 1 m, so k = 2 pi per metre. A focal length of 1e12 m lifts the
// surface by r^2/(4f) = 2.5e-13 m at the 1 m rim, which makes the plate flat in practice.
const char* const kPlateModel =
    "lam1 frequency(frequency_list: sequence(0.299792458 GHz))\n"
    "down coor_sys(x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))\n"
    "flat paraboloid(focal_length: 1e12 m)\n"
    "plate reflector(coor_sys: ref(cs), surface: ref(flat), rim: ref(circle))\n"
    "pw plane_wave(frequency: ref(lam1), coor_sys: ref(down), aperture_radius: 1 m)\n";

void PoTest::SetUpTestSuite() {
  std::ifstream in(std::string(VEXIL_TEST_DATA) + "/po/data/po_test_classes.idl");
  std::stringstream extra;
  extra << in.rdbuf();
  // A file that can't be opened leaves extra empty, so this one check covers both a missing and an
  // empty file, and stops before the class definitions are parsed.
  ASSERT_FALSE(extra.str().empty()) << "tests/po/data/po_test_classes.idl missing";
  ASSERT_EQ(classdef::idl_parse_string(basic::test::basic_class_definitions() + extra.str()), 0);
}

// The record tables belong to the modules, not to the fixture object, so they are emptied before
// each test; otherwise records of an earlier test could be found under a reused slot.
void PoTest::SetUp() {
  BasicTest::SetUp();
  basic::surface_reset_records();
  scatterers::rim_reset_records();
  scatterers::scatterer_reset_records();
  scatterers::reflector_po_grid_reset();
  scatterers::parallelogram_grid_reset();
  scatterers::parallelogram_shadow_reset();
  scatterers::scatterer_rays_reset();
  sources::source_reset_records();
  current_reset_records();
  current_file_reset();
}

void PoTest::TearDown() {
  core::kal_close_all();
  // The currents files and scratch files the test's runs made go with it.
  std::string none = " ";
  core::get_t_file_name(none, true);
  BasicTest::TearDown();
}

void PoFilesTest::TearDown() {
  core::kal_close_all();
  // Removing a file that was never written only returns false, so a test may register a file and
  // never compute its currents.
  for (const auto& f : files_) std::filesystem::remove(f);
  PoTest::TearDown();
}

void PoFilesTest::own_file(const std::string& object, const std::string& tag) {
  // The process number keeps test programs running side by side apart; within one process the pair
  // of tag and object must differ for the files to differ.
  const auto file = std::filesystem::temp_directory_path() / (tag + object + std::to_string(::getpid()));
  files_.push_back(file);
  current(object).currents_file = file.string();
}

int PoFilesTest::load_plate_po(const std::string& tag) {
  const int status = load_objects(std::string(kModel) + kPlateModel +
                                  "p po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: po)\n");
  // Without the loaded objects there is no record of "p" for own_file to change.
  if (status != 0) return status;
  own_file("p", tag);
  current("p").po_data->po_counts = {40, 60};
  return 0;
}

int PoFilesTest::compute(const std::string& po) {
  const std::vector<int> src{number_of("pw")};
  return current_get_currents(number_of(po), 1, src);
}

// Turns a name into its object number and that into the slot by which the record tables are
// indexed; calls such as current_get_currents take the object number instead.
int PoTest::slot_of(const std::string& name) {
  int slot = 0;
  objman::om_get_pointer(number_of(name), slot);
  return slot;
}

CurrentRecord& PoTest::current(const std::string& name) {
  CurrentRecord* r = current_record_at(slot_of(name));
  if (r == nullptr) {
    ADD_FAILURE() << "no current record of " << name;
    // ADD_FAILURE doesn't leave the function, so a reference still has to be returned: a shared
    // dummy lets the test run on to its end, marked as failed.
    static CurrentRecord none;
    return none;
  }
  return *r;
}

sources::SourceRecord& PoTest::source(const std::string& name) {
  sources::SourceRecord* r = sources::source_record_at(slot_of(name));
  if (r == nullptr) {
    ADD_FAILURE() << "no source record of " << name;
    static sources::SourceRecord none;
    return none;
  }
  return *r;
}

bool PoTest::complete(const std::string& name) {
  bool flag = false;
  objman::om_is_complete(number_of(name), flag);
  return flag;
}

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  // Searching on from at + 1 counts overlapping matches too: "aa" occurs twice in "aaa".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

fieldlib::field_type field_at(const std::vector<core::Vec3>& points, int near_far) {
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, static_cast<int>(points.size()));
  r.n_points = static_cast<int>(points.size());
  r.near_far_flag = near_far;
  // Code 3 asks for both E and H; their values are not filled in here, only the points are.
  r.e_h = 3;
  for (std::size_t i = 0; i < points.size(); ++i) r.points[i] = points[i];
  return r;
}

fieldlib::field_type far_cut(const std::vector<double>& theta, double phi) {
  constexpr double kDeg = 0.017453292519943295;
  std::vector<core::Vec3> directions;
  for (double t0 : theta) {
    const double t = t0 * kDeg, p = phi * kDeg;
    // Unit vector: theta = 90, phi = 0 gives x, and a negative theta falls on the opposite side of
    // the z axis, so one cut can run through it.
    directions.push_back({std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)});
  }
  return field_at(directions, 2);
}

namespace {

void put3(double* to, const core::Vec3& v) {
  for (int k = 0; k < 3; ++k) to[k] = v[k];
}

}  // namespace

// The sign of point picks the request: negative asks for element -point, zero for the point count
// alone, positive for the count and then that point. An element answer leaves count at -1.
Answer ask_stored(const StoredRequest& request, std::int64_t point) {
  Answer a;
  a.kind = 0;
  if (point < 0) {
    StoredElement el;
    a.status = stored_element(request.obj_no, -point, el);
    if (a.status != 0) return a;
    a.r[0] = el.s0, a.r[1] = el.s1, a.r[2] = el.s2, a.r[3] = el.s3;
    a.c[0] = el.c0, a.c[1] = el.c1;
    return a;
  }
  a.status = stored_point_count(request, a.count);
  if (a.status != 0 || point == 0) return a;
  StoredPoint p;
  a.status = stored_point(request, point, p);
  a.kind = p.kind;
  // Kind 0 carries no point data, so the reals and complex values stay zero.
  if (a.status != 0 || p.kind == 0) return a;
  a.ak = p.ak;
  put3(a.r, p.position);
  if (p.kind == 1) {
    put3(a.r + 3, p.normal);
    for (int k = 0; k < 3; ++k) a.c[k] = p.j[k], a.c[3 + k] = p.m[k];
  } else {
    // With the position in r[0..2], the three edge vectors take r[3..11], and the element count
    // and wedge fill the last two of the 14 reals.
    put3(a.r + 3, p.a1);
    put3(a.r + 6, p.a2);
    put3(a.r + 9, p.a3);
    a.r[12] = p.n_elements;
    a.r[13] = p.wedge;
  }
  return a;
}

// Gives a file a stamp no earlier one had (a modification time later than
// any given before), as a new write of the currents would.
void restamp(const std::filesystem::path& file) {
  static int given = 0;
  // The growing offset keeps stamps apart even when two calls read the same clock time: the first
  // gets +1 s, the second +2 s.
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++given));
}

}  // namespace vexil::po::test
