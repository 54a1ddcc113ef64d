// View class in front-end mode: the automatic plot objects of a first update
// and none later, free names, show_hide, dimension and resolution index (with
// the index below 1 used as 1), plot size and accuracy against the scene box,
// draw_view against update_view, the views' part in deletes (by name, by a
// copy with /Y, by a rename onto a ghost; "all" plot objects stay), a view's
// delete taking its members, a ghost member, and the front end's questions.
#include <gmock/gmock.h>

#include <cmath>

#include "basic/surface.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objman/object_actions.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_copy.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/reflector_plot.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/object_comments.hpp"
#include "scatterers/parallelogram_shadow.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "sources/source.hpp"
#include "view_support.hpp"

#include "reflector_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// Two coordinate systems, a feed, a reflector of a paraboloid in an
// elliptical rim, and a cut.
const char* const kModel =
    "cs1 coor_sys ()\n"
    "cs2 coor_sys (origin: struct(x: 2 m, y: 0 m, z: 0 m))\n"
    "f1 frequency (frequency_list: sequence(10 GHz))\n"
    "feed simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(cs1), taper_angle: 20, "
    "taper: sequence(-10, -10))\n"
    "dish paraboloid (focal_length: 1 m)\n"
    "ellipse elliptical_rim (centre: struct(x: 0.2 m, y: 0.1 m), half_axis: struct(x: 0.6 m, y: 0.4 m))\n"
    "refl reflector (coor_sys: ref(cs1), surface: ref(dish), rim: ref(ellipse))\n";

// Two coordinate systems, a feed, a reflector, a plate and a cut (a
// field_storage, so its plot object starts hidden); a plane wave is added.
std::string scene_with_every_kind() {
  return read_text_file(std::string(VEXIL_TEST_DATA) + "/run/data/view_scene.kob") +
         "pw plane_wave (frequency: ref(f1), coor_sys: ref(cs2), aperture_radius: 1 m)\n";
}

class ViewTest : public FrontEndPlotTest {
 protected:
  void SetUp() override {
    FrontEndPlotTest::SetUp();
    reset_geometry_records();
    scatterers::parallelogram_shadow_reset();
    sources::source_reset_records();
  }
  void model(const std::string& text) { ASSERT_EQ(load_objects(text), 0) << log_text(); }
  // One message to the view with a fresh answer buffer.
  int message(const std::string& view, const std::string& word) {
    chunks_.clear();
    core::kal_lsi_fatal_remove();
    return send(view, word);
  }
  std::vector<std::string> objects_of(const std::string& view) {
    objio::object_structure* tree = nullptr;
    if (objio::object_get_data(number_of(view), tree) != 0 || tree == nullptr) return {};
    std::vector<double> v;
    std::vector<std::string> names;
    int n = 0;
    if (objio::get_seq_att(*tree, "objects", v, names, n) != 0)
      return {};
    names.resize(static_cast<std::size_t>(n));
    for (std::string& s : names) s = core::trim(s);
    return names;
  }
  bool exists(const std::string& name) {
    int n = 0;
    return objman::om_get_no(name, n) == 0;
  }
};

