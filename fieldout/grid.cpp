// fieldout/grid.cpp — the grid kind: its record, the operations the class, the
// field computation and the point services call, and the partition tables.
#include "fieldout/grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "core/checked_count.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/grid_edx.hpp"
#include "fieldout/spherical_grid.hpp"
#include "objman/obj_table.hpp"
#include "sources/source_input.hpp"
#include "sources/source_interface.hpp"

namespace vexil::fieldout {

namespace {

// Turns a grid definition (ranges, counts, grid type, truncation and beam offsets) into
// directions, tables of lines and partitions, and test points. The steps and offsets are worked
// out from the internal limits, so grid_internal_limits has to run before them. Partition 0 fills
// the truncation and partition tables in the storage record, and later partitions reuse them when
// spherical_grid_partition is called. Beam positions are turned into whole grid steps, so that a
// beam's grid is the common grid moved by a number of columns and lines.
constexpr double kEllipseTolerance = 1e-20;
// The ellipse touches the rectangle at four grid points, whose coordinates
// (start + (k - 1) step, against the centre and half-axes) carry rounding of a
// few units in their last place; the test of the ellipse allows that much of
// (a b)^2, so those points are kept however the arithmetic rounds.
constexpr double kEllipseRelative = 1e-12;

int fatal(int obj_no, const char* tag, const std::string& text) {
  basic::report_fatal(obj_no, tag, text);
  return 1;
}

// r is set even when the result is null, so a caller can still name the object in its report; r
// itself is null when the slot has no record.
GridRecord* grid_of(int slot, FieldStorageRecord*& r) {
  r = field_storage_record_at(slot);
  return r != nullptr && r->grid_rec ? r->grid_rec.get() : nullptr;
}

// The second kind code, or 0 when the object has fewer than two.
int kind3(const FieldStorageRecord& r) { return r.kind_codes.size() > 1 ? r.kind_codes[1] : 0; }

}  // namespace

// The caller passes the distances from the centre already multiplied by the other half-axis, which
// tests the ellipse without a division. With a = 2, b = 1 and a point 2 from the centre along x,
// dx_b is 2 and 4 + 0 - 4 = 0 lies below 4e-12, so the point is kept. With a half-axis of 0 the
// relative part vanishes, and the absolute tolerance still keeps the points on the remaining line.
bool grid_in_ellipse(double dx_b, double dy_a, double a, double b) {
  const double ab2 = (a * b) * (a * b);
  return dx_b * dx_b + dy_a * dy_a - ab2 < std::max(kEllipseTolerance, kEllipseRelative * ab2);
}

// The limits are derived anew from the range fields each time, so repeated calls don't scale them
// twice. Uv ranges are taken as they are; the others are scaled by core::kDegree to the radians
// the sines and cosines of grid_direction need.
void grid_internal_limits(GridRecord& g) {
  const double f = g.grid_type == kGridUv ? 1.0 : core::kDegree;
  g.x_start = g.grid_type == kGridUv ? g.x_range_start : g.x_range_start * f;
  g.x_end = g.grid_type == kGridUv ? g.x_range_end : g.x_range_end * f;
  g.y_start = g.grid_type == kGridUv ? g.y_range_start : g.y_range_start * f;
  g.y_end = g.grid_type == kGridUv ? g.y_range_end : g.y_range_end * f;
}

// Five points from -10 to 10 give 20 / 4 = 5. A single point would divide by zero, so the whole
// width is returned; it then serves only as the unit for beam offsets, and is 0 when start and end
// coincide.
double grid_step(double start, double end, int count) { return count > 1 ? (end - start) / (count - 1) : end - start; }

// A zero step has no offsets to count, so the result is 0 and counts as valid. Otherwise the value
// is rounded to whole steps, 0.1 at a step of 0.05 giving 2, and false means the rounding was
// refused.
bool grid_offset(double value, double step, int& offset) {
  offset = 0;
  return step == 0.0 || core::checked_round(value / step, offset);
}

// Gives the text for the first beam whose offset is refused, x before y, or an empty string when
// they all pass. The internal limits of g are updated on the way.
std::string grid_beam_offsets_refusal(GridRecord& g, int obj_no) {
  grid_internal_limits(g);
  const double step[2] = {grid_step(g.x_start, g.x_end, g.n_x), grid_step(g.y_start, g.y_end, g.n_y)};
  // The shortest list sets the count, so a beam lacking a name or a coordinate is not looked at; a
  // negative count gives none.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(g.n_file_beams, 0)), g.beam_names.size(),
                                  g.x_beam.size(), g.y_beam.size()});
  for (std::size_t b = 0; b < n; ++b) {
    const double value[2] = {g.x_beam[b], g.y_beam[b]};
    for (int k = 0; k < 2; ++k) {
      int offset = 0;
      // A zero step is accepted here, so the division for the text below never has a zero divisor.
      if (grid_offset(value[k], step[k], offset)) continue;
      return sources::out_of_range_text(obj_no, "Beam " + core::trim(g.beam_names[b]) + " in beam_grid_file",
                                        value[k] / step[k]) +
             " steps";
    }
  }
  return {};
}

