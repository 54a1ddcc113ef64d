// sources/gtd.cpp — the gtd source kind and the single_reflector_gtd class:
// kind data, create, delete, set, the ray counts and the source information.
#include "sources/gtd.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "basic/class_support.hpp"
#include "core/checked_count.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/reflector_go.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gtd_field.hpp"
#include "sources/source.hpp"
#include "sources/source_input.hpp"

namespace vexil::sources {
namespace {

// Returns 1 so that a failing check can report and leave in one statement. A caller that gets this
// status often reports under its own tag as well, so one error can give a chain of FATAL lines.
int fatal(int obj_no, const char* tag, const std::string& text) {
  basic::report_fatal(obj_no, tag, text);
  return 1;
}

// A failed lookup gives an empty string, which matches no class name. Callers therefore need no
// separate status check: their comparison fails and they report an illegal class name.
std::string level3_of_object(int obj_no) {
  std::string name;
  if (objman::get_object_level_name(obj_no, 3, name) != 0) return std::string();
  return core::to_lower(core::trim(name));
}

// Starts from a class name instead of an object number, so gtd_message can test the class it was
// handed without looking up the object.
std::string level3_of_class(const std::string& cls) {
  std::string name;
  if (objman::get_level_name(cls, 3, name) != 0) return std::string();
  return core::to_lower(core::trim(name));
}

// The kind record of an object of class single_reflector_gtd; nullptr after the
// FATAL "Illegal class name" of tag.
GtdRecord* checked(int obj_no, int slot, const char* tag) {
  GtdRecord* record = gtd_record_at(slot);
  if (level3_of_object(obj_no) != "single_reflector_gtd" || record == nullptr) {
    fatal(obj_no, tag, "Illegal class name");
    return nullptr;
  }
  return record;
}

// A reference attribute: its object number (a ghost for an unknown name) and
// its echo line.
int read_reference(int obj_no, objio::object_structure& tree, const char* attribute, const char* label,
                   const char* ghost_text, int& number) {
  // The caller's number is written only after every check has passed, so a failed read leaves the
  // earlier reference in place.
  const char* tag = "SINGLE_REFL_GTD_SET";
  double unused = 0.0;
  std::string name;
  if (objio::get_gen_att(tree, attribute, unused, name) != 0) return fatal(obj_no, tag, "Error in SINGLE_REFL_GTD_SET");
  name = core::trim(name);
  int n = 0;
  // The name is looked up first and a ghost is created only if that fails, so a reference may name
  // an object that is not defined yet. The FATAL comes only when both calls fail.
  if (!name.empty() && objman::om_get_no(name, n) != 0 && objman::om_get_no_create(name, n) != 0)
    return fatal(obj_no, tag, ghost_text);
  if (name.empty() || n == 0)
    return fatal(obj_no, tag, std::string("Missing value in attribute \"") + attribute + "\".");
  number = n;
  core::write_log(label + name);
  return 0;
}

// "on" or "off"; 1 after the FATAL for anything else.
int read_switch(int obj_no, objio::object_structure& tree, const char* attribute, bool& on) {
  double unused = 0.0;
  std::string word;
  if (objio::get_gen_att(tree, attribute, unused, word) != 0)
    return fatal(obj_no, "SINGLE_REFL_GTD_SET", "Error in SINGLE_REFL_GTD_SET");
  // Case and surrounding blanks do not matter: " ON " becomes "on" and gives true.
  word = core::to_lower(core::trim(word));
  if (word != "on" && word != "off")
    return fatal(obj_no, "SINGLE_REFL_GTD_SET", "Invalid GO, GTD, DIRECT or GO_WARNING specification");
  on = word == "on";
  return 0;
}

// Reads the edge numbers and checks them in a fixed order, which decides the message the user
// sees: count, int range, duplicates, values below -1, -1 among others, then 0. For example, 1,
// 2.4, 1.6 rounds to 1, 2, 2 and fails as a duplicate. The numbers are not compared with the
// reflector's real edge count here.
int read_selection(int obj_no, objio::object_structure& tree, GtdRecord& g) {
  const char* tag = "SINGLE_REFL_GTD_SET";
  std::vector<double> values;
  std::vector<std::string> texts;
  int count = 0;
  if (objio::get_seq_att(tree, "gtd_edge_selection", values, texts, count) != 0)
    return fatal(obj_no, tag, "Error in SINGLE_REFL_GTD_SET");
  // An empty selection would leave edges numbered 0 for the field: refused.
  if (count < 1) return fatal(obj_no, tag, "Edge No. 0 is not allowed in GTD specification");
  // Each value rounded, halves away from zero; one beyond the int range is no edge.
  std::vector<int> edges(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i)
    if (!core::checked_round(values[i], edges[i]))
      return fatal(obj_no, tag, out_of_range_text(obj_no, "gtd_edge_selection", values[i]));
  g.edge_list = std::move(edges);
  const std::vector<int>& e = g.edge_list;
  for (std::size_t i = 0; i < e.size(); ++i)
    for (std::size_t j = i + 1; j < e.size(); ++j)
      if (e[i] == e[j]) return fatal(obj_no, tag, "GTD calculation on an edge is requested more than once");
  for (int v : e)
    if (v < -1) return fatal(obj_no, tag, "Edge numbers less than -1 are not allowed");
  // The value -1 stands for all edges, so it must be alone. A list of -1 and 2 fails here, while
  // -1 twice has already failed as a duplicate.
  for (int v : e)
    if (v == -1 && e.size() > 1)
      return fatal(obj_no, tag, "Edge No. -1 is not allowed to appear together with other edges");
  for (int v : e)
    if (v == 0) return fatal(obj_no, tag, "Edge No. 0 is not allowed in GTD specification");
  return 0;
}

}  // namespace

// The returned pointer does not own the record; the source record does. It stays valid only until
// gtd_create replaces the data or gtd_del or gtd_reset_records frees them, so do not hold it
// across those calls.
GtdRecord* gtd_record_at(int slot) {
  SourceRecord* source = source_record_at(slot);
  return source == nullptr ? nullptr : source->gtd_data.get();
}

int gtd_message(int obj_no, const std::string& name, const std::string& cls, const std::string& message) {
  if (level3_of_class(cls) != "single_reflector_gtd") return fatal(obj_no, "GTD_MESSAGE", "Illegal class name");
  if (single_refl_gtd_message(obj_no, name, cls, message) != 0)
    return fatal(obj_no, "GTD_MESSAGE", "Error in subroutine called from GTD_MESSAGE");
  return 0;
}

// Only "set" is accepted. The object number is turned into a slot here because single_refl_gtd_set
// works on the slot's attributes and kind data.
int single_refl_gtd_message(int obj_no, const std::string& /*name*/, const std::string& /*cls*/,
                            const std::string& message) {
  if (core::trim(message) != "set") return fatal(obj_no, "SINGLE_REFL_GTD_MESSAGE", "Invalid message");
  int slot = 0;
  if (source_record_of(obj_no, slot) == nullptr)
    return fatal(obj_no, "SINGLE_REFL_GTD_MESSAGE", "Object number does not exist");
  return single_refl_gtd_set(obj_no, slot);
}

int gtd_create(int obj_no, int slot) {
  if (level3_of_object(obj_no) != "single_reflector_gtd") return fatal(obj_no, "GTD_CREATE", "Illegal class name");
  SourceRecord* source = source_record_at(slot);
  if (source == nullptr) return fatal(obj_no, "GTD_CREATE", "Error in subroutine called from GTD_CREATE");
  // The record must be attached before the class-level create runs, because that routine uses
  // gtd_record_at(slot) without a null check. Any earlier kind data of the slot are freed by this
  // assignment.
  source->gtd_data = std::make_unique<GtdRecord>();
  if (single_refl_gtd_create(obj_no, slot) != 0)
    return fatal(obj_no, "GTD_CREATE", "Error in subroutine called from GTD_CREATE");
  return 0;
}

int single_refl_gtd_create(int /*obj_no*/, int slot) {
  gtd_record_at(slot)->ray_trace = "simple   ";
  return 0;
}

int gtd_del(int obj_no, int slot) {
  const std::string cls = level3_of_object(obj_no);
  if (cls != "single_reflector_gtd" && cls != "single_reflector_sbi")
    return fatal(obj_no, "GTD_DEL", "Illegal class name");
  if (single_refl_gtd_del(obj_no, slot) != 0)
    return fatal(obj_no, "GTD_DEL", "Error in subroutine called from GTD_DEL");
  // The class-level delete has returned 0 only if the kind data exist, which also proves that the
  // source record is there to be dereferenced.
  source_record_at(slot)->gtd_data.reset();
  return 0;
}

int single_refl_gtd_del(int /*obj_no*/, int slot) { return gtd_record_at(slot) == nullptr ? 1 : 0; }

// Works as an update: an attribute that is not defined leaves its field as it was. A missing
// frequency, source or reflector is no error; the object is marked incomplete and the result is
// still 0.
int single_refl_gtd_set(int obj_no, int slot) {
  const char* tag = "SINGLE_REFL_GTD_SET";
  SourceRecord* src = source_record_at(slot);
  GtdRecord* g = gtd_record_at(slot);
  if (src == nullptr || g == nullptr) return fatal(obj_no, tag, "Object number does not exist");
  objio::object_structure& tree = src->attributes;
  // Failed attribute reads leave through here, so an object with half-read attributes does not
  // keep an earlier complete status.
  auto stop = [obj_no]() {
    objman::om_set_complete(obj_no, false);
    return 1;
  };
  if (objio::is_defined(tree, "frequency") &&
      read_reference(obj_no, tree, "frequency", " Frequency : ", "Not able to set freq. reference in object",
                     src->frequency) != 0)
    return stop();
  if (objio::is_defined(tree, "source") &&
      read_reference(obj_no, tree, "source", " Source : ", "Not able to set reference in object", g->source) != 0)
    return stop();
  if (objio::is_defined(tree, "reflector") &&
      read_reference(obj_no, tree, "reflector", " Reflector : ", "Not able to set reference in object",
                     g->reflector) != 0)
    return stop();
  bool on = false;
  if (objio::is_defined(tree, "go")) {
    if (read_switch(obj_no, tree, "go", on) != 0) return stop();
    // Kept as 0 or 1 because gtd_rays_per_feed_ray adds it straight into the ray count.
    g->go = on ? 1 : 0;
    if (on) core::write_log(" GO rays are included");
  }
  if (objio::is_defined(tree, "gtd")) {
    if (read_switch(obj_no, tree, "gtd", on) != 0) return stop();
    if (on) {
      // Selects all edges for now. The explicit selection is read further down and may replace the
      // list, so this block has to come first.
      g->gtd_edges = -1;
      g->edge_list[0] = -1;
      core::write_log(" GTD rays are included");
    } else {
      g->gtd_edges = 0;
    }
  }
  if (objio::is_defined(tree, "direct")) {
    if (read_switch(obj_no, tree, "direct", on) != 0) return stop();
    g->direct = on;
    if (on) core::write_log(" Direct rays are included");
  }
  if (objio::is_defined(tree, "gtd_edge_selection") && read_selection(obj_no, tree, *g) != 0) return stop();
  // Brings the edge code in line with the final list. With gtd on and a selection of 1 and 3 it
  // becomes 2; with gtd on and no selection it stays -1. When it is 0 the selection has no effect.
  if (g->gtd_edges != 0) g->gtd_edges = g->edge_list[0] == -1 ? -1 : static_cast<int>(g->edge_list.size());
  if (g->reflector != 0 && src->frequency != 0 && g->source != 0) {
    // Having no rays selected only gives a warning; the object still becomes complete.
    if (g->go == 0 && g->gtd_edges == 0 && !g->direct)
      objman::om_error(obj_no, tag, "WARNING", "No direct, GO or GTD rays selected.");
    if (objman::om_set_complete(obj_no, true) != 0) return fatal(obj_no, tag, "Not able to set object status as complete");
    return 0;
  }
  if (objman::om_set_complete(obj_no, false) != 0)
    return fatal(obj_no, tag, "Not able to set object status as incomplete");
  return 0;
}

// Here reflector is an object number, while slot belongs to the GTD object that holds the word.
// The field routine calls this before its reflector searches, and only for a scatterer it classes
// as a reflector.
int single_refl_ray_set(int reflector, int slot) {
  const GtdRecord* g = gtd_record_at(slot);
  if (g == nullptr) return 1;
  return scatterers::reflector_ray_tracing_set(reflector, g->ray_trace);
}

int gtd_source_info(int obj_no, int slot, int& freq_obj, int& n_beams, int& ray_form, int& coor_sys) {
  const char* tag = "GTD_SOURCE_INFO";
  GtdRecord* g = checked(obj_no, slot, tag);
  if (g == nullptr) return 1;
  SourceRecord* src = source_record_at(slot);
  // A GTD object as the source would be asked for its own source in turn, without
  // end when the sources form a ring: only feeds are traced, so it is refused here.
  if (source_kind_code(g->source) == kKindGtd)
    return fatal(obj_no, tag, "Illegal source specified in the GTD object. Only feeds are allowed.");
  int feed_freq = 0, feed_beams = 0, feed_rays = 0, feed_cs = 0;
  if (source_info(g->source, feed_freq, feed_beams, feed_rays, feed_cs) != 0) return 1;
  // An object without a frequency takes over the feed's and keeps it in its record. Otherwise both
  // must name the same frequency object.
  if (src->frequency == 0) {
    src->frequency = feed_freq;
  } else if (src->frequency != feed_freq) {
    return fatal(obj_no, tag, "Frequency inconsistency");
  }
  freq_obj = feed_freq;
  n_beams = feed_beams;
  src->n_beams = feed_beams;
  // The ray form and coordinate system come from this object's own record; the values returned for
  // the feed are dropped.
  ray_form = src->ray_form;
  coor_sys = src->coor_sys;
  return get_beam_names(g->source, src->beam_names);
}

// Must run before edge_list is read for an object with all edges selected. With three edges the
// list becomes 1, 2, 3, but gtd_edges stays -1, so each later call asks the reflector again.
int get_edges(int obj_no, int slot, int& n_edges) {
  GtdRecord* g = gtd_record_at(slot);
  n_edges = 0;
  if (g == nullptr) return fatal(obj_no, "GET_EDGES", "Illegal class name");
  if (g->gtd_edges != -1) return 0;
  int status = 0;
  const int n = scatterers::no_edges(g->reflector, status);
  if (status != 0) return status;
  if (n > 3) return fatal(obj_no, "GET_EDGES", "Reflector with a rectangular rim is not allowed in the GTD-analysis.");
  // At least one entry is kept even for a reflector without edges, because single_refl_gtd_set
  // reads edge_list[0] unconditionally.
  g->edge_list.resize(static_cast<std::size_t>(std::max(n, 1)));
  for (int i = 0; i < n; ++i) g->edge_list[i] = i + 1;
  n_edges = n;
  return 0;
}

// With GO, direct and two edges of at most 4 points each, the result is 1 + 1 + 2 * 4 = 10. Ray
// mode in gtd_field.cpp writes empty records for diffraction points that are not found, so that
// its numbering keeps to this fixed count; change both together.
int gtd_rays_per_feed_ray(int obj_no, int slot, const char* tag, int& per_ray) {
  GtdRecord* g = gtd_record_at(slot);
  if (g == nullptr) return fatal(obj_no, tag, "Illegal class name");
  int n = 0;
  // Called for its effect on edge_list, which the loop below walks; n itself is not used.
  if (get_edges(obj_no, slot, n) != 0) return 1;
  per_ray = g->go + (g->direct ? 1 : 0);
  if (g->gtd_edges == 0) return 0;
  // Every selected edge can give the reflector's most diffraction points.
  for (std::size_t e = 0; e < g->edge_list.size(); ++e) {
    int count = 0;
    if (scatterers::n_rays_gtd(g->reflector, count) != 0) return fatal(obj_no, tag, "GTD field for invalid edge No.");
    per_ray += count;
  }
  return 0;
}

int gtd_get_no_rays(int obj_no, int slot, int freq_index, int beam_index, int& count) {
  const char* tag = "GTD_GET_NO_RAYS";
  GtdRecord* g = checked(obj_no, slot, tag);
  if (g == nullptr) return 1;
  const int c0 = count;
  int c1 = c0;
  if (get_no_rays(g->source, freq_index, beam_index, c1) != 0) return 1;
  int per_ray = 0;
  if (gtd_rays_per_feed_ray(obj_no, slot, tag, per_ray) != 0) return 1;
  // count is a running total, so only the feed's increase is multiplied. If it enters as 5 and the
  // feed raises it to 7, with 3 rays per feed ray the result is 5 + 2 * 3 = 11.
  count = c0 + (c1 - c0) * per_ray;
  return 0;
}

// The field routine accepts only sources that report form 0 here, so a GTD object cannot act as
// the feed of another one.
int gtd_ray_form(int obj_no, int slot, int& form) {
  if (checked(obj_no, slot, "GTD_RAY_FORM") == nullptr) return 1;
  form = 1;
  return 0;
}

int gtd_ray_info(int obj_no, int slot, int freq_index, int beam_index, int wanted, int& count, int& form,
                 core::Vec3& vector) {
  const char* tag = "GTD_RAY_INFO";
  GtdRecord* g = checked(obj_no, slot, tag);
  if (g == nullptr) return 1;
  int feed_rays = 0;
  if (get_no_rays(g->source, freq_index, beam_index, feed_rays) != 0) return 1;
  int per_ray = 0;
  if (gtd_rays_per_feed_ray(obj_no, slot, tag, per_ray) != 0) return 1;
  const int n = feed_rays * per_ray;
  // The wanted ray lies beyond this object, so its rays are only counted and form and vector stay
  // untouched. With count 4 and 3 rays here, ray 8 gives 3 < 4 and count becomes 7; ray 6 gives 3
  // < 2, which is false, so it belongs to this object.
  if (n < wanted - count) {
    count += n;
    return 0;
  }
  form = 1;
  vector = {0.0, 0.0, 0.0};
  count = wanted;
  return 0;
}

// Field mode: the points come from the record and the contributions are added to what it already
// holds. The zero counters, the point and the empty ray list only fill the parameters of ray mode.
int gtd_field(int obj_no, int slot, int freq_obj, int freq_index, int beam_index, std::complex<double> factor,
              fieldlib::field_type& record) {
  if (checked(obj_no, slot, "GTD_FIELD") == nullptr) return 1;
  int count = 0;
  std::vector<RayRecord> none;
  return gtd_field_and_ray(obj_no, slot, freq_obj, freq_index, beam_index, factor, false, record, 0, 0, count,
                           core::Vec3{}, none);
}

// Ray mode: rays first to first + n - 1 at one point are written to rays, and the dummy record
// stays unused. count enters as the number of rays already passed; with first 3 and n 2, a count
// of 4 or more returns at once.
int gtd_ray_field(int obj_no, int slot, int freq_obj, int freq_index, int beam_index,
                  std::complex<double> factor, int first, int n, int& count, const core::Vec3& point,
                  std::vector<RayRecord>& rays) {
  if (checked(obj_no, slot, "GTD_RAY_FIELD") == nullptr) return 1;
  fieldlib::field_type dummy;
  return gtd_field_and_ray(obj_no, slot, freq_obj, freq_index, beam_index, factor, true, dummy, first, n, count,
                           point, rays);
}

void gtd_reset_records() {
  // Slots are numbered from 1 and the last one is included. The source records themselves remain;
  // only their kind data are freed.
  for (int slot = 1; slot <= source_max_pointers(); ++slot)
    if (SourceRecord* source = source_record_at(slot)) source->gtd_data.reset();
}

}  // namespace vexil::sources
