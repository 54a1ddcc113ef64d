// Path texts of "getpath"/"setpath" classified, the value's answer form, the
// reference rewriting of a rename and the shortening of long file paths.
#include <gtest/gtest.h>

#include <string>

#include "objman/attribute_paths.hpp"
#include "objman/file_access.hpp"
#include "objman/om_copy.hpp"

namespace vexil::objman {
namespace {

TEST(AttributePaths, Classification) {
  struct Case {
    const char* path;
    int kind;
    const char* attribute;
    const char* field;
    int first, second;
    const char* rewritten;  // the path after the colon form is rewritten
  } cases[] = {
      {"axis", 1, "axis", "", -1, -1, "axis"},
      {"refl:axis", 2, "refl", "axis", -1, -1, "refl(axis)"},
      {"refl(axis)", 2, "refl", "axis", -1, -1, "refl(axis)"},
      {"points:3", 3, "points", "", 3, -1, "points(3)"},
      {"points(3)", 3, "points", "", 3, -1, "points(3)"},
      {"points( 3)", 3, "points", "", 3, -1, "points( 3)"},   // a blank after "(" is skipped
      {"points(3 )", 0, "", "", -1, -1, "points(3 )"},        // a blank before ")" is not
      {"rows(2)(x)", 4, "rows", "x", 2, -1, "rows(2)(x)"},
      {"cells(2,3)", 5, "cells", "", 2, 3, "cells(2,3)"},
      {"cells(2 ,3)", 0, "", "", -1, -1, "cells(2 ,3)"},
      {"cells(2,x)", 0, "", "", -1, -1, "cells(2,x)"},
      {"cells(2,3", 0, "", "", -1, -1, "cells(2,3"},
      {"a:b:c", 2, "a", "b:c", -1, -1, "a(b:c)"},             // only the first colon
      {"", 0, "", "", -1, -1, ""},
      {"axis 12.5", 1, "axis", "", -1, -1, "axis 12.5"},
      {"axis (x)", 2, "axis", "x", -1, -1, "axis (x)"},       // a "(" in the value counts
      {"points(0)", 3, "points", "", 0, -1, "points(0)"},     // range checked by the get
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    const AttributePath p = which_type_2(path);
    EXPECT_EQ(p.kind, c.kind) << c.path;
    EXPECT_EQ(path, c.rewritten) << c.path;
    if (p.kind == 0) continue;
    EXPECT_EQ(p.attribute, c.attribute) << c.path;
    EXPECT_EQ(p.field, c.field) << c.path;
    EXPECT_EQ(p.first, c.first) << c.path;
    EXPECT_EQ(p.second, c.second) << c.path;
  }
  // A set reads its value behind the path.
  std::string path = "points(3) 7";
  EXPECT_EQ(which_type_2(path).position, 10);
  path = "size 7";
  EXPECT_EQ(which_type_2(path).position, 5);
}

TEST(AttributePaths, ValueAnswerForm) {
  EXPECT_EQ(e24_14(12.5), "0.12500000000000E+02");
  EXPECT_EQ(e24_14(-0.001), "-0.10000000000000E-02");
  EXPECT_EQ(e24_14(0.0), "0.00000000000000E+00");
}

TEST(RenameReferences, EveryRefOfTheOldNameIsRewritten) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"(base: ref(cs))", "(base: ref(new_cs))"},
      {"(base: REF ( CS ), other: ref(cs2))", "(base: REF (new_cs), other: ref(cs2))"},
      {"(parts: sequence(ref(cs), ref(x), ref(cs)))",
       "(parts: sequence(ref(new_cs), ref(x), ref(new_cs)))"},
      {"(text: \"prefix\", n: 3)", "(text: \"prefix\", n: 3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(om_replace_refs(c.text, "cs", "new_cs"), c.expected);
}

TEST(ReducedFilepath, Shortening) {
  struct Case {
    int maximum;
    const char* path;
    const char* expected;
  } cases[] = {
      {25, "/home/user/projects/model/file.txt", "/home/user/../file.txt"},
      // The callers pass a padded field; a path shorter than the room stays.
      {40, "/home/user/projects/model/file.txt      ", "/home/user/projects/model/file.txt"},
      {10, "averyveryverylongname.txt", "averyver.."},         // no "/": first m-2 and ".."
      {12, "/a_long_directory_name/file_with_long_name.txt", "/a_../file.."},  // first 3, "..", last part, cut with ".."
      {5, "/home/user/projects/file.txt", "/home/user/projects/file.txt"},  // below 6: kept
  };
  for (const Case& c : cases) {
    std::string p = c.path;
    reduced_filepath(c.maximum, p);
    EXPECT_EQ(p.substr(0, p.find_last_not_of(' ') + 1), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace vexil::objman
