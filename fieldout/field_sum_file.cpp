// fieldout/field_sum_file.cpp — the temporary file of a sum over sources.
#include "fieldout/field_sum_file.hpp"

#include <filesystem>

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/object_reports.hpp"
#include "core/output_file_summary.hpp"
#include "core/output_names.hpp"
#include "fieldlib/cut_file.hpp"
#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

namespace {
// Builds the result of a field command in a temporary file and puts it in the place of the output
// file only at the commit. begin points the record at the temporary file, and commit and abandon
// both use restore to undo that. A non-null record_ means the record is redirected, and a
// non-empty temp_ means a temporary file is still to be renamed or removed.
constexpr const char* kTag = "FIELD_SUM_FILE";
std::string active_temp, active_name;  // the sum being built
}  // namespace

std::string field_sum_file_shown_name(const std::string& file) {
  // Without the test for an empty active_temp, an empty file name would match while no sum is
  // being built.
  return !active_temp.empty() && core::trim(file) == active_temp ? active_name : file;
}

FieldSumFile::~FieldSumFile() { abandon(); }

int FieldSumFile::begin(FieldStorageRecord& record, bool adds) {
  abandon();
  // The name must be settled first, because the temporary file is made beside the file it leads
  // to.
  if (record.default_name && field_storage_data_default_file_name(record) != 0) return 1;
  const std::string name = core::trim(record.output_file);
  std::string target, refused;
  if (core::check_output_file(name, target, refused) != 0) {
    basic::report_fatal(record.obj_no, kTag, refused);
    return 1;
  }
  std::error_code ec;
  // record_ and temp_ stay empty here, so a later commit or abandon has nothing to do.
  if (adds && !std::filesystem::exists(target, ec)) return 0;
  std::string temp;
  int error = 0;
  if (fieldlib::field_file::make_temp_beside(target, temp, &error) != 0) {
    if (error != 0) core::object_report_line_add(fieldlib::field_file::reason_line(error));
    basic::report_fatal(record.obj_no, kTag, "Could not write to temporary file beside " + name);
    return 1;
  }
  if (adds) {
    std::filesystem::copy_file(target, temp, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      // temp_ is not set yet, so abandon would not find this file; it has to be removed here.
      fieldlib::field_file::remove_temp(temp);
      basic::report_fatal(record.obj_no, kTag, "Could not write to temporary file beside " + name);
      return 1;
    }
  }
  record_ = &record;
  name_ = record.output_file;
  target_ = target;
  temp_ = temp;
  default_name_ = record.default_name;
  last_freq_obj_ = record.last_freq_obj;
  record.output_file = temp;
  // The temporary name must count as a given one, not as a default to be worked out again.
  record.default_name = false;
  core::output_file_summary_hold(temp, name);
  active_temp = temp;
  active_name = name;
  return 0;
}

void FieldSumFile::restore() {
  if (record_ == nullptr) return;
  active_temp.clear();
  active_name.clear();
  record_->output_file = name_;
  record_->default_name = default_name_;
  record_ = nullptr;
}

int FieldSumFile::commit() {
  if (record_ == nullptr) return 0;
  // Number and name are taken before restore, which clears record_.
  const int obj_no = record_->obj_no;
  const std::string name = core::trim(name_);
  restore();
  if (fieldlib::field_file::replace_file(temp_, target_) != 0) {
    abandon();
    basic::report_fatal(obj_no, kTag, "The file " + name + " can not be replaced");
    return 1;
  }
  // With temp_ empty the destructor's abandon removes nothing and does not release the summary a
  // second time.
  temp_.clear();
  core::output_file_summary_release(true);
  return 0;
}

void FieldSumFile::abandon() {
  // Must come before restore, which drops the pointer to the record.
  if (record_ != nullptr) record_->last_freq_obj = last_freq_obj_;  // the old file's field
  restore();
  if (temp_.empty()) return;
  fieldlib::field_file::remove_temp(temp_);
  temp_.clear();
  core::output_file_summary_release(false);
}

}  // namespace vexil::fieldout
