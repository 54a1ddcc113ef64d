// The EDX field readers on fields written by the complex field writer with
// known values: readers A and B (selection, frequency and beam indices, beam
// directions, refusals and the opened flag), the partial reader (parts,
// boxes, whole-grid mode, kernel domain order, refusals) and the domain order.
#include "edx/edx_field_readers.hpp"

#include <gmock/gmock.h>

#include <functional>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "core/cps.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"
#include "edx/edx_field_writer.hpp"
#include "edx/kal_edi_files.hpp"
#include "edx_support.hpp"

namespace {
using namespace vexil::edx;
using vexil::fieldlib::edi_data;
using C = std::complex<double>;

// The stored value at linear index lin of the file order (frequency fastest).
C value(std::size_t lin) { return C(1.0 + static_cast<double>(lin), 0.25 * static_cast<double>(lin) - 7.0); }

class EdxFieldReaders : public edx_test::EdxFieldTest {
 protected:
  void TearDown() override {
    int status = 0, action = -1, n = 0, f = 0, b = 0;
    EdxFieldAxes axes;
    edi_data e;
    EdxFieldArray a, a5, a6;
    edx_read_1freq_4dfield("", kEdxClose, axes, f, e, {}, a, status);
    edx_read_field_dcmplx_456d_1f_1b("", kEdxClose, axes, f, b, e, {}, a, a5, a6, status);
    edx_get_field_part_dcmplx("", action, axes, f, b, e, 0, a, n, false, {}, {}, status);
    // The partial reader's kept input file is let go: a kept open of no file closes it.
    int d = -1;
    kal_edi_file_open("no such file", "old", 1, d, status);
    EdxFieldTest::TearDown();
  }

  // Far field on theta (3) and phi (2), two frequencies.
  edi_data far_cut() const { return EdxFieldTest::far_cut("T"); }
  // Far uv grid of nu x nv points.
  edi_data far_uv(int nu, int nv) {
    edi_data e = far_cut();
    e.i_scan = {21, 22, 0};
    e.s_np = {nu, nv, 0};
    e.s_start_edx = {-0.5, -0.2, 0};
    e.s_end_edx = {0.4, 0.2, 0};
    e.i_scanr_class = 29;
    return e;
  }
  // Near field of E on x, y, z with two beams.
  edi_data near_beams(int nx = 2, int ny = 2, int nz = 2) const {
    edi_data e = EdxFieldTest::near_beams("T");
    e.s_np = {nx, ny, nz};
    e.i_cmpnt_class = 86;
    return e;
  }
  // Writes the field of e with every value value(lin) and the comment as the
  // header's user line; a new name each time (the partial reader keeps its
  // input file open by name). change runs on the open file before the close.
  std::string write(const edi_data& e, const std::function<void(int)>& change = {}, std::string name = "") {
    if (name.empty()) name = "field_" + std::to_string(++written_) + ".edi";
    int d = -1, status = 0;
    std::string comment = "user line";
    kal_edi_new_file(d, name, comment, status);
    EXPECT_EQ(status, 0);
    int n = 6;
    std::vector<int> classes;
    std::string e_name;
    edx_make_cmplx_field(d, e, n, sizes_, domains_, classes, e_name, status);
    EXPECT_EQ(status, 0) << edx_error_msg_get();
    sizes_.resize(static_cast<std::size_t>(n));
    domains_.resize(static_cast<std::size_t>(n));
    std::size_t total = 1;
    for (int s : sizes_) total *= static_cast<std::size_t>(s);
    std::vector<C> v(total);
    for (std::size_t i = 0; i < total; ++i) v[i] = value(i);
    const std::vector<int> first(sizes_.size(), 1);
    const int one = 1;
    EXPECT_EQ(edi_var_set_dcomplexes(&d, e_name.data(), &one, &n, first.data(), sizes_.data(),
                                     reinterpret_cast<const double*>(v.data()), static_cast<int>(e_name.size())),
              0);
    if (change) change(d);
    EXPECT_EQ(edi_file_close(&d), 0);
    return name;
  }
  // Linear index in the file order of the last written field.
  std::size_t lin(const std::vector<int>& index) const {
    std::size_t l = 0, stride = 1;
    for (std::size_t k = 0; k < index.size(); ++k) {
      l += static_cast<std::size_t>(index[k]) * stride;
      stride *= static_cast<std::size_t>(sizes_[k]);
    }
    return l;
  }
  static std::string error() { return vexil::core::trim_right(edx_error_msg_get()); }

