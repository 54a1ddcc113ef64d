// po/po_convergence.cpp — automatic convergence of the PO and PTD grid counts.
#include "po/po_convergence.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>

#include "basic/class_support.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/checked_count.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "po/current.hpp"
#include "po/current_set.hpp"
#include "po/po_object.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/reflector_ptd.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "scatterers/test_points.hpp"
#include "sources/source.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po {

namespace {

// Supplied through po_install_field_storage_test_points. While it is null, auto_test_points fails
// as soon as the run names a storage object; runs with scatterers alone do not need it.
FieldStorageTestPointsFn storage_test_points = nullptr;
// The test point sets of the current run, scatterers first and storages after them. Entry t - 1
// belongs to set index t of a FieldArray, so the list must not be reordered or resized while the
// fields of a run are alive.
std::vector<test_point_set> tp;
// Highest reference power accepted so far per (frequency, beam, set), flattened as in
// FieldArray::at. It survives from one face or edge to the next within a run, so a weak face is
// judged against the strongest one met before it.
std::vector<double> max_elem_all;
// Frequency object of the run, looked up by compute_field when it sizes a field array and reused
// by the calls that find their array already sized.
int kept_freq_obj = 0;
// Sticky over a whole run: a single face or edge that stays unconverged sets it, and auto_conv
// turns it into one warning at the end.
bool non_convergence = false;
// Slot given with the last mode 1 call of set_po_ptd_points. Modes 2 and 3 work on this slot and
// ignore their own argument.
int remembered_slot = -1;

std::string rtrim(const std::string& s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

std::string ltrim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Places text into row so that it ends at column last (1-based).
void put_right(std::string& row, const std::string& text, int last) {
  // A 0-based start: text of 7 characters ending at column 10 starts at index 3. The text must not
  // be longer than last, or the start goes negative; the callers here check for that first.
  const int start = last - static_cast<int>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) row[static_cast<std::size_t>(start) + i] = text[i];
}

void put_at(std::string& row, const std::string& text, int first) {
  // Text that would run past the end of the row is cut, so the row keeps its length.
  for (std::size_t i = 0; i < text.size() && first - 1 + i < row.size(); ++i) row[first - 1 + i] = text[i];
}

std::string itoa(int v) { return std::to_string(v); }

// Cuts towards zero and does not round: -79.6 is shown as -79.
int truncated(double worst) { return static_cast<int>(std::trunc(worst)); }

// Squared magnitude summed over the three components. As this is a power and not an amplitude,
// decibels are formed with 10 log10, not 20.
double power(const core::CVec3& v) { return std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2]); }

}  // namespace

void FieldArray::allocate(int nf, int nb, int ns) {
  n_freq = nf;
  n_beams = nb;
  n_sets = ns;
  // A negative product of the counts gives no records. The assign also resets records left from an
  // earlier size.
  records.assign(static_cast<std::size_t>(std::max(nf * nb * ns, 0)), fieldlib::field_type{});
}

fieldlib::field_type& FieldArray::at(int i, int j, int t) {
  // Indices are 1-based, with the set running fastest, then the beam, then the frequency. With 2
  // beams and 3 sets, (1, 2, 1) is record (0 * 2 + 1) * 3 + 0 = 3. check_accuracy repeats this
  // formula for its cells, so the two must change together.
  return records[static_cast<std::size_t>(((i - 1) * n_beams + (j - 1)) * n_sets + (t - 1))];
}

const fieldlib::field_type& FieldArray::at(int i, int j, int t) const {
  return records[static_cast<std::size_t>(((i - 1) * n_beams + (j - 1)) * n_sets + (t - 1))];
}

void po_install_field_storage_test_points(FieldStorageTestPointsFn fn) { storage_test_points = fn; }

std::vector<test_point_set>& conv_test_sets() { return tp; }
std::vector<double>& conv_max_elem_all() { return max_elem_all; }

// Drops the results kept between calls. The installed storage function and the remembered slot
// stay as they are.
void conv_reset() {
  tp.clear();
  max_elem_all.clear();
  kept_freq_obj = 0;
  non_convergence = false;
}

// The points depend on the frequency of the PO object's source record, so the same test object can
// give other points for another PO object. near_far stays 1 here whatever the kind of test object.
int po_test_points(int po_obj, int test_obj, std::vector<core::Vec3>& points, int& near_far) {
  near_far = 1;
  points.clear();
  int slot = 0;
  if (objman::om_get_pointer(po_obj, slot) != 0) return 1;
  const sources::SourceRecord* src = sources::source_record_at(slot);
  if (src == nullptr) return 1;
  std::string level1;
  if (objman::get_object_level_name(test_obj, 1, level1) != 0) return 1;
  level1 = core::trim(level1);
  if (level1 == "scatterer") return scatterers::test_points(test_obj, src->frequency, points);
  if (level1 == "source") {
    int test_slot = 0;
    const CurrentRecord* other = current_record_of(test_obj, test_slot);
    if (other == nullptr) return 1;
    // A test object that is itself a current-carrying source is represented by the scatterer its
    // currents lie on.
    return scatterers::test_points(other->scatterer, src->frequency, points);
  }
  // Another class of object succeeds with an empty point list. Its set is then passed over in the
  // comparison, where it counts as converged but not as negligible.
  return 0;
}

int auto_test_points(int po_obj, const std::vector<int>& scatterer_list, const std::vector<int>& storage_list) {
  // Sized for both lists up front, so that k can run straight on from the scatterers into the
  // storages.
  tp.assign(scatterer_list.size() + storage_list.size(), test_point_set{});
  std::size_t k = 0;
  for (int obj : scatterer_list) {
    test_point_set& set = tp[k++];
    set.obj_no = obj;
    if (po_test_points(po_obj, obj, set.points, set.near_far) != 0) return 1;
  }
  for (int obj : storage_list) {
    test_point_set& set = tp[k++];
    set.obj_no = obj;
    if (storage_test_points == nullptr) return 1;
    if (storage_test_points(obj, set.points, set.near_far) != 0) return 1;
  }
  return 0;
}