TEST_F(ViewTest, FirstUpdateCreatesTheAutomaticPlotObjectsOnce) {
  model(kModel);
  model("V view ()\n");
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
  EXPECT_EQ(objects_of("V"),
            (std::vector<std::string>{"V_coor_sys_plot", "V_feed_plot", "V_reflector_plot"}));
  const auto first = records();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.front(), (std::vector<int>{201, 0}));
  // A piece for each coordinate system (axes) and for the reflector's rim and surface.
  const int cp = number_of("V_coor_sys_plot"), rp = number_of("V_reflector_plot");
  EXPECT_TRUE(has_record({101, 0, 2, cp, number_of("cs1")}));
  EXPECT_TRUE(has_record({101, 0, 2, cp, number_of("cs2")}));
  EXPECT_TRUE(has_record({101, 0, 3, rp, number_of("refl"), number_of("ellipse")}));
  EXPECT_TRUE(has_record({101, 0, 3, rp, number_of("refl"), number_of("dish")}));
  EXPECT_TRUE(has_record({101, 0, 2, number_of("V_feed_plot"), number_of("feed")}));
  EXPECT_EQ(headers(0), 5);
  EXPECT_EQ(headers(1), 0);
  EXPECT_FALSE(core::lsi_update_view_in_progress);
  // A later update creates nothing and, nothing having changed, sends no piece.
  const int objects = objman::om_current_no_obj();
  ASSERT_EQ(message("V", "update_view"), 0);
  EXPECT_EQ(objman::om_current_no_obj(), objects);
  EXPECT_TRUE(records().empty());
  // A changed coordinate system (the scene box unchanged) resends its axes only.
  model("cs2 coor_sys (origin: struct(x: 2 m, y: 0.1 m, z: 0 m))\n");
  ASSERT_EQ(message("V", "update_view"), 0);
  EXPECT_EQ(records(), (std::vector<std::vector<int>>{{101, 0, 2, cp, number_of("cs2")}}));
  // A changed surface resends the reflector's pieces: both are keyed on the
  // reflector, which references the surface.
  model("dish paraboloid (focal_length: 2 m)\n");
  ASSERT_EQ(message("V", "update_view"), 0);
  EXPECT_TRUE(has_record({101, 0, 3, rp, number_of("refl"), number_of("ellipse")}));
  EXPECT_TRUE(has_record({101, 0, 3, rp, number_of("refl"), number_of("dish")}));
  EXPECT_EQ(headers(1), 0);
  // draw_view resends everything; update_view right after sends nothing.
  ASSERT_EQ(message("V", "draw_view"), 0);
  EXPECT_EQ(headers(0), 5);
  ASSERT_EQ(message("V", "update_view"), 0);
  EXPECT_TRUE(records().empty());
}

// Every kind of the scene gets its plot object; the pieces are announced by a
// header of their own before their records; output points wait for position 4
// of show_hide; a changed object resends the pieces keyed on it or on an
// object that references it, and nothing else.
TEST_F(ViewTest, EveryKindIsDrawnPieceByPiece) {
  model(scene_with_every_kind());
  model("V view ()\n");
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
  const std::vector<std::string> kinds{"V_coor_sys_plot",     "V_feed_plot",  "V_plane_wave_plot",
                                       "V_reflector_plot",    "V_plate_plot", "V_output_points_plot"};
  EXPECT_THAT(objects_of("V"), UnorderedElementsAreArray(kinds));
  const int op = number_of("V_output_points_plot");
  // [201, 0] first, then a header before any plot record.
  ASSERT_GE(chunks_.chunks.size(), 2u);
  EXPECT_EQ(framing({chunks_.chunks[0]}), (std::vector<std::vector<int>>{{201, 0}}));
  const auto second = framing({chunks_.chunks[1]});
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0][0], 101);
  EXPECT_EQ(second[0][1], 0);
  // Pieces of the plate and the plane wave; none of the hidden output points.
  auto keyed_on = [&](int plot_object, int object) {
    int n = 0;
    for (const auto& r : records())
      if (r[0] >= 101 && r[0] <= 103 && r.size() >= 5 && r[3] == plot_object && r[4] == object) ++n;
    return n;
  };
  EXPECT_GT(keyed_on(number_of("V_plate_plot"), number_of("slab")), 0);
  EXPECT_GT(keyed_on(number_of("V_plane_wave_plot"), number_of("pw")), 0);
  EXPECT_EQ(keyed_on(op, number_of("cut")), 0);
  EXPECT_EQ(headers(1), 0);
  const int drawn = headers(0);
  // Nothing changed: nothing sent.
  ASSERT_EQ(message("V", "update_view"), 0);
  EXPECT_TRUE(records().empty());
  // Output points shown: only their pieces travel.
  model("V view (show_hide: sequence(show, show, show, show, show, show))\n");
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
  ASSERT_FALSE(records().empty());
  for (const auto& r : records()) {
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[3], op);
  }
  EXPECT_GT(keyed_on(op, number_of("cut")), 0);
  // The same values again for cs2: its axes, the plate and the plane wave in
  // it are resent; the rest (cs1, feed, reflector, cut) stays.
  const int axes = number_of("V_coor_sys_plot");
  model("cs2 coor_sys (origin: struct(x: 2 m, y: 0 m, z: 0 m))\n");
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
  EXPECT_EQ(keyed_on(axes, number_of("cs2")), 1);
  EXPECT_GT(keyed_on(number_of("V_plate_plot"), number_of("slab")), 0);
  EXPECT_GT(keyed_on(number_of("V_plane_wave_plot"), number_of("pw")), 0);
  for (const auto& r : records()) {
    ASSERT_GE(r.size(), 5u);
    EXPECT_TRUE(r[4] == number_of("cs2") || r[4] == number_of("slab") || r[4] == number_of("pw"))
        << r[0] << " " << r[3] << " " << r[4];
  }
  EXPECT_EQ(headers(1), 0);
  // draw_view: every piece, the output points' too.
  ASSERT_EQ(message("V", "draw_view"), 0);
  EXPECT_GT(headers(0), drawn);
  // A deleted plate: the plate plot (over all plates) stays and its piece is
  // removed at the end of the next update.
  const int plates = number_of("V_plate_plot"), slab = number_of("slab");
  objman::om_delete_object("slab", false);
  EXPECT_TRUE(exists("V_plate_plot"));
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
  ASSERT_FALSE(records().empty());
  EXPECT_EQ(records().back(), (std::vector<int>{101, 1, 2, plates, slab}));
  EXPECT_EQ(headers(1), 1);
}

