// Plot-object base class: defaults of a new plot object, plot status words,
// the "objects" list with "all", a class without a module, and the record
// table's slots.
#include "objplot/obj_plot.hpp"

#include <gmock/gmock.h>

#include "objman/obj_table.hpp"
#include "plot/plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ObjPlot : public PlotTest {
 protected:
  // Goes from name to object number to record on each call, so a test sees the record as it stands
  // after its latest load. The slot is dropped here; tests that need it ask for it themselves.
  objplot::PlotObjectRecord* record(const std::string& name) {
    int slot = 0;
    return objplot::obj_plot_record_of(number_of(name), slot);
  }
  bool complete(const std::string& name) {
    bool flag = false;
    objman::om_is_complete(number_of(name), flag);
    return flag;
  }
};

TEST_F(ObjPlot, NewPlotObjectDrawsAllOfItsKind) {
  ASSERT_EQ(load_objects("p coor_sys_plot ()"), 0);
  const auto* r = record("p");
  ASSERT_NE(r, nullptr);
  EXPECT_THAT(r->member_names, ElementsAre("all"));
  EXPECT_TRUE(r->all_objects);
  EXPECT_TRUE(r->plot_status);
  EXPECT_TRUE(complete("p"));
  // Starting at 5 means the later check for 0 passes only if the call itself writes the status.
  int status = 5;
  EXPECT_TRUE(objplot::obj_plot_all_ref(number_of("p"), status));
  EXPECT_EQ(status, 0);
}

TEST_F(ObjPlot, PlotStatusWords) {
  struct Case {
    const char* input;
    // Expected both as a zero return from the load and as the completeness of the object
    // afterwards.
    bool accepted;
    bool status;          // stored plot status: true for "on"
    double axis_length;   // the class's own attribute of the same input
  };
  // The refused word "yes" leaves plot_status at its default of true, and axis_length reads 0.0
  // although the same input gives 4 m: a refused status also keeps the class's own attribute from
  // being stored.
  const Case cases[] = {{"plot_status: \"OFF\", axis_length: 2 m", true, false, 2.0},
                        {"plot_status: \"On\", axis_length: 3 m", true, true, 3.0},
                        {"plot_status: \"yes\", axis_length: 4 m", false, true, 0.0}};
  int k = 0;
  for (const Case& c : cases) {
    // A fresh object per case (p1, p2, p3) keeps values of one case out of the next, so the true
    // expected for p3 is the default and not the "On" given to p2.
    const std::string name = "p" + std::to_string(++k);
    EXPECT_EQ(load_objects(name + " coor_sys_plot (" + c.input + ")") == 0, c.accepted) << c.input;
    const auto* r = record(name);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->plot_status, c.status);
    EXPECT_EQ(r->coor_sys_plot->axis_length, c.axis_length);
    EXPECT_EQ(complete(name), c.accepted);
  }
  EXPECT_THAT(log_text(), HasSubstr("Wrong plot status definition"));
  EXPECT_THAT(result_text(), HasSubstr("  Plot status is : OFF\n"));

  // The automatic load plot keeps its plot status.
  ASSERT_EQ(load_objects("load_plot coor_sys_plot (plot_status: \"off\")"), 0);
  EXPECT_TRUE(record("load_plot")->plot_status);
}

TEST_F(ObjPlot, OffDrawsAndMeasuresNothing) {
  ASSERT_EQ(load_objects("c coor_sys ()\n"
                         "p coor_sys_plot (plot_status: \"off\")\n"
                         "s plot_settings (file_name: \"" + open_plot_file() + "\")"),
            0);
  // The fixture's own handle on the file is closed before the command writes to the same path.
  close_plot_file();
  ASSERT_EQ(run_command("s get_xyz_plot ()"), 0) << log_text();
  // The header line alone remains: p covers all coordinate systems by default and c exists, yet
  // nothing of c is drawn.
  EXPECT_EQ(lines_of(read_text_file(plot_path)), std::vector<std::string>{"KALMO-XYZ_PLOT-V2.0"});
  // Both outputs start at values the checks reject, so the call has to set them even when it
  // measures nothing.
  bool found = true;
  objplot::PlotBox box{};
  int status = 5;
  int slot = 0;
  objplot::obj_plot_record_of(number_of("p"), slot);
  objplot::obj_plot_limits("coor_sys_plot", slot, found, box, status);
  EXPECT_FALSE(found);
  EXPECT_EQ(status, 0);
}