// One evaluation of a grid: first the currents with the counts now in the record, then their field
// in the test points. set_po_ptd_points must therefore have stored the counts before this is
// called.
int compute_field(int po_obj, const std::vector<int>& sources, FieldArray& fields) {
  auto fail = [po_obj]() {
    objman::om_error(po_obj, "COMPUTE_FIELD", "FATAL", "Error in COMPUTE_FIELD");
    return 1;
  };
  // The last argument marks the currents as a trial; auto_conv passes false for the final
  // computation.
  if (current_get_currents(po_obj, static_cast<int>(sources.size()), sources, true) != 0) return fail();
  // The fields exist on process 0 alone. The other processes take part in the currents and leave
  // here with success.
  if (core::this_cpu != 0) return 0;
  int status = 0;
  // Sized on first use and kept for the rest of the run. The number of sets comes from tp, which
  // must be filled by then.
  if (!fields.allocated()) {
    int n_beams = 0, ray_form = 0, coor_sys = 0;
    if (sources::source_info(po_obj, kept_freq_obj, n_beams, ray_form, coor_sys) != 0) return fail();
    const int n_freq = basic::freq_n(kept_freq_obj, status);
    if (status != 0) return fail();
    fields.allocate(n_freq, n_beams, static_cast<int>(tp.size()));
  }
  for (int i = 1; i <= fields.n_freq; ++i) {
    const double k = basic::wavenum_val(kept_freq_obj, i, status);
    if (status != 0) return fail();
    for (int j = 1; j <= fields.n_beams; ++j) {
      for (int t = 1; t <= fields.n_sets; ++t) {
        fieldlib::field_type& r = fields.at(i, j, t);
        r = fieldlib::field_type{};
        r.n_points = 0;
        const test_point_set& set = tp[static_cast<std::size_t>(t - 1)];
        // A converged set costs no field computation. Its record has just been emptied, and the
        // zero point count makes check_accuracy pass over it.
        if (set.converged) continue;
        const int n = static_cast<int>(set.points.size());
        r.capacity = n;
        r.n_points = n;
        r.near_far_flag = set.near_far;
        r.n_aux = 0;
        r.e_h = 1;
        r.wave_number = k;
        r.call_count = 0;
        r.points = set.points;
        r.e.assign(static_cast<std::size_t>(n), core::CVec3{});
        if (n == 0) continue;
        if (sources::field(po_obj, kept_freq_obj, i, j, {1.0, 0.0}, r, -1) != 0) return fail();
      }
    }
  }
  return 0;
}

void field_type_copy(const FieldArray& from, FieldArray& to) {
  // Both arrays must be sized already; the target is not allocated here. In refinement_pass a
  // reference and a trial evaluation have come first.
  if (!from.allocated() || !to.allocated()) return;
  for (int i = 1; i <= from.n_freq; ++i) {
    for (int j = 1; j <= from.n_beams; ++j) {
      for (int t = 1; t <= from.n_sets; ++t) {
        const fieldlib::field_type& s = from.at(i, j, t);
        fieldlib::field_type& d = to.at(i, j, t);
        d = fieldlib::field_type{};
        d.n_points = 0;
        d.capacity = 0;
        // A set skipped in the trial leaves an empty record in the reference as well. After the
        // doubling, such a set takes no part in the bisection, which is sound because it already
        // agreed at a count no higher than the range being bisected.
        if (s.points.empty() || s.n_points == 0) continue;
        d.capacity = s.capacity;
        d.n_points = s.n_points;
        d.n_aux = s.n_aux;
        d.e_h = s.e_h;
        d.wave_number = s.wave_number;
        d.call_count = s.call_count;
        d.near_far_flag = s.near_far_flag;
        d.points = s.points;
        d.e = s.e;
      }
    }
  }
}

