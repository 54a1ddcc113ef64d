// app/main_loop.cpp — the main command loop of vexil9 and its built-in
// commands and blocks. Every block mirrors a nesting word of the command tree
// and reads words until the blank word that closes it.
#include <string>

#include "classdef/idl_xml.hpp"
#include "core/command_interface.hpp"
#include "core/cps.hpp"
#include "core/file_kind.hpp"
#include "core/machine.hpp"
#include "app/main_data_mode.hpp"
#include "app/main_program.hpp"
#include "core/messages.hpp"
#include "core/navigator.hpp"
#include "core/chan_interface.hpp"
#include "core/output_file_summary.hpp"
#include "core/output_names.hpp"
#include "core/run_state.hpp"
#include "core/own_files.hpp"
#include "core/tasks.hpp"
#include "objman/file_access.hpp"
#include "objman/object_manager.hpp"
#include "plot/view.hpp"

namespace vexil::app {
namespace {

// Next command word, lower case and trimmed ("" for the blank word).
std::string next_word() {
  core::kal_cui_manager();
  return core::to_lower(core::trim(core::cui_command()));
}

std::string argument_text() { return core::trim(core::cui_next_command_p()); }

void om(const std::string& request) { objman::object_manager(request, argument_text()); }

// A sub-block mapping words to object-manager requests.
struct WordRequest {
  const char* word;
  const char* request;
};
template <size_t N>
void request_block(const WordRequest (&table)[N]) {
  for (std::string w = next_word(); !w.empty(); w = next_word()) {
    for (const WordRequest& e : table)
      if (w == e.word) om(e.request);
  }
}

// A FATAL ends a run whose commands come from a command-input file; at the
// terminal and in front-end mode the run goes on.
bool fatal_ends_run() {
  return core::kal_lsi_fatal_issued() && !core::lsi_background && core::cui_file_open;
}

// A FATAL leaves the block at once only when it ends the run: at the terminal
// the block stays open, as the command interface's level does, so that the
// lines typed after it are carried out and not taken as top-level words.
void prg_command() {
  static const char* const requests[] = {"object",       "function",     "reorder_functions",
                                         "deleteall",    "prefixdelete", "create_plot_objects"};
  for (std::string w = next_word(); !w.empty(); w = next_word()) {
    for (const char* r : requests)
      if (w == r) om(r);
    if (fatal_ends_run()) return;
  }
}

void prg_files() {
  static const WordRequest read[] = {
      {"object", "readobject"}, {"all", "readall"}, {"prefixall", "readprefixall"}, {"cmf", "readcmf"}};
  static const WordRequest write[] = {
      {"object", "writeobject"},  {"add_object", "writeobject_add"}, {"all", "writeall"},
      {"prefixall", "writeprefixall"}, {"submit_all", "writeall_submit"}, {"cmf", "writecmf"},
      {"cmf_all", "writecmf_all"}, {"submit_cmf", "writecmf_submit"}, {"temp", "writetemp"}};
  static const WordRequest import[] = {{"object", "importobject"}, {"cmf", "appendcmf"}};
  for (std::string w = next_word(); !w.empty(); w = next_word()) {
    if (w == "read") request_block(read);
    else if (w == "write") request_block(write);
    else if (w == "import") request_block(import);
    else if (w == "listall") om("listall");
    else if (w == "type") core::prg_file_type(argument_text());
  }
}

void prg_browse() {
  static const WordRequest top[] = {
      {"class", "browseclass"},         {"ghosts", "browseghost"},
      {"ghosts_class", "browseghost_class"}, {"incomplete", "browseincmpl"},
      {"objects", "browseobject"},      {"changed", "browse_changed"},
      {"changed_since", "browse_changed_since"}, {"changed_functions", "browse_changed_functions"},
      {"number", "browse_number"},      {"name", "browse_name"},
      {"foreign", "browse_foreign"}};
  static const WordRequest references[] = {{"to", "browserefs_to"}, {"from", "browserefs_from"}};
  static const WordRequest real[] = {{"class", "browse_real_class"}, {"objects", "browse_real_object"}};
  static const WordRequest functions[] = {
      {"all", "browsefunction"},        {"class", "browsefunctionclass"},
      {"active", "browsefunctionactive"}, {"incomplete", "browsefunctionincmpl"},
      {"references", "browsefunctionrefs"}};
  for (std::string w = next_word(); !w.empty(); w = next_word()) {
    if (w == "references") {
      request_block(references);
    } else if (w == "real") {
      request_block(real);
    } else if (w == "functions") {
      for (std::string f = next_word(); !f.empty(); f = next_word()) {
        bool known = false;
        for (const WordRequest& e : functions)
          if (f == e.word) {
            om(e.request);
            known = true;
          }
        if (!known) om("browsefunctn");
      }
    } else {
      for (const WordRequest& e : top)
        if (w == e.word) om(e.request);
    }
  }
}

void prg_query() {
  for (std::string w = next_word(); !w.empty(); w = next_word()) {
    if (w == "uninitialized") {
      request_block({{"attributes", "query"}, {"vexil_time", "time_query"}});
    } else if (w == "vexil_time") {
      om("time_query");
    }
  }
}

void prg_show() {
  for (std::string w = next_word(); !w.empty(); w = next_word()) {
    if (w != "file_access") continue;
    for (std::string f = next_word(); !f.empty(); f = next_word()) {
      if (f == "object") objman::om_show_file_access(argument_text());
      else if (f == "all_objects") objman::om_show_all_files_used(true, false);
      else if (f == "commands") objman::om_show_all_files_used(false, true);
      else if (f == "files_all") objman::om_show_all_files_used(true, true);
    }
  }
}

// Each request word of the block goes to the navigator; its records are the
// answer in front-end mode and are dropped in a console run.
void prg_navigate() {
  for (std::string w = next_word(); !w.empty(); w = next_word()) {
    if (w != "project" && w != "frames" && w != "oc_status_set" && w != "oc_status_get") continue;
    std::string out;
    bool answer = false;
    core::navigator(w, w == "oc_status_set" ? core::cui_next_command_p() : std::string(), out, answer);
    if (!core::lsi_background || out.empty()) continue;
    if (!answer) {
      // The acknowledgement follows the records in the same message.
      out += core::fixed_text("ok", 132);
    }
    core::chan_write(core::chan_number, out.data(), static_cast<std::int64_t>(out.size()));
    core::chan_waiting_data = true;
  }
}

void prg_idl() {
  for (std::string w = next_word(); !w.empty(); w = next_word()) {
    if (w == "class_structure")
      classdef::idl_xml_class_get(argument_text());
    else if (w == "all_classes")
      classdef::idl_xml_all_classes(program_run().file_stem);
    else if (w == "is_auto_view_class") {
      std::string answer;
      plot::view_is_auto_class_global(argument_text(), answer);
    }
  }
}

void config_info(const std::string& text) { core::kal_lsi_send("PRG_CONFIG", "INFORMATION", text); }

void prg_config() {
  const ProgramRun& run = program_run();
  core::lsi_threshold_screen = -1;
  for (std::string w = next_word(); !w.empty(); w = next_word()) {
    if (w == "show") {
      for (std::string s = next_word(); !s.empty(); s = next_word()) {
        if (s == "idl_file") config_info(run.idl_file);
        else if (s == "cmd_file") config_info(core::cui_command_file_p());
        else if (s == "cfg_file") {
          core::lsi_level = 3;
          core::kal_lsi_send("PRG_CONFIG", " ", "vexil9w.cfg");
        } else if (s == "start_cmf_file") config_info(core::cui_file_p);
        else if (s == "length_of_names") config_info("Max. length of object names is 132");
        else if (s == "platform_dep") config_info("Directory separation character: /");
        else if (s == "log_file") config_info(core::lsi_file_p);
        else if (s == "out_file") config_info(core::lsi_result_file_p);
        else if (s == "kob_file") config_info(core::lsi_kob_file_p);
        else if (s == "program_name") config_info(core::trim(run.program_name));
        else if (s == "program_version") config_info(get_version());
      }
    } else if (w == "set") {
      for (std::string s = next_word(); !s.empty(); s = next_word()) {
      }
    }
  }
  core::lsi_threshold_screen = 1;
}

void compute() {
  core::lsi_cui_compute = true;
  core::lsi_break_issued = false;
  core::time_set_ext_command_chs(" ");
  om("compute");
  if (!core::kal_lsi_fatal_issued()) {
    core::task_increment();
    core::task_increment_enabled = false;
    core::task_message_enabled = false;
  }
}

// Runs the rest of the line through the shell; false when it failed, and the
// run ends. The reason goes to the screen, the result file and the log; in
// front-end mode the command's answer, a FATAL holding it, goes out now, as
// no later exchange would answer it.
bool system_command() {
  ProgramRun& run = program_run();
  const std::string command = core::trim(core::cui_next_command());
  core::kal_system_command(command, run.run_status);
  if (run.run_status == 0) return true;
  const std::string line = "Could not execute system command: " + command;
  if (core::lsi_background) {
    core::error_trace_only = false;  // an earlier FATAL's trace must not hide this line
    core::kal_lsi_send("VEXIL", "STOP", line);  // the answer's line, and the log's
    core::kal_lsi_send_and_flush();
  } else {
    core::write_screen(line);
    core::write_lsi(line);
  }
  core::write_log(line);
  return false;
}

// "write_output_file_summary": the summary starts anew under the given name;
// a name of one of the run's own files, of what is not a regular file or of
// a file that may not be written is refused and the summary goes on as it was.
void write_summary_to(const std::string& name) {
  std::string refused;
  if (core::check_summary_file(name, refused) != 0) {
    core::kal_lsi_send("WRITE_OUTPUT_FILE_SUMMARY", "FATAL", refused);
    return;
  }
  int status = 0;
  core::init_custom_output_file_summary(name, status);
}

}  // namespace

void main_command_loop() {
  while (true) {
    const std::string w = next_word();
    bool end = false;
    if (w == "command") prg_command();
    else if (w == "files") prg_files();
    else if (w == "browse") prg_browse();
    else if (w == "query") prg_query();
    else if (w == "data_mode") {
      if (core::lsi_background)
        prg_data_mode();
      else
        core::kal_lsi_send("VEXIL", "WARNING", "Data mode not valid in Console or Batch execution");
    } else if (w == "cui_mode") {
    } else if (w == "customize") core::kal_cui_customize();
    else if (w == "prg_config") prg_config();
    else if (w == "show") prg_show();
    else if (w == "copy") om("copy");
    else if (w == "navigate") prg_navigate();
    else if (w == "idl") prg_idl();
    else if (w == "compute" || w == "calculate") compute();
    else if (w == "system") end = !system_command();
    else if (w == "write_output_file_summary") write_summary_to(argument_text());
    else if (w == "disable_output_file_summary") core::disable_output_file_summary();
    else if (w == "prompt") core::cui_set_prompt_cuifile_eof(true);
    else if (core::cui_word_ends_run(w)) end = true;

    core::error_trace_only = false;
    // The temporary files the signal handler would delete.
    core::signal_sync_temp_files();
    if (end || core::cui_input_exhausted()) return;
    if (fatal_ends_run()) return;
  }
}

}  // namespace vexil::app
