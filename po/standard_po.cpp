// po/standard_po.cpp — `po_single_face_scatterer`: the references "frequency"
// and "scatterer", the PO/PTD admission warning, and completeness.
#include "po/standard_po.hpp"

#include <algorithm>

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "po/current.hpp"
#include "core/fortran_format.hpp"
#include "core/run_state.hpp"
#include "fieldlib/gauss_legendre.hpp"
#include "po/po_object.hpp"
#include "scatterers/reflector_limits.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "sources/source.hpp"

namespace vexil::po {

namespace {

constexpr const char* kTag = "STANDARD_PO_SET";
constexpr int kMethodCodePoPtd = 1;  // analysis-method code of PO/PTD on a scatterer

// Reads reference attribute `attribute` into number; 0, or 1 with the reason.
int read_reference(int obj_no, objio::object_structure& tree, const std::string& attribute,
                   const std::string& label, bool scatterer, int& number, std::string& reason) {
  // The numeric output of the getter is received only because the call requires it; the reference
  // is carried by the name alone.
  double unused = 0.0;
  std::string name;
  if (objio::get_gen_att(tree, attribute, unused, name) != 0) {
    reason = "Error returned from subroutine";
    return 1;
  }
  name = core::trim(name);
  int n = 0;
  // A name that is not yet known is not an error: the next step creates a number for it, so the PO
  // object may be set before the object it refers to. An empty name skips the lookup and goes
  // straight to that step.
  const bool known = !name.empty() && objman::om_get_no(name, n) != 1;  // ghosts count as found
  if (!known && objman::om_get_no_create(name, n) != 0) {
    reason = "Not able to set reference as unknown in object: " + basic::registry_name(obj_no);
    return 1;
  }
  // The method check needs an existing object, so a forward reference passes here unchecked and is
  // first tested in standard_po_get_cur_init. A refusal gives a warning and the reference is still
  // stored; only a non-zero status makes the read fail, and then the warning has already been
  // issued.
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
  // Zero means "no reference" in both records, so it may not be stored as the result of a
  // successful read.
  if (n == 0) {
    reason = "Missing value in attribute \"" + attribute + "\".";
    return 1;
  }
  // The caller's field is written only here, after the checks, so a failed read leaves the earlier
  // reference in place.
  number = n;
  core::write_log(label + name);
  return 0;
}

}  // namespace

int standard_po_create(int slot) {
  (void)slot;  // the level-4 class keeps no data of its own
  return 0;
}

// Creation allocates nothing for this level, so there is nothing to release.
int standard_po_del() { return 0; }

int standard_po_set(int slot, bool old_generation, std::string& reason) {
  (void)old_generation;
  // The object is spread over two records that share one slot: the source record holds the
  // attributes and the frequency, the current record the scatterer. Both are needed before
  // anything is read.
  sources::SourceRecord* source = sources::source_record_at(slot);
  CurrentRecord* current = current_record_at(slot);
  if (source == nullptr || current == nullptr) {
    reason = "Object number does not exist";
    basic::report_fatal(0, kTag, reason);
    return 1;
  }
  const int obj_no = source->obj_no;
  objio::object_structure& tree = source->attributes;
  // Captures reason by reference, so the text reported is the one set last before the call. The
  // object is also marked incomplete, which keeps a failed set from leaving an earlier complete
  // status standing.
  auto fail = [&]() {
    basic::report_fatal(obj_no, kTag, reason);
    objman::om_set_complete(obj_no, false);
    return 1;
  };
  // An attribute that is not given is skipped and its stored reference stays. The two reads are
  // not undone together: if the scatterer fails, a frequency read just before is already stored.
  if (objio::is_defined(tree, "frequency") &&
      read_reference(obj_no, tree, "frequency", " Frequency : ", false, source->frequency, reason) != 0) {
    return fail();
  }
  if (objio::is_defined(tree, "scatterer") &&
      read_reference(obj_no, tree, "scatterer", " Scatterer : ", true, current->scatterer, reason) != 0) {
    return fail();
  }
  // Judged on the stored references, not on what this call read, so frequency and scatterer may
  // arrive in separate sets. With only one of them the call still returns 0, as an incomplete
  // object.
  const bool complete = current->scatterer != 0 && source->frequency != 0;
  if (complete) {
    // Raised by each set that finds both references, even when neither has changed.
    new_currents = true;
  }
  if (objman::om_set_complete(obj_no, complete) != 0) {
    reason = complete ? "Not able to set object status as complete"
                      : "Not able to set object status as incomplete";
    return fail();
  }
  return 0;
}

}  // namespace vexil::po

