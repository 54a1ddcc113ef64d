// plot/display_list.cpp — display-list calls outside a view update.
#include "plot/display_list.hpp"

#include "core/messages.hpp"
#include "core/run_state.hpp"

namespace vexil::plot {

bool display_list_skip(int /*obj_no*/, bool /*repeat_check*/) { return false; }

bool display_list_up2date(const std::vector<int>& /*keys*/, int& status) {
  status = 0;
  return false;
}

void display_list_caused_error(int& status) {
  if (!core::lsi_update_view_in_progress) {
    status = 1;
    return;
  }
  errors_in_view = true;
  core::kal_lsi_fatal_remove();
  status = 0;
}

void display_list_raise_error() {
  errors_in_view = true;
  if (core::lsi_update_view_in_progress) core::kal_lsi_fatal_remove();
}

void display_list_mark_derived_as_invalid(const std::vector<int>& /*keys*/, int& status) {
  status = 0;
}

}  // namespace vexil::plot
