// app/start_names.hpp — the checks of the result and log names of the command
// line that are made before either file is opened (and so emptied).
// Main thread only.
#pragma once

namespace vexil::app {

// The result and log files are emptied when the run opens them: a log name
// that leads to the result file, or a name of an existing object file or
// command file, is refused with a FATAL naming it. False after the report.
bool output_files_spare_run_inputs();

}  // namespace vexil::app