// Compares two grids cell by cell, a cell being one frequency, beam and test set, and logs a table
// row for a compared cell. Besides its results it changes shared state: the converged flags in tp
// and the levels in max_elem_all.
void check_accuracy(const CurrentRecord& cur, const FieldArray& ref, const FieldArray& trial, double accuracy,
                    const std::string& ref_label, const std::string& trial_label, bool& converged,
                    bool& negligible, double& worst) {
  converged = false;
  negligible = false;
  // With a single cell the table leaves out the frequency, beam and grid columns, and the values
  // move from column 43 to column 23.
  const bool single = ref.n_freq == 1 && ref.n_beams == 1 && ref.n_sets == 1;
  // A blank reference label asks for the table heading alone. refinement_pass makes this call
  // after its first evaluation, when there is nothing to compare yet; worst is left untouched.
  if (core::trim(ref_label).empty()) {
    core::write_log("");
    if (cur.data_kind == 1) core::write_log("PO convergence ");
    core::write_log(single ? " Test-grid  Ref-grid       P_max   P_level  Accuracy"
                           : " Test-grid  Ref-grid    Freq  Beam  Grid       P_max   P_level  Accuracy");
    const std::string unit = rtrim(trial_label);
    core::write_log(unit + unit + (single ? "       [dBi]     [dBi]      [dB]"
                                          : "                           [dBi]     [dBi]      [dB]"));
    return;
  }
  const std::size_t cells = static_cast<std::size_t>(std::max(ref.n_freq * ref.n_beams * ref.n_sets, 0));
  // Cells start as converged and not negligible. A cell that is skipped below therefore does not
  // hold up convergence, but it does prevent a negligible verdict.
  std::vector<char> conv_cells(cells, 1), negl_cells(cells, 0);
  // A changed number of cells makes the old levels meaningless, so they restart from zero;
  // otherwise they carry over between calls.
  if (max_elem_all.size() != cells) max_elem_all.assign(cells, 0.0);
  bool worst_set = false;
  const std::string tl = core::trim(trial_label), rl = core::trim(ref_label);
  auto labels = [&]() {
    std::string row(100, ' ');
    // A trial label of more than 10 characters cannot end at column 10 and starts at column 1
    // instead. A reference label that long is left out.
    if (tl.size() > 10) put_at(row, tl, 1); else put_right(row, tl, 10);
    if (rl.size() <= 10) put_right(row, rl, 20);
    return row;
  };
  const int value_col = single ? 23 : 43;
  for (int i = 1; i <= ref.n_freq; ++i) {
    for (int j = 1; j <= ref.n_beams; ++j) {
      for (int t = 1; t <= ref.n_sets; ++t) {
        if (tp.size() >= static_cast<std::size_t>(t) && tp[static_cast<std::size_t>(t - 1)].converged) continue;
        const std::size_t c = static_cast<std::size_t>(((i - 1) * ref.n_beams + (j - 1)) * ref.n_sets + (t - 1));
        const fieldlib::field_type& r = ref.at(i, j, t);
        const fieldlib::field_type& q = trial.at(i, j, t);
        if (r.n_points == 0 || q.n_points == 0) continue;
        double p_max = 0.0, d_max = 0.0;
        for (int p = 0; p < r.n_points; ++p) {
          const core::CVec3& a = r.e[static_cast<std::size_t>(p)];
          const core::CVec3& b = q.e[static_cast<std::size_t>(p)];
          // The largest field power and the largest power of the difference are taken
          // independently and may come from different points of the set.
          p_max = std::max(p_max, power(a));
          d_max = std::max(d_max, power({a[0] - b[0], a[1] - b[1], a[2] - b[2]}));
        }
        // Without a reference field there is no level to relate the error to. The cell passes as
        // negligible, and the logarithm of zero below is avoided.
        if (p_max <= 0.0) {
          negl_cells[c] = 1;
          worst = accuracy;
          std::string row = labels();
          put_at(row, "    Ref.-field is zero. *", value_col);
          core::write_log(rtrim(row));
          continue;
        }
        // A zero difference would also end in a logarithm of zero. Powers of at most 1e-24 on both
        // sides are treated as equal fields too. Such a cell passes, but is not marked negligible.
        if (d_max == 0.0 || (p_max <= 1e-24 && d_max <= 1e-24)) {
          worst = accuracy;
          std::string row = labels();
          put_at(row, "    Test- and Ref.-fields identical. *", value_col);
          core::write_log(rtrim(row));
          continue;
        }
        // The level is never below the cell's own peak, so l is at most 0 dB.
        const double level = std::max(p_max, max_elem_all[c]);
        // a is the error against the level, l the reference field against the level, and d the
        // error against the reference field itself, so a = l + d. With level 1, p_max 1e-4 and
        // d_max 1e-9 they are -90, -40 and -50 dB.
        const double a = 10.0 * std::log10(d_max / level);
        const double l = 10.0 * std::log10(p_max / level);
        const double d = 10.0 * std::log10(d_max / p_max);
        // The first measured cell replaces whatever value the caller passed in; later ones can
        // only raise it.
        worst = worst_set ? std::max(worst, a) : a;
        worst_set = true;
        // The second test keeps a weak field from passing merely because it is weak. With accuracy
        // -80, a field at l = -75 and an error d = -10 gives a = -85, which meets the first test,
        // but l is above -90 and d is above -20, so the cell fails.
        if (a > accuracy || (l > accuracy - 10.0 && d > std::max(accuracy, -20.0))) {
          conv_cells[c] = 0;
        } else {
          // The level is raised by accepted cells alone, so that a grid still far from converged
          // cannot set a peak that loosens later comparisons.
          max_elem_all[c] = level;
          // The whole contribution lies below the wanted accuracy, so leaving it out would do no
          // harm in this cell.
          if (l < accuracy) negl_cells[c] = 1;
        }
        std::string row = labels();
        if (single) {
          put_at(row, core::fmt_f(10.0 * std::log10(p_max), 10, 2) + core::fmt_f(10.0 * std::log10(level), 10, 2) +
                          core::fmt_f(a, 10, 2), 23);
        } else {
          put_at(row, core::fmt_i(i, 6) + core::fmt_i(j, 6) + core::fmt_i(t, 6), 23);
          put_at(row, core::fmt_f(10.0 * std::log10(p_max), 10, 2) + core::fmt_f(10.0 * std::log10(level), 10, 2) +
                          core::fmt_f(a, 10, 2), 43);
        }
        std::string out = rtrim(row);
        if (a <= accuracy) out += "  *";
        core::write_log(out);
      }
    }
  }
  converged = true;
  negligible = true;
  // A set is flagged when it passes for all frequencies and beams together. From then on
  // compute_field and this function skip it until the flags are cleared.
  for (int t = 1; t <= ref.n_sets; ++t) {
    bool all = true;
    for (int i = 1; i <= ref.n_freq; ++i) {
      for (int j = 1; j <= ref.n_beams; ++j) {
        const std::size_t c = static_cast<std::size_t>(((i - 1) * ref.n_beams + (j - 1)) * ref.n_sets + (t - 1));
        if (!conv_cells[c]) all = false;
      }
    }
    if (all && tp.size() >= static_cast<std::size_t>(t)) tp[static_cast<std::size_t>(t - 1)].converged = true;
  }
  for (std::size_t c = 0; c < cells; ++c) {
    if (!conv_cells[c]) converged = false;
    if (!negl_cells[c]) negligible = false;
  }
  // Without cells nothing was measured, and the empty loop above must not be taken as proof that
  // the contribution can be dropped.
  if (cells == 0) negligible = false;
}

