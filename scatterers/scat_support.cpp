// scatterers/scat_support.cpp — report, echo and class-path helpers of scatterers/.
#include "scatterers/scat_support.hpp"

#include <algorithm>
#include <climits>

#include "basic/class_support.hpp"
#include "core/checked_count.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/run_state.hpp"
#include "fieldlib/gauss_legendre.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::scatterers {

int scat_fail(int obj_no, const char* tag, const std::string& text, bool internal) {
  objman::error_mess = text;
  // The flag has to be up before om_error is called, so that it already holds while the report is
  // made.
  if (internal) core::internal_error = true;
  objman::om_error(obj_no, tag, "FATAL", objman::error_mess);
  return 1;
}

void message_object(int obj_no, std::string& name, std::string& cls) {
  name = objman::om_message_name();
  cls = objman::om_message_class();
  // An empty message class means no message is being routed.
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

int read_reference(int obj_no, objio::object_structure& tree, const char* attribute,
                   const char* label, int& number, const char* tag, bool internal) {
  double unused = 0.0;
  std::string name;
  if (objio::get_gen_att(tree, attribute, unused, name) != 0)
    return scat_fail(obj_no, tag, std::string("Error in ") + tag, internal);
  name = core::trim(name);
  if (name.empty())
    return scat_fail(obj_no, tag, std::string("Missing value in attribute \"") + attribute + "\".");
  int n = 0;
  // Status 1 from om_get_no stands for an unknown name, and only then is a ghost entered. Other
  // outcomes are caught by the test for n == 0, so number is written only on success.
  if (objman::om_get_no(name, n) == 1 && objman::om_get_no_create(name, n) != 0)
    return scat_fail(obj_no, tag,
                     "Not able to set reference as unknown in object: " + basic::registry_name(obj_no));
  if (n == 0)
    return scat_fail(obj_no, tag, std::string("Missing value in attribute \"") + attribute + "\".");
  number = n;
  core::write_log(label + name);
  return 0;
}

void GaussRule::make(int n) {
  // The arrays may be longer than the rule, so users must go by count and not by nodes.size().
  if (n == count) return;
  if (static_cast<int>(nodes.size()) < n) {
    nodes.resize(n);
    weights.resize(n);
  }
  fieldlib::grule(n, nodes.data(), weights.data());
  count = n;
}

void partition_bounds(std::int64_t n, PoGridData& grid) {
  const std::int64_t m = grid.capacity;
  // The capacity must be positive. With m = 100, n = 250 gives p = 249 / 100 + 1 = 3 and the
  // bounds 1-100, 101-200 and 201-250; n = 0 gives the single range 1-0, which a loop passes over.
  const std::int64_t p = n <= m ? 1 : (n - 1) / m + 1;
  grid.n_points = n;
  grid.n_partitions = p;
  grid.bounds.assign(static_cast<std::size_t>(p), {1, 0});
  for (std::int64_t j = 1; j <= p; ++j)
    grid.bounds[j - 1] = {(j - 1) * m + 1, std::min(j * m, n)};
}

int grid_limit_count(double points) {
  int n = 0;
  if (core::checked_trunc(points, n, 0)) return n;
  // Reached when the value does not convert: a positive one, infinity included, is too large,
  // while NaN fails the comparison and gives 0.
  return points > 0.0 ? INT_MAX : 0;
}

const std::string& level_of(const std::vector<std::string>& path, int n) {
  // A static blank lets the function return a reference for a missing level too. Otherwise the
  // reference points into path and lives no longer than it.
  static const std::string blank;
  return n >= 1 && n <= static_cast<int>(path.size()) ? path[n - 1] : blank;
}

}  // namespace vexil::scatterers
