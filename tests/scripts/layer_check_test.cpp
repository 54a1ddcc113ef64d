// tests/scripts/layer_check_test.cpp — the include layer check on a small tree
// that has one offence of each kind beside includes that are allowed.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct ScriptRun {
  std::string out;
  int status = -1;
};

ScriptRun run(const std::string& args) {
  const std::string cmd = std::string("bash ") + VEXIL_SOURCE_DIR + "/scripts/layer-check.sh " + args + " 2>&1";
  ScriptRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), buf.size(), p) != nullptr) r.out += buf.data();
  const int raw = pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

const std::string kTree = std::string(VEXIL_TEST_DATA) + "/scripts/data/layers";

// Without a list the script takes the order of the top CMakeLists.txt.
TEST(LayerCheck, ReportsEveryIncludeOfAHigherFolderAndNothingElse) {
  const ScriptRun r = run("--root " + kTree);
  EXPECT_EQ(r.status, 1) << r.out;
  const std::string expected =
      "core/main_probe.cpp:1:#include \"objman/object_manager.hpp\"\n"
      "core/reports.cpp:2:#include \"objman/om_error.hpp\"\n"
      "core/vectors.hpp:1:#include <objio/item_stream.hpp>\n"
      "numlib/quadrature.cpp:2:  #  include \"fieldlib/fft.hpp\"\n"
      "fieldlib/cut_file.hpp:2:#include \"objman/om_error.hpp\"\n"
      "objman/message_routing.cpp:3:#include \"basic/coor_sys.hpp\"\n"
      "basic/surface.cpp:2:#include \"scatterers/rim.hpp\"\n"
      "EDI/sub/File:1:#include \"plot/plot_settings.hpp\"\n"
      "EDI/sub/File:2:#include \"edx/field.hpp\"\n";
  // The offences, in the order of the layers, then the one summary line.
  ASSERT_GT(r.out.size(), expected.size()) << r.out;
  EXPECT_EQ(r.out.substr(0, expected.size()), expected) << r.out;
  EXPECT_NE(r.out.find("layer-check: includes of a higher folder"), std::string::npos) << r.out;
  // A file of core named like the program's start-up is checked like any
  // other. Allowed: the program's own top folder (app/) including every
  // folder, the objman/objio pair, lower folders, system headers,
  // commented-out lines and files that are no sources.
  for (const char* fine : {"main_program", "objio/reader", "classdef/idl_tables", "notes.txt", "surface.hpp"})
    EXPECT_EQ(r.out.find(fine), std::string::npos) << fine;
}

TEST(LayerCheck, AnOrderGivenOnTheCommandLineDecides) {
  // With fieldlib below numlib the numlib offence goes away; with objman and
  // objio as two layers, objio's include of objman becomes one.
  const ScriptRun r = run("--root " + kTree + " core classdef fieldlib numlib objio objman basic");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.find("numlib/quadrature.cpp"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("objio/reader.cpp:1:#include \"objman/obj_table.hpp\""), std::string::npos) << r.out;
  // Folders missing from the order are not checked, nor are includes of them.
  EXPECT_EQ(r.out.find("EDI/"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("scatterers"), std::string::npos) << r.out;

  const ScriptRun clean = run("--root " + kTree + "/classdef classdef");
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out, "");
}

}  // namespace
