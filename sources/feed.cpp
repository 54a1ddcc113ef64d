// sources/feed.cpp — the feed kind (pattern kinds arrive with the feed definitions).
#include "sources/feed.hpp"

#include "basic/class_support.hpp"

namespace vexil::sources {

struct FeedDefRecord {};
FeedRecord::FeedRecord() = default;
FeedRecord::~FeedRecord() = default;

namespace {
int not_built(int obj_no, const char* tag) {
  basic::report_fatal(obj_no, tag, "The feed kind is not available in this build");
  return 1;
}
}  // namespace

int feed_message(int obj_no, const std::string&, const std::string&, const std::string&) {
  return not_built(obj_no, "FEED_MESSAGE");
}
int feed_create(int obj_no, int) { return not_built(obj_no, "FEED_CREATE"); }
int feed_del(int obj_no, int) { return not_built(obj_no, "FEED_DEL"); }
int feed_set(int obj_no, int, const std::string&) { return not_built(obj_no, "FEED_SET"); }
int feed_check_input(int obj_no) { return not_built(obj_no, "FEED_CHECK_INPUT"); }
int feed_field(int obj_no, int, int, int, std::complex<double>, fieldlib::field_type&) {
  return not_built(obj_no, "FEED_FIELD");
}
void feed_plot_limits(int, bool& found, double*) { found = false; }

}  // namespace vexil::sources