TEST_F(ViewTest, TakenNamesGetANumber) {
  model("cs1 coor_sys ()\nV_coor_sys_plot coor_sys ()\nV_coor_sys_plot_1 coor_sys ()\nV view ()\n");
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
  EXPECT_EQ(objects_of("V"), (std::vector<std::string>{"V_coor_sys_plot_2"}));
}

TEST_F(ViewTest, SettingsAreCheckedAndStored) {
  model("cs1 coor_sys ()\nV view ()\n");
  const int v = number_of("V");
  model("V view (dimension: \"3D\")\n");
  EXPECT_EQ(view_record_of(v)->dimension, 3);
  model("V view (dimension: \"2d\")\n");
  EXPECT_EQ(view_record_of(v)->dimension, 2);
  struct Case {
    const char* text;
    const char* report;
  } refused[] = {
      {"V view (show_hide: sequence(show, show, show, show, show))", "Illegal struct specification"},
      {"V view (dimension: \"4d\")", "Invalid dimension specification"},
      {"V view (show_hide: sequence(show, show, show, show, show, maybe))", "Illegal show_hide word"},
  };
  for (const Case& c : refused) {
    EXPECT_NE(load_objects(std::string(c.text) + "\n"), 0) << c.text;
    EXPECT_THAT(log_text(), HasSubstr(c.report)) << c.text;
    bool complete = true;
    objman::om_is_complete(v, complete);
    EXPECT_FALSE(complete) << c.text;
  }
  model("V view (show_hide: sequence(hide, show, show, show, show, hide))\n");
  EXPECT_EQ(view_record_of(v)->show, (std::array<bool, 6>{false, true, true, true, true, false}));
}

// Position 2 of show_hide is the coordinate systems; output points (4) start hidden.
TEST_F(ViewTest, HiddenKindIsNeitherMeasuredNorDrawn) {
  model("cs1 coor_sys ()\ncs2 coor_sys (origin: struct(x: 30 m, y: 40 m, z: 0 m))\n"
        "P coor_sys_plot ()\n"
        "V view (objects: sequence(ref(P)), show_hide: sequence(show, hide, show, show, show, show))\n");
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
  EXPECT_EQ(headers(0), 0);
  EXPECT_DOUBLE_EQ(stream().plot_size, 1.0);
  model("V view (show_hide: sequence(show, show, show, hide, show, show))\n");
  ASSERT_EQ(message("V", "update_view"), 0);
  EXPECT_EQ(headers(0), 2);
  EXPECT_DOUBLE_EQ(stream().plot_size, 50.0);
  EXPECT_EQ(view_record_of(number_of("V"))->show,
            (std::array<bool, 6>{true, true, true, false, true, true}));
}

