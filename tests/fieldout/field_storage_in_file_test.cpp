// Stored fields read back: cuts and an elliptically truncated uv grid with two
// beams written by "get_field" as EDI files and as text files, read partition
// by partition into a field record and through the three EDX readers; the
// values equal the stored ones, the written partition and the text twin; the
// missing file, the H field, the temporary-file form with its restore at the
// end of the run, and the summary entry of every EDI close.
#include "fieldout/field_storage_in_file.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "EDI/edi.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/temp_files.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"
#include "edx/edx_field_check.hpp"
#include "edx/edx_field_readers.hpp"
#include "edx/kal_edi_files.hpp"
#include "fieldout/field_commands.hpp"
#include "fieldout/field_computation.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout_support.hpp"
#include "sources/source.hpp"

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using C = std::complex<double>;

const std::string kCutRanges =
    "theta_range: struct(start: -90, end: 90, np: 37), phi_range: struct(start: 0, end: 90, np: 3), ";
const std::string kGridRanges =
    "x_range: struct(start: -0.6, end: 0.6, np: 6), y_range: struct(start: -0.6, end: 0.6, np: 5), "
    "truncation: elliptical, beam_grid_file: \"beams.txt\", ";

// The component array of an EDI file as stored (domains in file order, the first fastest).
struct Stored {
  std::vector<int> sizes, classes;
  std::vector<C> values;
  bool beams = false;
  // Value of frequency f, column c, line l (from 1), beam b (from 1), component k (from 0).
  C at(int f, int c, int l, int b, int k) const {
    std::vector<int> index = {f - 1, c - 1, l - 1};
    if (beams) index.push_back(b - 1);
    index.push_back(k);
    std::size_t lin = 0, stride = 1;
    for (std::size_t i = 0; i < index.size(); ++i) {
      lin += static_cast<std::size_t>(index[i]) * stride;
      stride *= static_cast<std::size_t>(sizes[i]);
    }
    return values[lin];
  }
};

Stored stored(const std::string& path) {
  Stored s;
  int d = -1;
  EXPECT_EQ(edi_file_open(&d, path.data(), "old", static_cast<int>(path.size()), 3), 0) << path;
  EXPECT_EQ(edx::edx_load_classes(), 0);
  edx::EdxFieldCheck check;
  check.rank = 6;
  EXPECT_EQ(edx::edx_check_field_in_file(d, check), 0) << edx::edx_error_msg_get();
  s.sizes.assign(check.sizes.begin(), check.sizes.begin() + check.rank);
  s.classes.assign(check.domain_classes.begin(), check.domain_classes.begin() + check.rank);
  s.beams = check.rank == 5;
  std::size_t n = 1;
  for (int size : s.sizes) n *= static_cast<std::size_t>(size);
  s.values.resize(n);
  const int one = 1;
  const std::vector<int> first(s.sizes.size(), 1);
  EXPECT_EQ(edi_var_get_dcomplexes(&d, check.component_var.data(), &one, &check.rank, first.data(), s.sizes.data(),
                                   reinterpret_cast<double*>(s.values.data()),
                                   static_cast<int>(check.component_var.size())),
            0);
  if (EDI::File* f = EDI::flat::file_of(d)) f->modified = false;
  EXPECT_EQ(edi_file_close(&d), 0);
  return s;
}

// One point of an object: its column and line (from 1).
struct Point {
  int column, line;
};

// A value equal to the stored one within 1e-15 of its size.
void expect_equal(C read, C expected, const std::string& where) {
  EXPECT_LE(std::abs(read - expected), 1e-15 * std::abs(expected)) << where << " read " << read << " stored " << expected;
}