// Doubles the count until two successive grids agree, then bisects for the smallest count that
// still agrees with the finest grid. From start 8, if 16 disagrees with 8 but agrees with 32, the
// bisection runs between 8 and 16 with 32 as reference.
int refinement_pass(int start, int limit, int max_bisect, const PassOps& ops, PassResult& result,
                    bool limit_switch) {
  // The hard ceiling used when limit_switch is off. Its bound of INT_MAX / 2 lets a count below
  // the cap be doubled without overflowing an int.
  int cap = 0;
  if (!core::checked_product(kUnlimitedCountFactor, std::max(limit, start), cap, INT_MAX / 2)) return 1;
  result = PassResult{};
  int c = start;
  ops.progress(c);
  // Flags left by the previous face or edge would make the first evaluation skip those sets.
  ops.clear_flags();
  if (ops.evaluate(c, true) != 0) return 1;
  bool conv = false, negl = false;
  double worst = 0.0;
  // The blank reference label writes the table heading; the results are not used.
  ops.compare(" ", "", conv, negl, worst);
  int previous = 0, current = 0;
  bool limit_reached = false;
  std::string ref_label, trial_label;
  for (;;) {
    ref_label = ops.label(c);
    previous = current;
    current = c;
    if (!limit_switch) {
      if (current >= cap) {
        // No agreement up to the hard cap: the count keeps the cap.
        non_convergence = true;
        ops.clear_flags();
        result.count = current;
        result.worst = worst;
        return 0;
      }
      // The last step is shortened to land on the cap, where the next round ends the search.
      c = std::min(2 * current, cap);
    } else if (current < limit) {
      c = std::min(2 * current, limit);
    } else {
      // The limit itself has been computed but did not agree with the count before it, so one grid
      // beyond it is tried. With limit 100 the counts run 8, 16, 32, 64, 100 and then 2 * 64 =
      // 128, which is compared with 100.
      limit_reached = true;
      c = 2 * previous;
    }
    ops.progress(c);
    trial_label = ops.label(c);
    if (ops.evaluate(c, false) != 0) return 1;
    conv = negl = false;
    ops.compare(ref_label, trial_label, conv, negl, worst);
    if (limit_reached) {
      // Agreement with the extra grid shows that the limit was fine enough: the pass then counts
      // as converged and goes on to the bisection between the last two counts.
      if (conv) limit_reached = false; else non_convergence = true;
    }
    // The trial becomes the next reference, so no grid is computed twice. It happens before the
    // break on purpose: the bisection needs the finest grid as its reference.
    ops.copy_trial_to_ref();
    if (limit_reached || conv) break;
  }
  // The sets that agreed in the last round must be computed again for the coarser counts of the
  // bisection.
  ops.clear_flags();
  ref_label = trial_label;
  result.worst = worst;
  // A count of 0 takes the face or edge out of the final currents. The limit information is still
  // filled in for the message.
  if (negl) {
    result.count = 0;
    result.negligible = true;
    result.limit_reached = limit_reached;
    result.limit_count = current;
    return 0;
  }
  if (limit_reached) {
    result.count = current;
    result.limit_reached = true;
    result.limit_count = current;
    return 0;
  }
  // previous is still 0 when the very first doubling agreed. No coarser count is known to fail, so
  // the start value is kept.
  if (previous < start) {
    result.count = start;
    return 0;
  }
  // lower is a count that disagreed, upper one that agreed. If no bisection step runs, the result
  // is c, the finer of the two agreeing grids.
  int r = c, lower = previous, upper = current;
  for (int k = 1; k <= max_bisect; ++k) {
    if (upper - lower == 1) break;
    // A half is rounded up: 12 and 15 give 13.5 and so 14. While the bounds differ by more than 1,
    // the midpoint lies below upper or the range still shrinks from below.
    const int mid = static_cast<int>(std::lround((lower + upper) / 2.0));
    c = mid;
    ops.progress(c);
    trial_label = ops.label(c);
    if (ops.evaluate(c, false) != 0) return 1;
    // Compared with the fixed finest grid, not with the neighbouring count. Between 8 and 16, if
    // 12 passes, 10 fails and 11 passes, the bounds close at 10 and 11 and the count is 11.
    ops.compare(ref_label, trial_label, conv, negl, worst);
    result.worst = worst;
    if (conv) {
      upper = mid;
      r = mid;
      // The passing comparison flagged the sets, and a coarser count comes next, so they have to
      // be tested again.
      ops.clear_flags();
    } else {
      // The flags stay after a failure: a set that agreed at this count is not computed again for
      // the finer one that follows.
      lower = mid;
      r = upper;
    }
  }
  result.count = r;
  return 0;
}

// The fields are 5 wide as long as both counts have at most five digits. Larger counts take fields
// of 10, and the text behind them is shortened to make room. The limit and final lines follow the
// same rule.
std::string po_progress_line(int po1, int po2, int face) {
  if (po1 < 100000 && po2 < 100000) {
    return " PO1 =" + core::fmt_i(po1, 5) + "  PO2 =" + core::fmt_i(po2, 5) + "  Face =" + core::fmt_i(face, 5) +
           ", Performing PO convergence test";
  }
  return " PO1 =" + core::fmt_i(po1, 10) + "  PO2 =" + core::fmt_i(po2, 10) + "  Face =" + core::fmt_i(face, 5) +
         ",  PO convergence test";
}

std::string po_limit_line(int po1, int po2, int face, double worst) {
  if (po1 < 100000 && po2 < 100000) {
    return " PO1 =" + core::fmt_i(po1, 5) + "  PO2 =" + core::fmt_i(po2, 5) + "  Face =" + core::fmt_i(face, 5) +
           ", Grid limit reached (acc: " + itoa(truncated(worst)) + " dB).";
  }
  return " PO1 =" + core::fmt_i(po1, 10) + "  PO2 =" + core::fmt_i(po2, 10) + "  Face =" + core::fmt_i(face, 5) +
         ", Limit reached (" + itoa(truncated(worst)) + " dB).";
}

std::string po_final_line(int po1, int po2, int face) {
  if (po1 < 100000 && po2 < 100000) {
    return " PO1 =" + core::fmt_i(po1, 5) + "  PO2 =" + core::fmt_i(po2, 5) + "  Face =" + core::fmt_i(face, 5) +
           ", Final PO-values from auto-convergence";
  }
  return " PO1 =" + core::fmt_i(po1, 10) + "  PO2 =" + core::fmt_i(po2, 10) + "  Face =" + core::fmt_i(face, 5) +
         ", Final PO-values from auto-c.";
}

