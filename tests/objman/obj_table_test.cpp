// Object table: names, states, ghosts and pending entries, growth, the clock.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

using test::RegistryTest;
using test::Terminal;
using test::attr;

// The tests expect absolute numbers, such as 3 for the third object made or a highest index of 0
// after a refused creation, so each one has to start with an empty table.
class ObjTable : public RegistryTest {};

// A match covers the whole name: "main" and "main_reflector2" both give status 1. Blanks after the
// name are ignored as well as those before it.
TEST_F(ObjTable, NameLookupIgnoresCaseAndLeadingBlanks) {
  const int n = make("Main_Reflector", "reflector");
  ASSERT_GT(n, 0);
  struct Row { const char* given; int status; };
  const Row rows[] = {{"Main_Reflector", 0}, {"MAIN_REFLECTOR", 0}, {"main_reflector", 0},
                      {"   mAIN_rEFLECTOR", 0}, {"main_reflector   ", 0}, {"main", 1},
                      {"main_reflector2", 1}};
  for (const Row& r : rows) {
    // Starts at a value no row expects, so a failed look-up must itself write 0 to pass.
    int found = -7;
    EXPECT_EQ(om_get_no(r.given, found), r.status) << r.given;
    EXPECT_EQ(found, r.status == 0 ? n : 0) << r.given;
  }
  std::string name;
  // The number leads back to the spelling used at creation, whatever spelling the look-ups used.
  EXPECT_EQ(om_get_name(n, name), 0);
  EXPECT_EQ(name, "Main_Reflector");
}

