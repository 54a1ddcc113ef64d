#include "core/messages.hpp"
#include "objman/om_error.hpp"
