// core/navigator_registry.cpp — the installed navigator queries.
#include "core/navigator_registry.hpp"

namespace vexil::core {
namespace {
NavigatorRegistry installed;
}  // namespace

void navigator_registry_set(const NavigatorRegistry& registry) { installed = registry; }
const NavigatorRegistry& navigator_registry() { return installed; }

}  // namespace vexil::core
