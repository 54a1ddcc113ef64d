// Tests of the compute submission: active commands queued as command-file lines
// in order, names given by the user, general commands, commands named on the
// compute line, nothing to compute, and stored lines no command file may hold.
#include "objman/compute_submission.hpp"

#include "cmf_fixture.hpp"
#include "objio/attribute_setters.hpp"
#include "objman/cmf_reader.hpp"

namespace vexil::objman::cmftest {
namespace {

class ComputeTest : public CmfTest {
 protected:
  void load(const std::string& text) {
    core::kal_lsi_fatal_remove();
    ASSERT_EQ(om_readcmf(write("in.cmf", text)), 0) << messages();
    core::kal_lsi_fatal_remove();
  }
};

TEST_F(ComputeTest, ActiveCommandsInOrder) {
  make("po1", "po");
  load("COMMAND OBJECT po1 get_currents (accuracy : 0.5) cur\n"
       "//COMMAND OBJECT po1 get_currents () idle\n"
       "COMMAND OBJECT cs2 create coor_sys\n");
  ASSERT_EQ(om_intern_submit(" "), 0) << messages();
  const std::vector<std::string> lines = queued();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 32), "COMMAND OBJECT po1 get_currents ");
  EXPECT_TRUE(has(lines[0], "accuracy"));
  EXPECT_EQ(lines[0].substr(lines[0].size() - 5), ") cur") << lines[0];
  EXPECT_EQ(lines[1], "COMMAND OBJECT cs2 create coor_sys");
  // The queued line is a command-file line the reader takes as the same command.
  const CmfLine back = find_command_type(lines[0]);
  EXPECT_EQ(back.kind, CmfKind::class_command);
  EXPECT_EQ(back.name, "cur");
}

TEST_F(ComputeTest, NamedCommandsInTheOrderWritten) {
  load("COMMAND OBJECT cut1 get_field ()\n"
       "COMMAND OBJECT cs2 delete\n"
       "COMMAND OBJECT cs3 create coor_sys c3\n");
  ASSERT_EQ(om_intern_submit("Cmd_2 unknown Cmd_1 Cmd_2"), 0);
  EXPECT_EQ(queued(), (std::vector<std::string>{"COMMAND OBJECT cs2 delete  ",
                                                "COMMAND OBJECT cut1 get_field ()",
                                                "COMMAND OBJECT cs2 delete  "}));
  // A create named by the user is queued without its name.
  ASSERT_EQ(om_intern_submit("c3"), 0);
  EXPECT_EQ(queued(), std::vector<std::string>{"COMMAND OBJECT cs3 create coor_sys"});
}

TEST_F(ComputeTest, GeneralCommands) {
  load("COMMAND DELETEALL () d1\n"
       "FILES READ ALL objects.kob () f1\n"
       "COPY cut1\n");
  ASSERT_EQ(om_intern_submit(" "), 0);
  EXPECT_EQ(queued(), (std::vector<std::string>{"COMMAND DELETEALL () d1",
                                                "FILES READ ALL objects.kob ()", "COPY cut1"}));
}

TEST_F(ComputeTest, NothingToCompute) {
  EXPECT_EQ(om_intern_submit(" "), 1);
  EXPECT_TRUE(has(messages(), "No commands found!"));
  load("//COMMAND OBJECT cut1 get_field ()\n//COMMAND OBJECT cut1 get_field ()\n");
  EXPECT_EQ(om_intern_submit(" "), 1);
  EXPECT_TRUE(queued().empty());
}

// A general command's stored line is queued only when it is a kind of line a
// command file holds; a line changed into anything else is not run.
TEST_F(ComputeTest, OnlyCommandFileKindsAreQueued) {
  load("COMMAND DELETEALL () d1\nCOMMAND OBJECT cut1 get_field () g1\n");
  objio::object_structure* tree = function_tree(command("d1"));
  ASSERT_NE(tree, nullptr);
  for (const char* line : {"QUIT", "COMPUTE", "customize width 200", "system rm -rf x"}) {
    SCOPED_TRACE(line);
    int status = 1;
    objio::put_gen_att("d1", *tree, "command_string", 0.0, line, status);
    ASSERT_EQ(status, 0);
    core::kal_lsi_fatal_remove();
    ASSERT_EQ(om_intern_submit(" "), 0);
    EXPECT_EQ(queued(), std::vector<std::string>{"COMMAND OBJECT cut1 get_field () g1"});
    EXPECT_TRUE(has(messages(), "Command d1 is not submitted."));
  }
  // An activated command read as deactivated runs without its mark.
  load("//COMMAND DELETEALL\n");
  om_activate_fnci(1);
  ASSERT_EQ(om_intern_submit(" "), 0);
  EXPECT_EQ(queued(), std::vector<std::string>{"COMMAND DELETEALL"});
}

}  // namespace
}  // namespace vexil::objman::cmftest