// Status 0 comes with a unit vector in d, 1 means a uv point outside the unit circle, and 2 an
// unknown grid type; d is left alone in the last two cases.
int grid_direction(int grid_type, double x, double y, core::Vec3& d) {
  switch (grid_type) {
    case kGridUv: {
      const double w = (1.0 - y * y) - x * x;
      // On the circle itself rounding can make w slightly negative; down to -1e-15 it is taken as
      // 0 and the third component becomes 0. The point (0.8, 0.8) gives 1 - 0.64 - 0.64 = -0.28
      // and is refused.
      if (w < -1e-15) return 1;
      d = {x, y, w < 0.0 ? 0.0 : std::sqrt(w)};
      return 0;
    }
    case kGridElOverAz:
      // Differs from kGridStdAzOverEl in the sign of the first component only: x = 30 degrees and
      // y = 0 give -0.5 here and 0.5 there. kGridAzOverEl and kGridStdElOverAz differ in the same
      // way.
      d = {-std::sin(x) * std::cos(y), std::sin(y), std::cos(x) * std::cos(y)};
      return 0;
    case kGridElAndAz: {
      const double r = std::sqrt(x * x + y * y);
      // The angle has no meaning at the centre; it is set to 0 there, and d becomes (0, 0, 1). The
      // -x gives positive x a negative first component, as in the case above.
      const double phi = r < static_cast<double>(1e-20f) ? 0.0 : std::atan2(y, -x);
      d = {std::sin(r) * std::cos(phi), std::sin(r) * std::sin(phi), std::cos(r)};
      return 0;
    }
    case kGridAzOverEl:
      d = {-std::sin(x), std::cos(x) * std::sin(y), std::cos(x) * std::cos(y)};
      return 0;
    case kGridThetaPhi:
      // x is the angle around the axis and y the angle from it, so at y = 0 the direction is (0,
      // 0, 1) whatever x is.
      d = {std::sin(y) * std::cos(x), std::sin(y) * std::sin(x), std::cos(y)};
      return 0;
    case kGridStdAzOverEl:
      d = {std::sin(x) * std::cos(y), std::sin(y), std::cos(x) * std::cos(y)};
      return 0;
    case kGridStdElOverAz:
      d = {std::sin(x), std::cos(x) * std::sin(y), std::cos(x) * std::cos(y)};
      return 0;
    default:
      return 2;
  }
}

// A grid record already in the slot is replaced by a fresh one. The second kind code is written
// only for spherical_grid, and grid_set and grid_partition_util refuse any other kind.
int grid_create(const std::string& level3, int slot) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || r->kind_codes.empty()) return 1;
  r->grid_rec = std::make_unique<GridRecord>();
  r->kind_codes[0] = kKindGrid;
  if (core::trim(level3) == "spherical_grid") {
    r->grid_rec->grid_type = kGridUv;
    if (r->kind_codes.size() > 1) r->kind_codes[1] = kKindSpherical;
  }
  r->comment_text = "Field data in grid";
  return 0;
}

int grid_del(int slot) {
  FieldStorageRecord* r = nullptr;
  if (grid_of(slot, r) == nullptr) return 1;
  r->grid_rec.reset();
  return 0;
}

