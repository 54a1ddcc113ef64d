// po/standard_po.cpp — `po_single_face_scatterer`: the references "frequency"
// and "scatterer", the PO/PTD admission warning, and completeness.
#include "po/standard_po.hpp"

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "po/current.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "sources/source.hpp"

namespace vexil::po {

namespace {

constexpr const char* kTag = "STANDARD_PO_SET";
constexpr int kMethodCodePoPtd = 1;  // analysis-method code of PO/PTD on a scatterer

// Reads reference attribute `attribute` into number; 0, or 1 with the reason.
int read_reference(int obj_no, objio::object_structure& tree, const std::string& attribute,
                   const std::string& label, bool scatterer, int& number, std::string& reason) {
  double unused = 0.0;
  std::string name;
  if (objio::get_gen_att(tree, attribute, unused, name) != 0) {
    reason = "Error returned from subroutine";
    return 1;
  }
  name = core::trim(name);
  int n = 0;
  const bool known = !name.empty() && objman::om_get_no(name, n) != 1;  // ghosts count as found
  if (!known && objman::om_get_no_create(name, n) != 0) {
    reason = "Not able to set reference as unknown in object: " + basic::registry_name(obj_no);
    return 1;
  }
  if (scatterer && known && n != 0 && objman::om_object_exists(n)) {
    int status = 0;
    const bool admitted = scatterers::scatterer_analysis_method(n, kMethodCodePoPtd, status);
    if (!admitted || status != 0) {
      objman::om_error(obj_no, kTag, "WARNING",
                       "PO/PTD cannot be applied to the scatterer currently referenced by the PO object");
      if (status != 0) {
        reason = "Error returned from subroutine";
        return 1;
      }
    }
  }
  if (n == 0) {
    reason = "Missing value in attribute \"" + attribute + "\".";
    return 1;
  }
  number = n;
  core::write_log(label + name);
  return 0;
}

}  // namespace

int standard_po_create(int slot) {
  (void)slot;  // the level-4 class keeps no data of its own
  return 0;
}

int standard_po_del() { return 0; }

int standard_po_set(int slot, bool old_generation, std::string& reason) {
  (void)old_generation;
  sources::SourceRecord* source = sources::source_record_at(slot);
  CurrentRecord* current = current_record_at(slot);
  if (source == nullptr || current == nullptr) {
    reason = "Object number does not exist";
    basic::report_fatal(0, kTag, reason);
    return 1;
  }
  const int obj_no = source->obj_no;
  objio::object_structure& tree = source->attributes;
  auto fail = [&]() {
    basic::report_fatal(obj_no, kTag, reason);
    objman::om_set_complete(obj_no, false);
    return 1;
  };
  if (objio::is_defined(tree, "frequency") &&
      read_reference(obj_no, tree, "frequency", " Frequency : ", false, source->frequency, reason) != 0) {
    return fail();
  }
  if (objio::is_defined(tree, "scatterer") &&
      read_reference(obj_no, tree, "scatterer", " Scatterer : ", true, current->scatterer, reason) != 0) {
    return fail();
  }
  const bool complete = current->scatterer != 0 && source->frequency != 0;
  if (complete) {
    new_currents = true;
    ray_new_currents = true;
  }
  if (objman::om_set_complete(obj_no, complete) != 0) {
    reason = complete ? "Not able to set object status as complete"
                      : "Not able to set object status as incomplete";
    return fail();
  }
  return 0;
}

}  // namespace vexil::po