class ReadBack : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    field_commands_reset();
    core::output_file_summary_reset();
    dir_ = fs::temp_directory_path() / ("vexil_read_back_" + std::to_string(getpid()) + "_" + std::to_string(++count_));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);  // temporary files are made in the working folder
    std::ofstream("beams.txt") << "beams of the grid\n++++\nuv\nb1 0.0 0.0\nb2 0.24 -0.3\n";
    const std::string model =
        "f2 frequency (frequency_list: sequence(10 GHz, 12 GHz))\n"
        "cs coor_sys ()\n"
        // The feed stands off the origin: its far field's phase, and so the
        // stored field, differs between the two frequencies.
        "fcs coor_sys (origin: struct(x: 0.05 m, y: 0.02 m, z: 0.1 m))\n"
        "feed simple_tapered_pattern (frequency: ref(f2), coor_sys: ref(fcs), taper_angle: 30, "
        "taper: sequence(-12, -12), polarisation: linear_x)\n"
        "cut spherical_cut (coor_sys: ref(cs), " + kCutRanges + "file_format: edi, file_name: \"cut.edx\")\n"
        "text_cut spherical_cut (coor_sys: ref(cs), " + kCutRanges + "file_name: \"text_cut.cut\")\n"
        "hgrid spherical_grid (coor_sys: ref(cs), x_range: struct(start: -0.5, end: 0.5, np: 7), "
        "y_range: struct(start: -0.4, end: 0.4, np: 3), e_h: h_field, file_format: edi, file_name: \"hgrid.edx\")\n"
        "grid spherical_grid (coor_sys: ref(cs), " + kGridRanges + "file_format: edi, file_name: \"grid.edx\")\n"
        "text_grid spherical_grid (coor_sys: ref(cs), " + kGridRanges + "file_name: \"text_grid.grd\")\n"
        "missing spherical_cut (coor_sys: ref(cs), " + kCutRanges + "file_format: edi, file_name: \"none.edx\")\n";
    ASSERT_EQ(load_objects(model), 0) << terminal();
  }
  void TearDown() override {
    // The partial reader's kept input file is let go: a kept open of no file closes it.
    int d = -1, status = 0;
    edx::kal_edi_file_open("no such file", "old", 1, d, status);
    core::get_t_file_name(none_, true);
    core::output_file_summary_reset();
    fs::current_path(old_);
    fs::remove_all(dir_);
    FieldoutTest::TearDown();
  }
  int get_field(const std::string& object, int beams = 1) {
    core::kal_lsi_fatal_remove();
    int slot = 0;
    sources::SourceRecord* feed = sources::source_record_of(number_of("feed"), slot);
    feed->n_beams = beams;
    feed->beam_names.clear();
    for (int b = 1; b <= beams; ++b) feed->beam_names.push_back("b" + std::to_string(b));  // the beam file's ids
    return basic::test::run_command(object + " get_field (source: sequence(ref(feed)))");
  }
  FieldStorageRecord& record(const std::string& name) { return *field_storage_record_at(slot_of(name)); }
  // The object's points in its order: line after line, the columns of each line.
  std::vector<Point> points(const std::string& name) {
    const FieldStorageRecord& r = record(name);
    std::vector<Point> out;
    for (int l = 1; l <= r.partitions.n_rows; ++l) {
      int first = 1, last = r.partitions.row_length;
      if (r.truncation.truncated) {
        first = r.truncation.line_first[static_cast<std::size_t>(l - 1)];
        last = r.truncation.line_last[static_cast<std::size_t>(l - 1)];
      }
      for (int c = first; c >= 1 && c <= last; ++c) out.push_back({c, l});
    }
    return out;
  }
  // Every frequency and beam of the object's file read through
  // field_storage_in_file (or the temporary-file form): the points of all
  // partitions, per frequency and beam, E or H as the object stores.
  using Field = std::vector<std::vector<core::CVec3>>;  // [(f - 1) * beams + b - 1][point]
  int read(const std::string& name, int n_freq, int beams, Field& out, bool temp = false) {
    const int slot = slot_of(name);
    FieldStorageRecord& r = record(name);
    const int n_parts = r.partitions.n_partitions;
    fieldlib::field_type f;
    if (field_storage_allocate_field_data(r.partitions.max_points, f) != 0) return 1;
    auto call = [&](int p, int freq, int beam) {
      return temp ? field_storage_in_temp_file(slot, p, freq, beam, f)
                  : field_storage_in_file(slot, p, freq, beam, f, number_of("feed"));
    };
    if (call(0, 1, 1) != 0) return 1;
    out.assign(static_cast<std::size_t>(n_freq * beams), {});
    for (int freq = 1; freq <= n_freq; ++freq)
      for (int b = 1; b <= beams; ++b)
        for (int p = 1; p <= n_parts; ++p) {
          const int first = r.partitions.first_point[static_cast<std::size_t>(p - 1)];
          const int last = r.partitions.last_point[static_cast<std::size_t>(p - 1)];
          for (auto* v : {&f.e, &f.h})
            for (auto& x : *v) x = {C(7, 7), C(7, 7), C(7, 7)};  // what the record held
          if (call(p, freq, b) != 0) return 1;
          std::vector<core::CVec3>& values = r.e_h == 1 ? f.e : f.h;
          std::vector<core::CVec3>& other = r.e_h == 1 ? f.h : f.e;
          for (int i = 0; i <= last - first; ++i) {
            out[static_cast<std::size_t>((freq - 1) * beams + b - 1)].push_back(values[static_cast<std::size_t>(i)]);
            if (r.format_code == kFormatEdx) {
              EXPECT_EQ(values[static_cast<std::size_t>(i)][2], C(7, 7)) << "third component filled";
              EXPECT_EQ(other[static_cast<std::size_t>(i)][0], C(7, 7)) << "the other field filled";
            }
          }
        }
    return call(n_parts + 1, 1, 1);
  }
  // The read field equals the stored array at every point of the object.
  void expect_stored(const std::string& name, const Field& field, const Stored& s, int n_freq, int beams) {
    const std::vector<Point> pts = points(name);
    for (int f = 1; f <= n_freq; ++f)
      for (int b = 1; b <= beams; ++b) {
        const auto& v = field[static_cast<std::size_t>((f - 1) * beams + b - 1)];
        ASSERT_EQ(v.size(), pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i)
          for (int k = 0; k < 2; ++k)
            expect_equal(v[i][static_cast<std::size_t>(k)], s.at(f, pts[i].column, pts[i].line, b, k),
                         name + " point " + std::to_string(i));
      }
  }
  // The EDX readers on the file: reader B (and A without beams) in the order
  // (components, column, line, [beam], frequency), the partial reader in parts
  // of 7 points and, for a truncated grid, in whole-grid mode.
  void expect_readers(const std::string& path, const std::string& name, const Stored& s, bool phi_first,
                      const std::vector<double>& directions = {}) {
    const int n_freq = s.sizes[0], n1 = s.sizes[1], n2 = s.sizes[2];
    const int beams = s.beams ? s.sizes[3] : 1;
    std::vector<int> order = {s.classes.back(), s.classes[1], s.classes[2]};
    if (s.beams) order.push_back(s.classes[3]);
    order.push_back(4);
    edx::EdxFieldAxes axes;
    fieldlib::edi_data edi;
    edx::EdxFieldArray f4, f5, f6;
    int freq = 0, beam = 0, status = 9;
    edx::edx_read_field_dcmplx_456d_1f_1b(path, edx::kEdxOpen, axes, freq, beam, edi, order, f4, f5, f6, status);
    ASSERT_EQ(status, 0) << edx::edx_error_msg_get();
    EXPECT_EQ(freq, n_freq);
    EXPECT_EQ(beam, s.beams ? beams : 0);
    EXPECT_EQ(axes.frequencies, (std::vector<double>{10e9, 12e9}));
    for (int f = 1; f <= n_freq; ++f)
      for (int b = 1; b <= beams; ++b) {
        freq = f;
        beam = b;
        edx::edx_read_field_dcmplx_456d_1f_1b(path, edx::kEdxRead, axes, freq, beam, edi, order, f4, f5, f6, status);
        ASSERT_EQ(status, 0) << edx::edx_error_msg_get();
        const edx::EdxFieldArray& a = s.beams ? f5 : f4;
        for (int l = 1; l <= n2; ++l)
          for (int c = 1; c <= n1; ++c)
            for (int k = 0; k < 2; ++k)
              expect_equal(a.values[static_cast<std::size_t>(k + 2 * ((c - 1) + n1 * (l - 1)))], s.at(f, c, l, b, k),
                           "reader B " + name);
      }
    edx::edx_read_field_dcmplx_456d_1f_1b(path, edx::kEdxClose, axes, freq, beam, edi, order, f4, f5, f6, status);
    EXPECT_EQ(status, 0);
    if (!s.beams) {
      const std::array<int, 4> order_a = {order[0], order[1], order[2], order[3]};
      edx::edx_read_1freq_4dfield(path, edx::kEdxOpen, axes, freq, edi, order_a, f4, status);
      ASSERT_EQ(status, 0) << edx::edx_error_msg_get();
      for (int f = 1; f <= n_freq; ++f) {
        freq = f;
        edx::edx_read_1freq_4dfield(path, edx::kEdxRead, axes, freq, edi, order_a, f4, status);
        ASSERT_EQ(status, 0) << edx::edx_error_msg_get();
        for (int l = 1; l <= n2; ++l)
          for (int c = 1; c <= n1; ++c)
            for (int k = 0; k < 2; ++k)
              expect_equal(f4.values[static_cast<std::size_t>(k + 2 * ((c - 1) + n1 * (l - 1)))],
                           s.at(f, c, l, 1, k), "reader A " + name);
      }
      edx::edx_read_1freq_4dfield(path, edx::kEdxClose, axes, freq, edi, order_a, f4, status);
    }
    // Parts: the first axis of the kernel order is phi (the line) for theta-phi, u for uv.
    const int first_n = phi_first ? n2 : n1;
    for (bool whole : {false, true}) {
      const FieldStorageRecord& r = record(name);
      if (whole && !r.truncation.truncated) continue;
      std::vector<int> first, last;
      if (whole) {
        first = r.truncation.line_first;
        last = r.truncation.line_last;
      }
      edx::EdxFieldArray part;
      int action = 0, n_points = 0;
      edx::edx_get_field_part_dcmplx(path, action, axes, freq, beam, edi, 7, part, n_points, whole, first, last,
                                     status);
      ASSERT_EQ(status, 0) << edx::edx_error_msg_get();
      const int n_parts = action;
      EXPECT_EQ(n_parts, ((whole ? r.n_points : n1 * n2) + 6) / 7);
      if (s.beams) {
        ASSERT_TRUE(edi.beam_pointing);
        ASSERT_EQ(edi.beam_pointing->size(), directions.size());
        for (std::size_t i = 0; i < directions.size(); ++i)
          EXPECT_NEAR((*edi.beam_pointing)[i], directions[i], 1e-15) << "beam direction " << i;
      }
      const std::vector<Point> kept = points(name);
      for (int f = 1; f <= n_freq; ++f)
        for (int b = 1; b <= beams; ++b) {
          int q = 0;
          for (int p = 1; p <= (whole ? 1 : n_parts); ++p) {
            freq = f;
            beam = b;
            action = p;
            part.extents = {2};
            edx::edx_get_field_part_dcmplx(path, action, axes, freq, beam, edi, 7, part, n_points, whole, first,
                                           last, status);
            ASSERT_EQ(status, 0) << edx::edx_error_msg_get();
            for (int i = 0; i < n_points; ++i, ++q) {
              int c = q % first_n + 1, l = q / first_n + 1;
              if (phi_first) std::swap(c, l);
              if (whole) {
                c = kept[static_cast<std::size_t>(q)].column;
                l = kept[static_cast<std::size_t>(q)].line;
              }
              for (int k = 0; k < 2; ++k)
                expect_equal(part.values[static_cast<std::size_t>(2 * i + k)], s.at(f, c, l, b, k),
                             "partial reader " + name);
            }
          }
          EXPECT_EQ(q, whole ? r.n_points : n1 * n2);
        }
      action = -1;
      edx::edx_get_field_part_dcmplx(path, action, axes, freq, beam, edi, 7, part, n_points, whole, first, last,
                                     status);
    }
  }
  // The text twin equals the EDI field to the digits of E18.10 (ten: 5e-10 of each part).
  void expect_text_twin(const Field& edi, const Field& text) {
    ASSERT_EQ(edi.size(), text.size());
    for (std::size_t g = 0; g < edi.size(); ++g) {
      ASSERT_EQ(edi[g].size(), text[g].size());
      for (std::size_t i = 0; i < edi[g].size(); ++i)
        for (std::size_t k = 0; k < 2; ++k) {
          const C a = edi[g][i][k], t = text[g][i][k];
          EXPECT_LE(std::abs(a.real() - t.real()), 5e-10 * std::abs(a.real()) + 1e-300) << g << " " << i;
          EXPECT_LE(std::abs(a.imag() - t.imag()), 5e-10 * std::abs(a.imag()) + 1e-300) << g << " " << i;
        }
    }
  }
  std::set<std::string> folder() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  static inline int count_ = 0;
  fs::path dir_, old_;
  std::string none_ = " ";
};