int grid_set(int slot) {
  FieldStorageRecord* r = nullptr;
  GridRecord* g = grid_of(slot, r);
  if (g == nullptr || r->n_levels <= 2 || kind3(*r) != kKindSpherical) {
    core::internal_error = true;
    return fatal(r != nullptr ? r->obj_no : 0, "GRID_SET", "Illegal class name");
  }
  // The limits below are computed from the data this call brings in, so it has to come first.
  if (spherical_grid_set(slot) != 0) return fatal(r->obj_no, "GRID_SET", "Not able to update object with new data.");
  grid_internal_limits(*g);
  r->edi_desc.far_field = r->stored_field.near_far_flag == 2;
  // The EDX description is worked out only for an object whose data are complete.
  bool complete = false;
  objman::om_is_complete(r->obj_no, complete);
  if (complete) {
    // A refused EDX description leaves its report in the log but does not fail
    // the set; a FATAL issued before it still counts for the run.
    const bool fatal_before = core::kal_lsi_fatal_issued();
    if (grid_edi_classes(*r, r->edi_desc) != 0 && !fatal_before) core::kal_lsi_fatal_remove();
  }
  return 0;
}

// For an object that is not a spherical grid, file_type and meta_data keep the caller's values.
void grid_output_meta_data(int slot, int& file_type, std::string& meta_data, int source) {
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || r->n_levels <= 2 || kind3(*r) != kKindSpherical) return;
  spherical_grid_meta_data(slot, file_type, source, meta_data);
}

void grid_get_check_data(int slot, double& near_distance, int& check_kind) {
  FieldStorageRecord* r = nullptr;
  const GridRecord* g = grid_of(slot, r);
  if (g == nullptr) return;
  near_distance = g->near_distance;
  check_kind = g->check_kind;
}

// Fills the record with the directions of one grid line, number |call_count| counted from 1.
// Points outside the truncation are left out, so n_points may be less than the number of columns,
// or 0.
int grid_info(int slot, fieldlib::field_type& record) {
  FieldStorageRecord* r = nullptr;
  GridRecord* g = grid_of(slot, r);
  if (g == nullptr) return 1;
  core::Frame frame;
  if (basic::coor_global(r->coor_sys_no, frame) != 0) return fatal(r->obj_no, "GRID_INFO", "Coordinate system not found");
  grid_internal_limits(*g);
  const double dx = grid_step(g->x_start, g->x_end, g->n_x);
  const double dy = grid_step(g->y_start, g->y_end, g->n_y);
  std::vector<int> ix, iy;
  double x0 = g->x_start, y0 = g->y_start;
  int columns = g->n_x;
  if (g->n_file_beams > 0) {
    g->n_info_beams = g->n_file_beams;
    // grid_beam_names raises n_file_beams without adding offsets, so the count is held to the
    // offsets present. With none, ix stays empty and the grid is treated as one without beams.
    const int n = std::min<int>(g->n_file_beams, static_cast<int>(g->x_beam.size()));
    for (int b = 0; b < n; ++b) {
      int ox = 0, oy = 0;
      if (!grid_offset(g->x_beam[b], dx, ox) || !grid_offset(g->y_beam[b], dy, oy)) {
        core::internal_error = true;
        return fatal(r->obj_no, "GRID_INFO", "Beam centre out of range");
      }
      ix.push_back(ox);
      iy.push_back(oy);
    }
    if (!ix.empty()) {
      const auto [x_lo, x_hi] = std::minmax_element(ix.begin(), ix.end());
      const int y_lo = *std::min_element(iy.begin(), iy.end());
      x0 = g->x_start + *x_lo * dx;
      y0 = g->y_start + y_lo * dy;
      // The line is widened to reach from the lowest to the highest beam offset: 11 columns with
      // offsets -3 and 2 give 11 + 2 + 3 = 16, starting 3 steps below x_start. The sum is made in
      // long long so that it can be compared with the int limit before it is narrowed.
      const long long span = static_cast<long long>(g->n_x) + *x_hi - *x_lo;
      if (span > std::numeric_limits<int>::max()) return fatal(r->obj_no, "GRID_INFO", "Too many field points");
      columns = static_cast<int>(span);
    }
  }
  columns = std::max(columns, 0);
  // The array only grows, so a record used line after line is allocated once for lines of one
  // length.
  if (columns > record.capacity) {
    try {
      record.points.assign(columns, core::Vec3{});
    } catch (const std::bad_alloc&) {
      return fatal(r->obj_no, "GRID_INFO", "Could not allocate enough memory for cut");
    }
    record.capacity = columns;
  }
  const int j = std::abs(record.call_count);
  const double y = y0 + (j - 1) * dy;
  const double xc = (g->x_end + g->x_start) / 2, yc = (g->y_end + g->y_start) / 2;
  const double a = (g->x_end - g->x_start) / 2, b = (g->y_end - g->y_start) / 2;
  const bool elliptical = g->truncation != kTruncRectangular;
  int kept = 0;
  for (int i = 1; i <= columns; ++i) {
    const double x = x0 + (i - 1) * dx;
    bool keep = true;
    if (!ix.empty()) {
      for (std::size_t k = 0; k < ix.size() && keep; ++k) {
        // The point is moved back by the beam's offset instead of moving the grid, so one centre
        // and one pair of half-axes serve for the beams.
        const double xs = x - ix[k] * dx, ys = y - iy[k] * dy;
        if (elliptical) {
          keep = grid_in_ellipse((xs - xc) * b, (ys - yc) * a, a, b);
        } else {
          keep = std::fabs(xs - xc) - a <= kEllipseTolerance && std::fabs(ys - yc) - b <= kEllipseTolerance;
        }
      }
    } else if (elliptical) {
      keep = grid_in_ellipse((x - xc) * b, (y - yc) * a, a, b);
    }
    if (!keep) continue;
    core::Vec3 d;
    // A uv point outside the unit circle that the truncation let through fails the whole call: a
    // rectangular uv grid from -1 to 1 stops at its corner (-1, -1). grid_test_points skips such
    // points instead.
    if (grid_direction(g->grid_type, x, y, d) == 1) {
      return fatal(r->obj_no, "GRID_INFO", "UV grid point where U*U+V*V > 1");
    }
    record.points[kept++] = d;
  }
  record.n_points = kept;
  fieldlib::field_data_trans(record, frame.origin, frame.x_axis, frame.y_axis, frame.z_axis, 1, 2);
  return 0;
}

