// Automatic plot objects: D3_PLOT and one plot object over all objects of each
// kind in the model, none a second time or for an empty model, none for a plot
// class that already has an object; with test classes, the three panel rows
// make one creation attempt, aperture_in_screen matches only its own row and a
// failed creation leaves no object; the model size against the box computed
// here; the object manager's reports.
#include <gmock/gmock.h>

#include <cmath>

#include "classdef/idl_statements.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_manager.hpp"
#include "objplot/obj_plot.hpp"
#include "plot/auto_plot_objects.hpp"
#include "plot/plot_support.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "basic/surface.hpp"
#include "objplot/reflector_plot.hpp"

#include "reflector_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A coordinate system, a feed, a reflector and a cut (the model of the
// end-to-end run).
std::string model_text() {
  return read_text_file(std::string(VEXIL_TEST_DATA) + "/run/data/auto_plot_model.kob");
}

class AutoPlotObjects : public PlotTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(classdef::idl_parse_string(
                  read_text_file(std::string(VEXIL_SOURCE_DIR) + "/data/vexil.idl") +
                  read_text_file(std::string(VEXIL_TEST_DATA) + "/plot/data/test_classes.idl") +
                  read_text_file(std::string(VEXIL_TEST_DATA) +
                                 "/objplot/data/auto_plot_classes.idl")),
              0);
  }
  void SetUp() override {
    PlotTest::SetUp();
    reset_geometry_records();
  }
  void model(const std::string& text) { ASSERT_EQ(load_objects(text), 0) << log_text(); }
  bool exists(const std::string& name) {
    int n = 0;
    return objman::om_get_no(name, n) == 0;
  }
  // The plot object draws all objects of its kind.
  bool draws_all(const std::string& name) {
    int slot = 0;
    const objplot::PlotObjectRecord* r = objplot::obj_plot_record_of(number_of(name), slot);
    return r != nullptr && r->all_objects;
  }
  int create() {
    int status = -1;
    d3_plot_create_plot_objects(status);
    return status;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

TEST_F(AutoPlotObjects, OnePlotObjectPerKindOfGeometry) {
  model(model_text());
  EXPECT_EQ(create(), 0) << log_text();
  EXPECT_TRUE(exists("D3_PLOT"));
  for (const char* name : {"COOR_SYS_PLOT", "FEED_PLOT", "REFLECTOR_PLOT", "OUTPUT_POINTS_PLOT"}) {
    EXPECT_TRUE(exists(name)) << name;
    EXPECT_TRUE(draws_all(name)) << name;
  }
  // Kinds the model does not hold get no plot object.
  for (const char* name : {"PLANE_WAVE_PLOT", "PLATE_PLOT", "BOX_PLOT"}) EXPECT_FALSE(exists(name)) << name;
  EXPECT_THAT(log_text(), Not(HasSubstr("Unable to create")));
  // A second call creates nothing new.
  const int objects = objman::om_current_no_obj();
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(objman::om_current_no_obj(), objects);
}

// A rectangular plate derives from parallelogram; a plane wave is a source, so
// the first source of the model takes the feed row and a later plane wave the
// plane-wave row. Each plot object draws all objects of its kind.
TEST_F(AutoPlotObjects, PlatesAndPlaneWaves) {
  const std::string base =
      "cs coor_sys ()\nf1 frequency (frequency_list: sequence(10 GHz))\n"
      "slab rectangular_plate (coor_sys: ref(cs), corner_1: struct(x: 0 m, y: 0 m, z: 0 m), "
      "corner_2: struct(x: 1 m, y: 0 m, z: 0 m), opp_point: struct(x: 1 m, y: 1 m, z: 0 m))\n";
  const std::string feed =
      "feed simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(cs), taper_angle: 20, "
      "taper: sequence(-10, -10))\n";
  const std::string wave = "pw plane_wave (frequency: ref(f1), coor_sys: ref(cs), aperture_radius: 1 m)\n";
  struct Case {
    std::string sources;
    bool plane_wave_plot;
  } cases[] = {{feed + wave, true}, {wave, false}};
  for (const Case& c : cases) {
    objman::object_manager("deleteall", "");
    model(base + c.sources);
    EXPECT_EQ(create(), 0) << log_text();
    for (const char* name : {"COOR_SYS_PLOT", "PLATE_PLOT", "FEED_PLOT"}) {
      EXPECT_TRUE(exists(name)) << name;
      EXPECT_TRUE(draws_all(name)) << name;
    }
    EXPECT_EQ(exists("PLANE_WAVE_PLOT"), c.plane_wave_plot);
    if (c.plane_wave_plot) {
      EXPECT_TRUE(draws_all("PLANE_WAVE_PLOT"));
    }
    for (const char* name : {"REFLECTOR_PLOT", "OUTPUT_POINTS_PLOT"}) EXPECT_FALSE(exists(name)) << name;
  }
}

TEST_F(AutoPlotObjects, EmptyModelAndExistingPlotClasses) {
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(objman::om_current_no_obj(), 0);
  EXPECT_FALSE(exists("D3_PLOT"));
  // A reflector plot of any name keeps REFLECTOR_PLOT from being made.
  model(model_text());
  model("mine reflector_plot (objects: sequence(ref(refl)))\n");
  EXPECT_EQ(create(), 0);
  EXPECT_FALSE(exists("REFLECTOR_PLOT"));
  EXPECT_TRUE(exists("COOR_SYS_PLOT"));
}

TEST_F(AutoPlotObjects, SharedAndOwnRowsOfTestClasses) {
  for (const char* text : {"cs coor_sys ()\n", "p1 panels_in_polar_grid ()\n",
                           "p2 panels_in_hexagonal_grid ()\n", "ap aperture_in_screen ()\n"})
    load_objects(text);
  ASSERT_TRUE(exists("ap")) << log_text();
  // The aperture, an incomplete scatterer, has no box: the measurement fails.
  EXPECT_EQ(create(), 2) << log_text();
  const std::string log = log_text();
  // Rows 11, 12 and 18 share one plot class: one attempt, which fails (no
  // module) and leaves no object.
  EXPECT_EQ(count(log, "Unable to create REFLECTOR_WITH_PANELS_PLOT"), 1) << log;
  EXPECT_FALSE(exists("REFLECTOR_WITH_PANELS_PLOT"));
  // aperture_in_screen derives from reflector but matches only its own row.
  EXPECT_EQ(count(log, "Unable to create APERTURE_IN_SCREEN_PLOT"), 1) << log;
  EXPECT_FALSE(exists("APERTURE_IN_SCREEN_PLOT"));
  EXPECT_FALSE(exists("REFLECTOR_PLOT"));
  EXPECT_TRUE(exists("COOR_SYS_PLOT"));
}

TEST_F(AutoPlotObjects, ModelSize) {
  double size = 0;
  int status = -1;
  EXPECT_EQ(d3_plot_calculate_s(size, status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(size, 1.0);  // nothing: the single point 0
  model("a coor_sys (origin: struct(x: 3 m, y: 4 m, z: 0 m))\n");
  d3_plot_calculate_s(size, status);
  EXPECT_DOUBLE_EQ(size, 1.0);  // one origin: a box of size 0
  model("b coor_sys (origin: struct(x: -3 m, y: 0 m, z: 12 m))\n");
  d3_plot_calculate_s(size, status);
  EXPECT_DOUBLE_EQ(size, 14.0);  // (6, 4, 12) between the origins
  // A reflector: the corners of its own box (its system is global) widen the model box.
  model(model_text());
  std::array<double, 6> box{};
  bool valid = false;
  ASSERT_EQ(scatterers::scatterer_limits(number_of("refl"), box, &valid), 0);
  ASSERT_TRUE(valid);
  const double x0 = std::min(-3.0, box[0]), x1 = std::max(3.0, box[1]);
  const double y0 = std::min(0.0, box[2]), y1 = std::max(4.0, box[3]);
  const double z0 = std::min(0.0, box[4]), z1 = std::max(12.0, box[5]);
  d3_plot_calculate_s(size, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(size, std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0)),
              1e-12);
}

TEST_F(AutoPlotObjects, ObjectManagerReports) {
  objman::om_manager_init();
  model(model_text());
  EXPECT_EQ(objman::object_manager("create_plot_objects", ""), 0);
  EXPECT_TRUE(exists("D3_PLOT"));
  EXPECT_THAT(log_text(), Not(HasSubstr("Plot settings may be improper!")));
  // A scatterer without a box makes the measurement fail: a warning with three lines.
  objman::object_manager("deleteall", "");
  load_objects("cs coor_sys ()\n");
  load_objects("ap aperture_in_screen ()\n");
  ASSERT_TRUE(exists("ap"));
  core::kal_lsi_fatal_remove();
  EXPECT_EQ(objman::object_manager("create_plot_objects", ""), 0);
  const std::string log = log_text();
  EXPECT_THAT(log, HasSubstr("WARNING: Plot settings may be improper!"));
  for (const char* line : {"Check plot_accuracy in object D3_plot,", "axis_length in Coor_sys_plot and",
                           "distance in Output_points_plot (if used)"})
    EXPECT_THAT(log, HasSubstr(line));
}

}  // namespace
}  // namespace vexil::plot::test
