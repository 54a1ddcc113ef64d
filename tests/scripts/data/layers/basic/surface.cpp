#include "objman/obj_table.hpp"
#include "scatterers/rim.hpp"
