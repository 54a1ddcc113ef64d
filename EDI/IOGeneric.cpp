// EDI/IOGeneric.cpp — back-end registry and the defaults of the abstract back end.
#include "EDI/IOGeneric.hpp"

#include "EDI/IOXML.hpp"

namespace EDI {

// Keeps back-end prototypes in one map, keyed by format name, and looks them up for File. The
// first getIO call runs both init functions, so no format needs registering beforehand; an unknown
// name gives nullptr.
IOGeneric::IOGeneric(const std::string& name) { map()[name] = this; }

int IOGeneric::open(File* file) {
  file_ = file;
  return 0;
}

void IOGeneric::close() {}

std::map<std::string, IOGeneric*>& IOGeneric::map() {
  static std::map<std::string, IOGeneric*> m;
  return m;
}

IOGeneric* IOGeneric::getIO(const std::string& name) {
  static bool initialised = false;
  if (!initialised) {
    IOXML::init();
    IOHDF::init();
    initialised = true;
  }
  auto it = map().find(name);
  return it == map().end() ? nullptr : it->second;
}

IOGeneric* IOHDF::init() {
  static IOHDF prototype("HDF");
  return &prototype;
}

}  // namespace EDI
