// po/po_currents_loops.cpp — the in-place PO current loop (built with -O3).
#include "po/po_currents_loops.hpp"

#include <algorithm>

#include "core/loop_policy.hpp"

namespace vexil::po {

namespace {

// The currents of point i in place (J into h, M into e) and its power into
// p[i] when p is given: the one body of both current loops.
inline void form_point(const core::Vec3* aux, core::CVec3* h, core::CVec3* e, double* p, int i, double two_c,
                       bool electric, bool magnetic) {
  // The electric step must come before the magnetic one: the power needs E, and the magnetic step
  // overwrites e with M. e may be null only when no magnetic current is asked for and the electric
  // step has no power to form.
  const double nx = aux[i][0], ny = aux[i][1], nz = aux[i][2];
  if (electric) {
    // n x H, real and imaginary parts apart.
    const double hxr = h[i][0].real(), hyr = h[i][1].real(), hzr = h[i][2].real();
    const double hxi = h[i][0].imag(), hyi = h[i][1].imag(), hzi = h[i][2].imag();
    // All six parts of H are held in locals because h[i] is overwritten just below. With n =
    // (0,0,1), H = (1,0,0) and c = 1, two_c is 2 and J = (0,2,0); E = (0,3,0) then gives a power
    // of 0.5 * 2 * 3 = 3.
    const double jxr = two_c * (ny * hzr - nz * hyr), jxi = two_c * (ny * hzi - nz * hyi);
    const double jyr = two_c * (nz * hxr - nx * hzr), jyi = two_c * (nz * hxi - nx * hzi);
    const double jzr = two_c * (nx * hyr - ny * hxr), jzi = two_c * (nx * hyi - ny * hxi);
    h[i][0] = {jxr, jxi};
    h[i][1] = {jyr, jyi};
    h[i][2] = {jzr, jzi};
    if (p != nullptr) {
      // Re(J . conj(E)) = Jr Er + Ji Ei per component.
      p[i] = 0.5 * (jxr * e[i][0].real() + jxi * e[i][0].imag() + jyr * e[i][1].real() +
                    jyi * e[i][1].imag() + jzr * e[i][2].real() + jzi * e[i][2].imag());
    }
  } else if (p != nullptr) {
    // Without J the point carries zero power, but it is still written: scratch is reused between
    // calls and would otherwise pass an old value to the sum.
    p[i] = 0.0;
  }
  // M is -two_c times n x E. With n = (0,0,1), E = (0,3,0) and two_c = 2, n x E is (-3,0,0) and M
  // is (6,0,0).
  if (magnetic) {
    const double exr = e[i][0].real(), eyr = e[i][1].real(), ezr = e[i][2].real();
    const double exi = e[i][0].imag(), eyi = e[i][1].imag(), ezi = e[i][2].imag();
    e[i][0] = {-two_c * (ny * ezr - nz * eyr), -two_c * (ny * ezi - nz * eyi)};
    e[i][1] = {-two_c * (nz * exr - nx * ezr), -two_c * (nz * exi - nx * ezi)};
    e[i][2] = {-two_c * (nx * eyr - ny * exr), -two_c * (nx * eyi - ny * exi)};
  }
}

}  // namespace

// Returns the summed power of the first n points, or 0 when power is off or n is not positive. The
// fields are replaced by the currents, so a second call on the same record would take J for H and
// M for E.
double form_po_currents(fieldlib::field_type& record, int n, double c, bool electric,
                        bool magnetic, bool power, std::vector<double>& scratch, const LoopTiming& timing) {
  if (n <= 0) return 0.0;
  form_po_currents_points(record, n, c, electric, magnetic, power, scratch, timing);
  double sum = 0.0;
  if (power) {
    for (int i = 0; i < n; ++i) sum += scratch[static_cast<std::size_t>(i)];  // point order: the same for any thread count
  }
  return sum;
}

// Leaves each point's power in scratch[0..n-1] without adding it up, so the caller chooses the
// order of the sum.
void form_po_currents_points(fieldlib::field_type& record, int n, double c, bool electric, bool magnetic,
                             bool power, std::vector<double>& scratch, const LoopTiming& timing) {
  if (n <= 0) return;
  // scratch only grows. It can be longer than n after a larger call, so readers must stop at n and
  // not at its size.
  if (power && static_cast<int>(scratch.size()) < n) scratch.resize(static_cast<std::size_t>(n));
  const core::Vec3* aux = record.aux.data();
  core::CVec3* h = record.h.data();
  core::CVec3* e = record.e.empty() ? nullptr : record.e.data();
  double* p = power ? scratch.data() : nullptr;
  const double two_c = 2.0 * c;
  core::LoopProgress progress(n, timing.clock, timing.sink);
  const LoopWatch watch(timing, progress);
  const int team = core::loop_team_size(n, core::kPoPointsPerThread);
#pragma omp parallel for schedule(static) num_threads(team)
  // Point i reads and writes index i alone in h, e and p, so the split over threads cannot change
  // a result.
  for (int i = 0; i < n; ++i) {
    form_point(aux, h, e, p, i, two_c, electric, magnetic);
    progress.add();
    progress.poll_from_team();
  }
}

namespace {

// The blocks' memory, taken on the calling thread (the arrays of a forgotten
// set's block when there is one: memory already touched); the team sizes and
// fills them.
void reserve_blocks(const std::vector<int>& offsets, bool with_j, bool with_m, std::vector<FaceBlock>& blocks) {
  // offsets holds one entry more than there are blocks: {0, 4, 10} means two blocks, of 4 and 6
  // points.
  const int n_blocks = static_cast<int>(offsets.size()) - 1;
  // The list never shrinks, so blocks of an earlier, larger call may remain past n_blocks; the
  // count has to travel separately from blocks.size().
  if (static_cast<int>(blocks.size()) < n_blocks) blocks.resize(static_cast<std::size_t>(n_blocks));
  for (int b = 0; b < n_blocks; ++b) {
    FaceBlock& block = blocks[static_cast<std::size_t>(b)];
    if (block.x.capacity() == 0) current_set_reuse_block(block);
    block.reserve(offsets[b + 1] - offsets[b], true, with_j, with_m);
    // A reused block may still carry the flag from its former contents.
    block.all_zero = false;
  }
}

// Block := points first .. first + n - 1 of the record, every sample written
// (within the reserved room: no allocation).
inline void fill_block(FaceBlock& block, const core::Vec3* points, const core::Vec3* aux, const core::CVec3* h,
                       const core::CVec3* e, int first, int n, bool with_j, bool with_m) {
  block.resize_for_overwrite(n, true, with_j, with_m);
  for (int i = 0; i < n; ++i) {
    block.x[i] = points[first + i][0];
    block.y[i] = points[first + i][1];
    block.z[i] = points[first + i][2];
    block.nx[i] = aux[first + i][0];
    block.ny[i] = aux[first + i][1];
    block.nz[i] = aux[first + i][2];
  }
  // Each component is split into separate real and imaginary arrays, one short loop per component.
  for (int c = 0; c < 3; ++c) {
    if (with_j) {
      for (int i = 0; i < n; ++i) {
        block.jr[c][i] = h[first + i][c].real();
        block.ji[c][i] = h[first + i][c].imag();
      }
    }
    if (with_m && e != nullptr) {
      for (int i = 0; i < n; ++i) {
        block.mr[c][i] = e[first + i][c].real();
        block.mi[c][i] = e[first + i][c].imag();
      }
    } else if (with_m) {
      // Magnetic currents were asked for but the record has no e array: zeros are written so that
      // no leftover samples stay in the block.
      std::fill_n(block.mr[c].data(), n, 0.0);
      std::fill_n(block.mi[c].data(), n, 0.0);
    }
  }
}

}  // namespace

void face_blocks_from_record(const fieldlib::field_type& record, const std::vector<int>& offsets,
                             int current_type, std::vector<FaceBlock>& blocks) {
  const int n_blocks = static_cast<int>(offsets.size()) - 1;
  if (n_blocks <= 0) return;
  // Type 1 gives J only, type 2 gives M only, and any other value gives both.
  const bool with_j = current_type != 2, with_m = current_type != 1;
  reserve_blocks(offsets, with_j, with_m, blocks);
  const core::Vec3* points = record.points.data();
  const core::Vec3* aux = record.aux.data();
  const core::CVec3* h = record.h.data();
  const core::CVec3* e = record.e.empty() ? nullptr : record.e.data();
  FaceBlock* out = blocks.data();
  const int* at = offsets.data();
  // The team is sized by points although the loop runs over blocks, since the work follows the
  // points.
  const int team = core::loop_team_size(at[n_blocks] - at[0], core::kPoBlockPointsPerThread);
#pragma omp parallel for schedule(static) num_threads(team)
  for (int b = 0; b < n_blocks; ++b) fill_block(out[b], points, aux, h, e, at[b], at[b + 1] - at[b], with_j, with_m);
}

// Does the work of form_po_currents_points and face_blocks_from_record in one parallel pass. The
// record ends up holding the currents too, and the powers stay unsummed in scratch.
void form_po_currents_into_blocks(fieldlib::field_type& record, const std::vector<int>& offsets, double c,
                                  int current_type, bool power, std::vector<double>& scratch,
                                  std::vector<FaceBlock>& blocks, const LoopTiming& timing) {
  const int n_blocks = static_cast<int>(offsets.size()) - 1;
  if (n_blocks <= 0) return;
  // This is the end index, not the number of points. With offsets {100, 150, 220}, n is 220 and
  // scratch needs 220 entries because it is indexed by record point, yet only 120 points are
  // processed and scratch[0..99] is left untouched.
  const int n = offsets[static_cast<std::size_t>(n_blocks)];
  const bool electric = current_type != 2, magnetic = current_type != 1;
  if (power && static_cast<int>(scratch.size()) < n) scratch.resize(static_cast<std::size_t>(n));
  reserve_blocks(offsets, electric, magnetic, blocks);
  const core::Vec3* points = record.points.data();
  const core::Vec3* aux = record.aux.data();
  core::CVec3* h = record.h.data();
  core::CVec3* e = record.e.empty() ? nullptr : record.e.data();
  double* p = power ? scratch.data() : nullptr;
  const double two_c = 2.0 * c;
  FaceBlock* out = blocks.data();
  const int* at = offsets.data();
  core::LoopProgress progress(n - at[0], timing.clock, timing.sink);
  const LoopWatch watch(timing, progress);
  const int team = core::loop_team_size(n - at[0], core::kPoBlockPointsPerThread);
#pragma omp parallel for schedule(static) num_threads(team)
  for (int b = 0; b < n_blocks; ++b) {
    for (int i = at[b]; i < at[b + 1]; ++i) {
      form_point(aux, h, e, p, i, two_c, electric, magnetic);
      progress.add();
      progress.poll_from_team();
    }
    // The copy has to wait until the whole block is formed, because it reads h and e as J and M.
    fill_block(out[b], points, aux, h, e, at[b], at[b + 1] - at[b], electric, magnetic);
  }
}

void encode_face_blocks(const std::vector<FaceBlock>& blocks, int n_blocks, int current_type,
                        std::vector<std::string>& bytes) {
  // The count is clamped to the blocks that exist; zero or a negative count leaves bytes
  // untouched.
  n_blocks = std::min(n_blocks, static_cast<int>(blocks.size()));
  if (n_blocks <= 0) return;
  if (static_cast<int>(bytes.size()) < n_blocks) bytes.resize(static_cast<std::size_t>(n_blocks));
  std::int64_t points = 0;
  for (int b = 0; b < n_blocks; ++b) {
    const FaceBlock& block = blocks[static_cast<std::size_t>(b)];
    // Every string gets its full size here on the calling thread, so the parallel loop only fills
    // memory that is already there, one string per block.
    bytes[static_cast<std::size_t>(b)].resize(current_file_block_size(current_type, block));
    points += block.size();
  }
  const FaceBlock* in = blocks.data();
  std::string* out = bytes.data();
  const int team = core::loop_team_size(points, core::kPoBlockPointsPerThread);
#pragma omp parallel for schedule(static) num_threads(team)
  for (int b = 0; b < n_blocks; ++b) current_file_encode_block(current_type, in[b], out[b].data());
}

// Zeroes h, and e when with_e is set, for the first n points, cut to the shorter of the arrays
// involved. Points and normals are left as they are.
void clear_incident_field(fieldlib::field_type& record, int n, bool with_e) {
  n = std::min(n, static_cast<int>(record.h.size()));
  if (with_e) n = std::min(n, static_cast<int>(record.e.size()));
  if (n <= 0) return;
  core::CVec3* h = record.h.data();
  core::CVec3* e = with_e ? record.e.data() : nullptr;
  const int team = core::loop_team_size(n, core::kPoPointsPerThread);
#pragma omp parallel for schedule(static) num_threads(team)
  for (int i = 0; i < n; ++i) {
    h[i] = core::CVec3{};
    if (e != nullptr) e[i] = core::CVec3{};
  }
}

}  // namespace vexil::po
