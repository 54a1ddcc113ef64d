// basic/coor_sys_commands.cpp — "get_coor_sys" and "coor_sys_change_base".
#include "basic/coor_sys_commands.hpp"

#include <tuple>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/attribute_setters.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {

namespace {

// Runs two commands on coordinate systems: one reports a system's frame relative to a base, the
// other rewrites the system in a new base while it stays where it is in space. Both take the same
// path: the argument tree is built once, object_input fills it, read_base turns the argument into
// an object number, coor_global gives the two global frames and relative projects one on the
// other. The change command then updates the record first and the attributes after it. The two
// argument trees outlive the calls, and coor_sys_commands_reset frees them.
constexpr const char* kGlobalName = "Global_coor_sys";

// Argument trees, built at the first use of each command.
struct ArgumentTree {
  objio::object_structure tree;
  bool built = false;
};
ArgumentTree get_args;
ArgumentTree change_args;

// Looks at level 1 of the class path only, so classes derived from coor_sys pass as well. A failed
// lookup counts as a no.
bool root_is_coor_sys(int obj_no) {
  std::string root;
  return objman::get_object_level_name(obj_no, 1, root) == 0 && core::trim(root) == "coor_sys";
}


// The unit names as written of the fields of a struct attribute (blank for
// none), read without conversion or report.
void get_field_units(const objio::object_structure& tree, const std::string& name,
                     std::vector<std::string>& units) {
  // Cleared first, so that the early returns below hand back an empty list; the caller pads it to
  // three entries.
  units.clear();
  const int index = objio::find_attribute_index(tree, name);
  if (index < 0) return;
  const objio::attribute_node& node = tree.nodes[index];
  if (node.node_kind != objio::kNodeStruct || !node.structure) return;
  for (const auto& field : node.structure->nodes) {
    // A field without a unit still gets an entry, so that entry i keeps belonging to component i.
    units.push_back(field.generic.type == objio::kGenRealUnit ? core::trim(field.generic.text)
                                                              : std::string());
  }
}

// Frame of a (global frame) expressed in b (global frame).
Frame relative(const Frame& a, const Frame& b) {
  // Dot products give the components along b's axes only while these are perpendicular unit
  // vectors. Example: with b.x_axis (0,1,0), b.y_axis (-1,0,0) and b.z_axis (0,0,1), the global
  // vector (0,2,0) becomes (2,0,0).
  auto in_b = [&b](const Vec3& v) {
    return Vec3{core::dot(v, b.x_axis), core::dot(v, b.y_axis), core::dot(v, b.z_axis)};
  };
  Vec3 d;
  core::vecdif(a.origin, b.origin, d);
  // Only the origin takes the shift between the two origins; the axes are directions and are just
  // projected.
  return Frame{in_b(d), in_b(a.x_axis), in_b(a.y_axis), in_b(a.z_axis)};
}

int build_once(ArgumentTree& args, const char* command) {
  if (args.built) return 0;
  if (objio::object_structure_build(command, objio::kTreeArguments, args.tree) != 0) return 1;
  // Set only after a successful build, so that a failed one is tried again by the next command.
  args.built = true;
  return 0;
}

// Reads the argument "base": its number (0 global) and name; 1 when it names no
// created object.
int read_base(objio::object_structure& args, int& base, std::string& base_name) {
  // The defaults go in before the first return: an absent argument is a success and means the
  // global system.
  base = 0;
  base_name = kGlobalName;
  if (!objio::is_defined(args, "base")) return 0;
  double unused = 0.0;
  std::string name;
  if (objio::get_gen_att(args, "base", unused, name) != 0) return 1;
  if (objman::om_get_no(name, base) != 0) return 1;
  // A blank name that passes the lookup is shown under the global name. It is the counterpart of
  // the blank that coor_sys_change_base writes for base 0.
  base_name = core::trim(name).empty() ? std::string(kGlobalName) : core::trim_right(name);
  core::write_log(" Base name : " + name);
  return 0;
}

// " struct(x: a<sep> y: b<sep> z: c)" text of a result-file line.
std::string struct_text(const Vec3& v, const char* sep) {
  // The closing parenthesis is left to the caller, because the unit of the last component has to
  // come before it: the origin line appends " m) ," and the axis lines their own ending.
  return "struct(x: " + free_real_text(v[0]) + sep + " y: " + free_real_text(v[1]) + sep +
         " z: " + free_real_text(v[2]);
}

void report_relative(const std::string& name, const std::string& base_name, const Frame& r) {
  const char* kTag = "COOR_SYS_GET";
  core::write_log(" ");
  core::kal_lsi_block(kTag, "INFORMATION", " ", "START");
  std::string line = core::trim_right(name) + " defined in base: " + base_name;
  // The cut text goes to both outputs, so a long pair of names is shortened in the result file
  // too.
  if (line.size() > 80) line.resize(80);
  core::write_log(line);
  core::kal_lsi_block(kTag, "INFORMATION", line, "APPEND");

  core::write_log(" Origin : " + struct_text(r.origin, " m,") + " m) ,");
  line = "   Origin : ";
  for (double c : r.origin) {
    core::append_g(line, c, 18, 12);
    line += " m    ";
  }
  core::kal_lsi_block(kTag, "INFORMATION", line, "APPEND");

  const std::tuple<const char*, const char*, const Vec3*, const char*> axes[] = {
      {" x_axis : ", "   X-axis : ", &r.x_axis, ") ,"},
      {" y_axis : ", "   Y-axis : ", &r.y_axis, ") ,"},
      {" z_axis : ", "   Z-axis : ", &r.z_axis, ")"}};
  for (const auto& [result_label, block_label, axis, end] : axes) {
    core::write_log(result_label + struct_text(*axis, ",") + end);
    line = block_label;
    for (double c : *axis) {
      core::append_g(line, c, 18, 12);
      line += "      ";
    }
    core::kal_lsi_block(kTag, "INFORMATION", line, "APPEND");
  }
  // Ends the block opened with START; the lines appended in between belong to one message, so no
  // return may be put between the two calls.
  core::kal_lsi_block(kTag, "INFORMATION", " ", "FLUSH");
  core::write_log(" ");

  // The same four vectors once more as bare numbers, without units or struct syntax; the origin is
  // in metres here as well.
  const std::pair<const char*, const Vec3*> plain[] = {
      {" Origin : ", &r.origin}, {" X_axis : ", &r.x_axis},
      {" Y_axis : ", &r.y_axis}, {" Z_axis : ", &r.z_axis}};
  for (const auto& [label, v] : plain) {
    core::write_log(std::string(label) + free_real_text((*v)[0]) + " " + free_real_text((*v)[1]) +
                    " " + free_real_text((*v)[2]));
  }
}

// The first object reachable from obj_no that does not exist: reported with the
// ghost text and its lines; true when there is one.
bool ghost_found(int obj_no) {
  // Stays 0 when every referenced object exists, which is the normal way out.
  int missing = 0;
  objman::om_referenced_exists(obj_no, missing);
  if (missing == 0) return false;
  std::string missing_name;
  objman::om_get_name(missing, missing_name);
  auto& lines = objman::error_mess_add_lines;
  lines.push_back(core::lsi_background ? "'Coor.sys. Xbase' command is missing (ghost)."
                                       : "'coor_sys_change_base' command is missing (ghost).");
  lines.push_back("The missing object is : " + core::trim(missing_name) + ",");
  lines.push_back("referenced from object: " + registry_name(obj_no) + ".");
  lines.push_back("The ghost may be referenced indirectly through other objects.");
  objman::om_error(obj_no, "COOR_SYS_CHANGE_BASE", "FATAL",
                   "No calculations - one of the objects needed in the");
  return true;
}

}  // namespace

