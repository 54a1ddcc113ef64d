// A command that meets a deleted object names the object it refers to, at the
// prompt and over the front-end channel: an argument naming an object that is
// gone, a plot whose part is a ghost, plot settings whose coordinate system is
// a ghost. And the prompt's ghost check is for commands that compute: a
// command without arguments (write) is carried out, a ghost named only by the
// arguments refuses the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/answer_sink.hpp"
#include "run/fake_front_end.hpp"
#include "run/front_end_session.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

const char* const kGhostRefusal = "No calculations - one of the objects needed is missing (ghost)!";
const char* const kGoneRefusal = "No calculations - one of the objects needed does not exist!";
const char* const kPlot =
    "COMMAND OBJECT xyz_file get_xyz_plot (plot_objects: sequence(ref(dish_plot), "
    "ref(feed_drawing), ref(axes)))";

// Plot settings with a coordinate system of their own.
const char* const kPlotSettingsWithBase =
    "plot_cs  coor_sys\n(\n  origin : struct(x: 0 m, y: 0 m, z: 1 m),\n  base : ref(global_cs)\n)\n"
    "cs_file  plot_settings\n(\n  file_name : \"cs.xyz\",\n  coor_sys : ref(plot_cs)\n)\n";

class RefusalsNameObjects : public RunFolderTest {
 protected:
  RefusalsNameObjects() : RunFolderTest("refusals_name_objects") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    const fs::path source(VEXIL_SOURCE_DIR);
    for (const char* name : {"example.kob", "plot.kob"})
      fs::copy_file(source / "examples" / name, folder_.path() / name);
    for (const char* name : {"vexil.cmd", "vexil.idl"})
      fs::copy_file(source / "data" / name, folder_.path() / name,
                    fs::copy_options::overwrite_existing);
    folder_.write("base.kob", kPlotSettingsWithBase);
  }
  // The prompt's output of the model read, one delete, the command, and QUIT.
  // Without the plots nothing but the analyses names the feed.
  std::string at_prompt(const std::string& deleted, const std::string& command,
                        bool with_plots = true) {
    const std::string input =
        std::string("FILES READ ALL example.kob\n") +
        (with_plots ? "FILES READ ALL plot.kob\nFILES READ ALL base.kob\n" : "") +
        "COMMAND OBJECT " + deleted + " delete\n" + command + "\nQUIT\n";
    const RunResult r = run_vexil({}, folder_.path(), input, 120);
    EXPECT_FALSE(r.timed_out);
    return r.out;
  }
};

struct Case {
  const char* what;
  bool with_plots;
  const char* deleted;
  const char* command;
  std::vector<std::string> lines;  // on the screen, in this order, each whole
};

