// po/current_set.cpp — sizes of a current set, its memory budget and the
// cache of the set the last get-currents run left.
#include "po/current_set.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/cps.hpp"
#include "core/machine.hpp"
#include "core/utf8_check.hpp"
#include "po/current_field.hpp"

namespace vexil::po {

namespace {

// The kept set and the budget set by a test (0: the default).
struct SetCache {
  bool kept = false;
  CurrentSet set;
  std::size_t set_bytes = 0;
  std::size_t budget = 0;
  std::uint64_t generation = 0;
};
// Never destroyed: the set kept at the end of a run (tens of megabytes in
// thousands of arrays) lives until the process ends, which takes its memory
// back at once, where freeing it array by array would hold up the exit.
SetCache& cache = *new SetCache;

// Face blocks of forgotten sets whose arrays wait for the blocks of the run
// that forgot them (freed when that run ends, whichever way it ends).
std::vector<FaceBlock> reusable_blocks;
std::size_t reusable_bytes = 0;
// Bound of the memory kept for reuse: some sixty blocks of 10 000 points,
// the sets of the convergence trials; beyond it blocks are freed as before.
constexpr std::size_t kReusableBytes = std::size_t{64} << 20;

std::size_t doubles(const std::vector<double>& v) { return v.capacity() * sizeof(double); }

}  // namespace

FaceKind face_kind_of(const std::string& kind) {
  return core::trim(kind) == "wide_gap" ? FaceKind::wide_gap : FaceKind::face;
}

namespace {

// Calls f(array, length) for each array of a block of n points with the given
// parts: positions always, normals, electric and magnetic currents as asked.
template <class F>
void size_block_arrays(FaceBlock& b, int n, bool with_normals, bool with_j, bool with_m, F f) {
  const std::size_t m = static_cast<std::size_t>(n > 0 ? n : 0);
  const std::size_t mn = with_normals ? m : 0, mj = with_j ? m : 0, mm = with_m ? m : 0;
  for (std::vector<double>* v : {&b.x, &b.y, &b.z}) f(*v, m);
  for (std::vector<double>* v : {&b.nx, &b.ny, &b.nz}) f(*v, mn);
  for (int c = 0; c < 3; ++c) {
    f(b.jr[c], mj);
    f(b.ji[c], mj);
    f(b.mr[c], mm);
    f(b.mi[c], mm);
  }
}

}  // namespace

void FaceBlock::resize(int n, bool with_normals, bool with_j, bool with_m) {
  size_block_arrays(*this, n, with_normals, with_j, with_m,
                    [](std::vector<double>& v, std::size_t m) { v.assign(m, 0.0); });
}

void FaceBlock::resize_for_overwrite(int n, bool with_normals, bool with_j, bool with_m) {
  size_block_arrays(*this, n, with_normals, with_j, with_m,
                    [](std::vector<double>& v, std::size_t m) { v.resize(m); });
}

void FaceBlock::reserve(int n, bool with_normals, bool with_j, bool with_m) {
  size_block_arrays(*this, n, with_normals, with_j, with_m,
                    [](std::vector<double>& v, std::size_t m) { v.reserve(m); });
}

FaceCurrents FaceCurrents::header() const {
  FaceCurrents h;
  h.kind = kind;
  h.current_type = current_type;
  h.po1 = po1;
  h.po2 = po2;
  h.max_points = max_points;
  h.coef = coef;
  h.n_partitions = n_partitions;
  return h;
}

std::size_t FaceBlock::bytes() const {
  std::size_t b = doubles(x) + doubles(y) + doubles(z) + doubles(nx) + doubles(ny) + doubles(nz);
  for (int c = 0; c < 3; ++c) b += doubles(jr[c]) + doubles(ji[c]) + doubles(mr[c]) + doubles(mi[c]);
  return b;
}

std::size_t EdgeCurrents::bytes() const {
  // A point: four vectors, the wedge and the weight; an element: four reals
  // and two complex values; a chunk entry: nine reals.
  std::size_t b = static_cast<std::size_t>(std::max(points.capacity, 0)) * (4 * 3 + 2) * sizeof(double) +
                  elements.s0.size() * 8 * sizeof(double);
  for (const PtdElementBuffer& c : chunks) b += static_cast<std::size_t>(std::max(c.capacity, 0)) * 9 * sizeof(double);
  return b;
}

BeamCurrents* CurrentSet::at(int freq, int beam) {
  const long long i = static_cast<long long>(freq - 1) * n_beams + (beam - 1);
  if (freq < 1 || beam < 1 || beam > n_beams || i >= static_cast<long long>(beams.size())) return nullptr;
  return &beams[static_cast<std::size_t>(i)];
}

const BeamCurrents* CurrentSet::at(int freq, int beam) const {
  return const_cast<CurrentSet*>(this)->at(freq, beam);
}

std::size_t CurrentSet::bytes() const {
  std::size_t b = 0;
  for (const BeamCurrents& beam : beams) {
    for (const FaceCurrents& f : beam.faces) {
      for (const FaceBlock& block : f.blocks) b += block.bytes();
    }
    for (const EdgeCurrents& e : beam.edges) b += e.bytes();
  }
  return b;
}

void face_block_from_record(const fieldlib::field_type& rec, int n, int current_type, bool with_normals,
                            FaceBlock& block) {
  const bool with_j = current_type != 2, with_m = current_type != 1;
  block.resize(n, with_normals, with_j, with_m);
  block.all_zero = false;
  for (int i = 0; i < n; ++i) {
    block.x[i] = rec.points[i][0];
    block.y[i] = rec.points[i][1];
    block.z[i] = rec.points[i][2];
  }
  if (with_normals) {
    for (int i = 0; i < n; ++i) {
      block.nx[i] = rec.aux[i][0];
      block.ny[i] = rec.aux[i][1];
      block.nz[i] = rec.aux[i][2];
    }
  }
  for (int c = 0; c < 3; ++c) {
    if (with_j) {
      for (int i = 0; i < n; ++i) {
        block.jr[c][i] = rec.h[i][c].real();
        block.ji[c][i] = rec.h[i][c].imag();
      }
    }
    if (with_m) {
      for (int i = 0; i < n; ++i) {
        block.mr[c][i] = rec.e[i][c].real();
        block.mi[c][i] = rec.e[i][c].imag();
      }
    }
  }
}

std::size_t current_set_budget() {
  if (cache.budget > 0) return cache.budget;
  const char* setting = std::getenv("VEXIL_CURRENTS_MEMORY_MB");
  if (setting != nullptr && *setting != 0) {
    char* end = nullptr;
    const double mb = std::strtod(setting, &end);
    if (end != setting && mb > 0.0 && mb < 1e12) return static_cast<std::size_t>(mb * 1048576.0);
  }
  const std::uint64_t machine = core::avail_mem();
  // Unknown memory: 1 GB.
  return machine > 0 ? static_cast<std::size_t>(machine / 4) : static_cast<std::size_t>(1) << 30;
}

void current_set_set_budget(std::size_t bytes) { cache.budget = bytes; }

std::string current_file_stamp(const std::string& name) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(name, ec);
  if (ec) return std::string();
  return std::to_string(size) + " " + std::to_string(core::get_file_modification_time(name));
}