std::string ptd_progress_line(int ptd, int edge) {
  if (ptd < 100000) {
    return " PTD =" + core::fmt_i(ptd, 5) + "              Edge =" + core::fmt_i(edge, 5) +
           ", Performing PTD convergence test";
  }
  return " PTD =" + core::fmt_i(ptd, 10) + "         Edge =" + core::fmt_i(edge, 5) +
         ", Performing PTD convergence test";
}

std::string ptd_limit_line(int ptd, int edge, double worst) {
  if (ptd < 100000) {
    return " PTD =" + core::fmt_i(ptd, 5) + "              Edge =" + core::fmt_i(edge, 5) +
           ", Grid limit reached (acc: " + itoa(truncated(worst)) + " dB).";
  }
  return " PTD =" + core::fmt_i(ptd, 10) + "         Edge =" + core::fmt_i(edge, 5) + ", Limit reached (" +
         itoa(truncated(worst)) + " dB).";
}

std::string ptd_final_line(int ptd, int edge) {
  if (ptd < 100000) {
    return " PTD =" + core::fmt_i(ptd, 5) + "              Edge =" + core::fmt_i(edge, 5) +
           ", Final PTD-value from auto-convergence.";
  }
  return " PTD =" + core::fmt_i(ptd, 10) + "         Edge =" + core::fmt_i(edge, 5) +
         ", Final PTD-value from auto-convergence.";
}

// Moves the counts between the record and a ConvCounts. Mode 1 reads them and remembers the slot,
// so it must come first; mode 2 writes into the lists as they are sized now; mode 3 gives the
// lists the stored sizes before writing, which is how the state on entry is restored.
int set_po_ptd_points(int slot, ConvCounts& counts, int mode) {
  if (mode == 1) remembered_slot = slot;
  CurrentRecord* cur = current_record_at(remembered_slot);
  // A missing record or missing PO data is an error for modes 1 to 3; another mode does nothing
  // and succeeds.
  if (cur == nullptr || !cur->po_data) return mode >= 1 && mode <= 3 ? 1 : 0;
  PoClassData& d = *cur->po_data;
  const std::size_t nf = static_cast<std::size_t>(std::max(cur->face_count, 0));
  const std::size_t ne = static_cast<std::size_t>(std::max(d.n_ptd_edges, 0));
  if (mode == 1) {
    counts = ConvCounts{};
    counts.faces.assign(nf, 0);
    counts.po.assign(2 * nf, 0);
    // Two counts per face, at 2 f and 2 f + 1. Where the record's lists are shorter than its face
    // count, the zeros set above remain.
    for (std::size_t f = 0; f < nf; ++f) {
      if (f < cur->face_list.size()) counts.faces[f] = cur->face_list[f];
      if (2 * f + 1 < d.po_counts.size()) {
        counts.po[2 * f] = d.po_counts[2 * f];
        counts.po[2 * f + 1] = d.po_counts[2 * f + 1];
      }
    }
    counts.edges.assign(ne, 0);
    counts.ptd.assign(ne, 0);
    counts.names.assign(ne, std::string());
    for (std::size_t e = 0; e < ne; ++e) {
      if (e < d.edge_list.size()) counts.edges[e] = d.edge_list[e];
      if (e < d.ptd_counts.size()) counts.ptd[e] = d.ptd_counts[e];
      if (e < d.edge_kinds.size()) counts.names[e] = d.edge_kinds[e];
    }
    return 0;
  }
  if (mode != 2 && mode != 3) return 0;
  if (mode == 3) {
    cur->face_count = static_cast<int>(counts.faces.size());
    if (cur->face_list.size() != counts.faces.size()) cur->face_list.assign(counts.faces.size(), 0);
    if (d.po_counts.size() != 2 * counts.faces.size()) d.po_counts.assign(2 * counts.faces.size(), 0);
    d.n_ptd_edges = static_cast<int>(counts.edges.size());
    // The three edge lists belong together by index and are resized together.
    if (d.edge_list.size() != counts.edges.size()) {
      d.edge_list.assign(counts.edges.size(), 0);
      d.ptd_counts.assign(counts.edges.size(), 0);
      d.edge_kinds.assign(counts.edges.size(), std::string());
    }
  }
  for (std::size_t f = 0; f < counts.faces.size() && f < cur->face_list.size(); ++f) {
    cur->face_list[f] = counts.faces[f];
    if (2 * f + 1 < d.po_counts.size() && 2 * f + 1 < counts.po.size()) {
      d.po_counts[2 * f] = counts.po[2 * f];
      d.po_counts[2 * f + 1] = counts.po[2 * f + 1];
    }
  }
  for (std::size_t e = 0; e < counts.edges.size(); ++e) {
    if (e < d.edge_list.size()) d.edge_list[e] = counts.edges[e];
    if (e < d.ptd_counts.size() && e < counts.ptd.size()) d.ptd_counts[e] = counts.ptd[e];
    if (e < d.edge_kinds.size() && e < counts.names.size()) d.edge_kinds[e] = counts.names[e];
  }
  return 0;
}

// The shortest wavelength asks for the finest grid, so grid limits derived from it cover all
// frequencies of the run. With no frequencies, wavelength keeps the caller's value.
int min_wl(int obj_no, double& wavelength) {
  auto fail = [obj_no]() {
    objman::om_error(obj_no, "MIN_WL", "FATAL", "Error in MIN_WL");
    return 1;
  };
  int freq_obj = 0, n_beams = 0, ray_form = 0, coor_sys = 0;
  if (sources::source_info(obj_no, freq_obj, n_beams, ray_form, coor_sys) != 0) return fail();
  int status = 0;
  const int n = basic::freq_n(freq_obj, status);
  if (status != 0) return fail();
  for (int i = 1; i <= n; ++i) {
    const double wl = basic::wavelen_val(freq_obj, i, status);
    if (status != 0) return fail();
    wavelength = i == 1 ? wl : std::min(wavelength, wl);
  }
  return 0;
}