// Each refusal names the missing object and what needs it; none leaves an
// empty name (the "><" of a temporary function that a prompt never makes).
TEST_F(RefusalsNameObjects, AtThePrompt) {
  const Case cases[] = {
      {"an argument naming an object deleted and named by nothing else", false, "feed",
       "COMMAND OBJECT dish_po_ptd get_currents (source: sequence(ref(feed)))",
       {" ERROR: Object feed does not exist!\n", std::string(" ERROR: ") + kGoneRefusal + "\n",
        " The missing object is feed which is needed by\n", " the get_currents command\n"}},
      {"the same, a named command", false, "feed",
       "COMMAND OBJECT dish_po_ptd get_currents (source: sequence(ref(feed))) my_currents",
       {" ERROR: Failed to create temporary function >my_currents<\n",
        " The missing object is feed which is needed by\n",
        " the get_currents command my_currents\n"}},
      {"an argument naming a deleted object that the plots still name", true, "feed",
       "COMMAND OBJECT feed_pattern get_field (source: sequence(ref(feed)))",
       {std::string(" ERROR: ") + kGhostRefusal + "\n",
        " The missing object is feed which is needed by\n", " the get_field command\n"}},
      {"a plot whose reflector's rim was deleted", true, "dish_rim", kPlot,
       {" ERROR: Error message due to ghost object dish_rim\n", " Illegal class.\n"}},
      {"a plot whose reflector's surface was deleted", true, "dish_surface", kPlot,
       {" ERROR: Error message due to ghost object dish_surface\n"}},
      {"plot settings whose coordinate system was deleted", true, "plot_cs",
       "COMMAND OBJECT cs_file get_xyz_plot (plot_objects: sequence(ref(feed_drawing)))",
       {" ERROR: Message from object cs_file:\n",
        " Not able to set coordinate base in object: cs_file (coor_sys plot_cs is missing)\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = at_prompt(c.deleted, c.command, c.with_plots);
    size_t at = 0;
    for (const std::string& line : c.lines) {
      const size_t found = out.find(line, at);
      ASSERT_NE(found, std::string::npos) << line << "\n" << out;
      at = found + line.size();
    }
    EXPECT_FALSE(contains(out, "><")) << out;
    EXPECT_FALSE(contains(out, "An internal error has occured")) << out;
  }
}

// A plot's ghost is warned about before the plot, naming it and the command
// (plot settings are not refused for a ghost: the rest of the plot is drawn).
TEST_F(RefusalsNameObjects, PlotWarnsOfItsGhostInTheLog) {
  at_prompt("dish_rim", kPlot);
  const std::string log = folder_.read("vexil.log");
  EXPECT_TRUE(contains(log, "WARNING: Ghost object found!")) << log;
  EXPECT_TRUE(contains(log, "The ghost object is dish_rim which is needed by")) << log;
  EXPECT_TRUE(contains(log, "the get_xyz_plot command")) << log;
}

// The prompt's check for deleted objects is for commands with arguments: a
// write of an object whose rim was deleted prints the object.
TEST_F(RefusalsNameObjects, CommandWithoutArgumentsIsCarriedOut) {
  const std::string out = at_prompt("dish_rim", "COMMAND OBJECT dish write");
  EXPECT_FALSE(contains(out, kGhostRefusal)) << out;
  EXPECT_TRUE(contains(out, "dish  reflector\n")) << out;
  EXPECT_TRUE(contains(out, ":ref(dish_rim)")) << out;
}

// Over the channel the refusal's answer carries the same lines.
TEST_F(RefusalsNameObjects, OverTheChannel) {
  struct ChannelCase {
    const char* what;
    std::vector<const char*> files;
    const char* deleted;
    const char* command;
    std::vector<std::string> lines;  // the answer's lines, in order, among others
  };
  const ChannelCase cases[] = {
      {"an argument naming a deleted object", {"example.kob"}, "feed",
       "command object dish_po_ptd get_currents (source: sequence(ref(feed)))",
       {std::string("ERROR: ") + kGoneRefusal, "The missing object is feed which is needed by",
        "the get_currents command"}},
      {"an argument naming a ghost", {"example.kob", "plot.kob"}, "feed",
       "command object feed_pattern get_field (source: sequence(ref(feed)))",
       {std::string("ERROR: ") + kGhostRefusal, "The missing object is feed which is needed by",
        "the get_field command"}},
  };
  for (const ChannelCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFrontEnd fe;
    const std::unique_ptr<Child> child = start_front_end_session(fe, folder_.path());
    ASSERT_NE(child, nullptr);
    bool ok = false;
    for (const char* file : c.files) {
      fe.message("files read all " + folder_.file(file));
      const std::vector<char> read = fe.answer(ok);
      ASSERT_TRUE(ok);
      EXPECT_NE(core::decode_message_answer(read).header, "error");
    }
    fe.message(std::string("command object ") + c.deleted + " delete");
    EXPECT_EQ(fe.text_answer(), record("ok"));
    fe.message(c.command);
    const core::DecodedAnswer refused = core::decode_message_answer(fe.answer(ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(refused.header, "error");
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      const auto found = std::find(refused.lines.begin() + static_cast<long>(at),
                                   refused.lines.end(), line);
      ASSERT_NE(found, refused.lines.end()) << line << "\n" << testing::PrintToString(refused.lines);
      at = static_cast<std::size_t>(found - refused.lines.begin()) + 1;
    }
    for (const std::string& line : refused.lines) EXPECT_FALSE(contains(line, "><")) << line;
    fe.message("quit");
    EXPECT_EQ(fe.text_answer(), record("ok"));
    const RunResult r = child->finish(60);
    EXPECT_FALSE(r.timed_out);
  }
}

}  // namespace
}  // namespace vexil::runtest