TEST_F(ObjPlot, ObjectsLists) {
  ASSERT_EQ(load_objects("csys_a coor_sys ()\ncsys_b coor_sys ()"), 0);
  struct Case {
    const char* objects;
    std::vector<std::string> members;
    bool all;
    const char* echo;
  };
  // "all" is matched in any case and stored in lower case. Anywhere in the list it replaces the
  // other names, so three references become one member. Without it the input order is kept: csys_b
  // comes first although csys_a was created first.
  const Case cases[] = {
      {"ref(ALL)", {"all"}, true, "    No.  Plot objects\n     1   all\n"},
      {"ref(csys_a), ref(all), ref(csys_b)", {"all"}, true, "    No.  Plot objects\n     1   all\n"},
      {"ref(csys_b), ref(csys_a)", {"csys_b", "csys_a"}, false,
       "    No.  Plot objects\n     1   csys_b\n     2   csys_a\n"},
  };
  int k = 0;
  for (const Case& c : cases) {
    result_text();
    const std::string name = "p" + std::to_string(++k);
    ASSERT_EQ(load_objects(name + " coor_sys_plot (objects: sequence(" + c.objects + "))"), 0)
        << log_text();
    const auto* r = record(name);
    EXPECT_EQ(r->member_names, c.members);
    EXPECT_EQ(r->member_count, static_cast<int>(c.members.size()));
    EXPECT_EQ(r->all_objects, c.all);
    EXPECT_THAT(result_text(), HasSubstr(c.echo));
  }
}

TEST_F(ObjPlot, ClassWithoutModuleLeavesNothingBehind) {
  EXPECT_NE(load_objects("bp box_plot ()"), 0);
  EXPECT_THAT(log_text(), HasSubstr("Class name not found"));
  // Number 0 means the name is not in the object table, and the count of 0 below shows that no
  // unnamed entry stayed either.
  EXPECT_EQ(number_of("bp"), 0);
  EXPECT_EQ(objman::om_current_no_obj(), 0);
  ASSERT_EQ(load_objects("p coor_sys_plot ()"), 0);
  int slot = 0;
  objman::om_get_pointer(number_of("p"), slot);
  EXPECT_EQ(slot, 1);  // the refused create gave its slot back
}

TEST_F(ObjPlot, RecordSlotsGrowByTwentyAndAreReused) {
  std::vector<int> slots;
  for (int i = 1; i <= 21; ++i) {
    ASSERT_EQ(load_objects("p" + std::to_string(i) + " coor_sys_plot ()"), 0);
    int slot = 0;
    objman::om_get_pointer(number_of("p" + std::to_string(i)), slot);
    slots.push_back(slot);
    // Objects 1 to 20 fit the first block; the 21st brings the capacity to 40.
    EXPECT_EQ(objplot::obj_plot_max_pointers(), i <= 20 ? 20 : 40);
  }
  // Slots count from 1, so index 0 holds slot 1.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(slots[i], i + 1);
  ASSERT_EQ(send("p5", "delete"), 0);
  EXPECT_EQ(number_of("p5"), 0);
  ASSERT_EQ(load_objects("q coor_sys_plot ()"), 0);
  int slot = 0;
  objman::om_get_pointer(number_of("q"), slot);
  // The slot freed by p5 is taken before the unused slot 22.
  EXPECT_EQ(slot, 5);
}

}  // namespace
}  // namespace vexil::plot::test
