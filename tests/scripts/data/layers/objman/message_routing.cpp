#include "objio/attribute_tree.hpp"
#include "fieldlib/cut_file.hpp"
#include "basic/coor_sys.hpp"