  static inline int written_ = 0;
  std::vector<int> sizes_;
  std::vector<std::string> domains_;
};

// Reader A and reader B calls with the arguments most cases leave alone.
struct Calls {
  EdxFieldAxes axes;
  edi_data edi;
  EdxFieldArray f4, f5, f6;
  int frequency = 0, beam = 0, status = 9;
  std::vector<std::string> lines;
  void a(const std::string& name, int action, std::array<int, 4> order = {}) {
    edx_read_1freq_4dfield(name, action, axes, frequency, edi, order, f4, status, nullptr, &lines);
  }
  void b(const std::string& name, int action, std::vector<int> order = {}) {
    edx_read_field_dcmplx_456d_1f_1b(name, action, axes, frequency, beam, edi, order, f4, f5, f6, status, nullptr,
                                     &lines);
  }
};

TEST_F(EdxFieldReaders, ReaderAOpensAndReadsOneFrequencyInTheRequestedOrder) {
  const std::string name = write(far_cut());
  Calls c;
  c.a(name, kEdxOpen);
  ASSERT_EQ(c.status, 0) << error();
  EXPECT_EQ(c.frequency, 2);
  EXPECT_EQ(c.axes.frequencies, (std::vector<double>{10e9, 11e9}));
  EXPECT_EQ(c.axes.scan1, (std::vector<double>{-10, 0, 10}));
  EXPECT_EQ(c.axes.scan2, (std::vector<double>{0, 90}));
  EXPECT_EQ(c.axes.domain_codes, (std::array<int, 6>{4, 12, 13, 53, 0, 0}));
  EXPECT_EQ(c.edi.i_scanr_class, 28);
  EXPECT_EQ(c.edi.i_polrz_class, 53);
  EXPECT_EQ(c.edi.i_cmpnt_class, 97);
  EXPECT_TRUE(c.edi.far_field);
  EXPECT_FALSE(c.edi.beam_pointing_present);
  EXPECT_EQ(c.edi.n_domains, 4);
  EXPECT_EQ(c.edi.s_np, (std::array<int, 3>{3, 2, 0}));
  EXPECT_EQ(c.edi.i_scan, (std::array<int, 3>{12, 13, 0}));
  EXPECT_EQ(c.lines, (std::vector<std::string>{"user line"}));

  c.frequency = 2;
  c.a(name, kEdxRead, {53, 12, 13, 4});
  ASSERT_EQ(c.status, 0) << error();
  ASSERT_EQ(c.f4.extents, (std::vector<int>{2, 3, 2, 1}));
  for (int p = 0; p < 2; ++p)
    for (int t = 0; t < 3; ++t)
      for (int k = 0; k < 2; ++k)
        EXPECT_EQ(c.f4.values[static_cast<std::size_t>(k + 2 * (t + 3 * p))], value(lin({1, t, p, k})));
  // The selection stays: another order on the next read changes only the frequency.
  c.frequency = 1;
  c.a(name, kEdxRead, {12, 53, 13, 4});
  ASSERT_EQ(c.status, 0) << error();
  ASSERT_EQ(c.f4.extents, (std::vector<int>{2, 3, 2, 1}));
  EXPECT_EQ(c.f4.values[1], value(lin({0, 0, 0, 1})));
  EXPECT_EQ(c.f4.values[11], value(lin({0, 2, 1, 1})));
  // An order that does not name the frequency last gives the counts in that order.
  c.a(name, kEdxOpen);
  c.frequency = 2;
  c.a(name, kEdxRead, {4, 53, 13, 12});
  ASSERT_EQ(c.status, 0) << error();
  ASSERT_EQ(c.f4.extents, (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(c.f4.values[1 + 2 * (1 + 2 * 2)], value(lin({1, 2, 1, 1})));
  c.a(name, kEdxClose);
  EXPECT_EQ(c.status, 0);
}

TEST_F(EdxFieldReaders, ReaderARefusals) {
  edi_data near = near_beams();
  near.beam_pointing_present = false;
  near.beam_pointing.reset();
  const std::string far = write(far_cut());
  edi_data with_beams = far_cut();
  with_beams.beam_pointing_present = true;
  with_beams.i_bmpt_class = 41;
  with_beams.n_beams = 2;
  with_beams.beam_pointing = std::vector<double>{1, 2, 3, 4};
  struct Row {
    std::string what, file;
    int status;
    std::string text;
  } rows[] = {
      {"beam domain", write(with_beams), 1, "Beampointing not allowed for this field file"},
      {"near field of rank 5", write(near), 1, "The field must depend on freq, theta and phi"},
      {"no file name", "", 1, "EDX_READ_FIELD - missing file name"},
      {"no such file", "missing.edi", -1, ""},
  };
  for (const Row& r : rows) {
    edivarutilerrbufreset();
    Calls c;
    c.a(r.file, kEdxOpen);
    EXPECT_EQ(c.status, r.status) << r.what;
    EXPECT_EQ(error(), r.text) << r.what;
    // Nothing was left open: a read is refused.
    c.frequency = 1;
    c.a(r.file, kEdxRead, {53, 12, 13, 4});
    EXPECT_EQ(c.status, 1) << r.what;
    EXPECT_EQ(error(), "Attempt to get data from EDI file that couldn't be opened!") << r.what;
  }
  // The name given only as the fixed-length text; an illegal action.
  Calls c;
  const std::string fixed = far;
  edx_read_1freq_4dfield("", kEdxOpen, c.axes, c.frequency, c.edi, {}, c.f4, c.status, &fixed);
  EXPECT_EQ(c.status, 0) << error();
  c.a(far, 7);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(error(), "EDX_READ_FIELD - illegal action");
  // A frequency out of range closes the file: the next read has nothing to read.
  for (int f : {0, 3}) {
    c.a(far, kEdxOpen);
    ASSERT_EQ(c.status, 0);
    c.frequency = f;
    c.a(far, kEdxRead, {53, 12, 13, 4});
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(error(), "Requested frequency out of range");
    c.frequency = 1;
    c.a(far, kEdxRead, {53, 12, 13, 4});
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(error(), "Attempt to get data from EDI file that couldn't be opened!");
  }
}

TEST_F(EdxFieldReaders, ReaderBOnANearFieldOfRankSix) {
  const std::string name = write(near_beams(2, 3, 2));
  Calls c;
  c.b(name, kEdxOpen);
  ASSERT_EQ(c.status, 0) << error();
  EXPECT_EQ(c.frequency, 2);
  EXPECT_EQ(c.beam, 2);
  EXPECT_EQ(c.axes.domain_codes, (std::array<int, 6>{4, 7, 8, 9, 41, 50}));
  EXPECT_EQ(c.axes.scan1, (std::vector<double>{0, 1}));
  EXPECT_EQ(c.axes.scan2, (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(c.axes.scan3, (std::vector<double>{0, 1}));
  ASSERT_TRUE(c.edi.beam_pointing);
  EXPECT_EQ(*c.edi.beam_pointing, (std::vector<double>{1, 2, 10, 20}));
  EXPECT_TRUE(c.edi.beam_pointing_present);
  EXPECT_FALSE(c.edi.far_field);
  EXPECT_EQ(c.edi.n_domains, 6);
  EXPECT_EQ(c.edi.s_np, (std::array<int, 3>{2, 3, 2}));
  EXPECT_EQ(c.edi.i_cmpnt_class, 86);

  c.frequency = 2;
  c.beam = 1;
  c.b(name, kEdxRead, {50, 7, 8, 9, 41, 4});
  ASSERT_EQ(c.status, 0) << error();
  EXPECT_TRUE(c.axes.frequencies.empty());  // outputs of open only
  EXPECT_TRUE(c.axes.scan1.empty());
  EXPECT_TRUE(c.f4.values.empty());
  ASSERT_EQ(c.f6.extents, (std::vector<int>{3, 2, 3, 2, 1, 1}));
  auto check = [&](int f, int b) {
    for (int z = 0; z < 2; ++z)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
          for (int k = 0; k < 3; ++k)
            ASSERT_EQ(c.f6.values[static_cast<std::size_t>(k + 3 * (x + 2 * (y + 3 * z)))],
                      value(lin({f, x, y, z, b, k})));
  };
  check(1, 0);
  c.frequency = 1;
  c.beam = 2;
  c.b(name, kEdxRead, {4, 41, 9, 8, 7, 50});  // ignored: the selection is kept
  ASSERT_EQ(c.status, 0) << error();
  ASSERT_EQ(c.f6.extents, (std::vector<int>{3, 2, 3, 2, 1, 1}));
  check(0, 1);
  // Out of range indices close the file.
  struct Row { int f, b; const char* text; } rows[] = {
      {3, 1, "Requested frequency out of range"}, {1, 0, "Requested beam index out of range"},
      {1, 3, "Requested beam index out of range"}};
  for (const Row& r : rows) {
    c.b(name, kEdxOpen);
    ASSERT_EQ(c.status, 0);
    c.frequency = r.f;
    c.beam = r.b;
    c.b(name, kEdxRead, {50, 7, 8, 9, 41, 4});
    EXPECT_EQ(error(), r.text);
    c.frequency = c.beam = 1;
    c.b(name, kEdxRead, {50, 7, 8, 9, 41, 4});
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(error(), "Attempt to get data from EDI file that couldn't be opened!");
  }
}

TEST_F(EdxFieldReaders, ReaderBCases) {
  const std::string far = write(far_cut());
  Calls c;
  c.b(far, kEdxOpen);
  ASSERT_EQ(c.status, 0) << error();
  EXPECT_EQ(c.beam, 0);  // no beam pointing
  EXPECT_FALSE(c.edi.beam_pointing);
  c.frequency = 2;
  c.beam = 99;  // not tested without beam pointing
  c.b(far, kEdxRead, {53, 13, 12, 4});
  ASSERT_EQ(c.status, 0) << error();
  ASSERT_EQ(c.f4.extents, (std::vector<int>{2, 2, 3, 1}));
  EXPECT_EQ(c.f4.values[static_cast<std::size_t>(1 + 2 * (1 + 2 * 2))], value(lin({1, 2, 1, 1})));

  // A code the field does not have: the read fails in the library and closes.
  c.b(far, kEdxOpen);
  c.b(far, kEdxRead, {53, 12, 14, 4});
  EXPECT_EQ(c.status, 1);
  EXPECT_THAT(error(), ::testing::StartsWith("Failed to get data from field variables. Error from EDI:"));
  c.b(far, kEdxRead, {53, 12, 13, 4});
  EXPECT_EQ(error(), "Attempt to get data from EDI file that couldn't be opened!");

  // Without a frequency domain (its variable now of class Theta) every read is refused.
  const std::string no_freq = write(far_cut(), [](int d) {
    ASSERT_EQ(edi_var_put_class(&d, "T_Frequency", "Theta", 11, 5), 0);
  });
  c.b(no_freq, kEdxOpen);
  ASSERT_EQ(c.status, 0) << error();
  EXPECT_EQ(c.frequency, 0);
  EXPECT_EQ(c.axes.domain_codes, (std::array<int, 6>{12, 12, 13, 53, 0, 0}));
  for (int f : {0, 1}) {
    c.b(no_freq, kEdxOpen);
    c.frequency = f;
    c.b(no_freq, kEdxRead, {53, 12, 13, 4});
    EXPECT_EQ(error(), "Requested frequency out of range");
  }

  // Refusals at open.
  edivarutilerrbufreset();
  c.b("missing.edi", kEdxOpen);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(error(), "Can't open field data (EDI) file!");
}

TEST_F(EdxFieldReaders, ReaderBRefusesADomainOfNoKind) {
  // A domain whose variable is of a known class that is no axis, no
  // components and no beam: refused, and nothing stays open.
  const std::string name = write(far_cut(), [](int d) {
    ASSERT_EQ(edi_var_put_class(&d, "T_Phi", "ScanRange:UV", 5, 12), 0);
  });
  Calls c;
  c.b(name, kEdxOpen);
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(error(), "Illegal domain variable for field");
  c.frequency = 1;
  c.b(name, kEdxRead, {53, 12, 13, 4});
  EXPECT_EQ(error(), "Attempt to get data from EDI file that couldn't be opened!");
}

// The partial reader with the arguments a case varies.
struct Part {
  EdxFieldAxes axes;
  edi_data edi;
  EdxFieldArray field;
  int frequency = 0, beam = 0, status = 9, n_points = 0, action = 0;
  std::vector<int> first, last;
  bool whole = false;
  void call(const std::string& name, int act, int per_part = 0) {
    action = act;
    edx_get_field_part_dcmplx(name, action, axes, frequency, beam, edi, per_part, field, n_points, whole, first,
                              last, status);
  }
};

TEST_F(EdxFieldReaders, PartsOfATenByThreeGrid) {
  const std::string name = write(far_uv(10, 3));
  // (points per part, part sizes, first point (row, column from 1) of each part).
  struct Row {
    int per_part;
    std::vector<int> sizes;
  } rows[] = {{15, {15, 15}}, {12, {12, 12, 6}}, {30, {30}}, {7, {7, 7, 7, 7, 2}}};
  for (const Row& r : rows) {
    Part p;
    p.call(name, 0, r.per_part);
    ASSERT_EQ(p.status, 0) << error();
    EXPECT_EQ(p.action, static_cast<int>(r.sizes.size())) << r.per_part;
    EXPECT_EQ(p.n_points, 30);
    EXPECT_EQ(p.frequency, 2);
    EXPECT_EQ(p.beam, 0);
    EXPECT_EQ(p.edi.s_start_edx, (std::array<double, 3>{-0.5, -0.2, 0}));
    EXPECT_EQ(p.edi.s_end_edx, (std::array<double, 3>{0.4, 0.2, 0}));
    EXPECT_EQ(p.edi.scan_units, (std::array<std::string, 3>{"   ", "   ", "   "}));
    int q = 0;  // running point number of the grid, u fastest
    for (int part = 1; part <= static_cast<int>(r.sizes.size()); ++part) {
      p.frequency = 2;
      p.field.extents = {3};  // a third row stays untouched for a far field
      p.field.values.assign(3 * 30, C(-1, -1));
      p.call(name, part);
      ASSERT_EQ(p.status, 0) << error();
      ASSERT_EQ(p.n_points, r.sizes[static_cast<std::size_t>(part - 1)]) << r.per_part << " part " << part;
      for (int i = 0; i < p.n_points; ++i, ++q) {
        const int u = q % 10, v = q / 10;
        for (int k = 0; k < 2; ++k)
          EXPECT_EQ(p.field.values[static_cast<std::size_t>(3 * i + k)], value(lin({1, u, v, k})))
              << r.per_part << " part " << part << " point " << i;
        EXPECT_EQ(p.field.values[static_cast<std::size_t>(3 * i + 2)], C(-1, -1));
      }
    }
    EXPECT_EQ(q, 30);
    p.call(name, -1);
    EXPECT_EQ(p.status, 0);
  }
  // Part 2 of 12 points: points 3 to 10 of row 2 and 1 to 4 of row 3.
  Part p;
  p.call(name, 0, 12);
  p.frequency = 1;
  p.field.extents = {2};
  p.call(name, 2);
  ASSERT_EQ(p.n_points, 12);
  EXPECT_EQ(p.field.values[0], value(lin({0, 2, 1, 0})));
  EXPECT_EQ(p.field.values[2 * 7], value(lin({0, 9, 1, 0})));
  EXPECT_EQ(p.field.values[2 * 8], value(lin({0, 0, 2, 0})));
  EXPECT_EQ(p.field.values[2 * 11 + 1], value(lin({0, 3, 2, 1})));
  // Part -1 closes: a later part read has nothing open.
  p.call(name, -1);
  p.call(name, 1);
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(error(), "Attempt to get data from EDI file that couldn't be opened!");
}

TEST_F(EdxFieldReaders, PartsOfANearFieldFillThreeRows) {
  const std::string name = write(near_beams(10, 3, 1));
  Part p;
  p.call(name, 0, 12);
  ASSERT_EQ(p.status, 0) << error();
  EXPECT_EQ(p.action, 3);
  EXPECT_EQ(p.beam, 2);
  EXPECT_EQ(p.edi.n_beams, 2);
  EXPECT_EQ(p.edi.i_bmpt_class, 41);
  ASSERT_TRUE(p.edi.beam_pointing);
  EXPECT_EQ(*p.edi.beam_pointing, (std::vector<double>{1, 2, 10, 20}));
  p.frequency = 2;
  p.beam = 2;
  p.field.extents = {3};
  p.call(name, 3);
  ASSERT_EQ(p.status, 0) << error();
  ASSERT_EQ(p.n_points, 6);
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(p.field.values[static_cast<std::size_t>(3 * i + k)], value(lin({1, 4 + i, 2, 0, 1, k}))) << i;
  // A caller's array of two rows has no room for the three components.
  p.field.extents = {2};
  p.call(name, 1);
  EXPECT_EQ(p.status, 1);
}

TEST_F(EdxFieldReaders, WholeGridModeKeepsTheTruncatedRows) {
  const std::string name = write(far_uv(10, 3));
  Part p;
  p.whole = true;
  p.first = {2, 1, 3};
  p.last = {9, 10, 8};
  p.call(name, 0, 100);
  ASSERT_EQ(p.status, 0) << error();
  EXPECT_EQ(p.n_points, 24);
  EXPECT_EQ(p.action, 1);
  p.frequency = 1;
  p.field.extents = {2};
  p.call(name, 1);
  ASSERT_EQ(p.status, 0) << error();
  ASSERT_EQ(p.n_points, 24);
  ASSERT_GE(p.field.values.size(), 2u * 24u);
  int i = 0;
  for (int v = 0; v < 3; ++v)
    for (int u = p.first[static_cast<std::size_t>(v)] - 1; u < p.last[static_cast<std::size_t>(v)]; ++u, ++i)
      for (int k = 0; k < 2; ++k)
        EXPECT_EQ(p.field.values[static_cast<std::size_t>(2 * i + k)], value(lin({0, u, v, k}))) << u << " " << v;
}

TEST_F(EdxFieldReaders, KernelOrderOfAThetaPhiField) {
  // Phi comes before theta: the first axis of the parts is phi (2 points).
  const std::string name = write(far_cut());
  Part p;
  p.call(name, 0, 6);
  ASSERT_EQ(p.status, 0) << error();
  EXPECT_EQ(p.action, 1);
  p.frequency = 2;
  p.call(name, 1);
  ASSERT_EQ(p.n_points, 6);
  ASSERT_GE(p.field.values.size(), 2u * 6u);
  for (int q = 0; q < 6; ++q)
    EXPECT_EQ(p.field.values[static_cast<std::size_t>(2 * q + 1)], value(lin({1, q / 2, q % 2, 1}))) << q;
}

TEST_F(EdxFieldReaders, AFileWrittenAnewIsReadAnew) {
  // The partial reader keeps its input file open; a newer file of the same name is read, not the kept one.
  const std::string name = write(far_uv(10, 3));
  Part p;
  p.call(name, 0, 30);
  p.frequency = 1;
  p.call(name, 1);
  ASSERT_EQ(p.status, 0) << error();
  EXPECT_EQ(p.field.values[0], value(0));
  p.call(name, -1);
  write(far_uv(10, 3), [](int d) {
    const C changed(42, 42);
    const int one = 1, four = 4, firsts[4] = {1, 1, 1, 1}, counts[4] = {1, 1, 1, 1};
    ASSERT_EQ(edi_var_set_dcomplexes(&d, "T_RadiationPattern", &one, &four, firsts, counts,
                                     reinterpret_cast<const double*>(&changed), 18), 0);
  }, name);
  p.call(name, 0, 30);
  p.frequency = 1;
  p.call(name, 1);
  ASSERT_EQ(p.status, 0) << error();
  EXPECT_EQ(p.field.values[0], C(42, 42));
}

TEST_F(EdxFieldReaders, PartialReaderRefusals) {
  edi_data unplaceable = far_cut();
  unplaceable.i_scan = {12, 21, 0};  // u on a theta-phi scan range
  struct Row {
    std::string what, file, text;
  } rows[] = {
      {"radial axis of 2 points", write(near_beams(2, 2, 2)), "Near field must have one point on its radial axis"},
      {"unplaceable domain", write(unplaceable), "Illegal domain variable for field"},
      {"missing file", "missing.edi", "EDX file not found"},
      {"no name", "", "EDX_READ_FIELD - missing file name"},
  };
  for (const Row& r : rows) {
    Part p;
    p.call(r.file, 0, 4);
    EXPECT_EQ(p.status, 1) << r.what;
    EXPECT_EQ(error(), r.text) << r.what;
    p.frequency = p.beam = 1;
    p.call(r.file, 1);
    EXPECT_EQ(p.status, 1) << r.what;
    EXPECT_EQ(error(), "Attempt to get data from EDI file that couldn't be opened!") << r.what;
  }
}

TEST_F(EdxFieldReaders, DomainOrder) {
  struct Row {
    std::string what;
    std::vector<int> codes;
    bool far, beam;
    int scan_class, status;
    std::vector<std::string> ordered;
  } rows[] = {
      {"far theta-phi", {4, 12, 13, 53}, true, false, 28, 0, {"c", "s2", "s1", "f", "", ""}},
      {"near xyz with beam", {4, 7, 8, 9, 41, 50}, false, true, 32, 0, {"c", "s1", "s2", "s3", "b", "f"}},
      {"far uv with beam", {4, 21, 22, 45, 53}, true, true, 37, 0, {"c", "s1", "s2", "b", "f", ""}},
      {"phi-z-rho near", {4, 13, 9, 58, 52}, false, false, 33, 0, {"c", "s1", "s2", "s3", "f", ""}},
      {"BeamPointing without beam pointing", {4, 12, 13, 39, 53}, true, false, 28, 1, {"", "s2", "s1", "f", "", ""}},
      {"BeamPointing with beam pointing", {4, 12, 13, 39, 53}, true, true, 28, 0, {"c", "s2", "s1", "b", "f", ""}},
      {"scan range outside the table", {4, 12, 13, 53}, true, false, 27, 1, {"", "", "", "", "", ""}},
      {"radial axis of a far field", {4, 12, 13, 59, 53}, true, false, 34, 1, {"", "s2", "s1", "f", "", ""}},
  };
  for (const Row& r : rows) {
    const int n = static_cast<int>(r.codes.size());
    std::vector<std::string> names = {"f", "s1", "s2", "s3", "b", "c"};
    if (n == 4) names = {"f", "s1", "s2", "c"};
    if (n == 5) names = {"f", "s1", "s2", r.codes[3] == 58 ? "s3" : "b", "c"};
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) sizes.push_back(i + 1);
    std::array<std::string, 6> ordered;
    std::array<int, 6> counts{};
    int status = 9;
    vexil_domain_order(n, sizes, r.codes, names, r.far, r.beam, r.scan_class, ordered, counts, status);
    EXPECT_EQ(status, r.status) << r.what;
    EXPECT_EQ(std::vector<std::string>(ordered.begin(), ordered.end()), r.ordered) << r.what;
    for (int k = 0; k < 6; ++k) {
      const auto it = std::find(names.begin(), names.end(), ordered[static_cast<std::size_t>(k)]);
      if (it != names.end()) {
        EXPECT_EQ(counts[static_cast<std::size_t>(k)], (it - names.begin()) + 1) << r.what;
      }
    }
  }
  EXPECT_EQ(get_unit("T_Theta", 1), "   ");
}

}  // namespace