namespace {

void clear_flags() {
  for (test_point_set& s : tp) s.converged = false;
}

void write_everywhere(const std::string& line) {
  core::write_screen_cr(line, true);
  core::write_screen_newline();
  core::write_lsi(line);
  core::write_log(line);
}

// The run proper; entry, saved and working state are in the caller's hands.
struct ConvRun {
  int po_obj = 0;
  int slot = 0;
  std::vector<int> sources;
  double accuracy = -80.0;
  int max_bisect = 5;
  bool limit_switch = true;
  CurrentRecord* cur = nullptr;
  // entry is the state to put back at the end, working collects the counts found so far, and trial
  // holds nothing but the face or edge under test.
  ConvCounts entry, working, trial;
  // Until this is set there are no saved values, and a failed run must not write the defaults
  // above into the record.
  bool entry_read = false;
  int saved_method = 0, saved_ptd_part = 0;
  bool saved_conv = false;
  FieldArray ref, trial_fields;
};

// What to change when a grid is too large, as a line of its own: the size
// attribute that sets the count over the wavelength of the po object's
// frequency object. The attribute's object is the rim of a reflector (its
// side_lengths or half_axis), the reflector itself for the edge of its centre
// hole, and the plate, whose first side runs from corner_1 to corner_2 and
// whose second reaches opp_point. index: the direction of a face (0 or 1), or
// the edge number.
std::string size_reason(const ConvRun& run, bool po, int index) {
  const int scatterer = run.cur->scatterer;
  std::string attribute, holder = basic::registry_name(scatterer);
  std::string level;
  objman::get_object_level_name(scatterer, 3, level);
  if (core::trim(level) == "plate") {
    // Edges 1 and 3 lie along the first side, 2 and 4 along the second.
    attribute = (po ? index == 0 : index % 2 == 1) ? "corner_1 and corner_2" : "opp_point";
  } else {
    int status = 0;
    int rim = scatterers::reflector_rim_obj_no(scatterer, status);
    int slot = 0, on_rim = 0, rim_edge = 0;
    // A negative rim number marks an edge that is not on the outer rim. Setting rim to 0 leads to
    // the centre hole branch below.
    if (!po && scatterers::scatterer_object_record(scatterer, slot) != nullptr &&
        scatterers::reflector_which_edge_on_which_rim(slot, index, on_rim, rim_edge) == 0 && on_rim < 0)
      rim = 0;
    if (rim > 0) {
      std::string cls;
      objman::om_get_class(rim, cls);
      attribute = core::trim(cls) == "rectangular_rim" ? "side_lengths" : "half_axis";
      holder = basic::registry_name(rim);
    } else {
      attribute = "centre_hole_radius";
    }
  }
  // A failed lookup only makes the text less specific; the error it belongs to is still reported.
  int freq_obj = 0, n_beams = 0, ray_form = 0, coor_sys = 0;
  const std::string frequency =
      sources::source_info(run.po_obj, freq_obj, n_beams, ray_form, coor_sys) == 0 && freq_obj > 0
          ? "frequency " + basic::registry_name(freq_obj)
          : std::string("its frequency");
  return "Reason: " + attribute + " of " + holder + " over the wavelength of " + frequency;
}

// The limit of a count: ten times the scatterer's grid-limit value g, at least
// 25. A value beyond kMostGridLimit (a scatterer far too large for the
// wavelength) is refused, naming the face or edge, the scatterer and the
// wavelength, and on a second line the size attribute and the frequency
// object behind it. index as for size_reason.
int count_limit(const ConvRun& run, const char* unit, int number, int index, int g, double wavelength, int& m) {
  // Tested before the factor of ten is applied, so that an extreme value is refused and never
  // multiplied.
  if (g > kMostGridLimit) {
    char wl[32];
    std::snprintf(wl, sizeof wl, "%.6E", wavelength);
    const bool po = std::string(unit) == "face";
    objman::error_mess_add_lines = {size_reason(run, po, index)};
    objman::om_error(run.po_obj, "AUTO_CONV", "FATAL",
                     std::string("Grid limit of ") + unit + " " + itoa(number) + " of " +
                         basic::registry_name(run.cur->scatterer) + " out of range at a wavelength of " + wl +
                         " m: more than " + itoa(kMostGridLimit) + (po ? " PO points along a side" : " PTD points"));
    return 1;
  }
  // The floor matters for small scatterers: g = 2 gives 25, g = 40 gives 400.
  m = std::max(10 * g, 25);
  return 0;
}

// Refines one count, either direction dim of a face or one edge, by giving refinement_pass the
// callbacks that store, compute and compare it. s is the start count and m the limit; s1 and s2
// are the two face counts, of which the one not being refined stays fixed.
int run_pass(ConvRun& run, bool po_pass, std::size_t unit, int dim, int s1, int s2, int s, int m,
             PassResult& result) {
  auto set_trial = [&](int c) {
    // All other faces and edges get zero points, so the fields compared come from the unit under
    // test alone.
    std::fill(run.trial.po.begin(), run.trial.po.end(), 0);
    std::fill(run.trial.ptd.begin(), run.trial.ptd.end(), 0);
    if (po_pass) {
      run.trial.po[2 * unit] = s1;
      run.trial.po[2 * unit + 1] = s2;
      run.trial.po[2 * unit + static_cast<std::size_t>(dim)] = c;
    } else {
      run.trial.ptd[unit] = c;
    }
  };
  const int face_or_edge = po_pass ? run.working.faces[unit] : run.working.edges[unit];
  PassOps ops;
  ops.evaluate = [&](int c, bool reference) {
    set_trial(c);
    // The face and edge lists are taken from working, the counts from trial. working itself stays
    // untouched, so counts already found are not lost.
    ConvCounts store = run.working;
    store.po = run.trial.po;
    store.ptd = run.trial.ptd;
    if (set_po_ptd_points(run.slot, store, 2) != 0) return 1;
    return compute_field(run.po_obj, run.sources, reference ? run.ref : run.trial_fields);
  };
  ops.compare = [&](const std::string& ref, const std::string& trial, bool& conv, bool& negl, double& worst) {
    if (core::this_cpu != 0) return;
    // For the heading call the label carries the column unit instead of a count.
    const std::string label = core::trim(ref).empty() ? (po_pass ? "  po1/po2" : "      ptd") : trial;
    check_accuracy(*run.cur, run.ref, run.trial_fields, run.accuracy, ref, label, conv, negl, worst);
  };
  ops.copy_trial_to_ref = [&]() {
    if (core::this_cpu == 0) field_type_copy(run.trial_fields, run.ref);
  };
  ops.clear_flags = &clear_flags;
  ops.label = [&](int c) {
    // Goes through trial so that the label shows both counts of a face. This overwrites the trial
    // counts, which is harmless because evaluate sets them again.
    set_trial(c);
    if (po_pass) return itoa(run.trial.po[2 * unit]) + "/" + itoa(run.trial.po[2 * unit + 1]);
    return itoa(run.trial.ptd[unit]);
  };
  ops.progress = [&](int c) {
    set_trial(c);
    core::write_screen_cr(po_pass ? po_progress_line(run.trial.po[2 * unit], run.trial.po[2 * unit + 1], face_or_edge)
                                  : ptd_progress_line(run.trial.ptd[unit], face_or_edge));
  };
  if (refinement_pass(s, m, run.max_bisect, ops, result, run.limit_switch) != 0) return 1;
  if (po_pass && result.limit_reached) {
    // The message names the count at which the limit was met; result.count may be 0 by then if the
    // contribution is negligible. The edge loop of conv_body writes the matching PTD line itself.
    set_trial(result.limit_count);
    write_everywhere(po_limit_line(run.trial.po[2 * unit], run.trial.po[2 * unit + 1], face_or_edge, result.worst));
  }
  return 0;
}

int conv_body(ConvRun& run, const std::vector<int>& scatterer_list, const std::vector<int>& storage_list) {
  // Stays off over all the trials. auto_conv switches it on again both after a failure and before
  // the final computation, so an early return here is allowed.
  core::timer_disable();
  tp.clear();
  max_elem_all.clear();
  if (objman::om_get_pointer(run.po_obj, run.slot) != 0) return 1;
  run.cur = current_record_at(run.slot);
  if (run.cur == nullptr || !run.cur->po_data) return 1;
  double wl_min = 0.0;
  if (min_wl(run.po_obj, wl_min) != 0) return 1;
  if (core::this_cpu == 0 && auto_test_points(run.po_obj, scatterer_list, storage_list) != 0) return 1;
  if (current_init(run.po_obj) != 0) return 1;
  // Read twice, here and again into working, so that the entry state survives while working is
  // changed face by face.
  if (set_po_ptd_points(run.slot, run.entry, 1) != 0) return 1;
  run.entry_read = true;
  CurrentRecord& cur = *run.cur;
  run.saved_method = cur.method;
  run.saved_ptd_part = cur.ptd_part;
  run.saved_conv = cur.po_data->auto_conv_flag;
  // Off during the trials; the saved value goes back before the final computation or when the run
  // fails.
  cur.po_data->auto_conv_flag = false;
  if (set_po_ptd_points(run.slot, run.working, 1) != 0) return 1;
  run.trial = run.working;
  core::task_write(" ");
  core::time_screen_output_off();
  core::write_log("");
  core::write_log(" Auto-convergence with desired accuracy of " + ltrim(core::fmt_f(run.accuracy, 10, 2)) + " dB.");
  // PO faces.
  if (run.saved_method == kMethodPo || run.saved_method == kMethodPoPlusPtd) {
    for (std::size_t f = 0; f < run.working.faces.size(); ++f) {
      // With PO alone, edge currents cannot mix into the fields by which a face is judged.
      cur.method = kMethodPo;
      const int face = run.working.faces[f];
      std::array<int, 2> start{}, g{};
      int form = 0;
      if (scatterers::scatterer_po_grid_limit(cur.scatterer, "face", wl_min, face, start, g, form) != 0) return 1;
      int m1 = 0, m2 = 0;
      // No limit for the second direction means the face has a single count; the second one is
      // then 0 and not refined.
      const bool single = g[1] <= 0;
      if (count_limit(run, "face", face, 0, g[0], wl_min, m1) != 0) return 1;
      if (!single && count_limit(run, "face", face, 1, g[1], wl_min, m2) != 0) return 1;
      core::write_log("");
      core::write_log(" Face " + itoa(face) + ":");
      core::write_log(" Max. values: po1/po2 = " + itoa(m1) + "/" + itoa(m2));
      PassResult r;
      // The first direction is refined with the second held at its start value.
      if (run_pass(run, true, f, 0, start[0], single ? 0 : start[1], start[0], m1, r) != 0) return 1;
      run.working.po[2 * f] = r.count;
      if (single) {
        run.working.po[2 * f + 1] = 0;
      } else {
        // The first direction is held at its start value here too, not at the count just found, so
        // the two searches do not depend on each other.
        if (run_pass(run, true, f, 1, start[0], start[1], start[1], m2, r) != 0) return 1;
        run.working.po[2 * f + 1] = r.count;
      }
      write_everywhere(po_final_line(run.working.po[2 * f], run.working.po[2 * f + 1], face));
    }
  } else {
    // A method without PO gets no face points, whatever counts the record held on entry.
    std::fill(run.working.po.begin(), run.working.po.end(), 0);
  }
  // PTD edges.
  // Special materials on the scatterer are what forbids PTD there.
  if ((run.saved_method == kMethodPtd || run.saved_method == kMethodPoPlusPtd) && !cur.po_data->special_materials &&
      (run.saved_ptd_part == 0 || run.saved_ptd_part == 1)) {
    cur.method = kMethodPtd;
    // Set for the edge trials only; the value from the entry is saved in saved_ptd_part and put
    // back by auto_conv.
    cur.ptd_part = 1;
    for (std::size_t e = 0; e < run.working.edges.size(); ++e) {
      const int edge = run.working.edges[e];
      int s = 0, g = 0, form = 0;
      if (scatterers::scatterer_ptd_grid_limit(cur.scatterer, wl_min, edge, s, g, form) != 0) return 1;
      int m = 0;
      // The edge number serves twice, as the name in the message and as the index by which
      // size_reason finds the attribute.
      if (count_limit(run, "edge", edge, edge, g, wl_min, m) != 0) return 1;
      core::write_log("");
      core::write_log(" Edge " + itoa(edge) + ":");
      core::write_log(" Max. value: ptd = " + itoa(m));
      PassResult r;
      if (run_pass(run, false, e, 0, 0, 0, s, m, r) != 0) return 1;
      run.working.ptd[e] = r.count;
      write_everywhere(r.limit_reached ? ptd_limit_line(r.limit_count, edge, r.worst) : ptd_final_line(r.count, edge));
    }
  } else {
    std::fill(run.working.ptd.begin(), run.working.ptd.end(), 0);
  }
  return 0;
}

}  // namespace

