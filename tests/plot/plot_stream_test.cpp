// Plot stream: vertex lines of the text plot file, the colour model, the ogl
// trailer, DXF lines with remembered layers, the small colour routines and a
// plot file whose writes fail, the bound of the plot file's lines.
#include "plot/plot_stream.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "core/file_units.hpp"
#include "core/run_state.hpp"
#include "plot/display_list.hpp"
#include "plot/plot_faces.hpp"
#include "plot/plot_lines.hpp"
#include "plot_support.hpp"

namespace vexil::plot::test {
namespace {

// Adds nothing to its base. The tests set the shared stream() state by hand, call one writer
// between open_plot_file() and close_plot_file(), and compare the lines that the closing call
// returns.
class PlotStreamTest : public PlotTest {};

TEST_F(PlotStreamTest, VertexLinesFollowTheColourModel) {
  struct Case {
    const char* what;
    int colour;
    std::array<float, 3> rgb;  // rgb_colour
    int pen;
    Vec3 p;
    const char* label;
    std::vector<std::string> lines;  // exact file lines
  };
  // Each vertex line is 92 characters: six numbers of 14 characters (position, then colour), then
  // pen and flag of 4 each. The sign of the colour number matters only with the pen: -3 takes the
  // solid row on face pen 33 but the line row on pen 2. A label overrides the colour: colours
  // become zero, the flag is -1, and the label follows on its own line, keeping leading blanks and
  // losing trailing ones.
  const Case cases[] = {
      {"colour 0 on a line pen: black, flag 2", 0, {}, 2, {0.25, 0, 0}, "",
       {"  0.250000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   2   2"}},
      {"colour -3 on a face pen: solid row 3, flag 1", -3, {}, 33, {1, -2, 3}, "",
       {"  0.100000E+01 -0.200000E+01  0.300000E+01  0.200000E+00  0.500000E+00  0.500000E+00  33   1"}},
      {"colour 3 on a line pen: (0, 0.5, 0.5), flag 0", 3, {}, 3, {0, 0, 0}, "",
       {"  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.500000E+00  0.500000E+00   3   0"}},
      {"colour -3 on a line pen: line row 3, flag 0", -3, {}, 2, {0, 0, 0}, "",
       {"  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.500000E+00  0.500000E+00   2   0"}},
      {"colour -100: explicit colour, flag 0", -100, {0.1f, 0.2f, 0.3f}, 2, {0, 0, 0}, "",
       {"  0.000000E+00  0.000000E+00  0.000000E+00  0.100000E+00  0.200000E+00  0.300000E+00   2   0"}},
      {"colour -200: explicit colour, flag 1", -200, {0.1f, 0.2f, 0.3f}, 36, {0, 0, 0}, "",
       {"  0.000000E+00  0.000000E+00  0.000000E+00  0.100000E+00  0.200000E+00  0.300000E+00  36   1"}},
      {"colour 12, pen 2", 12, {}, 2, {0.25, 0, 0}, "",
       {"  0.250000E+00  0.000000E+00  0.000000E+00  0.100000E+01  0.000000E+00  0.000000E+00   2   0"}},
      {"colour 7 (single-precision table value)", 7, {}, 2, {0, 0, 0}, "",
       {"  0.000000E+00  0.000000E+00  0.000000E+00  0.630000E+00  0.630000E+00  0.630000E+00   2   0"}},
      {"a labelled vertex", 12, {}, 3, {1.5, 0, -0.001}, "  csys_a  ",
       {"  0.150000E+01  0.000000E+00 -0.100000E-02  0.000000E+00  0.000000E+00  0.000000E+00   3  -1",
        "  csys_a"}},
      {"a blank label is no label", 12, {}, 3, {1.5, 0, 0}, "     ",
       {"  0.150000E+01  0.000000E+00  0.000000E+00  0.100000E+01  0.000000E+00  0.000000E+00   3   0"}},
  };
  for (const Case& c : cases) {
    open_plot_file();
    // Only codes -100 and -200 take their colour from here, so it must be set before write_data.
    // The other cases leave it at zero, and a wrong use of it would show as black.
    stream().rgb_colour = c.rgb;
    write_data(c.p, c.pen, c.colour, c.label);
    EXPECT_EQ(close_plot_file(), c.lines) << c.what;
  }
}

TEST_F(PlotStreamTest, EndPensAreWrittenAsContinuePens) {
  struct Case {
    int pen;
    int written;
  };
  // Pens 1 and 11 end a line and go to the file as 2 and 12; pens that start or continue one pass
  // through unchanged.
  for (const Case c : {Case{1, 2}, Case{11, 12}, Case{2, 2}, Case{3, 3}, Case{13, 13}}) {
    open_plot_file();
    // The odd start value proves that the routine itself sets status to 0.
    int status = 5;
    point_3d_plot({0, 0, 0}, c.pen, " ", " ", status);
    EXPECT_EQ(status, 0);
    const auto lines = close_plot_file();
    ASSERT_EQ(lines.size(), 1u);
    // The pen sits behind the six 14-character numbers, so it starts at character 84.
    EXPECT_EQ(std::stoi(lines[0].substr(84, 4)), c.written) << "pen " << c.pen;
  }
}

TEST_F(PlotStreamTest, FlagArgumentReplacesTheChosenFlagOnly) {
  open_plot_file();
  // Colour 12 gives 0.8, 0.2, 0.2 on face pen 33, whereas line pen 2 gives 1, 0, 0. The explicit
  // flag 5 changes the last column and must leave that colour choice alone.
  write_data({0, 0, 0}, 33, 12, "", true, 5);
  EXPECT_EQ(close_plot_file(), std::vector<std::string>{"  0.000000E+00  0.000000E+00  0.000000E+00  "
                                                        "0.800000E+00  0.200000E+00  0.200000E+00  33   5"});
}

TEST_F(PlotStreamTest, OglTrailerHoldsTheFrameOriginTwice) {
  open_plot_file();
  // Three different values, one of them negative, make a swapped component or a lost sign visible.
  // The origin fills both the position and the colour columns, with 50 in the pen column.
  plot_frame().origin = {1, -2, 0.5};
  write_ogl_trailer();
  EXPECT_EQ(close_plot_file(),
            std::vector<std::string>{"  0.100000E+01 -0.200000E+01  0.500000E+00  0.100000E+01 "
                                     "-0.200000E+01  0.500000E+00  50   0"});
}

TEST_F(PlotStreamTest, NothingIsWrittenWithoutAFileOrInDxfMode) {
  write_data({1, 2, 3}, 2, 1);  // no file: nothing, no failure
  open_plot_file();
  stream().dxf = true;
  write_data({1, 2, 3}, 2, 1);
  EXPECT_TRUE(close_plot_file().empty());
}

TEST_F(PlotStreamTest, DxfRealsReadBackToTheSameDouble) {
  struct Case {
    double v;
    const char* text;
  };
  // The text has as few digits as still identify the double: 0.1 stays short while a third needs
  // 16 digits. Negative zero loses its sign, and 0.00001 stays in plain notation although -3.5e-07
  // takes an exponent.
  const Case cases[] = {{0.25, "0.25"}, {1.0, "1"}, {-3.5e-7, "-3.5e-07"}, {0.0, "0"},
                        {-0.0, "0"},    {0.1, "0.1"}, {1.0 / 3.0, "0.3333333333333333"},
                        {12345678.5, "12345678.5"}, {0.0005, "0.0005"}, {1e20, "1e+20"}, {3.6739403974420595e-17, "3.6739403974420595e-17"}, {0.00001, "0.00001"}};
  for (const Case& c : cases) {
    EXPECT_EQ(dxf_real(c.v), c.text);
    // Exact comparison is intended, without a tolerance. Negative zero passes as well, because 0
    // and -0 compare equal.
    EXPECT_EQ(std::stod(dxf_real(c.v)), c.v);
  }
}

// Header, a LINE, a POLYLINE of three vertices, 3DFACEs with and without
// invisible edges, a triangle repeating corner 3, layers remembered per writer.
TEST_F(PlotStreamTest, SmallDxfFileEqualsItsGolden) {
  open_plot_file();
  stream().dxf = true;
  stream().thickness = 0.001;
  stream().colour = 12;
  dxf_header();
  // Comment of 30 characters: its first 25 are written.
  line_dxf_plot({0, 0, 0}, {1, 0, 0}, 1, "csys_a", "coordinate_plot_with_a_long_xx");
  line_dxf_plot({0, 0, 0}, {0, 1, 0}, 3, " ", " ");  // keeps csys_a
  int status = 0;
  // Pens 3, 2 and 1 start, continue and end one polyline, so these three calls belong together in
  // this order.
  point_3d_plot({0, 0, 0}, 3, " ", "polyline", status);  // polyline writer: still no_name
  point_3d_plot({0.5, 0, 0}, 2, " ", " ", status);
  point_3d_plot({0.5, 0.5, 0.25}, 1, " ", " ", status);
  dxf_3dface_plot({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, true, 1, "plate", "face");
  dxf_3dface_plot({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, false, 3, " ", "hidden edges");
  // Set after the earlier entities, so that only the triangle is drawn with colour -5.
  stream().colour = -5;
  plot_3d_triangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1}, " ", "triangle");
  dxf_trailer();
  const auto lines = close_plot_file();
  // Compares the complete file, so a change in number format, entity order or layer handling fails
  // here. Since layers carry over between calls, reordering the calls above changes the expected
  // file too.
  EXPECT_EQ(lines, lines_of(read_text_file(std::string(VEXIL_TEST_DATA) + "/plot/data/small.dxf")));
}

TEST_F(PlotStreamTest, DxfWritesNothingWithoutAnOpenFile) {
  stream().dxf = true;
  line_dxf_plot({0, 0, 0}, {1, 0, 0}, 1, "hidden_layer", "x");
  dxf_3dface_plot({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, true, 1, "hidden_layer", "x");
  open_plot_file();
  line_dxf_plot({0, 0, 0}, {1, 0, 0}, 1, " ", " ");
  const auto lines = close_plot_file();
  ASSERT_GE(lines.size(), 6u);
  // Group code 8 announces the layer name, which is the next line.
  EXPECT_EQ(lines[4], "  8");
  EXPECT_EQ(lines[5], "no_name");  // the call without a file set no layer
}

TEST_F(PlotStreamTest, ColourRoutines) {
  std::array<float, 3> rgb{};
  // The three channels keep the ratio 5 : 255 : 130, scaled by v6 = 55/255, about 0.216. At 0.5
  // the green channel is much brighter, (55 + 166.67)/255, about 0.869.
  eps_to_rgb(6.5, rgb);
  const double v6 = 55.0 / 255.0;
  EXPECT_FLOAT_EQ(rgb[0], static_cast<float>(v6 * 5 / 255));
  EXPECT_FLOAT_EQ(rgb[1], static_cast<float>(v6));
  EXPECT_FLOAT_EQ(rgb[2], static_cast<float>(v6 * 130 / 255));
  eps_to_rgb(0.5, rgb);
  EXPECT_FLOAT_EQ(rgb[1], static_cast<float>((55 + 1000.0 / 6) / 255));

  struct Hsv {
    double hsv[3];
    std::array<float, 3> rgb;
  };
  // Hue is in degrees, saturation and value run from 0 to 255, so value 127.5 without saturation
  // is mid grey. The hue just below 360 checks that the last sector closes on red.
  const Hsv hsv_cases[] = {{{0, 255, 255}, {1, 0, 0}},     {{120, 255, 255}, {0, 1, 0}},
                           {{240, 255, 255}, {0, 0, 1}},   {{360 - 1e-12, 255, 255}, {1, 0, 0}},
                           {{60, 255, 255}, {1, 1, 0}},    {{0, 0, 127.5}, {0.5f, 0.5f, 0.5f}}};
  for (const Hsv& c : hsv_cases) {
    hsv_to_rgb(c.hsv, rgb);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(rgb[k], c.rgb[k], 1e-6) << c.hsv[0];
  }

  const float values[] = {0.0f, 0.125f, 0.375f, 0.625f, 0.875f, 2.0f};
  float out[18];
  color_map(6, values, 0.0f, 1.0f, out);
  // The map runs blue, cyan, green, yellow, red with a quarter of the range per step. For 0.375,
  // halfway from cyan to green, blue has dropped to 0.5. The value 2 lies above the range and is
  // held at red.
  const float expected[18] = {0, 0, 1, 0, 0.5f, 1, 0, 1, 0.5f, 0.5f, 1, 0, 1, 0.5f, 0, 1, 0, 0};
  for (int k = 0; k < 18; ++k) EXPECT_FLOAT_EQ(out[k], expected[k]) << k;
  color_map(1, values, 1.0f, 1.0f, out);
  EXPECT_EQ((std::array<float, 3>{out[0], out[1], out[2]}), (std::array<float, 3>{0, 0, 1}));
}

TEST_F(PlotStreamTest, LowMemoryNiceErrorOnlyInFrontEndMode) {
  // Status 11 must become 0 here and 1 after front_end(), so both modes are shown to overwrite
  // what the caller passed.
  int status = 11;
  chan_low_mem_nice_error(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(fatal_count(), 0);
  front_end();
  status = 11;
  chan_low_mem_nice_error(status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(low_memory_in_view, -1);
  EXPECT_EQ(fatal_count(), 1);
}

TEST_F(PlotStreamTest, BreakPollOnlyInFrontEndMode) {
  int status = 7;
  // Requested before the first poll, so the flag staying false shows that the request is ignored
  // outside front-end mode. The same pending request then raises it.
  sink.break_requested = true;
  break_plot(status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(stream().break_flag);
  front_end();
  break_plot(status);
  EXPECT_TRUE(stream().break_flag);
}

// A full disk must not pass as a good plot: the first failed write is kept.
TEST_F(PlotStreamTest, FailedPlotFileWritesAreRemembered) {
  int unit = -1, status = 0;
  // On Linux this device opens normally but fails each write for lack of space, so the error can
  // only come from the write below. It is checked before the unit is closed.
  core::kal_open_write("/dev/full", "formatted", "UNKNOWN", unit, status, false, true, -100);
  ASSERT_EQ(status, 0);
  stream().file_unit = unit;
  write_data({0, 0, 0}, 3, 1);
  EXPECT_NE(stream().file_write_error, 0);
  core::kal_close(unit);
  // -1 means no plot file; the closed unit number must not stay in the shared stream.
  stream().file_unit = -1;
}

// The bound of the plot file holds exactly: a drawing that needs the lines
// left is drawn, one line more is refused before it starts, and line by line
// the file takes its last line but not one past it.
TEST_F(PlotStreamTest, DrawingOfExactlyTheLinesLeftFits) {
  int unit = -1, status = 0;
  // The null device discards the text, and setting the line count by hand avoids writing up to the
  // real bound.
  core::kal_open_write("/dev/null", "formatted", "UNKNOWN", unit, status, false, true, -100);
  ASSERT_EQ(status, 0);
  stream().file_unit = unit;
  stream().file_lines = kMaxPlotFileLines - 1000;
  // Asking does not reserve or count lines: the 1000 lines written next still bring the count
  // exactly to the bound.
  EXPECT_TRUE(plot_file_lines_fit(1000));
  EXPECT_FALSE(stream().plot_file_too_long);
  EXPECT_FALSE(stream().break_flag);
  for (int i = 0; i < 1000; ++i) plot_file_line("x");
  EXPECT_EQ(stream().file_lines, kMaxPlotFileLines);
  EXPECT_FALSE(stream().plot_file_too_long);
  EXPECT_TRUE(plot_file_lines_fit(0));
  // The line past the bound is dropped: the count stays and the flag goes up.
  plot_file_line("x");
  EXPECT_EQ(stream().file_lines, kMaxPlotFileLines);
  EXPECT_TRUE(stream().plot_file_too_long);

  // Cleared so that the checks below show the refusal of 1001 lines raising both flags by itself.
  stream().plot_file_too_long = false;
  stream().break_flag = false;
  stream().file_lines = kMaxPlotFileLines - 1000;
  EXPECT_FALSE(plot_file_lines_fit(1001));
  EXPECT_TRUE(stream().plot_file_too_long);
  EXPECT_TRUE(stream().break_flag);
  core::kal_close(unit);
  stream().file_unit = -1;
  stream().file_lines = 0;
  stream().plot_file_too_long = false;
}

}  // namespace
}  // namespace vexil::plot::test