int grid_specific_header(int, int) { return 0; }

// Leaves the shift of each beam in i_x and i_y, in whole steps. Without a beam_grid_file the
// shifts are 0; with one, the beams of the source are looked up by name among those of the file.
int grid_beam_centres(int slot, int source, int n_beams) {
  FieldStorageRecord* r = nullptr;
  GridRecord* g = grid_of(slot, r);
  if (g == nullptr) {
    core::internal_error = true;
    return fatal(r != nullptr ? r->obj_no : 0, "GRID_BEAM_CENTRES", "Illegal class");
  }
  grid_internal_limits(*g);
  const double dx = grid_step(g->x_start, g->x_end, g->n_x);
  const double dy = grid_step(g->y_start, g->y_end, g->n_y);
  const int n = std::max(n_beams, 0);
  std::vector<double> x(n, 0.0), y(n, 0.0);
  if (!core::trim(g->beam_grid_file).empty()) {
    std::vector<std::string> names;
    if (sources::get_beam_names(source, names) != 0) return fatal(r->obj_no, "GRID_BEAM_CENTRES", "Not able to get name of beams");
    int found = 0;
    const int listed = std::min<int>(g->n_file_beams, static_cast<int>(g->beam_names.size()));
    for (int b = 0; b < n; ++b) {
      // A beam beyond the end of the source's list is looked up with an empty name.
      const std::string wanted = b < static_cast<int>(names.size()) ? core::trim_right(names[b]) : std::string();
      for (int k = 0; k < listed; ++k) {
        if (core::trim_right(g->beam_names[k]) == wanted) {
          x[b] = g->x_beam[k];
          y[b] = g->y_beam[k];
          ++found;
          // The first entry of that name counts, so a name listed twice can't raise found twice
          // for one beam.
          break;
        }
      }
    }
    // found goes up at most once per beam, so fewer than n means that at least one beam has no
    // entry; it is refused rather than left at offset 0.
    if (found < n) {
      return fatal(r->obj_no, "GRID_BEAM_CENTRES", "The id of some beams do not match any of the beams in the source");
    }
  }
  g->i_x.assign(n, 0);
  g->i_y.assign(n, 0);
  for (int b = 0; b < n; ++b) {
    if (!grid_offset(x[b], dx, g->i_x[b]) || !grid_offset(y[b], dy, g->i_y[b])) {
      core::internal_error = true;
      return fatal(r->obj_no, "GRID_BEAM_CENTRES", "Beam centre out of range");
    }
  }
  return 0;
}