// The last partition written (last frequency and beam) of the last computation.
const fieldlib::field_type& last_partition() { return fs_get_field_last_partition(); }

TEST_F(ReadBack, CutsWithAndWithoutBeams) {
  for (int beams : {1, 2}) {
    ASSERT_EQ(get_field("cut", beams), 0) << terminal();
    // The last partition written (last frequency and beam) is still in the computation's record.
    const std::vector<core::CVec3> written(last_partition().e.begin(), last_partition().e.begin() + last_partition().n_points);
    ASSERT_EQ(get_field("text_cut", beams), 0) << terminal();
    const Stored s = stored("cut.edx");
    ASSERT_EQ(s.beams, beams == 2);
    Field edi, text;
    ASSERT_EQ(read("cut", 2, beams, edi), 0) << terminal();
    ASSERT_EQ(read("text_cut", 2, beams, text), 0) << terminal();
    expect_stored("cut", edi, s, 2, beams);
    const auto& last = edi.back();
    ASSERT_GE(last.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i)
      for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(last[last.size() - written.size() + i][k], written[i][k]) << i;
    expect_text_twin(edi, text);
    const auto time = fs::last_write_time(dir_ / "cut.edx");
    const std::string bytes = read_text(dir_ / "cut.edx");
    expect_readers((dir_ / "cut.edx").string(), "cut", s, true, std::vector<double>(beams == 2 ? 4 : 0, 0.0));
    // Reading never writes the file back.
    EXPECT_EQ(fs::last_write_time(dir_ / "cut.edx"), time);
    EXPECT_EQ(read_text(dir_ / "cut.edx"), bytes);
  }
}

