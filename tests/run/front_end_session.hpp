// tests/run/front_end_session.hpp — a run of vexil9 as the back end of the
// fake front end, started and past the first exchange.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/fake_front_end.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {

// vexil9 started in folder against fe, connected and sent the folder (where
// it finds its definition files); nullptr when the folder's message is not
// answered "ok".
inline std::unique_ptr<Child> start_front_end_session(FakeFrontEnd& fe, const std::filesystem::path& folder) {
  auto child = std::make_unique<Child>(
      vexil9_exe(), std::vector<std::string>{"background", "127.0.0.1:" + std::to_string(fe.port())}, folder);
  if (!fe.accept()) return nullptr;
  fe.message(folder.string());
  if (fe.text_answer() != record("ok")) return nullptr;
  return child;
}

}  // namespace vexil::runtest
