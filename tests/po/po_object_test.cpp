// PO analysis objects and the current class: the attribute "method", the
// references with their echo lines and completeness, the refusal of messages
// and classes, "get_composite_currents" up to the computation, and the
// re-initialisation check on the logical clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/object_files.hpp"
#include "sources/old_generation.hpp"
#include "core/tasks.hpp"
#include "objman/obj_table.hpp"
#include "po/current.hpp"
#include "po/po_object.hpp"
#include "po_support.hpp"

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class PoObjects : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
    terminal();
    result();
  }
};

TEST_F(PoObjects, CreateGivesTheRecordsOfTheirCreation) {
  ASSERT_EQ(load_objects("p po_single_face_scatterer()"), 0) << terminal();
  const CurrentRecord& c = current("p");
  EXPECT_EQ(c.method, kMethodPoPlusPtd);
  EXPECT_EQ(c.scatterer, 0);
  EXPECT_EQ(c.data_kind, 1);
  EXPECT_EQ(c.face_count, 1);
  EXPECT_EQ(c.face_list, std::vector<int>{0});
  EXPECT_EQ(c.currents_file, " ");
  EXPECT_EQ(c.init_time, -2);
  ASSERT_TRUE(c.po_data);
  EXPECT_EQ(c.po_data->po_counts, (std::vector<int>{0, 0}));
  EXPECT_EQ(c.po_data->normal_count, 1);
  EXPECT_TRUE(c.po_data->all_edges);
  EXPECT_EQ(c.po_data->n_ptd_edges, 0);
  EXPECT_FALSE(complete("p"));
  // Delete frees the records and the slot.
  const int slot = slot_of("p");
  EXPECT_EQ(send("p", "delete"), 0) << terminal();
  EXPECT_EQ(current_record_at(slot), nullptr);
}

TEST_F(PoObjects, MethodValues) {
  struct Row {
    const char* value;
    int status;     // objects that failed to load
    int method;     // method code afterwards
    const char* echo;
  } rows[] = {
      {"po", 0, kMethodPo, " Method : po\n"},
      {"PTD", 0, kMethodPtd, " Method : PTD\n"},
      {"PO_PLUS_PTD", 0, kMethodPoPlusPtd, " Method : PO_PLUS_PTD\n"},
      {"Po", 0, kMethodPo, " Method : Po\n"},
      {"\"po plus ptd\"", 1, kMethodPoPlusPtd, " Method : po plus ptd\n"},
      {"gtd", 1, kMethodPoPlusPtd, " Method : gtd\n"},
  };
  int i = 0;
  for (const Row& row : rows) {
    const std::string name = "m" + std::to_string(i++);
    EXPECT_EQ(load_objects(name + " po_single_face_scatterer(frequency: ref(f10), scatterer: ref(refl), method: " +
                           row.value + ")"),
              row.status)
        << row.value;
    EXPECT_EQ(current(name).method, row.method) << row.value;
    EXPECT_THAT(result(), HasSubstr(row.echo)) << row.value;
    const std::string t = terminal();
    if (row.status != 0) {
      EXPECT_THAT(t, HasSubstr("Invalid specification of attribute method")) << row.value;
      EXPECT_FALSE(complete(name)) << row.value;
    } else {
      EXPECT_THAT(t, Not(HasSubstr("ERROR"))) << row.value << t;
      EXPECT_TRUE(complete(name)) << row.value;
    }
  }
}

TEST_F(PoObjects, ScattererAloneIsIncompleteAndALaterFrequencyCompletesIt) {
  new_currents = false;
  ASSERT_EQ(load_objects("p po_single_face_scatterer(scatterer: ref(refl))"), 0) << terminal();
  EXPECT_THAT(terminal(), Not(HasSubstr("ERROR")));
  EXPECT_FALSE(complete("p"));
  EXPECT_FALSE(new_currents);
  std::string out = result();
  EXPECT_THAT(out, HasSubstr(" Scatterer : refl\n"));
  EXPECT_THAT(out, Not(HasSubstr(" Frequency : ")));
  ASSERT_EQ(load_objects("p po_single_face_scatterer(frequency: ref(F10))"), 0) << terminal();
  EXPECT_TRUE(complete("p"));
  EXPECT_TRUE(new_currents);
  out = result();
  EXPECT_THAT(out, HasSubstr(" Frequency : F10\n"));  // the name in the case of the input
  EXPECT_EQ(current("p").scatterer, number_of("refl"));
  EXPECT_EQ(source("p").frequency, number_of("f10"));
}

