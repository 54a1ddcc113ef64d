// The example session of docs/front-end.md, run as it stands: the script is
// taken from the page between its marker lines, run with python3 against the
// built vexil9 on a loopback port, and what it prints must be the output the
// page shows. So the page and the program cannot drift apart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The body of the fenced block that follows the line `marker` in the page, up
// to its closing fence; "" when the marker or a fence is missing.
std::string fenced_block_after(const std::string& page, const std::string& marker) {
  const size_t at = page.find("\n" + marker + "\n");
  if (at == std::string::npos) return "";
  const size_t open = page.find("```", at);
  if (open == std::string::npos) return "";
  const size_t body = page.find('\n', open);
  if (body == std::string::npos) return "";
  const size_t close = page.find("\n```", body);
  if (close == std::string::npos) return "";
  return page.substr(body + 1, close - body);
}

class FrontEndDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vexil9_built());
    page_ = read_file(fs::path(VEXIL_SOURCE_DIR) / "docs" / "front-end.md");
    ASSERT_FALSE(page_.empty()) << "docs/front-end.md not found";
  }
  std::string page_;
  RunFolder folder_{"front_end_docs"};
};

// The page marks the script and its output, each closed by an end marker.
TEST_F(FrontEndDocs, ThePageMarksTheScriptAndItsOutput) {
  for (const char* marker :
       {"<!-- example session: script -->", "<!-- example session: end of script -->",
        "<!-- example session: output -->", "<!-- example session: end of output -->"}) {
    EXPECT_TRUE(contains(page_, std::string("\n") + marker + "\n")) << marker;
  }
  const std::string script = fenced_block_after(page_, "<!-- example session: script -->");
  EXPECT_TRUE(contains(script, "background")) << script;
  EXPECT_TRUE(contains(script, "127.0.0.1")) << script;  // loopback only
  const std::string shown = fenced_block_after(page_, "<!-- example session: output -->");
  EXPECT_FALSE(shown.empty());
  // The session shows the answers a front end must decode: a listing's data,
  // a failed read's lines followed by its record, the class definitions and
  // the navigator's tree.
  for (const char* answer : {"'browse objects' -> 'objects', items: 2",
                             "    File name:nosuch.kob\n    then data: 'The kob-file has not been read!', ''",
                             "'idl all_classes' -> '<Kalmo_IDL>", "'navigate project' -> 2 branches",
                             // a block word opens its level, quit is refused there, a blank climbs
                             "'browse' -> 'ok'\n'objects' -> 'objects', items: 2",
                             "'quit' -> 'error', then 35 bytes\n    ERROR: Command error >QUIT<\n'' -> 'ok'\n",
                             // data_mode, the class table and cui_mode: one ok each
                             "'data_mode' -> 'ok'\n'set_navigator' -> 'ok'\n'cui_mode' -> 'ok'\n'navigate project'",
                             // two messages in one write: one answer, the next answer is hello's,
                             // and the first of the two was carried out
                             "two messages in one write -> 'ok'\n'hello' -> 'error', then 36 bytes\n"
                             "    ERROR: Command error >HELLO<\n'browse class coor_sys' -> 'coor_sys', items: 2\n"
                             "    'cs'\n    'cs2'\n"})
    EXPECT_TRUE(contains(shown, answer)) << answer;
  // The class definitions end with the root class, which the class-definition
  // file has no class line for: one class more than the file's.
  std::istringstream idl(read_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.idl"));
  int class_lines = 0;
  for (std::string line; std::getline(idl, line);) class_lines += line.rfind("class ", 0) == 0;
  const std::string last = "    " + std::to_string(class_lines + 1) + " classes, the last '<Class Name=\"root\" Parent=\"root\">'\n";
  EXPECT_TRUE(contains(shown, "'idl all_classes' -> '<Kalmo_IDL>")) << shown;
  EXPECT_TRUE(contains(shown, last)) << last;
  std::string prose;  // the page with each run of white space one blank
  for (const char c : page_)
    if (c != ' ' && c != '\n')
      prose += c;
    else if (!prose.empty() && prose.back() != ' ')
      prose += ' ';
  EXPECT_TRUE(contains(prose, "the document has " + std::to_string(class_lines + 1) + " classes, the file " +
                                  std::to_string(class_lines)))
      << class_lines;
  // The script sends the two messages in one write, as a front end that writes ahead would.
  EXPECT_TRUE(contains(script, "channel.sendall(frame(\"command object cs2 create coor_sys\") + frame(\"browse objects\"))"))
      << script;
}

TEST_F(FrontEndDocs, TheExampleSessionPrintsWhatThePageShows) {
  const std::string python = program_in_path("python3");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed: the page's script is a Python 3 program";
  const std::string script = fenced_block_after(page_, "<!-- example session: script -->");
  const std::string shown = fenced_block_after(page_, "<!-- example session: output -->");
  ASSERT_FALSE(script.empty());
  ASSERT_FALSE(shown.empty());
  // The definition files in a folder of their own, which the first message
  // names; the working folder holds none.
  fs::create_directory(folder_.path() / "defs");
  for (const char* f : {"vexil.cmd", "vexil.idl"})
    folder_.write(std::string("defs/") + f, read_file(fs::path(VEXIL_SOURCE_DIR) / "data" / f));
  folder_.write("frontend.py", script);
  const RunResult r = run_vexil({"frontend.py", vexil9_exe(), folder_.file("defs")}, folder_.path(), "",
                                120, python);
  ASSERT_FALSE(r.timed_out) << r.out << r.err;
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.out, shown) << r.err;
  // What the page says of the run's files: the log of a background run holds
  // the messages and the end, not the command lines; no summary is made.
  const std::string log = folder_.read("vexil.log");
  EXPECT_TRUE(contains(log, "ERROR: Command error >HELLO<")) << log;
  EXPECT_TRUE(contains(log, "ERROR: Command error >QUIT<")) << log;
  // The record of the failed read goes to the front end as data, not to the log.
  EXPECT_TRUE(contains(log, "ERROR: KOB file does not exist!")) << log;
  EXPECT_FALSE(contains(log, "The kob-file has not been read!")) << log;
  EXPECT_TRUE(contains(log, "INFO: 1 WARNING ENCOUNTERED.")) << log;
  EXPECT_TRUE(contains(log, "Program stopped at")) << log;
  EXPECT_FALSE(contains(log, "VEXIL>")) << log;
  EXPECT_TRUE(contains(folder_.read("vexil.out"), "Program stopped at"));
  for (const auto& e : fs::directory_iterator(folder_.path()))
    EXPECT_NE(e.path().extension(), ".xml") << e.path();
}

}  // namespace
}  // namespace vexil::runtest
