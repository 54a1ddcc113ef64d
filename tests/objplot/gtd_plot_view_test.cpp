// GTD plot in a front-end view update: the rays of each GTD object are one
// piece keyed (plot object, plot object, GTD object), sent again when any
// scatterer of the model changes, also one the GTD object does not use; an
// incomplete gtd_plot, or one whose GTD object is incomplete, draws nothing
// and does not fail the update.
#include <gmock/gmock.h>

#include "basic/surface.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "objman/obj_table.hpp"
#include "objplot/gtd_plot.hpp"
#include "scatterers/reflector_gtd.hpp"
#include "scatterers/reflector_shadow.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gtd.hpp"
#include "sources/source.hpp"
#include "view_support.hpp"

namespace vexil::plot::test {
namespace {

// A focus-fed paraboloid with its GTD object, a second reflector that the GTD
// object does not use, and a small cut.
constexpr char kModel[] =
    "f1 frequency (frequency_list: sequence(1 GHz))\n"
    "cs coor_sys ()\n"
    "focus coor_sys (origin: struct(x: 0 m, y: 0 m, z: 1 m), x_axis: struct(x: 1, y: 0, z: 0), "
    "y_axis: struct(x: 0, y: -1, z: 0))\n"
    "dish paraboloid (focal_length: 1 m)\n"
    "circle elliptical_rim (half_axis: struct(x: 1 m, y: 1 m))\n"
    "refl reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))\n"
    "aside coor_sys (origin: struct(x: 5 m, y: 0 m, z: 0 m))\n"
    "other reflector (coor_sys: ref(aside), surface: ref(dish), rim: ref(circle))\n"
    "feed simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(focus), taper_angle: 53.13, "
    "taper: sequence(-12, -12), polarisation: linear_x)\n"
    "g single_reflector_gtd (frequency: ref(f1), source: ref(feed), reflector: ref(refl), "
    "go: on, gtd: on, direct: on)\n"
    "small spherical_cut (coor_sys: ref(cs), theta_range: struct(start: 0, end: 20, np: 3), "
    "phi_range: struct(start: 0, end: 90, np: 2))\n";

class GtdPlotView : public FrontEndPlotTest {
 protected:
  void SetUp() override {
    FrontEndPlotTest::SetUp();
    basic::surface_reset_records();
    scatterers::rim_reset_records();
    scatterers::scatterer_reset_records();
    scatterers::scatterer_rays_reset();
    scatterers::reflector_shadow_reset();
    scatterers::reflector_gtd_reset();
    sources::source_reset_records();
    sources::gtd_reset_records();
    fieldout::field_storage_reset_records();
    fieldout::field_storage_data_reset();
    objplot::gtd_plot_reset_state();
    ASSERT_EQ(load_objects(kModel), 0) << log_text();
  }
  int update(const std::string& view) {
    chunks_.clear();
    core::kal_lsi_fatal_remove();
    return send(view, "update_view");
  }
  // Headers of drawn pieces whose first key is the plot object p.
  std::vector<std::vector<int>> pieces_of(const std::string& p) const {
    std::vector<std::vector<int>> out;
    for (const auto& r : records())
      if (r[0] >= 101 && r[0] <= 103 && r[1] == 0 && r.size() > 3 && r[3] == number_of(p))
        out.push_back(r);
    return out;
  }
};

TEST_F(GtdPlotView, RaysAreOnePieceRedrawnWhenAScattererChanges) {
  ASSERT_EQ(load_objects("P gtd_plot (objects: sequence(ref(g)), field_points: ref(small), "
                         "ray_path_range: sequence(0 m, 3 m))\n"
                         "V view (objects: sequence(ref(P)))\n"),
            0)
      << log_text();
  const int p = number_of("P"), g = number_of("g");
  const std::vector<std::vector<int>> piece{{101, 0, 3, p, p, g}};
  ASSERT_EQ(update("V"), 0) << log_text();
  EXPECT_EQ(pieces_of("P"), piece);
  EXPECT_GT(chunks_.buffer.size(), 20u * 32);  // the vertex records of the rays
  EXPECT_EQ(plotting_errors_record(chunks_.chunks), "");
  // Nothing changed: the piece is current.
  ASSERT_EQ(update("V"), 0);
  EXPECT_TRUE(pieces_of("P").empty());
  // A reflector the GTD object does not use changes: the rays are sent again.
  ASSERT_EQ(load_objects("aside coor_sys (origin: struct(x: 6 m, y: 0 m, z: 0 m))\n"
                         "other reflector (coor_sys: ref(aside), surface: ref(dish), rim: ref(circle))\n"),
            0);
  ASSERT_EQ(update("V"), 0);
  EXPECT_EQ(pieces_of("P"), piece);
}

TEST_F(GtdPlotView, IncompletePlotOrGtdObjectDrawsNothing) {
  ASSERT_EQ(load_objects("half single_reflector_gtd (frequency: ref(f1), source: ref(feed))\n"
                         "Q gtd_plot (objects: sequence(ref(half)), field_points: ref(small), "
                         "ray_path_range: sequence(0 m, 3 m))\n"
                         "R gtd_plot (objects: sequence(ref(g)), field_points: ref(small))\n"
                         "V view (objects: sequence(ref(Q), ref(R)))\n"),
            0)
      << log_text();
  bool complete = true;
  objman::om_is_complete(number_of("R"), complete);
  ASSERT_FALSE(complete);
  ASSERT_EQ(update("V"), 0) << log_text();
  EXPECT_TRUE(pieces_of("Q").empty());
  EXPECT_TRUE(pieces_of("R").empty());
  EXPECT_EQ(plotting_errors_record(chunks_.chunks), "");
  EXPECT_EQ(fatal_count(), 0) << log_text();
  // Completed, R draws its rays at the next update.
  ASSERT_EQ(load_objects("R gtd_plot (ray_path_range: sequence(0 m, 3 m))\n"), 0);
  ASSERT_EQ(update("V"), 0) << log_text();
  EXPECT_EQ(pieces_of("R"), (std::vector<std::vector<int>>{{101, 0, 3, number_of("R"), number_of("R"),
                                                            number_of("g")}}));
}

}  // namespace
}  // namespace vexil::plot::test