TEST_F(ReadBack, TruncatedUvGridWithTwoBeamsAndEmptyRows) {
  ASSERT_EQ(get_field("grid", 2), 0) << terminal();
  const std::vector<core::CVec3> written(last_partition().e.begin(), last_partition().e.begin() + last_partition().n_points);
  ASSERT_EQ(get_field("text_grid", 2), 0) << terminal();
  const FieldStorageRecord& r = record("grid");
  ASSERT_TRUE(r.truncation.truncated);
  EXPECT_EQ(r.truncation.line_first.front(), 0);  // empty first and last rows
  EXPECT_EQ(r.truncation.line_last.back(), -1);
  const Stored s = stored("grid.edx");
  ASSERT_TRUE(s.beams);
  ASSERT_EQ(s.sizes, (std::vector<int>{2, 6, 5, 2, 2}));
  Field edi, text;
  ASSERT_EQ(read("grid", 2, 2, edi), 0) << terminal();
  ASSERT_EQ(read("text_grid", 2, 2, text), 0) << terminal();
  expect_stored("grid", edi, s, 2, 2);
  ASSERT_EQ(edi.back().size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i)
    for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(edi.back()[i][k], written[i][k]) << i;
  // The two beams point to different directions: their fields differ; so do
  // the two frequencies' fields of one beam.
  EXPECT_NE(edi[0][3][0], edi[1][3][0]);
  EXPECT_NE(edi[0][3][0], edi[2][3][0]);
  EXPECT_NE(edi[1][3][0], edi[3][3][0]);
  expect_text_twin(edi, text);
  // The beam grid file's centres, on the grid's steps: the beams' u, then their v.
  expect_readers((dir_ / "grid.edx").string(), "grid", s, false, {0.0, 0.24, 0.0, -0.3});
}

