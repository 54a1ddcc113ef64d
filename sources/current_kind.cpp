// sources/current_kind.cpp — the installed routines of the current kind.
#include "sources/current_kind.hpp"

namespace vexil::sources {

namespace {
CurrentKindRoutines installed;
}

void source_install_current_kind(const CurrentKindRoutines& routines) { installed = routines; }
const CurrentKindRoutines& current_kind() { return installed; }

}  // namespace vexil::sources
