// fieldout/cut_edx.cpp — EDX description of a spherical cut and the
// polarisation conversion of one partition.
#include "fieldout/cut_edx.hpp"

#include <algorithm>

#include "core/constants.hpp"
#include "core/cps.hpp"
#include "fieldlib/polarisation.hpp"
#include "fieldout/cut.hpp"
#include "fieldout/cut_kalmo.hpp"

namespace vexil::fieldout {

namespace {

// Describes a spherical cut for the EDX exchange and converts Cartesian partition fields to the
// object's polarisation. cut_edi_classes copies the ranges and counts of the cut record into the
// scan fields and orders the domains by cut type. cut_polarisation_conv applies cocx and then
// polar, for polar cuts one stretch of points at a time, because the angle changes from cut to
// cut. Those angles are read from the module's cut file record, which cut_kalmo_io empties at its
// closing call, so the conversion has to run before that.
constexpr int kTheta = 12, kPhi = 13, kDistance = 19, kScanRange = 28, kBeamPointing = 41;

}  // namespace

int cut_edi_classes(const FieldStorageRecord& record, fieldlib::edi_data& edi,
                    const std::optional<std::string>& tag) {
  // The tag is trimmed before it is shortened to 10 characters. A blank tag passed in ends up as
  // "SpherCut" through the test that follows.
  if (tag) {
    std::string t = core::trim(*tag);
    if (t.size() > 10) t.resize(10);
    edi.field_tag = t;
  }
  if (core::trim(edi.field_tag).empty()) edi.field_tag = "SpherCut";
  const bool beams = edi.n_beams >= 2;
  edi.beam_pointing_present = beams;
  edi.n_domains = beams ? 5 : 4;
  if (!record.cut_rec) return 1;
  const CutRecord& c = *record.cut_rec;
  edi.i_scanr_class = kScanRange;
  edi.i_scan = {kTheta, kPhi, kDistance};
  // The plain start and end values are in radians, the _un and _edx values in degrees.
  edi.s_start = {c.theta_start * core::kDegree, c.phi_start * core::kDegree, c.radius};
  edi.s_end = {c.theta_end * core::kDegree, c.phi_end * core::kDegree, c.radius};
  edi.s_start_un = {c.theta_start, c.phi_start, c.radius};
  edi.s_end_un = {c.theta_end, c.phi_end, c.radius};
  edi.s_start_edx[0] = c.theta_start;
  edi.s_start_edx[1] = c.phi_start;
  edi.s_np = {c.n_theta, c.n_phi, 1};
  // A single value has no extent, so the end repeats the start whatever end the record holds.
  edi.s_end_edx[0] = c.n_theta == 1 ? edi.s_start_edx[0] : c.theta_end;
  edi.s_end_edx[1] = c.n_phi == 1 ? edi.s_start_edx[1] : c.phi_end;
  edi.s_end_edx[2] = edi.s_start_edx[2];  // one value of the third coordinate
  if (beams) {
    edi.i_bmpt_class = kBeamPointing;
    edi.beam_pointing = std::vector<double>(2 * static_cast<std::size_t>(edi.n_beams), 0.0);
  }
  const int ic = edi.n_domains;
  const int ib = beams ? 4 : 0;
  // The coordinate running along a cut is listed ahead of the one that is constant on it: 2
  // (theta) before 3 (phi) on polar cuts, reversed on conical ones.
  if (c.cut_type == kCutConical) {
    edi.i_domains = {ic, 3, 2, 1, 0, 0};
  } else {
    edi.i_domains = {ic, 2, 3, 1, 0, 0};
  }
  if (beams) {
    // The beam entry goes in ahead of entry 1; a polar object with beams gets {5, 2, 3, 4, 1, 0}.
    edi.i_domains[3] = ib;
    edi.i_domains[4] = 1;
  }
  edi.ifr = 1;
  edi.ix = 2;
  edi.iy = 3;
  edi.iz = 0;
  edi.ib = ib;
  edi.ic = ic;
  return 0;
}

int cut_polarisation_conv(int slot, fieldlib::field_type& record, int partition) {
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) return 0;
  const CutRecord& c = *r->cut_rec;
  // On a conical cut phi varies along the points, so polar takes the azimuth of each point and the
  // partition needs no splitting.
  if (c.cut_type == kCutConical) {
    fieldlib::cocx(record);
    fieldlib::polar(record, r->polarisation_code, 0, 0.0);
    return 0;
  }
  const fieldlib::partition_data& p = r->partitions;
  if (partition < 1 || partition > static_cast<int>(p.start_row.size())) return 0;
  const std::vector<double>& angles = cut_io_module().cut_angles;
  int cut = p.start_row[partition - 1];
  int start = p.start_index[partition - 1];
  int first = 1;
  const int n = record.n_points;
  while (first <= n && cut <= p.n_rows && cut <= static_cast<int>(angles.size())) {
    // A partition may begin inside a cut. With row_length 10, start 8 and 15 points the blocks are
    // 1..3, 4..13 and 14..15, each converted with the angle of its own cut.
    const int block = std::min(p.row_length - start + 1, n - first + 1);
    const int last = first + block - 1;
    const double phi = angles[cut - 1] * core::kDegree;
    fieldlib::cocx(record, phi, first, last);
    fieldlib::polar(record, r->polarisation_code, 1, phi, first, last);
    first = last + 1;
    start = 1;
    ++cut;
  }
  return 0;
}

}  // namespace vexil::fieldout