TEST_F(ReadBack, MissingFileCreatesNothing) {
  ASSERT_EQ(get_field("text_cut"), 0) << terminal();  // partitions of the same layout
  FieldStorageRecord& r = record("missing");
  r.partitions = record("text_cut").partitions;
  r.last_freq_obj = number_of("f2");
  const std::set<std::string> before = folder();
  fieldlib::field_type f;
  ASSERT_EQ(field_storage_allocate_field_data(r.partitions.max_points, f), 0);
  terminal();
  EXPECT_EQ(field_storage_in_file(slot_of("missing"), 0, 1, 1, f, number_of("feed")), 1);
  const std::string text = terminal();
  EXPECT_THAT(text, HasSubstr("Can't open existing EDX file"));
  EXPECT_EQ(folder(), before);
}

TEST_F(ReadBack, HFieldOfAGridWithoutBeamsFillsH) {
  ASSERT_EQ(get_field("hgrid"), 0) << terminal();
  const std::vector<core::CVec3> written(last_partition().h.begin(), last_partition().h.begin() + last_partition().n_points);
  const Stored s = stored("hgrid.edx");
  ASSERT_FALSE(s.beams);
  Field h;
  ASSERT_EQ(read("hgrid", 2, 1, h), 0) << terminal();
  expect_stored("hgrid", h, s, 2, 1);
  ASSERT_EQ(h.back().size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i)
    for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(h.back()[i][k], written[i][k]) << i;
  expect_readers((dir_ / "hgrid.edx").string(), "hgrid", s, false);
}