TEST_F(ViewTest, ResolutionIndexRefinesTheWholeView) {
  model("cs1 coor_sys ()\ncs2 coor_sys (origin: struct(x: 30 m, y: 40 m, z: 0 m))\n"
        "P coor_sys_plot (objects: sequence(ref(cs1), ref(cs2)))\nV view (objects: sequence(ref(P)))\n");
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
  EXPECT_EQ(headers(0), 2);
  // The scene spans the two origins: 50 m; the accuracy is the nice number of 1 %.
  EXPECT_DOUBLE_EQ(stream().plot_size, 50.0);
  const double accuracy = basic::nice_number(0.5);
  EXPECT_DOUBLE_EQ(stream().accuracy, accuracy);
  model("V view (resolution_index: 2)\n");
  ASSERT_EQ(message("V", "update_view"), 0);
  EXPECT_EQ(headers(0), 2);  // every piece again
  EXPECT_DOUBLE_EQ(stream().accuracy, accuracy / 2);
  EXPECT_EQ(stream().view_resolution_index, 2);
  // An index below 1 is used as 1 (the accuracy is divided by it).
  for (const char* index : {"0", "-3", "0.4"}) {
    model(std::string("V view (resolution_index: ") + index + ")\n");
    EXPECT_EQ(view_resolution_index_of(number_of("V")), 1) << index;
    ASSERT_EQ(message("V", "update_view"), 0);
    EXPECT_DOUBLE_EQ(stream().accuracy, accuracy) << index;
  }
  model("V view (resolution_index: 2.5)\n");  // halves away from zero
  EXPECT_EQ(view_resolution_index_of(number_of("V")), 3);
}

TEST_F(ViewTest, PlotSizeOfEmptyAndHugeScenes) {
  model("P coor_sys_plot ()\nV view (objects: sequence(ref(P)))\n");
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
  EXPECT_DOUBLE_EQ(stream().plot_size, 1.0);
  EXPECT_DOUBLE_EQ(stream().accuracy, basic::nice_number(0.01));
  model("far coor_sys (origin: struct(x: 3e6 m, y: 4e6 m, z: 0 m))\nnear coor_sys ()\n");
  ASSERT_EQ(message("V", "update_view"), 0);
  EXPECT_DOUBLE_EQ(stream().plot_size, 1e6);
}

TEST_F(ViewTest, DeletedObjectTakesItsNamedPlotObjectOutOfTheViews) {
  model("cs1 coor_sys ()\ncs2 coor_sys ()\n"
        "P coor_sys_plot (objects: sequence(ref(cs1), ref(cs2)))\n"
        "Q coor_sys_plot ()\n"
        "R coor_sys_plot (objects: sequence(ref(cs2)))\n"
        "V view (objects: sequence(ref(P), ref(Q)))\n");
  objman::om_delete_object("cs1", false);
  EXPECT_FALSE(exists("P"));
  EXPECT_TRUE(exists("Q"));  // draws all coordinate systems
  EXPECT_TRUE(exists("R"));  // no view shows it
  EXPECT_EQ(objects_of("V"), (std::vector<std::string>{"Q"}));
  ASSERT_EQ(message("V", "update_view"), 0) << log_text();
}

TEST_F(ViewTest, CopyOverAnObjectAlsoTellsTheViews) {
  model("cs1 coor_sys ()\ncs2 coor_sys ()\nP coor_sys_plot (objects: sequence(ref(cs1)))\n"
        "Q coor_sys_plot ()\nV view (objects: sequence(ref(P), ref(Q)))\n");
  objman::om_copy_object("cs2", "cs1 /Y");
  EXPECT_FALSE(exists("P"));
  EXPECT_EQ(objects_of("V"), (std::vector<std::string>{"Q"}));
}

// A rename onto a ghost copies the object, moves its referrers to the copy and
// deletes the source; the views are told before that delete, when no plot
// object lists the source any more: the plot object follows the new name.
TEST_F(ViewTest, RenameOntoAGhostKeepsThePlotObjectOnTheNewName) {
  model("cs1 coor_sys ()\nP coor_sys_plot (objects: sequence(ref(cs1)))\n"
        "W coor_sys_plot (objects: sequence(ref(later)))\n"
        "Q coor_sys_plot ()\nV view (objects: sequence(ref(P), ref(Q)))\n");
  int ghost = 0;
  ASSERT_EQ(objman::om_get_no("later", ghost), -1);
  objman::om_rename_object("cs1", "later");
  ASSERT_TRUE(exists("later")) << log_text();
  EXPECT_FALSE(exists("cs1"));
  EXPECT_TRUE(exists("W"));
  int slot = 0;
  const objplot::PlotObjectRecord* p = objplot::obj_plot_record_of(number_of("P"), slot);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(core::trim(p->member_names.at(0)), "later");
  EXPECT_EQ(objects_of("V"), (std::vector<std::string>{"P", "Q"}));
}