int coor_sys_get(int obj_no) {
  auto fail = [obj_no](const char* text) {
    objman::om_error(obj_no, "COOR_SYS_GET", "FATAL", text);
    return 1;
  };
  if (build_once(get_args, "get_coor_sys") != 0) return fail("Error in idl file");
  const std::string name = registry_name(obj_no);
  core::mess_log(name, registry_class(obj_no), "Get coordinate system parameters");
  if (!root_is_coor_sys(obj_no)) return fail("Illegal class name");
  core::task_set_command("Get_coor_sys");
  core::task_increment();
  core::task_write();
  // Fills the tree with the arguments of this call. It has to come before read_base, which looks
  // for "base" in that tree.
  if (objio::object_input(name, get_args.tree) != 0) return fail("Object data does not exist");
  int base = 0;
  std::string base_name;
  if (read_base(get_args.tree, base, base_name) != 0) {
    return fail("Error in base of coordinate system");
  }
  Frame a;
  Frame b;
  if (coor_global(obj_no, a) != 0) {
    return fail("Unable to get coordinate system definition in global coordinates");
  }
  // Base 0 is passed on like an object number, so coor_global has to answer it with the global
  // frame.
  if (coor_global(base, b) != 0) {
    return fail("Unable to get base coordinate system definition in global coordinates");
  }
  report_relative(name, base_name, relative(a, b));
  return 0;
}

