#include "numlib/read_numbers.hpp"
#include "objman/om_error.hpp"