// Partition 0 builds the tables and then goes on to the spherical grid like the other numbers.
// Later partitions rely on those tables, so 0 must have been called for the present grid first.
int grid_partition_util(FieldStorageRecord& r, GridRecord& g, int kind, int partition, int size, int beam,
                        fieldlib::field_type& points) {
  if (partition < 0) {
    core::internal_error = true;
    return fatal(r.obj_no, "GRID_PARTITION", "Illegal partition number");
  }
  if (partition == 0) {
    grid_internal_limits(g);
    const int nx = std::max(g.n_x, 0), ny = std::max(g.n_y, 0);
    const double dx = grid_step(g.x_start, g.x_end, g.n_x);
    const double dy = grid_step(g.y_start, g.y_end, g.n_y);
    TruncationData& t = r.truncation;
    if (ny > kMaxFieldLines) return fatal(r.obj_no, "GRID_PARTITION", "Too many grid lines");
    if (field_storage_truncation_realloc(ny, t) != 0) return fatal(r.obj_no, "GRID_PARTITION", "Could not allocate data");
    // Counted in long long, since 50000 by 50000 points, 2.5e9, exceed an int; the limit is tested
    // before the count is narrowed.
    long long n_points = 0;
    if (g.truncation == kTruncRectangular) {
      t.truncated = false;
      for (int j = 0; j < ny; ++j) {
        t.line_first[j] = 1;
        t.line_last[j] = nx;
      }
      n_points = static_cast<long long>(nx) * ny;
    } else {
      t.truncated = true;
      const double xc = (g.x_end + g.x_start) / 2, yc = (g.y_end + g.y_start) / 2;
      const double a = (g.x_end - g.x_start) / 2, b = (g.y_end - g.y_start) / 2;
      for (int j = 1; j <= ny; ++j) {
        // First 0 and last -1 mark a line without points; the walk over the rows below tests first
        // > 0 to count it as 0.
        t.line_first[j - 1] = 0;
        t.line_last[j - 1] = -1;
        const double dy_a = ((j - 1) * dy + g.y_start - yc) * a;
        for (int k = 1; k <= nx; ++k) {
          if (!grid_in_ellipse(((g.x_start - xc) + (k - 1) * dx) * b, dy_a, a, b)) continue;
          ++n_points;
          // An ellipse cuts a line in one unbroken run, so the first and last kept columns
          // describe the line completely.
          if (t.line_first[j - 1] == 0) t.line_first[j - 1] = k;
          t.line_last[j - 1] = k;
        }
      }
    }
    if (n_points > std::numeric_limits<int>::max()) return fatal(r.obj_no, "GRID_PARTITION", "Too many field points");
    const int total = static_cast<int>(n_points);
    // A size of 0 or less, or one not below the total, gives a single partition with all points.
    const int l = size > 0 && size < total ? size : total;
    // Rounds up: 10 points at 4 each give 9 / 4 + 1 = 3 partitions, 1..4, 5..8 and 9..12, the last
    // one cut to 10 below. Without any points there is still one partition, with first point 1 and
    // last point 0, which is empty.
    const int m = total > l ? (total - 1) / l + 1 : 1;
    fieldlib::partition_data& p = r.partitions;
    if (field_storage_partition_realloc(m, p) != 0) return fatal(r.obj_no, "GRID_PARTITION", "Could not allocate data");
    for (int i = 1; i <= m; ++i) {
      p.first_point[i - 1] = (i - 1) * l + 1;
      p.last_point[i - 1] = i * l;
    }
    if (total < m * l) p.last_point[m - 1] = total;
    p.n_partitions = m;
    p.max_points = l;
    p.n_rows = ny;
    p.row_length = nx;
    r.n_points = total;
    // Row and column of each partition's first point, in one walk over the rows.
    int part = 1;
    long long before = 0;
    for (int j = 1; j <= ny && part <= m; ++j) {
      const int first = t.line_first[j - 1], last = t.line_last[j - 1];
      const int count = first > 0 ? last - first + 1 : 0;
      // A loop, because several partitions can begin in one row. With 3 rows of 4 points and 5
      // points per partition, the first points 1, 6 and 11 fall on row 1 column 1, row 2 column 2
      // and row 3 column 3.
      while (part <= m && p.first_point[part - 1] <= before + count) {
        p.start_row[part - 1] = j;
        p.start_index[part - 1] = first + static_cast<int>(p.first_point[part - 1] - before - 1);
        ++part;
      }
      before += count;
    }
    for (; part <= m; ++part) {  // no point left: row 1 and its first point
      p.start_row[part - 1] = 1;
      p.start_index[part - 1] = ny > 0 ? t.line_first[0] : 1;
    }
  }
  if (kind != kKindSpherical) {
    core::internal_error = true;
    return fatal(r.obj_no, "GRID_PARTITION", "Illegal class name");
  }
  if (spherical_grid_partition(r, g, partition, beam, points) != 0) {
    return fatal(r.obj_no, "GRID_PARTITION", "Error in SPHERICAL_GRID_PARTITION");
  }
  return 0;
}

