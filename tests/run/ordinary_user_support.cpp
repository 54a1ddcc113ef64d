// A run of vexil9 as an ordinary user.
#include "run/ordinary_user_support.hpp"

#include <grp.h>
#include <unistd.h>

namespace vexil::runtest {

namespace fs = std::filesystem;

RunResult run_vexil_as_ordinary_user(const std::vector<std::string>& args, const fs::path& cwd,
                                     double timeout) {
  fs::permissions(cwd, fs::perms::all);
  // The child drops its rights after its streams and folder are set.
  Child child(vexil9_exe(), args, cwd, "", 0, [] {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0))
      ::_exit(96);
  });
  return child.finish(timeout);
}

}  // namespace vexil::runtest
