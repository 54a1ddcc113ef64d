// scatterers/scat_support.cpp — report, echo and class-path helpers of scatterers/.
#include "scatterers/scat_support.hpp"

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/run_state.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/om_error.hpp"

namespace vexil::scatterers {

int scat_fail(int obj_no, const char* tag, const std::string& text, bool internal) {
  objman::error_mess = text;
  if (internal) core::internal_error = true;
  objman::om_error(obj_no, tag, "FATAL", objman::error_mess);
  return 1;
}

void message_object(int obj_no, std::string& name, std::string& cls) {
  name = objman::om_message_name();
  cls = objman::om_message_class();
  if (cls.empty() && obj_no != 0) {
    name = basic::registry_name(obj_no);
    cls = core::to_lower(basic::registry_class(obj_no));
  }
}

std::string echo_number(double v) { return core::trim_right(core::fmt_g(v, 14, 6)); }

int class_path_of(int obj_no, std::vector<std::string>& path) {
  path.clear();
  if (objman::get_object_class_path(obj_no, path) != 0) return 1;
  for (std::string& level : path) level = core::to_lower(core::trim(level));
  return 0;
}

const std::string& level_of(const std::vector<std::string>& path, int n) {
  static const std::string blank;
  return n >= 1 && n <= static_cast<int>(path.size()) ? path[n - 1] : blank;
}

}  // namespace vexil::scatterers
