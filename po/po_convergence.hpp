// po/po_convergence.hpp — the automatic convergence of the PO and PTD grid
// counts of a po object: the test point sets, the trial field at them, the
// comparison of two trial fields with its table, the refinement pass (doubling
// to the limit, then bisection) and the run that chooses every count and then
// computes and stores the currents once more.
//
// Main thread only: the test sets, the normalising levels and the count lists
// are module state of one run. The field evaluations called from here use
// parallel loops internally; nothing here is called from inside them.
#pragma once
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::po {

struct CurrentRecord;  // po/current.hpp

struct test_point_set {
  int obj_no = 0;
  int near_far = 1;        // 1 positions (m), 2 unit directions
  bool converged = false;  // met the accuracy in a comparison of the present pass
  std::vector<core::Vec3> points;
};

// Field records indexed (frequency, beam, test set), 1-based in the calls.
struct FieldArray {
  int n_freq = 0, n_beams = 0, n_sets = 0;
  std::vector<fieldlib::field_type> records;
  bool allocated() const { return !records.empty(); }
  void allocate(int nf, int nb, int ns);
  fieldlib::field_type& at(int i, int j, int t);
  const fieldlib::field_type& at(int i, int j, int t) const;
};

// The test points of a field output object (installed at start-up; the field
// output folder lies above this one).
using FieldStorageTestPointsFn = int (*)(int obj_no, std::vector<core::Vec3>& points, int& near_far_flag);
void po_install_field_storage_test_points(FieldStorageTestPointsFn fn);

// Module state of the run, reachable for the tests.
std::vector<test_point_set>& conv_test_sets();
std::vector<double>& conv_max_elem_all();  // empty: unallocated
void conv_reset();

int auto_test_points(int po_obj, const std::vector<int>& scatterer_list, const std::vector<int>& storage_list);
int po_test_points(int po_obj, int test_obj, std::vector<core::Vec3>& points, int& near_far);
// Currents of the counts stored in the object, then E at every unconverged test set.
int compute_field(int po_obj, const std::vector<int>& sources, FieldArray& fields);
void field_type_copy(const FieldArray& from, FieldArray& to);
// Compares trial against reference fields and writes one table block; a blank
// reference label writes the head of the block only.
void check_accuracy(const CurrentRecord& cur, const FieldArray& ref, const FieldArray& trial, double accuracy,
                    const std::string& ref_label, const std::string& trial_label, bool& converged,
                    bool& negligible, double& worst);

// The steps of one refinement pass of a count, given by its caller.
struct PassOps {
  std::function<int(int count, bool reference)> evaluate;  // store the trial count, field into ref/trial
  std::function<void(const std::string& ref, const std::string& trial, bool& conv, bool& negl, double& worst)>
      compare;
  std::function<void()> copy_trial_to_ref;
  std::function<void()> clear_flags;
  std::function<std::string(int count)> label;
  std::function<void(int count)> progress;
};
struct PassResult {
  int count = 0;              // the chosen count
  bool limit_reached = false; // ended at the limit without converging
  int limit_count = 0;        // the count the limit line shows
  bool negligible = false;
  double worst = 0.0;         // worst accuracy of the last comparison
};
// Doubling from start to limit, then at most max_bisect bisection trials.
// With limit_switch false the doubling goes on past the limit until two
// fields agree, up to the hard cap kUnlimitedCountFactor x the limit (or the
// start when larger); no limit is reported then, and a count that reaches the
// cap without agreement keeps the cap and marks the run as not converged.
inline constexpr int kUnlimitedCountFactor = 16;
// The largest grid-limit value a scatterer may give for a face direction or an
// edge: ten times it (the count's limit), the hard cap of the unlimited doubling
// and the doubling of that cap all stay within an int. A pass whose start or
// limit leaves the cap no room fails before its first trial.
inline constexpr int kMostGridLimit = INT_MAX / (2 * 10 * kUnlimitedCountFactor);
int refinement_pass(int start, int limit, int max_bisect, const PassOps& ops, PassResult& result,
                    bool limit_switch = true);

// Output lines of the passes (narrow below 100000, wide otherwise).
std::string po_progress_line(int po1, int po2, int face);
std::string po_limit_line(int po1, int po2, int face, double worst);
std::string po_final_line(int po1, int po2, int face);
std::string ptd_progress_line(int ptd, int edge);
std::string ptd_limit_line(int ptd, int edge, double worst);
std::string ptd_final_line(int ptd, int edge);

// Count lists moved between the run and the object.
struct ConvCounts {
  std::vector<int> faces, po, edges, ptd;
  std::vector<std::string> names;
};
// mode 1 read, 2 write, 3 write with sizes.
int set_po_ptd_points(int slot, ConvCounts& counts, int mode);
int min_wl(int obj_no, double& wavelength);

// The trial currents file of one convergence run. take() gets a temporary
// name and lends it to the object as its currents file, so that the trials
// leave the object's own file as it was; return_name() gives the object its
// own name back. The end of the owner does both: the object's name back, a set
// of trial currents kept in memory for the trial file dropped, the file removed
// and its record ended, on every way out of the run (an early return or an
// exception too).
class TrialCurrentsFile {
 public:
  explicit TrialCurrentsFile(int po_obj) : po_obj_(po_obj) {}
  ~TrialCurrentsFile();
  TrialCurrentsFile(const TrialCurrentsFile&) = delete;
  TrialCurrentsFile& operator=(const TrialCurrentsFile&) = delete;
  // 0, or 1 with errno as get_t_file_name leaves it (nothing is lent then).
  // An object without a current record takes no name (0).
  int take();
  void return_name();
  const std::string& name() const { return name_; }

 private:
  int po_obj_;
  std::string name_;      // the trial file's name, empty when none is held
  std::string own_name_;  // the object's currents file while the trial name is lent
  bool lent_ = false;
};

int get_cur_auto_conv(int po_obj, const std::vector<int>& sources, const std::vector<int>& scatterer_list,
                      const std::vector<int>& storage_list, double accuracy, int max_bisect, bool limit_switch);
int auto_conv(int po_obj, const std::vector<int>& sources, const std::vector<int>& scatterer_list,
              const std::vector<int>& storage_list, double accuracy, int max_bisect, bool limit_switch);

}  // namespace vexil::po
