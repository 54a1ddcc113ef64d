// sources/gtd.hpp — the source kind "gtd" with its class single_reflector_gtd:
// the field of one feed in the presence of one reflector by ray optics (the
// direct ray, the GO ray reflected by the surface and the rays diffracted at
// the selected reflector edges). The kind data, create, delete and set with
// their echo lines, and the source-interface operations of the kind; the
// field itself is sources/gtd_field.hpp.
//
// Main thread only: the kind data hang on the source record (gtd_data).
#pragma once
#include <complex>
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"
#include "sources/source_interface.hpp"

namespace vexil::sources {

struct GtdRecord {
  int source = 0;                 // the feed whose rays are traced
  int reflector = 0;
  int go = 0;                     // 1: the GO reflected ray is included
  int gtd_edges = 0;              // 0 none, -1 all edges, n: the n edges of edge_list
  std::vector<int> edge_list{-1};
  bool direct = false;
  std::string ray_trace = "simple   ";  // 9 characters, handed to the reflector
};

// The kind data of a source slot; nullptr when it has none (no record or another kind).
GtdRecord* gtd_record_at(int slot);

int gtd_message(int obj_no, const std::string& name, const std::string& cls, const std::string& message);
int single_refl_gtd_message(int obj_no, const std::string& name, const std::string& cls,
                            const std::string& message);
int gtd_create(int obj_no, int slot);
int single_refl_gtd_create(int obj_no, int slot);
int gtd_del(int obj_no, int slot);
int single_refl_gtd_del(int obj_no, int slot);
// Reads "frequency", "source", "reflector", "go", "gtd", "direct" and
// "gtd_edge_selection" when given; complete with frequency, source and reflector.
int single_refl_gtd_set(int obj_no, int slot);
// Hands the ray-trace word to the reflector.
int single_refl_ray_set(int reflector, int slot);

int gtd_source_info(int obj_no, int slot, int& freq_obj, int& n_beams, int& ray_form, int& coor_sys);
int gtd_get_no_rays(int obj_no, int slot, int freq_index, int beam_index, int& count);
int gtd_ray_form(int obj_no, int slot, int& form);
int gtd_ray_info(int obj_no, int slot, int freq_index, int beam_index, int wanted, int& count, int& form,
                 core::Vec3& vector);
int gtd_field(int obj_no, int slot, int freq_obj, int freq_index, int beam_index, std::complex<double> factor,
              fieldlib::field_type& record);
int gtd_ray_field(int obj_no, int slot, int freq_obj, int freq_index, int beam_index,
                  std::complex<double> factor, int first, int n, int& count, const core::Vec3& point,
                  std::vector<RayRecord>& rays);
// Expands the selection of all edges into 1..n of the reflector; n_edges 0 when
// the selection is not "all". A rectangular rim is refused.
int get_edges(int obj_no, int slot, int& n_edges);
// Rays of this object per ray of its feed: GO + the edges' diffracted rays + direct.
int gtd_rays_per_feed_ray(int obj_no, int slot, const char* tag, int& per_ray);

void gtd_reset_records();  // frees every kind record (tests)

}  // namespace vexil::sources
