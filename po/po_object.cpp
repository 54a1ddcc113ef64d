// po/po_object.cpp — the po kind: po_class_data, the refusal of messages, the
// create / delete with the level-4 class test, and the attribute "method".
#include "po/po_object.hpp"

#include <algorithm>
#include <memory>

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/attribute_setters.hpp"
#include "objman/class_levels.hpp"
#include "objman/om_error.hpp"
#include "po/current.hpp"
#include "po/standard_po.hpp"
#include "sources/source.hpp"

namespace vexil::po {

namespace {

constexpr const char* kSingleFace = "po_single_face_scatterer";

void fatal(int obj_no, const char* tag, const std::string& text) {
  basic::report_fatal(obj_no, tag, text);
}

// The source record and current record of a slot; false when either is missing.
bool records_of(int slot, sources::SourceRecord*& source, CurrentRecord*& current) {
  source = sources::source_record_at(slot);
  current = current_record_at(slot);
  return source != nullptr && current != nullptr;
}

std::string level4(const sources::SourceRecord& source) {
  return source.n_levels >= 4 ? source.class_path[3] : std::string();
}

// Method derived from the point counts (objects read under an old class name).
int derived_method(const CurrentRecord& current, const PoClassData& data) {
  int po_max = 0;
  for (int f = 0; f < current.face_count && 2 * f + 1 < static_cast<int>(data.po_counts.size()); ++f) {
    po_max = std::max({po_max, data.po_count(f, 0), data.po_count(f, 1)});
  }
  const bool po = current.face_count >= 1 && po_max >= 1;
  int ptd_max = 0;
  for (int c : data.ptd_counts) ptd_max = std::max(ptd_max, c);
  const bool ptd = data.n_ptd_edges >= 1 && ptd_max >= 1;
  if (po && !ptd) return kMethodPo;
  if (ptd && !po) return kMethodPtd;
  return kMethodPoPlusPtd;
}

const char* method_word(int method) {
  switch (method) {
    case kMethodPo:
      return "po";
    case kMethodPtd:
      return "ptd";
    default:
      return "po_plus_ptd";
  }
}

// Old class name of a level-4 class read under the old generation.
std::string old_name_of(const std::string& cls) {
  if (cls == kSingleFace) return "standard_po";
  if (cls == "po_aperture_in_screen") return "babinet_po";
  if (cls == "po_polygonal_struts") return "polygonal_struts_po";
  return std::string();
}

}  // namespace

std::string po_old_generation_class(int obj_no) {
  (void)obj_no;  // no class of this build has an old-generation name yet
  return std::string();
}

int po_message(int obj_no, const std::string& text, const std::string& cls,
               const std::string& message) {
  (void)text;
  (void)message;
  std::string name;
  const bool found = objman::get_level_name(cls, 4, name) == 0;
  name = core::trim(name);
  if (found && (name == kSingleFace || name == "po_multi_face_scatterer")) {
    fatal(obj_no, "PO_MESSAGE", "Illegal message");
  } else {
    fatal(obj_no, "PO_MESSAGE", "Illegal class name");
  }
  return 1;
}

int po_create(int slot) {
  sources::SourceRecord* source = nullptr;
  CurrentRecord* current = nullptr;
  if (!records_of(slot, source, current)) {
    fatal(source != nullptr ? source->obj_no : 0, "PO_CREATE", "Not able to allocate class data");
    return 1;
  }
  current->po_data = std::make_unique<PoClassData>();
  current->method = kMethodPoPlusPtd;
  if (level4(*source) != kSingleFace) {
    fatal(source->obj_no, "PO_CREATE", "Illegal class name");
    return 1;
  }
  if (standard_po_create(slot) != 0) {
    fatal(source->obj_no, "PO_CREATE", "Error returned from subroutine");
    return 1;
  }
  return 0;
}

int po_del(int slot) {
  sources::SourceRecord* source = nullptr;
  CurrentRecord* current = nullptr;
  if (!records_of(slot, source, current)) {
    fatal(source != nullptr ? source->obj_no : 0, "PO_DEL", "Not able to deallocate class data");
    return 1;
  }
  if (level4(*source) != kSingleFace) {
    fatal(source->obj_no, "PO_DEL", "Illegal class name");
    return 1;
  }
  standard_po_del();
  if (!current->po_data) {
    fatal(source->obj_no, "PO_DEL", "Not able to deallocate class data");
    return 1;
  }
  current->po_data.reset();
  return 0;
}

int po_set(int slot) {
  sources::SourceRecord* source = nullptr;
  CurrentRecord* current = nullptr;
  if (!records_of(slot, source, current) || !current->po_data) {
    fatal(source != nullptr ? source->obj_no : 0, "PO_SET", "Illegal class name");
    return 1;
  }
  const int obj_no = source->obj_no;
  auto fail = [obj_no](const std::string& text) {
    fatal(obj_no, "PO_SET", text);
    return 1;
  };
  const std::string cls = source->class_path.empty() ? std::string() : source->class_path.back();
  std::string old_class;
  if (cls == kSingleFace || cls == "po_aperture_in_screen" || cls == "po_polygonal_struts") {
    old_class = po_old_generation_class(obj_no);
  }
  const bool old_generation = !old_class.empty();
  objio::object_structure& tree = source->attributes;
  if (cls != "strut_analysis_circ_cross" && cls != "po_lens" && objio::is_defined(tree, "method")) {
    if (old_generation) {
      objman::error_mess_add_lines = {
          "The attribute can only be used in the new class '" + cls + "'.", "ACTION:",
          "Remove the attribute from the kob-file, OR ", "update the class name in the kob-file."};
      return fail("Illegal attribute 'method' in the VEXIL8-class '" + old_name_of(cls) + "'.");
    }
    double unused = 0.0;
    std::string value;
    if (objio::get_gen_att(tree, "method", unused, value, 32) != 0) {
      return fail("Error returned from subroutine");
    }
    value = core::trim(value);
    if (value.size() > 32) value.resize(32);
    core::write_log(" Method : " + value);
    const std::string lower = core::to_lower(value);
    if (lower == "po") {
      current->method = kMethodPo;
    } else if (lower == "ptd") {
      current->method = kMethodPtd;
    } else if (lower == "po_plus_ptd") {
      current->method = kMethodPoPlusPtd;
    } else {
      return fail("Invalid specification of attribute method");
    }
  }
  if (source->n_levels < 4) return fail("Illegal class name");
  if (level4(*source) != kSingleFace) return fail("Illegal class name");
  std::string reason;
  if (standard_po_set(slot, old_generation, reason) != 0) {
    return fail(reason);  // the level-4 routine's text once more, under this routine's tag
  }
  if (!old_generation) return 0;
  current->method = derived_method(*current, *current->po_data);
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0) return fail("Illegal class name");
  int put_status = 0;
  if (objio::put_gen_att(core::trim(name), tree, "method", 0.0, method_word(current->method),
                         put_status) != 0 || put_status != 0) {
    return fail("Error returned from subroutine");
  }
  return 0;
}

int po_get_cur_init(int slot) {
  // The set-up of the integration points joins with the currents computation;
  // until then the po data keep the values of their creation.
  (void)slot;
  return 0;
}

int po_get_currents(int slot, int n_sources, const std::vector<int>& sources, bool trial) {
  (void)n_sources;
  (void)sources;
  (void)trial;
  sources::SourceRecord* source = sources::source_record_at(slot);
  fatal(source != nullptr ? source->obj_no : 0, "PO_GET_CURRENTS",
        "The computation of PO currents is not available in this build");
  return 1;
}

}  // namespace vexil::po
