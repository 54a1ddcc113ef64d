// app/main_data_mode.cpp — data mode: one front-end request per channel message.
#include "app/main_data_mode.hpp"

#include <cstdint>
#include <vector>

#include "core/answer_sink.hpp"
#include "core/chan_interface.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/navigator_class_list.hpp"
#include "core/run_state.hpp"
#include "objio/object_reader.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"

namespace vexil::app {
namespace {

std::vector<char> body;        // the message as received (kept, grows only)

void fatal(const std::string& text) { core::kal_lsi_send("PRG_DATA_MODE", "FATAL", text); }

// Sends what the buffer holds (message lines, data or "ok") as one message.
void send_reply() {
  core::chan_send(core::chan_number);
  core::kal_lsi_flush();
  core::chan_waiting_data = false;
}

void append_ok() {
  const std::string ok = core::fixed_text("ok", 132);
  core::chan_write(core::chan_number, ok.data(), static_cast<std::int64_t>(ok.size()));
}

// Receives the next message into body; 0, or the FATAL reported and status 1
// (2 when the connection is gone).
int receive() {
  std::int64_t n = 0;
  if (core::chan_wait(core::chan_number, n) != 0) {
    fatal("Error from chan_wait");
    return core::chan_broken() ? 2 : 1;
  }
  std::vector<char> fresh;
  if (core::chan_read(core::chan_number, n, fresh) != 0) {
    fatal("Error from chan_read");
    return core::chan_broken() ? 2 : 1;
  }
  if (fresh.size() > body.size()) body.resize(fresh.size());
  std::copy(fresh.begin(), fresh.end(), body.begin());
  body.resize(fresh.size());
  return 0;
}

// One object or stored-command request: 0 success, 1 failure (reported).
int object_request(const std::string& request, const std::string& message) {
  const size_t underscore = request.find('_');
  if (underscore == std::string::npos || underscore == 0) {
    fatal("Invalid command");
    return 1;
  }
  const std::string verb = request.substr(0, underscore);
  const std::string kind = request.substr(underscore);
  if (verb.compare(0, 3, "set") != 0 && verb.compare(0, 3, "get") != 0 &&
      verb.compare(0, 6, "update") != 0) {
    fatal("Invalid command");
    return 1;
  }
  const bool command = kind == "_function";
  const std::string name = core::trim(message.size() > 132 ? message.substr(132, 132) : std::string());
  int n = 0;
  const int look = command ? objman::om_get_fnci_no(name, n) : objman::om_get_no(name, n);
  if (look != 0) {
    fatal("Object does not exist");
    return 1;
  }
  std::string cls;
  const int got = command ? objman::om_get_fnci_class(n, cls) : objman::om_get_class(n, cls);
  if (got != 0) {
    fatal("Invalid object");
    return 1;
  }
  objio::copy_raw_data(message);
  const char k = command ? 'F' : 'O';
  if (verb == "update") {
    objman::om_time_update_disable();
    const int s = objman::om_message(n, name, cls, "set", k);
    objman::om_time_update_enable();
    if (s != 0) {
      fatal("Could not update object");
      return 1;
    }
    append_ok();
    return 0;
  }
  if (verb == "set") {
    if (objman::om_message(n, name, cls, "set_channel", k) != 0) {
      fatal("Could not send message");
      return 1;
    }
    append_ok();
    return 0;
  }
  if (objman::om_message(n, name, cls, "get_channel", k) != 0) {
    core::chan_reset(core::chan_number);  // no partial data with the report
    core::kal_lsi_flush();
    fatal("Could not get data");
    return 1;
  }
  return 0;
}

}  // namespace

void prg_data_mode() {
  // Entry: a waiting message must be the "break" that opened data mode.
  if (core::chan_peek(core::chan_number, 0) == 0) {
    const int r = receive();
    if (r != 0) {
      send_reply();
      if (r == 2) return;
    } else if (core::fixed_text(std::string(body.begin(), body.end()), 5) != "break") {
      fatal("Error in break command");
      send_reply();
    }
  }
  append_ok();
  send_reply();

  for (;;) {
    const int r = receive();
    if (r != 0) {
      send_reply();
      if (r == 2) return;  // the front end is gone: the main loop's next fetch ends the run
      continue;
    }
    const std::string message(body.begin(), body.end());
    const std::string request = core::trim(core::fixed_text(message, 132));
    int status = 0;
    bool reply = true;
    if (request == "cui_mode") {
      objio::raw_data_clear();
      return;
    } else if (request == "data_mode") {
      // the buffer as it is
    } else if (request == "break") {
      reply = false;
    } else if (request == "set_navigator") {
      core::navigator_class_list_set(message);
      append_ok();
    } else {
      status = object_request(request, message);
    }
    // Front-end data a refused request left behind must not reach the next object read.
    objio::raw_data_clear();
    core::error_trace_only = false;  // each request reports on its own
    if (!reply) continue;
    (void)status;
    send_reply();
  }
}

}  // namespace vexil::app
