// A run of vexil9 as an ordinary user: the tests run as the superuser, for
// whom every folder may be written, so a folder of mode 555 refuses a new
// file only to another user.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {

// The user id of the ordinary user the runs take (when started as the superuser).
inline constexpr int kOrdinaryUser = 54321;

// Runs vexil9 with the given arguments in cwd, standard input empty, as
// kOrdinaryUser when started as the superuser (else as the caller); killed
// after timeout seconds. cwd must be open to that user (its mode is made 777).
RunResult run_vexil_as_ordinary_user(const std::vector<std::string>& args,
                                     const std::filesystem::path& cwd, double timeout = 60);

}  // namespace vexil::runtest
