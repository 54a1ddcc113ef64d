#include "objman/obj_table.hpp"
