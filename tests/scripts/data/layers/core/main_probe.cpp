#include "objman/object_manager.hpp"