// Lends the record a temporary file name in place of its own. Without a current record, or with a
// name already taken, it succeeds and does nothing; 1 means that no temporary name could be had.
int TrialCurrentsFile::take() {
  int slot = 0;
  CurrentRecord* own = current_record_of(po_obj_, slot);
  if (own == nullptr || !name_.empty()) return 0;
  std::string name;
  if (core::get_t_file_name(name, false) != 0) return 1;
  name_ = name;
  own_name_ = own->currents_file;
  own->currents_file = name_;
  lent_ = true;
  return 0;
}

void TrialCurrentsFile::return_name() {
  // Makes a second call harmless: auto_conv returns the name itself and the destructor tries
  // again.
  if (!lent_) return;
  lent_ = false;
  // Looked up again: the record may have moved while the trials ran. The
  // own name goes back whatever name the trials left (a trial that found its
  // file gone took another).
  int slot = 0;
  CurrentRecord* own = current_record_of(po_obj_, slot);
  if (own != nullptr) own->currents_file = own_name_;
}

TrialCurrentsFile::~TrialCurrentsFile() {
  // The record must stop naming the trial file before that file is given back.
  return_name();
  if (name_.empty()) return;
  // A trial's set kept in memory stands for the trial file: it goes too.
  const CurrentSet* kept = current_set_kept(po_obj_);
  if (kept != nullptr && kept->file == core::temp_file_key(name_)) current_set_forget();
  core::t_file_name_give_back(name_);
}

