// bench/class_registry.hpp — the registry as a benchmark that reads objects
// needs it: the program's class definitions parsed, the registry's report and
// object-file hooks installed, the class modules it names registered, and the
// result file's lines dropped (the kernel's start-up does all of it).
#pragma once
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "objio/common_messages.hpp"
#include "objman/class_modules.hpp"
#include "objman/om_error.hpp"

namespace vexil::bench {

// False when the class definitions do not parse.
inline bool set_up_class_registry(
    std::initializer_list<std::pair<const char*, objman::ClassMessageRoutine>> modules) {
  const std::string source = __FILE__;
  std::ifstream in(source.substr(0, source.rfind("/bench/")) + "/data/vexil.idl");
  std::stringstream text;
  text << in.rdbuf();
  objman::om_install_report_hooks();
  objio::objio_install_object_io_hooks();
  for (const auto& [root, routine] : modules) objman::om_register_class_module(root, routine);
  if (classdef::idl_parse_string(text.str()) != 0) return false;
  core::lsi_set_result_stream(nullptr);
  return true;
}

}  // namespace vexil::bench
