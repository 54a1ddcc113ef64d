#include "basic/surface.hpp"
#include "objman/object_manager.hpp"