// A blank name gives status 0 together with number 0, so status 0 alone does not prove that an
// object was found; the number has to be tested too. Creation under a blank name is refused with
// status 1 and takes no entry.
TEST_F(ObjTable, BlankNamesAreNoObjects) {
  int n = -1;
  EXPECT_EQ(om_get_no("   ", n), 0);
  EXPECT_EQ(n, 0);
  n = -1;
  EXPECT_EQ(om_get_no_create("", n), 0);
  EXPECT_EQ(n, 0);
  Terminal term;
  n = -1;
  EXPECT_EQ(om_new("  ", "reflector", 1, n), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(om_max_obj_index(), 0);
  const std::string out = term.text();
  EXPECT_NE(out.find("Illegal new object name ><"), std::string::npos) << out;
  EXPECT_NE(out.find("- object already exists!"), std::string::npos) << out;
}

// The two spellings differ only in case, and the class differs as well. The refusal returns number
// 0 rather than that of the existing object, whose class stays as it was.
TEST_F(ObjTable, SecondObjectOfTheSameNameIsRefused) {
  const int n = make("R1", "reflector");
  ASSERT_GT(n, 0);
  Terminal term;
  int m = -1;
  EXPECT_EQ(om_new("r1", "coor_sys", 7, m), 1);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(om_max_obj_index(), 1);
  EXPECT_NE(term.text().find("Illegal new object name >r1<"), std::string::npos);
  std::string cls;
  om_get_class(n, cls);
  EXPECT_EQ(cls, "reflector");
}

// Room for 500 entries doubles to 1000 once object 501 is entered. The reference is made before
// the growth, so the test also shows that the lists inside the entries come through it.
TEST_F(ObjTable, GrowthPast500KeepsNumbersNamesAndLists) {
  EXPECT_EQ(om_max_no_objects(), 500);
  const int cs = make("cs_0", "coor_sys");
  const int refl = make("refl_0", "reflector");
  bool legal = false;
  ASSERT_EQ(om_set_reference(refl, attr("reflector", "coor_sys"), "cs_0", legal), 0);
  ASSERT_TRUE(legal);
  // Numbers 1 and 2 are taken by the two objects above, so starting at 3 makes the number in the
  // name equal the object number.
  for (int i = 3; i <= 501; ++i) ASSERT_EQ(make("obj_" + std::to_string(i), "coor_sys"), i);
  EXPECT_EQ(om_max_no_objects(), 1000);
  EXPECT_EQ(om_max_obj_index(), 501);
  EXPECT_EQ(om_current_no_obj(), 501);
  for (int i = 3; i <= 501; ++i) {
    std::string name;
    ASSERT_EQ(om_get_name(i, name), 0);
    ASSERT_EQ(name, "obj_" + std::to_string(i));
  }
  int n = 0;
  EXPECT_EQ(om_get_no("obj_501", n), 0);
  EXPECT_EQ(n, 501);
  // Both ends of the one reference are checked: the reflector lists its target in to_list, and the
  // target lists the reflector in from_list.
  ASSERT_EQ(om_entry(refl)->to_list.size(), 1u);
  EXPECT_EQ(om_entry(refl)->to_list[0].number, cs);
  ASSERT_EQ(om_entry(cs)->from_list.size(), 1u);
  EXPECT_EQ(om_entry(cs)->from_list[0].number, refl);
}

// With a, b and c at 1, 2 and 3, deleting b leaves the highest index at 3. Deleting c then drops
// it straight to 1, because 2 is already free, and the next object gets number 2.
TEST_F(ObjTable, DeletingTheHighestEntriesLowersMaxIndex) {
  const int a = make("a", "coor_sys");
  const int b = make("b", "coor_sys");
  const int c = make("c", "coor_sys");
  ASSERT_EQ(c, 3);
  EXPECT_EQ(om_del(b), 0);
  EXPECT_EQ(om_max_obj_index(), 3);  // a hole below the highest entry stays
  EXPECT_EQ(om_del(c), 0);
  EXPECT_EQ(om_max_obj_index(), a);
  EXPECT_EQ(make("d", "coor_sys"), 2);
  EXPECT_EQ(om_current_no_obj(), 2);
}

// A ghost keeps its number when the object is created, so references to it need no change. A class
// that does not fit is refused, and the ghost then stays as it was.
TEST_F(ObjTable, GhostTakesItsClassOrARelatedOne) {
  struct Row { const char* create_as; int status; const char* class_after; };
  // The ghost is made by a reference that needs a coor_sys.
  const Row rows[] = {{"coor_sys", 0, "coor_sys"},
                      {"coor_sys_euler", 0, "coor_sys_euler"},
                      {"COOR_SYS_EULER", 0, "coor_sys_euler"},
                      {"reflector", 1, "coor_sys"},
                      {"real_variable", 1, "coor_sys"}};
  for (const Row& r : rows) {
    // Each row needs a new ghost, since an accepted row has turned the previous one into an
    // object.
    om_initialize_base();
    core::kal_lsi_fatal_remove();
    const int refl = make("refl", "reflector");
    bool legal = false;
    ASSERT_EQ(om_set_reference(refl, attr("reflector", "coor_sys"), "Frame", legal), 0);
    int ghost = 0;
    // The look-up has three answers: 0 for an object, -1 for a ghost and 1 for an unknown name.
    // With -1 the number is still filled in.
    ASSERT_EQ(om_get_no("frame", ghost), -1);
    int pointer = 0;
    ASSERT_EQ(om_get_pointer2(ghost, pointer), 0);
    EXPECT_EQ(pointer, kStateGhost);
    Terminal term;
    int n = -1;
    EXPECT_EQ(om_new("frame", r.create_as, 42, n), r.status) << r.create_as;
    // Even a refused creation returns the ghost's number here, unlike a clash with an existing
    // object, which returns 0.
    EXPECT_EQ(n, ghost) << r.create_as;
    // The class is stored in the registry's spelling, so COOR_SYS_EULER becomes coor_sys_euler.
    // After a refusal it is still the class the reference asked for.
    std::string cls;
    om_get_class(ghost, cls);
    EXPECT_EQ(cls, r.class_after) << r.create_as;
    EXPECT_EQ(om_object_exists(ghost), r.status == 0) << r.create_as;
    // The reference survives either way.
    ASSERT_EQ(om_entry(refl)->to_list.size(), 1u);
    EXPECT_EQ(om_entry(refl)->to_list[0].number, ghost);
    if (r.status != 0) {
      const std::string out = term.text();
      // The report shows the name as the reference first gave it, "Frame", not the "frame" passed
      // to om_new.
      EXPECT_NE(out.find("Frame referenced as coor_sys"), std::string::npos) << out;
      EXPECT_NE(out.find("can't be created as " + std::string(r.create_as)), std::string::npos)
          << out;
    }
  }
}

// No reference has asked for a class here, so the ghost is "unknown" and may become a source. It
// keeps its number and also its first spelling, "Later", although om_new is given "LATER".
TEST_F(ObjTable, NameOnlyGhostFitsAnyClass) {
  int n = 0;
  ASSERT_EQ(om_get_no_create("Later", n), 0);
  std::string cls;
  om_get_class(n, cls);
  EXPECT_EQ(cls, "unknown");
  EXPECT_EQ(om_get_no("later", n), -1);
  int m = 0;
  EXPECT_EQ(om_new("LATER", "source", 5, m), 0);
  EXPECT_EQ(m, n);
  om_get_class(n, cls);
  EXPECT_EQ(cls, "source");
  std::string name;
  om_get_name(n, name);
  EXPECT_EQ(name, "Later");
}

// Deletion returns 0 although the entry remains: the reflector still points to it, so it turns
// into a ghost under the same number and only leaves the count of objects, which falls from 2 to
// 1.
TEST_F(ObjTable, DeletedObjectStaysAGhostWhileExplicitlyReferenced) {
  const int cs = make("cs", "coor_sys_euler");
  const int refl = make("refl", "reflector");
  bool legal = false;
  ASSERT_EQ(om_set_reference(refl, attr("reflector", "coor_sys"), "cs", legal), 0);
  ASSERT_EQ(om_current_no_obj(), 2);
  EXPECT_EQ(om_del(cs), 0);
  int n = 0;
  EXPECT_EQ(om_get_no("cs", n), -1);
  EXPECT_EQ(n, cs);
  std::string cls;
  om_get_class(cs, cls);
  EXPECT_EQ(cls, "coor_sys");  // the class the remaining reference requires
  EXPECT_EQ(om_current_no_obj(), 1);

  const int before = om_vexil_time();
  Terminal term;
  // This second call meets the ghost, not an object, and is refused as long as the reflector
  // refers to it.
  EXPECT_EQ(om_del(cs), 1);
  EXPECT_EQ(om_vexil_time(), before + 1);  // a refused delete still ticks
  EXPECT_NE(term.text().find("Ghost is referenced - not deleted"), std::string::npos);
  EXPECT_TRUE(om_object_checkedin(cs));

  // Without its last reference the ghost goes.
  om_del_obj_reference(refl, attr("reflector", "coor_sys"), cs);
  EXPECT_FALSE(om_object_checkedin(cs));
  // The ghost had number 1 and the reflector has 2, so the highest index does not move; number 1
  // is now a free hole.
  EXPECT_EQ(om_max_obj_index(), refl);
}

// A pending entry holds a name, number and class but does not yet count as an object. A later
// om_new with an ordinary state completes it under the same number.
TEST_F(ObjTable, PendingEntries) {
  int n = 0;
  ASSERT_EQ(om_new("p", "reflector", kStatePending, n), 0);
  EXPECT_TRUE(om_is_pending(n));
  EXPECT_FALSE(om_object_exists(n));
  EXPECT_EQ(om_current_no_obj(), 0);
  int pointer = 0;
  // A failed request for the pointer leaves the number it was asked about in obj_no_err.
  EXPECT_EQ(om_get_pointer(n, pointer), 1);
  EXPECT_EQ(obj_no_err, n);

  // The same name twice in one file: one report per repeat.
  for (int repeat = 0; repeat < 2; ++repeat) {
    core::kal_lsi_fatal_remove();
    Terminal term;
    int m = -1;
    EXPECT_EQ(om_new("P", "reflector", kStatePending, m), 1);
    const std::string out = term.text();
    EXPECT_NE(out.find("Duplicate object name(s) in file! (e.g. p)"), std::string::npos) << out;
  }
  core::kal_lsi_fatal_remove();
  {
    Terminal term;
    int m = -1;
    // A reference to a pending entry must agree with its class; coor_sys against reflector is
    // refused.
    EXPECT_EQ(om_new("p", "coor_sys", kStateGhost, m), 1);
    EXPECT_NE(term.text().find("Illegal pending update (internal error)"), std::string::npos);
  }
  int m = -1;
  EXPECT_EQ(om_new("p", "reflector", kStateGhost, m), 0);  // same class: nothing changes
  EXPECT_TRUE(om_is_pending(n));

  const int before = om_vexil_time();
  // State 9 is neither pending nor ghost, so this call completes the entry. Only now does the
  // clock tick and the object count rise to 1.
  EXPECT_EQ(om_new("p", "reflector", 9, m), 0);
  EXPECT_EQ(m, n);
  EXPECT_EQ(om_vexil_time(), before + 1);
  EXPECT_EQ(om_get_pointer(n, pointer), 0);
  EXPECT_EQ(pointer, 9);
  EXPECT_EQ(om_current_no_obj(), 1);
  // Creation time is the moment of completion, not the moment the pending entry was made.
  int created = 0;
  EXPECT_EQ(om_get_creation_time(n, created), 0);
  EXPECT_EQ(created, om_vexil_time());
}

// An object of the meta class is refused, while a ghost of that class is accepted, since a
// reference may name the meta class as the one it requires.
TEST_F(ObjTable, MetaClassHasNoObjects) {
  Terminal term;
  int n = -1;
  const std::string long_name(70, 'x');
  EXPECT_EQ(om_new(long_name, "abstract_thing", 3, n), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(om_max_obj_index(), 0);
  const std::string out = term.text();
  EXPECT_NE(out.find("Can't create object of this class"), std::string::npos) << out;
  // Long names are shortened with ".." in columns 62-63 of the 80-column line.
  const std::string expected = "Object " + std::string(54, 'x') + ".." + std::string(14, 'x');
  // "Object " takes 7 columns and 54 letters bring the line to column 61, so the dots fall in 62
  // and 63. The last 14 letters follow, which means 68 of the 70 are shown.
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  // One more x would mean that the tail is longer than 14 letters.
  EXPECT_EQ(out.find(expected + "x"), std::string::npos) << out;
  // A reference may still name an object of a meta class.
  EXPECT_EQ(om_new("thing", "abstract_thing", kStateGhost, n), 0);
  // Number 1 shows that the refused creation above used up no entry.
  EXPECT_EQ(n, 1);
}

// The synonym is resolved before the class is stored, so later queries see only "reflector"; the
// terminal tells the user about the change.
TEST_F(ObjTable, OldClassNameIsReplacedByTheCurrentOne) {
  Terminal term;
  const int n = make("r", "old_reflector");
  ASSERT_GT(n, 0);
  std::string cls;
  om_get_class(n, cls);
  EXPECT_EQ(cls, "reflector");
  EXPECT_NE(term.text().find("New name of class old_reflector is reflector"), std::string::npos);
}

// The clock counts changes, not time. A creation or update first advances it and then stamps the
// object with the new value, as t0 + 1 and t0 + 2 show.
TEST_F(ObjTable, ClockAdvancesOnlyWhereItShould) {
  // Reading the clock twice gives the same value, so the exact differences below are not disturbed
  // by the checks.
  EXPECT_EQ(om_vexil_time(), om_vexil_time());
  const int t0 = om_vexil_time();
  const int a = make("a", "coor_sys");
  EXPECT_EQ(om_vexil_time(), t0 + 1);
  int t = 0;
  om_get_creation_time(a, t);
  EXPECT_EQ(t, t0 + 1);
  EXPECT_EQ(om_set_updtime(a), 0);
  EXPECT_EQ(om_vexil_time(), t0 + 2);
  om_get_updtime_s(a, t);
  EXPECT_EQ(t, t0 + 2);
  // Look-ups and flags leave the clock alone.
  int n = 0;
  om_get_no("a", n);
  om_set_complete(a, true);
  om_mark_as_saved(a);
  EXPECT_EQ(om_vexil_time(), t0 + 2);
  om_time_update_disable();
  // While updates are disabled the call returns 1, and both the clock and the object's stamp stay
  // at t0 + 2.
  EXPECT_EQ(om_set_updtime(a), 1);
  EXPECT_EQ(om_vexil_time(), t0 + 2);
  om_get_updtime_s(a, t);
  EXPECT_EQ(t, t0 + 2);
  om_time_update_enable();
  om_vexil_time_tik();
  EXPECT_EQ(om_vexil_time(), t0 + 3);
  EXPECT_EQ(om_del(a), 0);
  EXPECT_EQ(om_vexil_time(), t0 + 4);
  // A fresh registry keeps the clock.
  om_initialize_base();
  EXPECT_EQ(om_vexil_time(), t0 + 4);
  core::kal_lsi_fatal_remove();
  Terminal term;
  EXPECT_EQ(om_del(a), 1);  // no entry: no tick
  EXPECT_EQ(om_vexil_time(), t0 + 4);
  EXPECT_NE(term.text().find("Object does not exists - internal error"), std::string::npos);
}

// The four numbers cover zero, a negative one, the free number just above the only object, and one
// beyond the initial room for 500.
TEST_F(ObjTable, AccessorsRefuseFreeAndOutOfRangeNumbers) {
  const int a = make("a", "coor_sys");
  for (int n : {0, -1, a + 1, 1000}) {
    std::string name = "keep";
    EXPECT_EQ(om_get_name(n, name), 1) << n;
    // On failure a name is left as the caller had it, while the flags below are set to false. The
    // flags start as true so that this write shows.
    EXPECT_EQ(name, "keep");
    bool flag = true;
    EXPECT_EQ(om_is_complete(n, flag), 1);
    EXPECT_FALSE(flag);
    flag = true;
    EXPECT_EQ(om_is_saved(n, flag), 1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(om_set_complete(n, true), 1);
    EXPECT_EQ(om_set_obj_comment(n, "c"), 1);
    EXPECT_FALSE(om_object_checkedin(n));
  }
  EXPECT_EQ(om_set_obj_comment(a, "first"), 0);
  // A second comment replaces the first; it is not appended.
  EXPECT_EQ(om_set_obj_comment(a, "second"), 0);
  std::string text = "old";
  EXPECT_EQ(om_get_obj_comment(a, text), 0);
  EXPECT_EQ(text, "second");
  bool saved = true;
  // A new object counts as unsaved until it is marked as saved.
  EXPECT_EQ(om_is_saved(a, saved), 0);
  EXPECT_FALSE(saved);
  om_mark_as_saved(a);
  om_is_saved(a, saved);
  EXPECT_TRUE(saved);
  om_mark_as_unsaved(a);
  om_is_saved(a, saved);
  EXPECT_FALSE(saved);
}

// Only existing objects are listed, in rising number; the ghost "g" is left out of both queries.
TEST_F(ObjTable, MembersOfAClass) {
  std::vector<int> list = {-5, -6};
  int count = -1;
  EXPECT_EQ(om_get_members("reflector", list, count), 0);
  EXPECT_EQ(count, 0);
  // The list alone cannot tell that nothing was found; the caller has to go by the count.
  EXPECT_EQ(list, (std::vector<int>{-5, -6}));  // untouched without a match

  const int r1 = make("r1", "reflector");
  make("cs", "coor_sys");
  const int r2 = make("r2", "big_reflector");
  const int r3 = make("r3", "reflector");
  int ghost = 0;
  om_new("g", "reflector", kStateGhost, ghost);

  list = {0, 0, 0, 0, 99};
  EXPECT_EQ(om_get_members("REFLECTOR", list, count), 0);
  EXPECT_EQ(count, 2);
  // Only the first two places are written. The 99 in the fifth place shows that the list is not
  // shortened, so entries past the count mean nothing.
  EXPECT_EQ(list, (std::vector<int>{r1, r3, 0, 0, 99}));  // a longer list is reused
  list.clear();
  // The derived query also takes big_reflector, which the exact query above left out, so the count
  // goes from 2 to 3. An empty list is enlarged to fit.
  EXPECT_EQ(om_get_mem_derived("scatterer", list, count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(list, (std::vector<int>{r1, r2, r3}));
  // Returns the first matching object, or 0 if the class has none.
  EXPECT_EQ(om_any_objects_of_class("Reflector"), r1);
  EXPECT_EQ(om_any_objects_of_class("source"), 0);
}

// Blanks must be ignored in the stored name as well as in the given one; otherwise "  Lead" could
// not be found as "lead", and "Lead" could be entered beside it.
TEST_F(ObjTable, NameEnteredWithLeadingBlanksIsFoundAndStaysUnique) {
  const int n = make("  Lead", "coor_sys");
  ASSERT_GT(n, 0);
  int found = 0;
  EXPECT_EQ(om_get_no("lead", found), 0);
  EXPECT_EQ(found, n);
  EXPECT_EQ(om_get_no("  LEAD", found), 0);
  EXPECT_EQ(found, n);
  int m = -1;
  EXPECT_EQ(om_new("Lead", "coor_sys", 9, m), 1);
  EXPECT_EQ(om_max_obj_index(), 1);
}

// Shared between the hook and the test that installs it, which sets the counter to 0 before use.
int rename_calls = 0;
std::string renamed_to;
int rename_ok(const std::string& cls) {
  ++rename_calls;
  renamed_to = cls;
  return 0;
}
// A result other than 0 tells om_new that the class could not be renamed.
int rename_fails(const std::string&) { return 1; }

// The hook is called when a synonym is replaced and receives the current class name. Its result
// decides whether the object is entered.
TEST_F(ObjTable, ClassRenameFollowsTheItemStream) {
  rename_calls = 0;
  om_set_class_rename_hook(rename_ok);
  EXPECT_GT(make("r1", "old_reflector"), 0);
  EXPECT_EQ(rename_calls, 1);
  EXPECT_EQ(renamed_to, "reflector");
  EXPECT_GT(make("r2", "reflector"), 0);  // no synonym: no call
  EXPECT_EQ(rename_calls, 1);
  // Without an item to replace the object is not entered.
  om_set_class_rename_hook(rename_fails);
  int n = -1;
  EXPECT_EQ(om_new("r3", "old_reflector", 5, n), 1);
  // Still 2: the failing hook stopped r3 before it took an entry.
  EXPECT_EQ(om_max_obj_index(), 2);
  // Takes the hook out again, so that no later creation calls rename_fails.
  om_set_class_rename_hook(nullptr);
}

// The stored unit is reported only while a file is open on it. Closing the file is enough to make
// the getter answer 0, without a call to om_outunit_set.
TEST_F(ObjTable, OutputUnitOnlyWhileItsFileIsOpen) {
  om_outunit_set(0);
  EXPECT_EQ(om_outunit_get(), 0);
  const std::string path = ::testing::TempDir() + "objman_outunit.kob";
  int unit = 0, status = -1;
  core::kal_open_write(path, "FORMATTED", "UNKNOWN", unit, status);
  ASSERT_EQ(status, 0);
  om_outunit_set(unit);
  EXPECT_EQ(om_outunit_get(), unit);
  core::kal_close(unit, true);
  EXPECT_EQ(om_outunit_get(), 0);
  om_outunit_set(0);
}

}  // namespace
}  // namespace vexil::objman