TEST_F(ViewTest, OutsideFrontEndModeDeletesLeaveTheViews) {
  front_end(false);
  model("cs1 coor_sys ()\nP coor_sys_plot (objects: sequence(ref(cs1)))\n"
        "Q coor_sys_plot ()\nV view (objects: sequence(ref(P), ref(Q)))\n");
  objman::om_delete_object("cs1", false);
  EXPECT_TRUE(exists("P"));
  EXPECT_EQ(objects_of("V"), (std::vector<std::string>{"P", "Q"}));
}

TEST_F(ViewTest, DeletingAViewDeletesItsMembers) {
  model("cs1 coor_sys ()\nP coor_sys_plot ()\nQ coor_sys_plot ()\n"
        "V view (objects: sequence(ref(P), ref(Q)))\n");
  EXPECT_EQ(view_count(), 1);
  ASSERT_EQ(send("V", "delete"), 0) << log_text();
  EXPECT_FALSE(exists("V"));
  EXPECT_FALSE(exists("P"));
  EXPECT_FALSE(exists("Q"));
  EXPECT_EQ(view_count(), 0);
}

TEST_F(ViewTest, GhostMemberFailsEveryUpdate) {
  model("cs1 coor_sys ()\nP coor_sys_plot ()\nQ coor_sys_plot ()\n"
        "V view (objects: sequence(ref(P), ref(Q)))\n");
  ASSERT_EQ(send("P", "delete"), 0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(message("V", "update_view"), 0);
    EXPECT_THAT(log_text(), HasSubstr("Invalid object no."));
    EXPECT_FALSE(core::lsi_update_view_in_progress);
  }
  model("V view (objects: sequence(ref(Q)))\n");
  EXPECT_EQ(message("V", "update_view"), 0) << log_text();
}

TEST_F(ViewTest, MissingViewCoordinateSystemIsReportedAndTheUpdateGoesOn) {
  model("cs1 coor_sys ()\nP coor_sys_plot ()\nV view (objects: sequence(ref(P)), coor_sys: ref(nowhere))\n");
  EXPECT_EQ(message("V", "update_view"), 0) << log_text();
  EXPECT_EQ(headers(0), 1);
  EXPECT_THAT(plotting_errors_record(chunks_.chunks),
              HasSubstr("View coordinate system does not exist. Change view settings."));
}

TEST_F(ViewTest, QuestionsAboutAutomaticClasses) {
  model("V view ()\n");
  struct Case {
    const char* command;
    const char* answer;
  } cases[] = {
      {"V is_auto_class (class_name: \"FEED_PLOT\")", "yes"},
      {"V is_auto_class (class_name: \"box_plot\")", "no"},
      {"V auto_class_display_name (class_name: \"plate_plot\")", "Plates"},
      {"V auto_class_display_name (class_name: \"rays_from_point_sources\")", "n/a"},
      {"V auto_class_display_name (class_name: \"field_storage\")", "n/a"},
      {"V auto_class_display_name (class_name: \"output_points_plot\")", "Output points (cuts, grids)"},
  };
  for (const Case& c : cases) {
    chunks_.clear();
    ASSERT_EQ(run_command(c.command), 0) << c.command << log_text();
    ASSERT_EQ(chunks_.buffer.size(), 132u) << c.command;
    EXPECT_EQ(core::trim(std::string(chunks_.buffer.begin(), chunks_.buffer.end())), c.answer)
        << c.command;
  }
  std::string answer;
  chunks_.clear();
  view_is_auto_class_global("Reflector_Plot", answer);
  EXPECT_EQ(answer, "yes");
  EXPECT_EQ(chunks_.buffer.size(), 132u);
  view_is_auto_class_global("", answer);
  EXPECT_EQ(answer, "no");
  // Outside front-end mode the questions are refused.
  front_end(false);
  EXPECT_NE(run_command("V is_auto_class (class_name: \"feed_plot\")"), 0);
  EXPECT_THAT(log_text(), HasSubstr("This function is an internal function"));
  EXPECT_NE(send("V", "update_view"), 0);
}

}  // namespace
}  // namespace vexil::plot::test