namespace vexil::po {

namespace {

constexpr int kMethodCodeGapPtd = 6;

// Edge lengths and points per edge of the last scatterer set up.
struct EdgeWork {
  std::vector<double> lengths{0.0};
  std::vector<int> points{0};
};
// Shared work space that outlives the call; the all-edges branch refills both vectors before it
// reads them. As module state it cannot serve two initialisations at once.
EdgeWork edge_work;

}  // namespace

int standard_po_get_cur_init(int slot) {
  sources::SourceRecord* source = sources::source_record_at(slot);
  CurrentRecord* current = current_record_at(slot);
  const int obj_no = source != nullptr ? source->obj_no : 0;
  // With internal set, the run-wide internal_error flag goes up before the report is made. The
  // lambda returns 1 so that callers can report and leave in one statement.
  auto fatal = [obj_no](const std::string& text, bool internal = false) {
    if (internal) core::internal_error = true;
    basic::report_fatal(obj_no, "STANDARD_PO_GET_CUR_INIT", text);
    return 1;
  };
  if (source == nullptr || current == nullptr || !current->po_data) return fatal("Illegal class name");
  PoClassData& data = *current->po_data;
  data.normal_count = 1;
  const int scat = current->scatterer;
  int status = 0;
  // Here a refused method is fatal, whereas read_reference only warned. This is also the first
  // method check for a scatterer that did not exist when the reference was read.
  if (!scatterers::scatterer_analysis_method(scat, kMethodCodePoPtd, status) || status != 0) {
    return fatal("PO cannot be applied to the scatterer referenced by the PO object");
  }
  const bool gaps_ok = scatterers::scatterer_analysis_method(scat, kMethodCodeGapPtd, status);
  if (status != 0) return fatal("Not able to check the method on this scatterer", true);
  if (data.n_ptd_gaps >= 1 && !gaps_ok) {
    return fatal("Gap-PTD cannot be applied to the scatterer referenced by the PO object");
  }
  // Faces: a single-face scatterer has face 1 only.
  if (current->default_faces) {
    // The two counts of the first face are picked out before po_counts is replaced by exactly one
    // pair. Stored counts {40, 60, 20, 20} become {40, 60}; with no face or fewer than two counts
    // the pair is {0, 0}.
    const int c1 = current->face_count >= 1 && data.po_counts.size() >= 2 ? data.po_counts[0] : 0;
    const int c2 = current->face_count >= 1 && data.po_counts.size() >= 2 ? data.po_counts[1] : 0;
    current->face_count = 1;
    current->face_list.assign(1, 1);
    data.po_counts = {c1, c2};
  } else {
    // A face list given by the user is checked but not rewritten, and the first face above 1 ends
    // the initialisation.
    for (int face : current->face_list) {
      if (face >= 2) {
        return fatal(" PO requested for face " + core::fmt_count(face, 4) +
                     " but the scatterer has only a single face.");
      }
    }
  }
  // Edges.
  const int n = scatterers::no_edges(scat, status);
  if (status != 0) return fatal("Unable to get the number of edges on the scatterer.");
  // With all edges asked for, the edge list, counts and kinds are rebuilt to n entries each, so
  // they follow the scatterer if its edge count has changed since the last call. The max with 0
  // keeps a negative n from turning into a huge size.
  if (data.all_edges) {
    data.n_ptd_edges = n;
    data.edge_list.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    data.ptd_counts.resize(static_cast<std::size_t>(std::max(n, 0)), 0);
    data.edge_kinds.assign(static_cast<std::size_t>(std::max(n, 0)), "edge");
    // A non-zero total is shared out over the edges on the basis of their lengths; otherwise each
    // edge gets 0 points, which also keeps the serration check at the end from refusing the
    // object.
    if (data.total_ptd_points != 0 && n >= 1) {
      int count = 0;
      if (scatterers::scatterer_edge_lengths(scat, count, edge_work.lengths) != 0) {
        return fatal("Unable to get the length of the scatterer edges.");
      }
      // distribute_points gets bare pointers and the count n, so both the reported count and the
      // real vector size must equal n before the call.
      if (count != n) return fatal("Illegal data returned from subroutine.", true);
      if (static_cast<int>(edge_work.lengths.size()) != n) {
        return fatal("Wrong size of array with lengths of scatterer edges.", true);
      }
      edge_work.points.assign(static_cast<std::size_t>(n), 0);
      if (fieldlib::distribute_points(obj_no, data.total_ptd_points, n, edge_work.lengths.data(),
                                      edge_work.points.data()) != 0) {
        return fatal("Unable to distribute PTD points on the edges of the scatterer.");
      }
      for (int e = 0; e < n; ++e) data.ptd_counts[static_cast<std::size_t>(e)] = edge_work.points[static_cast<std::size_t>(e)];
    } else {
      std::fill(data.ptd_counts.begin(), data.ptd_counts.end(), 0);
    }
    // Edges are numbered from 1: for n = 3 the list becomes 1, 2, 3.
    for (int e = 0; e < n; ++e) data.edge_list[static_cast<std::size_t>(e)] = e + 1;
  } else {
    // An explicit edge list keeps its entries and point counts; only the upper bound is tested.
    // Edge 3 on a scatterer with n = 2 fails, and the wording follows n.
    for (int edge : data.edge_list) {
      if (edge > n) {
        const std::string head = " PTD requested for edge " + core::fmt_count(edge, 4);
        if (n >= 2) return fatal(head + " but the scatterer has only " + core::fmt_count(n, 4) + " edges.");
        if (n == 1) return fatal(head + " but the scatterer has only a single edge.");
        return fatal(head + " but the scatterer has no edges.");
      }
    }
    data.edge_kinds.assign(data.edge_list.size(), "edge");
  }
  if (data.n_ptd_gaps != 0) return fatal("Illegal value stored in the PO-object.", true);
  int n_prop = 0;
  if (scatterers::get_n_faces_prop(scat, n_prop) != 0) {
    return fatal("Not able to get number of faces with electrical properties");
  }
  // Refreshed on each call that gets this far, since the scatterer may have gained or lost faces
  // with electrical properties.
  data.special_materials = n_prop >= 1;
  // PTD alone leaves nothing to compute once it is ruled out, so this is fatal; the combined
  // method below can fall back to PO.
  if (data.special_materials && current->method == kMethodPtd) {
    const std::string text = "PTD is not allowed when special materials are present on the scatterer";
    core::write_log(" ");
    core::write_log("WARNING:" + text + "!");
    return fatal(text);
  }
  if (data.special_materials && current->method == kMethodPoPlusPtd) {
    const std::string text = "PTD is not allowed when special materials are present on the scatterer, only PO is used";
    core::write_log(" ");
    core::write_log("WARNING:" + text + "!");
    // The change is made in the record itself, so it lasts beyond this call. The early return also
    // skips the serration check, which concerns PTD only.
    current->method = kMethodPo;
    objman::om_error(obj_no, "PO_GET_CURRENTS", "WARNING", text);
    return 0;
  }
  // One edge with points is enough: counts {0, 0, 12} give 12. The scatterer is asked about
  // serrations only when there are edges and at least one point.
  int ptd_max = 0;
  for (int c : data.ptd_counts) ptd_max = std::max(ptd_max, c);
  if (data.n_ptd_edges >= 1 && ptd_max >= 1 && scatterers::reflector_any_serrations(scat)) {
    return fatal("PTD is not allowed when the reflector has serrations");
  }
  return 0;
}

int generic_po_grid(int slot, int face, int first_count, int second_count, std::int64_t partition,
                    scatterers::PoGridData& grid, const std::string& kind) {
  CurrentRecord* current = current_record_at(slot);
  if (current == nullptr || current->scatterer == 0) return 1;
  return scatterers::po_grid(current->scatterer, face, first_count, second_count, partition, grid, kind);
}

int generic_po_grid_range(int slot, std::int64_t p_first, std::int64_t p_last, const scatterers::PoGridData& grid,
                          core::Vec3* points, core::Vec3* normals) {
  CurrentRecord* current = current_record_at(slot);
  // Returns -1 and not 1, because nothing has been reported. A caller that then goes partition by
  // partition meets the same test in generic_po_grid and gets its 1 there.
  if (current == nullptr || current->scatterer == 0) return -1;
  return scatterers::po_grid_range(current->scatterer, p_first, p_last, grid, points, normals);
}

}  // namespace vexil::po