TEST_F(PoObjects, UnknownReferencesBecomeGhostsAndCount) {
  ASSERT_EQ(load_objects("p po_single_face_scatterer(frequency: ref(later_freq), scatterer: ref(later_scat))"), 0)
      << terminal();
  int n = 0;
  EXPECT_EQ(objman::om_get_no("later_scat", n), -1);  // a ghost entry
  EXPECT_EQ(current("p").scatterer, n);
  EXPECT_TRUE(complete("p"));
}

TEST_F(PoObjects, EveryMessageWordIsRefused) {
  ASSERT_EQ(load_objects("p po_single_face_scatterer(frequency: ref(f10), scatterer: ref(refl))"), 0);
  terminal();
  for (const char* word : {"get_field", "plot", "get_ray_field", "anything"}) {
    EXPECT_EQ(send("p", word), 1) << word;
    EXPECT_THAT(terminal(), HasSubstr("Illegal message")) << word;
  }
  // The po kind's own routine, called for a class that is not an object class of PO.
  EXPECT_EQ(po_message(number_of("p"), "p", "po", "x"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal class name"));
}

TEST_F(PoObjects, LevelFourClassesWithoutAModuleAreNotCreated) {
  EXPECT_EQ(load_objects("lens po_lens()"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal class name"));
  int n = 0;
  EXPECT_EQ(objman::om_get_no("lens", n), 1);  // nothing left behind
  EXPECT_EQ(load_objects("bare po()"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal class name"));
}

TEST_F(PoObjects, CompositeCurrentsListTheSourcesAndRun) {
  ASSERT_EQ(load_objects("pw plane_wave(frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)\n"
                         "pw2 plane_wave(frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)\n"
                         "p po_single_face_scatterer(frequency: ref(f10), scatterer: ref(refl), method: po)"),
            0)
      << terminal();
  terminal();
  result();
  // No grid counts yet: the run warns and writes an empty face block.
  EXPECT_EQ(run_command("p get_composite_currents(source: sequence(ref(pw2), ref(pw)))"), 0) << terminal();
  const std::string out = result();
  const auto first = out.find(" Source : pw2\n");
  const auto second = out.find(" Source : pw\n");
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_LT(first, second);
  EXPECT_THAT(out, HasSubstr(" Spill-over: not defined, no power hits the scatterer"));
  EXPECT_THAT(terminal(), HasSubstr("No currents calculated (The number of PO/PTD points is zero)."));
  // The only scatterer is the object's own and there is no cut or grid: no test points.
  EXPECT_EQ(run_command("p get_currents(source: sequence(ref(pw)))"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Test points, i.e. Field Storage or Scatterer objects, must be defined."));
}

TEST_F(PoObjects, CompositeCurrentsStopAtAMissingSource) {
  ASSERT_EQ(load_objects("pw plane_wave(frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)\n"
                         "p po_single_face_scatterer(frequency: ref(f10), scatterer: ref(refl))"),
            0);
  terminal();
  result();
  // The name exists only as a ghost of the argument check, never as an object.
  EXPECT_EQ(run_command("p get_composite_currents(source: sequence(ref(pw), ref(nowhere)))"), 1);
  const std::string out = result();
  EXPECT_THAT(out, HasSubstr(" Source : pw\n"));
  EXPECT_THAT(out, Not(HasSubstr(" Source : nowhere")));
}

TEST_F(PoObjects, InitialisationOnlyAfterAChangeOfWhatTheObjectReferences) {
  ASSERT_EQ(load_objects("p po_single_face_scatterer(frequency: ref(f10), scatterer: ref(refl))"), 0);
  const int p = number_of("p");
  result();
  ASSERT_EQ(current_init(p), 0) << terminal();
  EXPECT_EQ(count_of(result(), "Initialization"), 1);
  const int first_time = current("p").init_time;
  EXPECT_GE(first_time, 0);
  // Other objects change: nothing that p references did.
  ASSERT_EQ(load_objects("other coor_sys(origin: struct(x: 1 m, y: 0 m, z: 0 m))"), 0);
  ASSERT_EQ(current_init(p), 0);
  EXPECT_EQ(count_of(result(), "Initialization"), 0);
  EXPECT_EQ(current("p").init_time, first_time);
  // The reflector's surface changes: two levels down the references.
  ASSERT_EQ(load_objects("dish paraboloid(focal_length: 2 m)"), 0) << terminal();
  ASSERT_EQ(current_init(p), 0);
  EXPECT_EQ(count_of(result(), "Initialization"), 1);
  EXPECT_GT(current("p").init_time, first_time);
}

TEST_F(PoObjects, ScatterersOfAPoObject) {
  ASSERT_EQ(load_objects("p po_single_face_scatterer(frequency: ref(f10), scatterer: ref(refl))"), 0);
  std::vector<int> list;
  ASSERT_EQ(current_scatterers(number_of("p"), list), 0) << terminal();
  EXPECT_EQ(list, std::vector<int>{number_of("refl")});
  EXPECT_EQ(current_scatterers(number_of("refl"), list), 1);
  EXPECT_THAT(terminal(), HasSubstr("does not exist"));
}

}  // namespace
}  // namespace vexil::po::test

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;

// Object files that name PO objects by the old class name "standard_po".
class OldGenerationPo : public PoObjects {
 protected:
  void SetUp() override {
    PoObjects::SetUp();
    file_ = std::filesystem::temp_directory_path() / ("old_po_" + std::to_string(::getpid()) + ".kob");
  }
  void TearDown() override {
    std::filesystem::remove(file_);
    PoObjects::TearDown();
  }
  int read(const std::string& text) {
    std::ofstream(file_) << text;
    return objman::om_readall(file_.string());
  }
  static bool on_list(const std::string& name) {
    bool answer = false;
    sources::vexil8_patch_2(2, number_of(name), " ", "check", &answer);
    return answer;
  }
  std::filesystem::path file_;
};

TEST_F(OldGenerationPo, MethodIsRefusedUnderTheOldClassName) {
  ASSERT_EQ(read("old standard_po (frequency: ref(f10), scatterer: ref(refl), method: po)\n"), 0) << terminal();
  const std::string t = terminal();
  const char* lines[] = {"Illegal attribute 'method' in the VEXIL8-class 'standard_po'.",
                         "The attribute can only be used in the new class 'po_single_face_scatterer'.",
                         "ACTION:", "Remove the attribute from the kob-file, OR",  // shown trimmed
                         "update the class name in the kob-file."};
  std::size_t at = 0;
  for (const char* line : lines) {
    const std::size_t found = t.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << t;
    at = found;
  }
  EXPECT_EQ(current("old").method, kMethodPoPlusPtd);  // the refused value was not taken
  EXPECT_FALSE(complete("old"));
  EXPECT_FALSE(on_list("old"));  // the list lives only while the file is read
}

// Without "method" the object is complete and gets the method derived from its
// point counts, none yet: po_plus_ptd; the same object under the new name keeps
// its own method and no derived attribute.
TEST_F(OldGenerationPo, MethodIsDerivedForTheOldClassNameOnly) {
  ASSERT_EQ(read("old standard_po (frequency: ref(f10), scatterer: ref(refl))\n"
                 "new po_single_face_scatterer (frequency: ref(f10), scatterer: ref(refl), method: po)\n"),
            0)
      << terminal();
  EXPECT_THAT(terminal(), Not(HasSubstr("ERROR")));
  EXPECT_TRUE(complete("old"));
  EXPECT_EQ(current("old").method, kMethodPoPlusPtd);
  double unused = 0.0;
  std::string method;
  ASSERT_EQ(objio::get_gen_att(source("old").attributes, "method", unused, method, 32), 0);
  EXPECT_EQ(core::trim(method), "po_plus_ptd");
  EXPECT_TRUE(complete("new"));
  EXPECT_EQ(current("new").method, kMethodPo);
  EXPECT_FALSE(on_list("old"));
}

// A read that fails still clears the list: a later file that names the same
// object under the new class is not taken for an old one.
TEST_F(OldGenerationPo, FailedReadClearsTheList) {
  const int first_new = objman::om_max_obj_index() + 1;  // b, then old
  EXPECT_EQ(read("b babinet_po ()\nold standard_po (frequency: ref(f10), scatterer: ref(refl))\n"
                 "twice coor_sys ()\ntwice coor_sys ()\n"),
            1);
  EXPECT_THAT(terminal(), HasSubstr("The kob-file has not been read!"));
  for (int n : {first_new, first_new + 1}) {
    bool answer = true;
    sources::vexil8_patch_2(2, n, " ", "check", &answer);
    EXPECT_FALSE(answer) << n;
  }
  EXPECT_EQ(read("old po_single_face_scatterer (frequency: ref(f10), scatterer: ref(refl), method: ptd)\n"), 0)
      << terminal();
  EXPECT_THAT(terminal(), Not(HasSubstr("VEXIL8-class")));
  EXPECT_EQ(current("old").method, kMethodPtd);
}

}  // namespace
}  // namespace vexil::po::test
