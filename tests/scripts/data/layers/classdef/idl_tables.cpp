#include "core/cps.hpp"
#include "classdef/idl_query.hpp"
