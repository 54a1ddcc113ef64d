// fieldout/grid_edx.cpp — EDX description of a spherical grid and the
// polarisation conversion of one partition.
#include "fieldout/grid_edx.hpp"

#include <algorithm>
#include <cmath>

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "fieldlib/polarisation.hpp"
#include "fieldout/grid.hpp"

namespace vexil::fieldout {

namespace {

// Below this distance from the z axis the polarisation conversion takes azimuth 0.
constexpr double kAxisDistance = 1e-20;
constexpr int kRadiationPattern = 97;
constexpr int kU = 21, kV = 22, kTheta = 12, kPhi = 13, kAzimuth = 14, kElevation = 15, kAlpha = 16, kEpsilon = 17;
constexpr int kRangeUv = 29, kRangeThetaPhi = 28, kRangeAzEl = 30, kRangeElAz = 31;
constexpr int kPointUv = 44, kPointThetaPhi = 41, kPointAzEl = 42, kPointElAz = 43;

// Codes other than 1, 2 and 3 give class 0; code 2, for example, gives 56.
int polarisation_class(int code) { return code == 1 ? 52 : code == 2 ? 56 : code == 3 ? 53 : 0; }

}  // namespace

void local_domain_sequence(std::array<int, 6>& domains, int d1, int d2, int d3, int d4, int d5, int d6) {
  domains = {d1, d2, d3, d4, d5, d6};
}

// Reads edi as well as filling it: the beam count, the beam_pointing_present flag and a non-blank
// tag already there take part in the result, so the caller must hand in an initialised record. A
// missing grid record returns 1 without a message, and a refusal further down leaves edi partly
// filled.
int grid_edi_classes(const FieldStorageRecord& record, fieldlib::edi_data& edi) {
  if (!record.grid_rec) return 1;
  const GridRecord& g = *record.grid_rec;
  const bool blank_tag = core::trim(edi.field_tag).empty();
  // An H field keeps its own class: its values are written as H components.
  edi.i_cmpnt_class = record.e_h == 2 ? 87 : kRadiationPattern;
  // The flag is set here but not cleared, so a caller can set it beforehand to get the beam
  // dimension for a single beam, as grid_kalmo_in does. The larger of the two beam counts wins.
  if (edi.n_beams > 1 || g.n_file_beams > 0) {
    edi.beam_pointing_present = true;
    edi.n_beams = std::max(edi.n_beams, g.n_file_beams);
  } else {
    edi.n_beams = 1;
  }
  const bool beams = edi.beam_pointing_present;
  edi.s_start[0] = g.x_start;
  edi.s_end[0] = g.x_end;
  edi.s_start[1] = g.y_start;
  edi.s_end[1] = g.y_end;
  // These limits stay in the units the user gave, degrees or plain uv numbers, while s_start and
  // s_end above are in internal units.
  edi.s_start_un[0] = edi.s_start_edx[0] = g.x_range_start;
  edi.s_end_un[0] = edi.s_end_edx[0] = g.x_range_end;
  edi.s_start_un[1] = edi.s_start_edx[1] = g.y_range_start;
  edi.s_end_un[1] = edi.s_end_edx[1] = g.y_range_end;
  edi.s_np[0] = g.n_x;
  edi.s_np[1] = g.n_y;
  for (int k = 0; k < 3; ++k) {
    // 11 points from 0 to 1 give a step of 0.1. A single point takes the whole span instead, which
    // avoids a division by zero.
    edi.s_inc[k] = edi.s_np[k] > 1 ? (edi.s_end[k] - edi.s_start[k]) / (edi.s_np[k] - 1) : edi.s_end[k] - edi.s_start[k];
  }
  const int ib = beams ? 4 : 0, ic = beams ? 5 : 4;
  const int n_domains = beams ? 5 : 4;
  // Unused places at the end of the six are 0, and n_domains must equal the number of places in
  // use: five with beams, four without.
  if (beams) {
    local_domain_sequence(edi.i_domains, 5, 2, 3, 4, 1, 0);
  } else {
    local_domain_sequence(edi.i_domains, 4, 2, 3, 1, 0, 0);
  }
  edi.n_domains = n_domains;
  edi.i_scan = {0, 0, 0};
  edi.grid_surf = 2;
  auto refuse = [&record]() {
    basic::report_fatal(record.obj_no, "GRID_EDI_CLASSES", "Can't save the type of field storage in EDX format");
    return 1;
  };
  int point_class = 0;
  switch (g.grid_type) {
    case kGridUv:
      if (blank_tag) edi.field_tag = "UVGrid";
      edi.i_scan = {kU, kV, 0};
      edi.i_scanr_class = kRangeUv;
      point_class = kPointUv;
      break;
    case kGridStdAzOverEl:
      if (blank_tag) edi.field_tag = "AzElGrid";
      edi.i_scan = {kAzimuth, kElevation, 0};
      edi.i_scanr_class = kRangeAzEl;
      point_class = kPointAzEl;
      break;
    case kGridStdElOverAz:
      if (blank_tag) edi.field_tag = "ElAzGrid";
      edi.i_scan = {kAlpha, kEpsilon, 0};
      edi.i_scanr_class = kRangeElAz;
      point_class = kPointElAz;
      break;
    case kGridThetaPhi:
      if (blank_tag) edi.field_tag = "SpherGrid";
      edi.i_scan = {kTheta, kPhi, 0};
      edi.i_scanr_class = kRangeThetaPhi;
      point_class = kPointThetaPhi;
      // Theta is the first scan axis: the limits of the two axes change places.
      std::swap(edi.s_start[0], edi.s_start[1]);
      // Limits, given limits, EDX limits and counts have to move together, or an axis would pair
      // the range of theta with the point count of phi. The domain order below changes its 2 and 3
      // for the same reason.
      std::swap(edi.s_end[0], edi.s_end[1]);
      std::swap(edi.s_start_un[0], edi.s_start_un[1]);
      std::swap(edi.s_end_un[0], edi.s_end_un[1]);
      std::swap(edi.s_start_edx[0], edi.s_start_edx[1]);
      std::swap(edi.s_end_edx[0], edi.s_end_edx[1]);
      std::swap(edi.s_np[0], edi.s_np[1]);
      if (beams) {
        local_domain_sequence(edi.i_domains, 5, 3, 2, 4, 1, 0);
      } else {
        local_domain_sequence(edi.i_domains, 4, 3, 2, 1, 0, 0);
      }
      break;
    case kGridAzOverEl:
      // The cut to 10 characters leaves the tag KALMO-AzEl.
      if (blank_tag) edi.field_tag = std::string("KALMO-AzElGrid").substr(0, 10);
      edi.i_scan = {kAzimuth, kElevation, 0};
      edi.i_scanr_class = kRangeAzEl;
      // Other file formats go on from here with point_class still 0, so just the EDX format is
      // refused.
      if (record.format_code == kFormatEdx) return refuse();
      break;
    default:
      if (record.format_code == kFormatEdx) return refuse();
      break;
  }
  // Runs after the theta-phi exchange, so that the count and the limits belong to the same axis.
  // An axis of one point gets an EDX range of zero length, while s_end and s_end_un keep the span.
  for (int k = 0; k < 3; ++k) {
    if (edi.s_np[k] == 1) edi.s_end_edx[k] = edi.s_start_edx[k];
  }
  edi.i_polrz_class = polarisation_class(record.polarisation_code);
  if (beams) {
    edi.i_bmpt_class = point_class;
    const int n = edi.n_beams;
    // Two columns of n values, one after the other: with 3 beams, beam index 1 has its x at 1 and
    // its y at 4. The offsets use the same layout.
    std::vector<double> directions(2 * static_cast<std::size_t>(n), 0.0);
    fieldlib::edi_int_list2 offsets;
    offsets.n1 = n;
    offsets.n2 = 2;
    offsets.values.assign(2 * static_cast<std::size_t>(n), 0);
    if (!core::trim(g.beam_grid_file).empty()) {
      // Only the beams the file lists have a position; further beams keep 0.
      const int listed = std::min({n, g.n_file_beams, static_cast<int>(g.x_beam.size()), static_cast<int>(g.y_beam.size())});
      for (int b = 0; b < listed; ++b) {
        int ox = 0, oy = 0;
        // s_inc was computed before any exchange of the axes, so s_inc[0] is still the step of x
        // and fits x_beam.
        if (!grid_offset(g.x_beam[b], edi.s_inc[0], ox) || !grid_offset(g.y_beam[b], edi.s_inc[1], oy)) {
          core::internal_error = true;
          basic::report_fatal(record.obj_no, "GRID_EDI_CLASSES", "Beam centre out of range");
          return 1;
        }
        offsets.values[b] = ox;
        offsets.values[n + b] = oy;
        // The direction is rebuilt from the whole offset, which puts the beam centre on a grid
        // point: a centre of 0.27 with a step of 0.1 has offset 3 and becomes 0.3.
        directions[b] = edi.s_inc[0] * ox;
        directions[n + b] = edi.s_inc[1] * oy;
      }
    }
    edi.beam_pointing = std::move(directions);
    edi.int_list = std::move(offsets);
  }
  edi.ifr = 1;
  edi.ib = ib;
  edi.ic = ic;
  edi.ix = 2;
  edi.iy = 3;
  edi.iz = 0;
  return 0;
}

int grid_polarisation_conv(int slot, fieldlib::field_type& record) {
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->grid_rec) return 0;
  if (r->grid_rec->surface_type == 2) fieldlib::cocx(record);
  // A point a hair off the axis (the pole row of a theta-phi grid lies 1e-20
  // off it) takes the azimuth of its own direction: left to the conversion,
  // the rounding of its distance from the axis at the 1e-20 threshold would
  // choose between that azimuth and 0 from one point to the next.
  const int code = r->polarisation_code;
  // Index of the first point not yet converted. The conversion takes 1-based inclusive ranges, so
  // with 5 points and just index 2 close to the axis the calls cover 1 to 2, 3 to 3 and 4 to 5.
  int from = 0;
  for (int j = 0; j < record.n_points; ++j) {
    const core::Vec3& p = record.points[j];
    const double rho = std::sqrt(p[0] * p[0] + p[1] * p[1]);
    // A point exactly on the axis has no azimuth of its own and stays in the ordinary run.
    if (!(rho > 0.0 && rho < kAxisDistance)) continue;
    if (j > from) fieldlib::polar(record, code, 0, 0.0, from + 1, j);
    fieldlib::polar(record, code, 1, std::atan2(p[1], p[0]), j + 1, j + 1);
    from = j + 1;
  }
  // Converts the run after the last special point, or the whole record when there was none.
  if (from < record.n_points) fieldlib::polar(record, code, 0, 0.0, from + 1, record.n_points);
  return 0;
}

}  // namespace vexil::fieldout