void current_set_keep(CurrentSet&& set) {
  // The field's loads from a file go first, so that the two together stay
  // within the budget the run checked the set against; so do the arrays kept
  // for reuse that the run did not take.
  current_field_drop_loaded();
  current_set_free_reusable();
  cache.set = std::move(set);
  cache.set_bytes = cache.set.bytes();
  cache.kept = true;
  ++cache.generation;
}

const CurrentSet* current_set_kept(int obj_no) {
  return cache.kept && cache.set.obj_no == obj_no ? &cache.set : nullptr;
}

void current_set_forget() {
  current_field_drop_loaded();
  for (BeamCurrents& beam : cache.set.beams) {
    for (FaceCurrents& face : beam.faces) {
      for (FaceBlock& block : face.blocks) {
        const std::size_t held = block.bytes();
        if (held == 0 || reusable_bytes + held > kReusableBytes) continue;
        reusable_bytes += held;
        reusable_blocks.push_back(std::move(block));
      }
    }
  }
  cache.set = CurrentSet{};
  cache.set_bytes = 0;
  cache.kept = false;
  ++cache.generation;
}

bool current_set_reuse_block(FaceBlock& block) {
  if (reusable_blocks.empty()) return false;
  FaceBlock& from = reusable_blocks.back();
  reusable_bytes -= std::min(reusable_bytes, from.bytes());
  block = std::move(from);
  reusable_blocks.pop_back();
  return true;
}

void current_set_free_reusable() {
  reusable_blocks = std::vector<FaceBlock>{};
  reusable_bytes = 0;
}

std::size_t current_set_reusable_bytes() { return reusable_bytes; }

std::size_t current_set_kept_bytes() { return cache.kept ? cache.set_bytes : 0; }

std::uint64_t current_set_generation() { return cache.generation; }

}  // namespace vexil::po
