// Comments inside an object's brackets survive FILES WRITE ALL: the written
// file holds each of them, reads back without a message and, written again,
// gives the same file; a copy of the object carries them too.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

class ObjectFileComments : public RunFolderTest {
 protected:
  ObjectFileComments() : RunFolderTest("object_file_comments") {}

  // Reads in.kob, writes it as first.kob, reads that and writes it as second.kob.
  void write_twice(const std::string& model, const std::string& extra = "") {
    folder_.write("in.kob", model);
    folder_.write("one.cmf", "FILES READ ALL in.kob\n" + extra + "FILES WRITE ALL first.kob\nQUIT\n");
    folder_.write("two.cmf", "FILES READ ALL first.kob\nFILES WRITE ALL second.kob\nQUIT\n");
    const RunResult one = run_vexil({"one.cmf"}, folder_.path());
    EXPECT_EQ(one.exit_status, 0) << one.out;
    EXPECT_EQ(finding(one), "") << one.out;
    first_out_ = one.out;
    const RunResult two = run_vexil({"two.cmf"}, folder_.path());
    EXPECT_EQ(two.exit_status, 0) << two.out;
    EXPECT_FALSE(contains(two.out, "ERROR")) << two.out;
    second_out_ = two.out;
  }
  std::string first_out_, second_out_;
};

TEST_F(ObjectFileComments, CommentAfterTheLastAttributeStaysOnItsLine) {
  write_twice("a coor_sys ( origin : struct(x: 1 m, y: 0 m, z: 0 m) // kept?\n)\n");
  const std::string first = folder_.read("first.kob");
  EXPECT_EQ(first,
            "a  coor_sys  \n"
            "(\n"
            "  origin           : struct(x: 1.0 m, y: 0.0 m, z: 0.0 m)// kept?\n"
            ")\n"
            " \n");
  EXPECT_EQ(folder_.read("second.kob"), first);
}

TEST_F(ObjectFileComments, EveryCommentInsideTheBracketsIsWrittenBack) {
  const std::string model =
      "g coor_sys ( // after the opening bracket\n"
      "  origin : struct(x: 1 m, // inside a struct\n"
      "                  y: 0 m, z: 0 m), // middle, comma before\n"
      "  x_axis : struct(x: 0, y: 1, z: 0) // middle, comma after\n"
      "  , y_axis : struct(x: -1, y: 0, z: 0)\n"
      "// own line before the bracket\n"
      ")\n"
      "h coor_sys ( origin : struct(x: 2 m, y: 0 m, z: 0 m),\n"
      "  base : ref(g) // after a reference\n"
      ")\n"
      "d coor_sys ( origin : struct(x: 0 m, y: 0 m, z: 0 m) // on a default value\n"
      ")\n"
      "f frequency ( frequency_list : sequence(1 GHz, // inside a sequence\n"
      "   2 GHz, 3 GHz // last element\n"
      "   ) /* block */ )\n"
      "k coor_sys ( colour : 7, // after a foreign attribute\n"
      "  origin : struct(x: 3 m, y: 0 m, z: 0 m), tint : sequence(1, 2) // last, foreign\n"
      ")\n";
  write_twice(model, "COPY g g2\n");
  const std::string first = folder_.read("first.kob");
  // Those of g stand twice: g's copy g2 carries them.
  const std::pair<const char*, int> comments[] = {
      {"// after the opening bracket", 2}, {"// inside a struct", 2}, {"// middle, comma before", 2},
      {"// middle, comma after", 2},       {"// own line before the bracket", 2},
      {"// after a reference", 1},         {"// on a default value", 1},
      {"// inside a sequence", 1},         {"// last element", 1},
      {"/* block */", 1},                  {"// after a foreign attribute", 1},
      {"// last, foreign", 1}};
  for (const auto& [comment, times] : comments)
    EXPECT_EQ(count_of(first, comment), times) << comment << "\n" << first;
  EXPECT_TRUE(contains(first, "  base             : ref(g)// after a reference\n")) << first;
  EXPECT_TRUE(contains(first, "  y_axis           : struct(x: -1.0, y: 0.0, z: 0.0)\n"
                              "// own line before the bracket\n)\n"))
      << first;
  EXPECT_EQ(folder_.read("second.kob"), first);
  // Only the foreign attributes are reported (the summary and one line each), both times.
  EXPECT_FALSE(contains(first_out_, "ERROR")) << first_out_;
  EXPECT_EQ(count_of(first_out_, "WARNING NO."), 3) << first_out_;
  EXPECT_EQ(count_of(second_out_, "WARNING NO."), 3) << second_out_;
}

}  // namespace
}  // namespace vexil::runtest
