// sources/current_kind.hpp — the door from the source class to the current
// kind, whose module lives in a folder above this one: the program's start-up
// installs all of the kind's routines here, and the source class and the
// source interface call them for every object whose level-2 class is
// "current". A program that installs none (this folder's own tests) leaves
// every routine nullptr, and current objects are refused: create, the
// messages, the field and the ray count answer that the kind is not built.
// Main thread only.
#pragma once
#include <complex>
#include <string>
#include <vector>

#include "core/vectors.hpp"

#include "fieldlib/field_record.hpp"

namespace vexil::sources {

struct RayRecord;

struct CurrentKindRoutines {
  int (*create)(int obj_no, int slot) = nullptr;
  int (*del)(int obj_no, int slot) = nullptr;
  int (*set)(int obj_no, int slot) = nullptr;
  // Every message word of a current object beyond create, delete, set and the common ones.
  int (*message)(int obj_no, const std::string& name, const std::string& cls,
                 const std::string& message) = nullptr;
  // Adds factor x the field of the stored currents.
  int (*field)(int obj_no, int slot, int freq_index, int beam_index, std::complex<double> factor,
               fieldlib::field_type& record, int part) = nullptr;
  // The ray operations: one ray per stored point; factor already holds the
  // source's own factor.
  int (*get_no_rays)(int obj_no, int slot, int freq_index, int beam_index, int& count) = nullptr;
  int (*ray_info)(int obj_no, int slot, int freq_index, int beam_index, int wanted, int& count, int& form,
                  core::Vec3& vector) = nullptr;
  int (*ray_field)(int obj_no, int slot, int freq_obj, int freq_index, int beam_index, std::complex<double> factor,
                   int first, int n, int& count, const core::Vec3& point, std::vector<RayRecord>& rays) = nullptr;
};

void source_install_current_kind(const CurrentKindRoutines& routines);
const CurrentKindRoutines& current_kind();

}  // namespace vexil::sources
