// app/main_data_mode.hpp — data mode of front-end mode: the front end reads and
// writes object and stored-command data (and hands over its navigator class
// table) in binary requests until it sends "cui_mode".
//
// Main thread only (the channel, the registry and the object reader's raw data).
#pragma once
#include <string>

namespace vexil::app {

void prg_data_mode();

}  // namespace vexil::app