TEST_F(ReadBack, PartitionsThatSplitARow) {
  // 250 x 170 points: the second partition starts inside row 162.
  ASSERT_EQ(load_objects("big spherical_grid (coor_sys: ref(cs), x_range: struct(start: -0.5, end: 0.5, np: 250), "
                         "y_range: struct(start: -0.4, end: 0.4, np: 170), file_format: edi, file_name: \"big.edx\")"),
            0);
  ASSERT_EQ(get_field("big"), 0) << terminal();
  const FieldStorageRecord& r = record("big");
  ASSERT_EQ(r.partitions.n_partitions, 2);
  ASSERT_EQ(r.partitions.start_row[1], 162);
  ASSERT_EQ(r.partitions.start_index[1], 152);
  const Stored s = stored("big.edx");
  Field field;
  ASSERT_EQ(read("big", 2, 1, field), 0) << terminal();
  expect_stored("big", field, s, 2, 1);
}

TEST_F(ReadBack, IllegalKind) {
  ASSERT_EQ(get_field("text_cut"), 0) << terminal();
  FieldStorageRecord& r = record("text_cut");
  fieldlib::field_type f;
  ASSERT_EQ(field_storage_allocate_field_data(r.partitions.max_points, f), 0);
  terminal();
  r.kind_codes[0] = 7;
  EXPECT_EQ(field_storage_in_file(slot_of("text_cut"), 0, 1, 1, f, 0), 1);
  r.kind_codes[0] = kKindCut;
  EXPECT_THAT(terminal(), HasSubstr("Illegal class."));
}

