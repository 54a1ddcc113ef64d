// app/main_modules.hpp — the one place where the program's layers are joined
// at start-up: the registry installs its object report routine for the lower
// folders, and the class modules register their message routines with the
// registry, in the order of the routing list. Called by the program's start-up
// sequence before the class definitions are used, and by the test programs'
// main. Main thread only.
#pragma once

namespace vexil::app {

// Installs the registry's report routine and registers every class module
// (and its follow-up routines) with the registry.
// Calling it again changes nothing (the first registration of a name wins).
void install_modules();

}  // namespace vexil::app
