// Spherical grid objects: creation defaults, the attributes with their echo
// and refusals, completeness and the EDX warning, the beam grid file, the EDX
// description of a grid and the fatal state of a refused description.
#include "fieldout/grid.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/grid_edx.hpp"
#include "fieldout_support.hpp"
#include "objman/obj_table.hpp"

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
constexpr double kDeg = M_PI / 180;

// The coordinate system cs is the one object each test starts with; the tests load their grids
// themselves. The directory holds the beam grid files written by file().
class GridObject : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    dir_ = fs::temp_directory_path() / ("vexil_grid_object_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ASSERT_EQ(load_objects("cs coor_sys ()"), 0);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    FieldoutTest::TearDown();
  }
  // Needs a loaded grid, since slot_of gives 0 for a name without one. The result is the record
  // itself, so a test can change it in place, as the last test does with grid_type.
  FieldStorageRecord& record(const std::string& name) { return *field_storage_record_at(slot_of(name)); }
  GridRecord& grid(const std::string& name) { return *record(name).grid_rec; }
  // The flag starts false, so a query that leaves it untouched counts as not complete.
  bool complete(const std::string& name) {
    bool flag = false;
    objman::om_is_complete(number_of(name), flag);
    return flag;
  }
  std::string file(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before its path is given to an object.
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(GridObject, CreationDefaults) {
  ASSERT_EQ(load_objects("g spherical_grid ()"), 0) << terminal();
  const GridRecord& g = grid("g");
  EXPECT_EQ(g.grid_type, kGridUv);
  EXPECT_EQ(g.truncation, kTruncRectangular);
  EXPECT_EQ(g.x_range_start, 0.0);
  EXPECT_EQ(g.x_range_end, 1.0);
  // x_range has default limits of 0 and 1 but no usable count: -1 stays until the range is given,
  // one reason why the new object is not complete.
  EXPECT_EQ(g.n_x, -1);
  EXPECT_EQ(g.n_y, -1);
  // There is one beam with an empty name before any source or beam grid file is known.
  EXPECT_EQ(g.beam_names, std::vector<std::string>{std::string()});
  EXPECT_EQ(g.surface_type, 2);
  const FieldStorageRecord& r = record("g");
  EXPECT_EQ(r.comment_text, "Field data in grid");
  EXPECT_EQ(r.kind_codes, (std::vector<int>{1, 2}));
  EXPECT_EQ(r.stored_field.near_far_flag, 2);
  EXPECT_FALSE(complete("g"));
  ASSERT_EQ(field_storage_data_default_file_name(record("g")), 0);
  EXPECT_EQ(record("g").output_file, "g.grd");
  // Both variables start at values other than the expected 0.0 and 2, so the checks fail if the
  // call leaves them untouched.
  double distance = -1;
  int kind = 0;
  grid_get_check_data(slot_of("g"), distance, kind);
  EXPECT_EQ(distance, 0.0);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(send("g", "delete"), 0);
  // After the delete the name is free again. The table tests rely on this when they load the same
  // name anew for each row.
  EXPECT_EQ(number_of("g"), 0);
}

TEST_F(GridObject, RangesEchoAndInternalLimits) {
  // The grid type is given in mixed case and np as 20.5, to show that the word is matched without
  // regard to case and the count is rounded.
  ASSERT_EQ(load_objects("g spherical_grid (coor_sys: ref(cs), grid_type: THETA_phi, "
                         "x_range: struct(start: -180, end: 180, np: 20.5), y_range: struct(start: -10, end: 10, np: 21))"),
            0)
      << terminal();
  const std::string log = result();
  // The limits have five decimals and the count takes six columns, so 21 follows four blanks.
  EXPECT_THAT(log, HasSubstr(" Y range : start -10.00000    end  10.00000    points    21"));
  EXPECT_THAT(log, HasSubstr(" Grid type : theta_phi"));
  const GridRecord& g = grid("g");
  EXPECT_EQ(g.n_x, 21);
  EXPECT_EQ(g.grid_type, kGridThetaPhi);
  // Angles are kept in radians, so -180 degrees becomes -pi. The uv grid below keeps its limits as
  // given, since u and v are not angles.
  EXPECT_EQ(g.x_start, -3.141592653589793);
  // A coordinate system and both ranges with their counts are enough to make the object complete.
  EXPECT_TRUE(complete("g"));
  ASSERT_EQ(load_objects("u spherical_grid (coor_sys: ref(cs), x_range: struct(start: -0.5, end: 0.5, np: 3), "
                         "y_range: struct(start: -0.5, end: 0.5, np: 3))"),
            0);
  EXPECT_EQ(grid("u").x_start, -0.5);
  EXPECT_EQ(grid("u").x_end, 0.5);
}

TEST_F(GridObject, RefusedAttributes) {
  // Rows: attributes of the object, the refusal.
  struct Row { const char* attributes; const char* text; } rows[] = {
      {"x_range: struct(start: -10, end: 10, np: 0.4)", " Too few points in x_range"},
      {"x_range: struct(start: -10, end: 10, np: -0.5)", " Too few points in x_range"},
      {"y_range: struct(start: -10, end: 10, np: 0)", " Too few points in y_range"},
      // 2^31 and more points: too large (it was "Too few points").
      {"x_range: struct(start: -10, end: 10, np: 3e9)", " The point count of x_range is too large"},
      {"y_range: struct(start: -10, end: 10, np: 2147483648)", " The point count of y_range is too large"},
      {"truncation: round", " Invalid grid truncation"},
      {"grid_type: polar", " Invalid grid type"},
      {"polarisation: diagonal", " Invalid polarisation"},
      {"e_h: b_field", " Invalid e_h"},
      {"beam_grid_file: \"/no/such/beam.file\"", "Specified beam grid file does not exist"},
  };
  // The count is judged as a whole number: 0.4 rounds to 0, which is too few. 2147483648 is 2^31,
  // one more than a 32-bit int holds, and gets a message of its own instead of a wrapped count.
  for (const Row& row : rows) {
    EXPECT_EQ(load_objects(std::string("g spherical_grid (coor_sys: ref(cs), ") + row.attributes + ")"), 1)
        << row.attributes;
    // Reading the terminal text also clears the fatal state, so it is taken after each row's load
    // and kept for the check.
    const std::string text = terminal();
    EXPECT_THAT(text, HasSubstr(row.text)) << row.attributes;
    EXPECT_FALSE(complete("g"));
  }
  // Neither a coordinate system nor y_range is given and the load still succeeds: a missing
  // attribute makes an object incomplete, a bad value makes it refused.
  ASSERT_EQ(load_objects("g spherical_grid (x_range: struct(start: -10, end: 10, np: 20.5))"), 0);
  EXPECT_EQ(grid("g").n_x, 21);
  // A count wider than the echo's six columns is echoed in full (it was "******").
  result();
  ASSERT_EQ(load_objects("g spherical_grid (x_range: struct(start: -10, end: 10, np: 1000000))"), 0);
  EXPECT_EQ(grid("g").n_x, 1000000);
  // Seven digits overflow the six columns, so no blank is left after the word points. The newline
  // in the expected text shows that no digit was cut.
  EXPECT_THAT(result(), HasSubstr(" X range : start -10.00000    end  10.00000    points1000000\n"));
}

TEST_F(GridObject, CompletenessAndTheEdxWarning) {
  const std::string ranges = "x_range: struct(start: -10, end: 10, np: 5), y_range: struct(start: -10, end: 10, np: 5)";
  ASSERT_EQ(load_objects("g spherical_grid (" + ranges + ")"), 0);
  EXPECT_FALSE(complete("g"));  // no coordinate system
  // The warning belongs to the edx format, which this object did not ask for.
  EXPECT_THAT(terminal(), ::testing::Not(HasSubstr("EDX file format")));
  // Loading the same name changes the existing object. The result is 0, because the clash of grid
  // type and file format is a warning: it does not refuse the load, but it keeps the object
  // incomplete although the coordinate system and both ranges are now there.
  ASSERT_EQ(load_objects("g spherical_grid (coor_sys: ref(cs), file_format: edx, grid_type: azimuth_over_elevation, " +
                         ranges + ")"),
            0);
  EXPECT_THAT(terminal(), HasSubstr("The selected Grid Type is not available in the EDX file format"));
  EXPECT_FALSE(complete("g"));
  // Only the format is given. Grid type, coordinate system and ranges stay from the earlier load,
  // so leaving the EDX format is enough to make the object complete.
  ASSERT_EQ(load_objects("g spherical_grid (file_format: kalmo)"), 0);
  EXPECT_TRUE(complete("g"));
  // The text format keeps the tag of the description cut to ten characters.
  EXPECT_EQ(record("g").edi_desc.field_tag, "KALMO-AzEl");
}

TEST_F(GridObject, BeamGridFiles) {
  // A valid start of a file: header lines, "++++" on a line of its own, then the grid type, here
  // in upper case. The beam lines with name, x and y follow it.
  const std::string head = "first header\nsecond header\n++++\nELEVATION_OVER_AZIMUTH_EDX\n";
  // Rows: file text, grid type of the object, the refusal ("" accepted).
  struct Row { std::string text; const char* type; const char* refusal; } rows[] = {
      {head + "b1 0.0 0.0\nb2 1.5,-2\n", "elevation_over_azimuth_edx", ""},
      {head + "b1 0.0 0.0\nb2 1.5,-2\n", "uv", "The grid type in the beam grid file does not match the grid type in the object"},
      {head + "b1 0.0 0.0\nb2 1.5,-2\n\n", "elevation_over_azimuth_edx", "Error in reading beam grid file"},
      {"header\n ++++\n" + head.substr(head.find("ELEV")) + "b1 0 0\n", "elevation_over_azimuth_edx",
       "Error in reading beam grid file"},
      {"header\n++++\nsquare_grid\nb1 0 0\n", "uv", "Invalid grid type in beam grid file"},
      {"header\n++++\nuv\n", "uv", "No beams in beam grid file"},
      {"header\n++++\nuv\nb1 0.1\n", "uv", "Error in reading beam grid file"},
  };
  int i = 0;
  // Blanks or a comma may separate the two offsets, but the layout is strict otherwise. An empty
  // line after the last beam is an error, and so is a beam with one offset. In the fourth row the
  // blank before ++++ keeps that line from ending the header, so the reading fails.
  for (const Row& row : rows) {
    // i goes up here, so each row has its own file and i is 1 while the first, accepted row is
    // checked.
    const std::string name = file("beams" + std::to_string(i++) + ".txt", row.text);
    const int failed = load_objects("g spherical_grid (coor_sys: ref(cs), grid_type: " + std::string(row.type) +
                                    ", beam_grid_file: \"" + name + "\")");
    const std::string text = terminal();
    if (*row.refusal == '\0') {
      EXPECT_EQ(failed, 0) << text;
    } else {
      EXPECT_EQ(failed, 1) << row.text;
      EXPECT_THAT(text, HasSubstr(row.refusal)) << row.text;
    }
    if (i == 1) {
      const GridRecord& g = grid("g");
      EXPECT_EQ(g.n_file_beams, 2);
      EXPECT_EQ(g.beam_grid_type, kGridStdElOverAz);
      EXPECT_EQ(core::trim(g.beam_names[0]), "b1");
      EXPECT_EQ(core::trim(g.beam_names[1]), "b2");
      // For an angular grid type the offsets in the file are degrees and are stored in radians.
      EXPECT_EQ(g.x_beam[1], 1.5 * 0.017453292519943295);
      EXPECT_EQ(g.y_beam[1], -2 * 0.017453292519943295);
      EXPECT_EQ(g.beam_grid_file, name);
      // A blank file name later keeps the file and its beams.
      ASSERT_EQ(load_objects("g spherical_grid (beam_grid_file: \" \")"), 0);
      EXPECT_EQ(grid("g").n_file_beams, 2);
      EXPECT_EQ(grid("g").beam_grid_file, name);
      // Deleted so that the refused rows do not start with the beams of this one.
      ASSERT_EQ(send("g", "delete"), 0);
    }
  }
}

TEST_F(GridObject, EdxDescriptionOfGrids) {
  ASSERT_EQ(load_objects("tp spherical_grid (coor_sys: ref(cs), grid_type: theta_phi, "
                         "x_range: struct(start: 0, end: 360, np: 73), y_range: struct(start: 0, end: 90, np: 19))"),
            0);
  // This is the record's own description, filled while the object was loaded. The cases below pass
  // separate descriptions to grid_edi_classes.
  const fieldlib::edi_data& e = record("tp").edi_desc;
  EXPECT_EQ(core::trim(e.field_tag), "SpherGrid");
  EXPECT_EQ(e.i_cmpnt_class, 97);
  EXPECT_EQ(e.i_scanr_class, 28);
  EXPECT_EQ(e.i_scan, (std::array<int, 3>{12, 13, 0}));
  EXPECT_DOUBLE_EQ(e.s_end[0], M_PI / 2);  // axis 1 is theta
  EXPECT_DOUBLE_EQ(e.s_end[1], 2 * M_PI);
  // The axes are in the opposite order to x and y: axis 1 takes the 19 theta points of y_range,
  // axis 2 the 73 phi points of x_range. The unused third count is 0.
  EXPECT_EQ(e.s_np, (std::array<int, 3>{19, 73, 0}));
  // The _edx limits are in degrees, where s_end has radians.
  EXPECT_EQ(e.s_end_edx[0], 90.0);
  EXPECT_EQ(e.s_end_edx[1], 360.0);
  // The steps keep the x, y order.
  EXPECT_DOUBLE_EQ(e.s_inc[0], 2 * M_PI / 72);
  // 90 degrees over 18 intervals are 5 degrees, or pi/36.
  EXPECT_DOUBLE_EQ(e.s_inc[1], M_PI / 36);
  EXPECT_EQ(e.i_domains, (std::array<int, 6>{4, 3, 2, 1, 0, 0}));
  EXPECT_EQ(e.i_polrz_class, 53);
  EXPECT_FALSE(e.beam_pointing_present);

  // Three source beams and no beam grid file: beam pointing, every offset 0.
  fieldlib::edi_data three;
  fieldlib::field_lib_io_edi_init(three);
  // The number of beams is an input of grid_edi_classes and is set after the init call, which
  // gives the description its starting values.
  three.n_beams = 3;
  ASSERT_EQ(grid_edi_classes(record("tp"), three), 0);
  EXPECT_TRUE(three.beam_pointing_present);
  EXPECT_EQ(three.n_beams, 3);
  // Beam pointing makes the list one entry longer: four entries are used above, five here.
  EXPECT_EQ(three.i_domains, (std::array<int, 6>{5, 3, 2, 4, 1, 0}));
  EXPECT_EQ(three.i_bmpt_class, 41);
  // Checked before it is dereferenced. The list has an x and a y offset for each beam, so 3 beams
  // give 6 values.
  ASSERT_TRUE(three.int_list);
  EXPECT_EQ(three.int_list->values, std::vector<int>(6, 0));

  ASSERT_EQ(load_objects("u spherical_grid (coor_sys: ref(cs), polarisation: circular, e_h: h_field, "
                         "x_range: struct(start: -1, end: 1, np: 5), y_range: struct(start: 0.2, end: 0.4, np: 1))"),
            0);
  fieldlib::edi_data uv;
  fieldlib::field_lib_io_edi_init(uv);
  uv.n_beams = 3;
  ASSERT_EQ(grid_edi_classes(record("u"), uv), 0);
  EXPECT_EQ(core::trim(uv.field_tag), "UVGrid");
  EXPECT_EQ(uv.i_cmpnt_class, 87);  // an H field keeps its class: it is written as H components
  EXPECT_EQ(uv.i_polrz_class, 56);
  // Entries two and three are 2, 3 for this uv grid, against 3, 2 for the theta_phi grid above.
  EXPECT_EQ(uv.i_domains, (std::array<int, 6>{5, 2, 3, 4, 1, 0}));
  // y_range has a single point, which lies at its start, so the end becomes the start, 0.2, and
  // not the given 0.4.
  EXPECT_EQ(uv.s_end_edx[1], uv.s_start_edx[1]);
  // The step of a single point is the whole given range, 0.4 - 0.2, and not zero.
  EXPECT_DOUBLE_EQ(uv.s_inc[1], 0.2);
  // A given tag stays.
  fieldlib::edi_data tagged;
  fieldlib::field_lib_io_edi_init(tagged);
  tagged.field_tag = "MyTag";
  ASSERT_EQ(grid_edi_classes(record("u"), tagged), 0);
  EXPECT_EQ(tagged.field_tag, "MyTag");
}

TEST_F(GridObject, BeamOffsetsRoundHalvesAwayFromZeroAndStopAtTheFileBeams) {
  // The grid steps are 0.5, so in steps the beams lie at (1.2, 0), (0.5, -0.5) and (-0.5, 1.5).
  // Rounded, these are (1, 0), (1, -1) and (-1, 2).
  const std::string name = file("uv.txt", "h\n++++\nuv\na 0.6 0\nb 0.25 -0.25\nc -0.25 0.75\n");
  ASSERT_EQ(load_objects("u spherical_grid (coor_sys: ref(cs), beam_grid_file: \"" + name +
                         "\", x_range: struct(start: -1, end: 1, np: 5), y_range: struct(start: -1, end: 1, np: 5))"),
            0)
      << terminal();
  fieldlib::edi_data e;
  fieldlib::field_lib_io_edi_init(e);
  e.n_beams = 5;  // a source of more beams than the file lists
  ASSERT_EQ(grid_edi_classes(record("u"), e), 0);
  ASSERT_TRUE(e.int_list && e.beam_pointing);
  // The number of beams stays that of the source. Beams 4 and 5, which the file does not list, get
  // offsets of 0.
  EXPECT_EQ(e.n_beams, 5);
  // Rows of the offset table: x column then y column.
  EXPECT_EQ(e.int_list->values, (std::vector<int>{1, 1, -1, 0, 0, 0, -1, 2, 0, 0}));
  // The pointing is the rounded offset times the step, not the value in the file: beam a gets 1 x
  // 0.5 = 0.5 instead of 0.6. Index 7 is the y offset of the third beam (5 + 2), 2 x 0.5 = 1, and
  // index 4 the x offset of the fifth.
  EXPECT_EQ((*e.beam_pointing)[0], 0.5);
  EXPECT_EQ((*e.beam_pointing)[7], 1.0);
  EXPECT_EQ((*e.beam_pointing)[4], 0.0);
}

TEST_F(GridObject, SummaryParameters) {
  // Rows: grid type, the two axis parameters in order (y axis first).
  struct Row { const char* type; const char* first; const char* second; } rows[] = {
      {"uv", "<Parameter Name=\"V\" Values=\"[", "<Parameter Name=\"U\" Values=\"["},
      {"theta_phi", "<Parameter Name=\"Theta\" Values=\"[", "<Parameter Name=\"Phi\" Values=\"["},
      {"standard_el_over_az", "<Parameter Name=\"El\" Values=\"[", "<Parameter Name=\"Az\" Values=\"["},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(load_objects(std::string("g spherical_grid (coor_sys: ref(cs), grid_type: ") + row.type +
                           ", x_range: struct(start: -0.5, end: 0.5, np: 3), y_range: struct(start: 0, end: 0.25, np: 2))"),
              0);
    int type = 0;
    std::string meta;
    grid_output_meta_data(slot_of("g"), type, meta);
    EXPECT_EQ(type, 7);
    const std::size_t first = meta.find(row.first), second = meta.find(row.second);
    // npos is the largest size_t, so a missing second parameter would pass the order check below.
    // Both have to be found first.
    ASSERT_NE(first, std::string::npos) << meta;
    ASSERT_NE(second, std::string::npos) << meta;
    EXPECT_LT(first, second);
    const bool uv = std::string(row.type) == "uv";
    // The unit is checked by the absence of the wrong one: a uv grid must show no degrees, an
    // angular grid no empty unit.
    EXPECT_EQ(meta.find(uv ? "Unit=\"deg\"" : "Unit=\"\""), std::string::npos) << meta;
    EXPECT_EQ(meta.find("Beams"), std::string::npos);  // no source given
    ASSERT_EQ(send("g", "delete"), 0);
  }
}

TEST_F(GridObject, RefusedEdxDescriptionKeepsAnEarlierFatal) {
  ASSERT_EQ(load_objects("g spherical_grid (coor_sys: ref(cs), file_format: edx, "
                         "x_range: struct(start: -5, end: 5, np: 3), y_range: struct(start: -5, end: 5, np: 3))"),
            0);
  // Code 3 is given by no word: the attribute check lets the object be
  // complete and only the EDX step of the set refuses it.
  grid("g").grid_type = 3;
  terminal();  // clears the fatal state
  // Without an earlier FATAL the refusal is withdrawn and the set succeeds.
  ASSERT_EQ(grid_set(slot_of("g")), 0);
  // Asked before terminal() is read: reading clears the fatal state, and the check would then pass
  // in either case.
  EXPECT_FALSE(core::kal_lsi_fatal_issued());
  // The message is still shown, although the refusal no longer counts.
  EXPECT_THAT(terminal(), HasSubstr("Can't save the type of field storage in EDX format"));
  // An unrelated FATAL before the set still ends the run.
  core::kal_lsi_send("OTHER", "FATAL", "unrelated failure");
  // The set returns 0 here too. What differs is the fatal state from before the call, which must
  // not be withdrawn along with the set's own refusal.
  ASSERT_EQ(grid_set(slot_of("g")), 0);
  EXPECT_TRUE(core::kal_lsi_fatal_issued());
}

}  // namespace
}  // namespace vexil::fieldout::test