TEST_F(ReadBack, TemporaryFileFormAndItsRestore) {
  ASSERT_EQ(get_field("cut"), 0) << terminal();
  ASSERT_EQ(get_field("text_cut"), 0) << terminal();
  const std::string cut_bytes = read_text(dir_ / "cut.edx"), text_bytes = read_text(dir_ / "text_cut.cut");
  const Stored s = stored("cut.edx");
  Field direct, moved;
  ASSERT_EQ(read("cut", 2, 1, direct), 0) << terminal();

  // Partition 0 moves the file at once; the reads come from the temporary file.
  fieldlib::field_type f;
  ASSERT_EQ(field_storage_allocate_field_data(record("cut").partitions.max_points, f), 0);
  ASSERT_EQ(field_storage_in_temp_file(slot_of("cut"), 0, 1, 1, f), 0) << terminal();
  EXPECT_FALSE(fs::exists(dir_ / "cut.edx"));
  std::set<std::string> temps;
  for (const std::string& n : folder())
    if (n.rfind("tmp_", 0) == 0) temps.insert(n);
  ASSERT_EQ(temps.size(), 1u);
  EXPECT_EQ(read_text(dir_ / *temps.begin()), cut_bytes);
  ASSERT_EQ(field_storage_in_temp_file(slot_of("cut"), 2, 1, 1, f), 0);  // close
  EXPECT_EQ(record("cut").output_file, "cut.edx");  // the object keeps its name
  ASSERT_EQ(read("cut", 2, 1, moved, true), 1);  // its own file is gone now
  EXPECT_THAT(terminal(), HasSubstr("Can't move the field file cut.edx to a temporary file"));
  // Read all of it from a fresh move of the restored file.
  core::get_t_file_name(none_, true);  // end of the run: the file goes back, unchanged
  ASSERT_TRUE(fs::exists(dir_ / "cut.edx"));
  EXPECT_EQ(read_text(dir_ / "cut.edx"), cut_bytes);
  ASSERT_EQ(read("cut", 2, 1, moved, true), 0) << terminal();
  expect_stored("cut", moved, s, 2, 1);

  // A second object gets a new temporary name.
  ASSERT_EQ(field_storage_in_temp_file(slot_of("text_cut"), 0, 1, 1, f), 0) << terminal();
  ASSERT_EQ(field_storage_in_temp_file(slot_of("text_cut"), record("text_cut").partitions.n_partitions + 1, 1, 1, f),
            0);
  std::set<std::string> now;
  for (const std::string& n : folder())
    if (n.rfind("tmp_", 0) == 0) now.insert(n);
  EXPECT_EQ(now.size(), 2u);

  // A new file written under the name wins; the moved one is dropped at the end.
  ASSERT_EQ(get_field("cut", 2), 0) << terminal();
  const std::string new_bytes = read_text(dir_ / "cut.edx");
  EXPECT_NE(new_bytes, cut_bytes);
  core::get_t_file_name(none_, true);
  EXPECT_EQ(read_text(dir_ / "cut.edx"), new_bytes);
  EXPECT_EQ(read_text(dir_ / "text_cut.cut"), text_bytes);
  for (const std::string& n : folder()) EXPECT_NE(n.rfind("tmp_", 0), 0u) << n;
}

TEST_F(ReadBack, SummaryEntryFollowsEveryEdiClose) {
  ASSERT_EQ(get_field("cut"), 0) << terminal();
  int status = 0;
  core::init_custom_output_file_summary((dir_ / "summary.xml").string(), status);
  Field field;
  ASSERT_EQ(read("cut", 2, 1, field), 0) << terminal();
  auto entries = [&] {
    const std::string xml = read_text(dir_ / "summary.xml");
    int n = 0;
    for (std::size_t p = 0; (p = xml.find("cut.edx", p)) != std::string::npos; ++p) ++n;
    return n;
  };
  EXPECT_EQ(entries(), 1);
  EXPECT_THAT(read_text(dir_ / "summary.xml"), HasSubstr("Edx"));
  // A close that fails (the file's descriptor closed behind the reader's back) still gets its entry.
  fieldlib::field_type f;
  ASSERT_EQ(field_storage_allocate_field_data(record("cut").partitions.max_points, f), 0);
  const int slot = slot_of("cut");
  ASSERT_EQ(field_storage_in_file(slot, 0, 1, 1, f, number_of("feed")), 0) << terminal();
  for (EDI::File* file : EDI::File::file_list())
    if (file != nullptr && file->name.find("cut.edx") != std::string::npos) {
      file->modified = false;
      const int d = file->descriptor();
      edi_file_close(&d);
      break;
    }
  terminal();
  EXPECT_EQ(field_storage_in_file(slot, record("cut").partitions.n_partitions + 1, 1, 1, f, number_of("feed")), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error from EDI:  "));
  EXPECT_EQ(entries(), 2);
}

}  // namespace
}  // namespace vexil::fieldout::test
