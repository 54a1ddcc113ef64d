// Expressions nested up to the documented bound, read from an object file by a
// run whose stack is small (ulimit -s): each is evaluated or refused with the
// nesting error, and the run never ends by a signal.
#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

std::string repeat(const std::string& piece, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += piece;
  return text;
}

class ExpressionStack : public RunFolderTest {
 protected:
  ExpressionStack() : RunFolderTest("expression_stack") {}
  // Reads x = the expression and a check that is read only when x is exactly
  // 26 (otherwise a square root of a negative number), under a stack of kib KiB.
  RunResult read_under_stack(int kib, const std::string& expression) {
    folder_.write("stack.sh", "#!/bin/sh\nulimit -s " + std::to_string(kib) + " || exit 99\nexec \"" +
                                  vexil9_exe() + "\" \"$@\"\n");
    fs::permissions(folder_.file("stack.sh"), fs::perms::owner_all);
    folder_.write("m.kob", "x real_variable (value: \"" + expression +
                               "\")\ncheck real_variable (value: \"sqrt(ref(x)-26)+sqrt(26-ref(x))\")\n");
    folder_.write("run.cmf", "files read all m.kob\nquit\n");
    return run_vexil({"run.cmf"}, folder_.path(), "", 60, folder_.file("stack.sh"));
  }
};

TEST_F(ExpressionStack, DeepExpressionsUnderASmallStackAreEvaluatedOrRefused) {
  struct Form {
    const char* name;
    const char* open;
    const char* close;
    int deepest;  // the deepest nesting the bound allows
  };
  const Form forms[] = {
      {"brackets", "(", ")", 1999},
      {"functions", "abs(", ")", 999},
      {"signs", "-", "", 1998},
      {"sums in brackets", "0+(", ")", 666},
      {"negated brackets", "-(", ")", 666},
  };
  for (const int kib : {256, 512}) {
    for (const Form& f : forms) {
      for (const int levels : {10, f.deepest}) {
        SCOPED_TRACE(std::string(f.name) + ", " + std::to_string(levels) + " levels, stack " +
                     std::to_string(kib) + " KiB");
        const RunResult r = read_under_stack(kib, repeat(f.open, levels) + "26" + repeat(f.close, levels));
        ASSERT_NE(r.exit_status, 99) << "the stack limit could not be set";
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(finding(r), "") << r.out.substr(0, 2000);
        const bool refused =
            contains(r.out, " ERROR: Expression error: nested too deeply in attribute value in object x");
        if (levels == 10 || !refused) {
          // Evaluated, to the right value: the check reads without an error.
          EXPECT_EQ(r.exit_status, 0) << r.out.substr(0, 2000);
          EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(0, 2000);
        } else {
          EXPECT_EQ(r.exit_status, 1) << r.out.substr(0, 2000);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
