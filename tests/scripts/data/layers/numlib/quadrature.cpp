#include "classdef/idl_query.hpp"
  #  include "fieldlib/fft.hpp"