// The form without a record puts the points in the shared one from field_data().
int grid_partition(int slot, int partition, int size, int& surface_type, int beam) {
  return grid_partition(slot, partition, size, surface_type, beam, field_data());
}

int grid_partition(int slot, int partition, int size, int& surface_type, int beam, fieldlib::field_type& points) {
  FieldStorageRecord* r = nullptr;
  GridRecord* g = grid_of(slot, r);
  if (g == nullptr) {
    core::internal_error = true;
    return fatal(r != nullptr ? r->obj_no : 0, "GRID_PARTITION", "Illegal class name");
  }
  surface_type = g->surface_type;
  // The EDX description gets the surface type at each call, not just at partition 0.
  edif().grid_surf = g->surface_type;
  return grid_partition_util(*r, *g, kind3(*r), partition, size, beam, points);
}

// Gives up to 25 directions on a 5 by 5 raster over the full ranges, corners included; the
// truncation plays no part. They stay in the grid's own coordinate system, unlike those of
// grid_info.
int grid_test_points(int slot, std::vector<core::Vec3>& points, int& near_far_flag) {
  FieldStorageRecord* r = nullptr;
  GridRecord* g = grid_of(slot, r);
  points.clear();
  if (g == nullptr) return 1;
  near_far_flag = r->stored_field.near_far_flag;
  grid_internal_limits(*g);
  const double dx = (g->x_end - g->x_start) / 4, dy = (g->y_end - g->y_start) / 4;
  points.reserve(25);
  for (int j = 0; j <= 4; ++j) {
    for (int i = 0; i <= 4; ++i) {
      const double x = g->x_start + i * dx, y = g->y_start + j * dy;
      // Uv points outside the unit circle have no direction and are skipped: for ranges from -1 to
      // 1 the raster steps by 0.5 and 13 of the 25 points remain. A grid wholly outside leaves
      // none, which is reported below.
      if (g->grid_type == kGridUv && (1.0 - y * y) - x * x < 0.0) continue;
      core::Vec3 d;
      if (grid_direction(g->grid_type, x, y, d) != 0) {
        return fatal(r->obj_no, "GRID_TEST_POINTS", "Error in GRID_TEST_POINTS");
      }
      points.push_back(d);
    }
  }
  if (points.empty()) {
    return fatal(r->obj_no, "GRID_TEST_POINTS",
                 "No test points could be found in the output grid. Check grid definition.");
  }
  return 0;
}

int grid_beam_names(int slot, int count_a, int count_b, int skip) {
  FieldStorageRecord* r = nullptr;
  GridRecord* g = grid_of(slot, r);
  if (g == nullptr) {
    core::internal_error = true;
    return fatal(r != nullptr ? r->obj_no : 0, "GRID_BEAM_NAMES", "Illegal class");
  }
  // Names already there, from a file or an earlier call, are kept, because n_file_beams is then
  // not 0.
  if (skip != 0 || g->n_file_beams != 0) return 0;
  const bool beams = r->last_freq_obj != 0;
  // With last_freq_obj set there is one name per beam, beam_1 to beam_ and count_b. Otherwise both
  // counts multiply: 2 and 3 give group_of_grids_1 to group_of_grids_6. Negative counts give no
  // names.
  const int n = beams ? std::max(count_b, 0) : std::max(count_a, 0) * std::max(count_b, 0);
  g->beam_names.assign(n, std::string());
  for (int i = 1; i <= n; ++i) g->beam_names[i - 1] = (beams ? "beam_" : "group_of_grids_") + core::fmt_i(i, 0);
  g->n_file_beams = n;
  return 0;
}

}  // namespace vexil::fieldout