int coor_sys_change_base(int obj_no) {
  const char* kTag = "COOR_SYS_CHANGE_BASE";
  auto fail = [obj_no, kTag](const char* text) {
    objman::om_error(obj_no, kTag, "FATAL", text);
    return 1;
  };
  if (build_once(change_args, "coor_sys_change_base") != 0) return fail("Error in idl file");
  if (!root_is_coor_sys(obj_no)) return fail("Illegal class name");
  const std::string cls = registry_class(obj_no);
  // Refused by class before the record is fetched, so nothing of a tabulated system is touched.
  if (cls == "tabulated_coor_sys") {
    return fail("It is not possible to change base on a tabulated coordinate system");
  }
  CoorSysRecord* record = coor_sys_record(obj_no);
  if (record == nullptr) return fail("Object number does not exist");
  if (!record->initialised) {
    coor_sys_init(obj_no, 0);
    return fail("Unable to initialize coordinate system");
  }
  const std::string name = registry_name(obj_no);
  if (objio::object_input(name, change_args.tree) != 0) return fail("Object data does not exist");
  int base = 0;
  std::string base_name;
  if (read_base(change_args.tree, base, base_name) != 0) {
    return fail("Error in base of coordinate system");
  }
  // Both chains are checked before any frame is calculated. Base 0 is the global system and has no
  // object to check.
  if (ghost_found(obj_no) || (base != 0 && ghost_found(base))) return 1;

  // A new base that leads back to the object makes the chain endless: coor_global
  // refuses it (and reports); the record is left as it was.
  const int old_base = record->base;
  Frame probe;
  record->base = base;
  const int ring = coor_global(obj_no, probe);
  // Restored before ring is tested, so that both outcomes go on with the old base. Example of a
  // ring: B is defined in A, and A is asked to take B as its base.
  record->base = old_base;
  if (ring != 0) return 1;

  Frame a;
  Frame b;
  // The object's global frame must be taken while the record still holds its old base, origin and
  // axes; from line to line below these are replaced, and the position in space would be lost.
  if (coor_global(obj_no, a) != 0 || coor_global(base, b) != 0) return 1;
  const Frame r = relative(a, b);

  core::mess_log(name, cls, "New values in object");
  record->origin = r.origin;
  std::vector<std::string> units;
  // Read before put_seq_att rewrites the attribute, since the user's units are found only there.
  get_field_units(record->attributes, "origin", units);
  // Missing entries become empty strings, which makes units[i] valid for all three components and
  // sends them to the metre fallback if no factor is found.
  units.resize(3);
  std::vector<double> origin(3);
  std::vector<std::string> echo_units(3);
  for (int i = 0; i < 3; ++i) {
    // A component written without a (known) unit is written back in metres.
    int status = 1;
    double factor = conversion_factor("length", units[i], status);
    if (status != 0 || factor == 0.0) {
      factor = 1.0;
      units[i] = "m";
    }
    // The frame is in metres and the factor is metres per unit: 0.25 m with a factor of 0.001 is
    // written as 250.
    origin[i] = r.origin[i] / factor;
    echo_units[i] = core::trim(units[i]);
  }
  coor_sys_echo_origin(origin, echo_units);
  const std::tuple<const char*, Vec3*, const Vec3*> axes[] = {
      {" X_axis : ", &record->x_axis, &r.x_axis},
      {" Y_axis : ", &record->y_axis, &r.y_axis},
      {" Z_axis : ", &record->z_axis, &r.z_axis}};
  for (const auto& [label, stored, value] : axes) {
    *stored = *value;
    coor_sys_echo_vector(label, *value, 10, 5);
  }
  // Origin, axes and base describe the same place only together, so the new base must follow the
  // new origin and axes with no return in between.
  record->base = base;
  core::write_log(" Base name : " + base_name);

  int status = 0;
  // The attributes are written in the order origin, axes, base, and the chain stops at the first
  // failure. Base 0 is written as a blank name, not as the name shown in the result file.
  if (objio::put_seq_att(name, record->attributes, "origin", origin, units, 3, status) != 0 ||
      coor_sys_redef(obj_no, r.x_axis, r.y_axis, r.z_axis) != 0 ||
      objio::put_gen_att(name, record->attributes, "base", 0.0, base == 0 ? " " : base_name,
                         status) != 0) {
    return fail("Illegal class name");
  }
  // Reached only when all attributes were written; the object then differs from its saved state.
  objman::om_set_updtime(obj_no);
  objman::om_mark_as_unsaved(obj_no);
  return 0;
}

int coor_sys_redef(int obj_no, const Vec3& x_axis, const Vec3& y_axis, const Vec3&) {
  CoorSysRecord* record = coor_sys_record(obj_no);
  std::string name;
  std::string cls;
  // The record is tested last but before its attributes are used below, so a missing name, class
  // or record ends in the same message.
  if (objman::om_get_name(obj_no, name) != 0 || objman::om_get_class(obj_no, cls) != 0 ||
      record == nullptr) {
    objman::om_error(obj_no, "COOR_SYS_CHANGE", "FATAL", "Object number does not exist");
    return 1;
  }
  // Axis components are pure numbers, hence a blank unit for each of the three.
  const std::vector<std::string> no_units(3, " ");
  const std::string target = core::trim_right(name);
  int status = 0;
  if (objio::put_seq_att(target, record->attributes, "x_axis", {x_axis[0], x_axis[1], x_axis[2]},
                         no_units, 3, status) != 0 ||
      objio::put_seq_att(target, record->attributes, "y_axis", {y_axis[0], y_axis[1], y_axis[2]},
                         no_units, 3, status) != 0) {
    objman::om_error(obj_no, "COOR_SYS_CHANGE", "FATAL", "Automatic coor_sys update failed");
    return 1;
  }
  return 0;
}

void coor_sys_commands_reset() {
  objio::object_delete(get_args.tree);
  objio::object_delete(change_args.tree);
  // The flags must fall together with the trees; otherwise build_once would take a deleted tree
  // for a ready one.
  get_args.built = false;
  change_args.built = false;
}

}  // namespace vexil::basic
