// app/start_names.cpp — refusal of result and log names that would destroy a
// file of the run or its model.
#include "app/start_names.hpp"

#include <sys/stat.h>

#include <string>

#include "core/command_interface.hpp"
#include "core/cps.hpp"
#include "core/file_kind.hpp"
#include "core/messages.hpp"
#include "core/output_names.hpp"
#include "core/run_state.hpp"

namespace vexil::app {

bool output_files_spare_run_inputs() {
  const std::string result = core::trim(core::lsi_result_file_p), log = core::trim(core::lsi_file_p);
  // A device or pipe (/dev/null for both) takes both streams and loses nothing.
  struct stat st{};
  const bool special = ::stat(result.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  if (!special && core::same_file_name(log, result)) {
    core::kal_lsi_send("MAIN", "FATAL", "Log file " + log + " is the result file " + result);
    return false;
  }
  const struct {
    const std::string& name;
    const char* what;
  } outputs[] = {{result, "Result file "}, {log, "Log file "}};
  for (const auto& o : outputs) {
    const int kind = core::kal_file_run_input_kind(o.name, core::cui_command_file_p());
    const char* found = kind == core::kFileKindObjectFile    ? " is an object file"
                        : kind == core::kFileKindCommandFile ? " is a command file"
                                                             : nullptr;
    if (found == nullptr) continue;
    core::kal_lsi_send("MAIN", "FATAL", o.what + o.name + found);
    return false;
  }
  return true;
}

}  // namespace vexil::app