int auto_conv(int po_obj, const std::vector<int>& sources, const std::vector<int>& scatterer_list,
              const std::vector<int>& storage_list, double accuracy, int max_bisect, bool limit_switch) {
  ConvRun run;
  run.limit_switch = limit_switch;
  run.po_obj = po_obj;
  run.sources = sources;
  run.accuracy = accuracy;
  run.max_bisect = max_bisect;
  non_convergence = false;
  // Trials write a trial currents file, so that a failed run leaves the
  // object's own file as it was; only the final computation writes that file.
  // The owner gives the trial file back when the run ends, on every path, so
  // that a long run of get_currents keeps none of them.
  TrialCurrentsFile trial_file(po_obj);
  if (trial_file.take() != 0) {
    // Refused as the currents' own file is when it finds no temporary name.
    objman::error_mess_add_lines = {"No temporary file for the currents: " + core::t_file_name_error_text(errno)};
    objman::om_error(po_obj, "AUTO_CONV", "FATAL", "Error in subroutine. Not able to get currents");
    return 1;
  }
  const int body = conv_body(run, scatterer_list, storage_list);
  // Must come before the final computation, which writes to the file the record names, and happens
  // whether the trials succeeded or not.
  trial_file.return_name();
  auto finish = [&]() {
    tp.clear();
    max_elem_all.clear();
    run.ref = FieldArray{};
    run.trial_fields = FieldArray{};
  };
  // Puts the record back after a failure. Mode 3 is used because the lists may have changed size
  // since they were read.
  auto restore = [&]() {
    if (run.cur != nullptr && run.entry_read) {
      run.cur->ptd_part = run.saved_ptd_part;
      run.cur->method = run.saved_method;
      run.cur->po_data->auto_conv_flag = run.saved_conv;
      set_po_ptd_points(run.slot, run.entry, 3);
    }
  };
  if (body != 0) {
    core::timer_enable();
    core::time_screen_output_on();
    restore();
    finish();
    objman::om_error(po_obj, "AUTO_CONV", "FATAL", "Error in AUTO_CONV");
    return 1;
  }
  // Lack of convergence is a warning: the run goes on with the counts the passes settled on.
  if (non_convergence) {
    core::write_screen("");
    objman::error_mess_add_lines = {"See the output-file for details."};
    objman::om_error(po_obj, "AUTO_CONV", "WARNING",
                     "The integration does not converge within the allowed integration grid limit.");
  } else {
    core::write_screen_newline();
  }
  core::write_screen(" Calculating currents.");
  core::timer_enable();
  core::time_screen_output_on();
  // The counts found go into the record just for the final computation.
  set_po_ptd_points(run.slot, run.working, 2);
  run.cur->ptd_part = run.saved_ptd_part;
  run.cur->method = run.saved_method;
  run.cur->po_data->auto_conv_flag = run.saved_conv;
  const int final_status = current_get_currents(po_obj, static_cast<int>(sources.size()), sources, false);
  // The entry counts return even after a successful run, and before the status is looked at. The
  // converged counts therefore live on in the computed currents and the log, not in the object,
  // and a later run starts from the same state.
  set_po_ptd_points(run.slot, run.entry, 3);
  finish();
  if (final_status != 0) {
    objman::om_error(po_obj, "AUTO_CONV", "FATAL", "Error in AUTO_CONV");
    return 1;
  }
  return 0;
}

int get_cur_auto_conv(int po_obj, const std::vector<int>& sources, const std::vector<int>& scatterer_list,
                      const std::vector<int>& storage_list, double accuracy, int max_bisect, bool limit_switch) {
  return auto_conv(po_obj, sources, scatterer_list, storage_list, accuracy, max_bisect, limit_switch);
}

}  // namespace vexil::po
