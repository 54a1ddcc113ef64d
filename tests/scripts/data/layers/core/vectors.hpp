#include <objio/item_stream.hpp>
// #include "basic/surface.hpp"
#include <vector>
#include "gtest/gtest.h"
