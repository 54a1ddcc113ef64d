// fieldout/field_sum_file.hpp — the file of a field command with several
// sources: the sum is built in a temporary file beside the object's output
// file, which takes the output's name only when every source has succeeded; a
// failing source leaves the old file as it was. Main thread only.
#pragma once
#include <string>

namespace vexil::fieldout {

struct FieldStorageRecord;

// The name a file is known by: the output name while file is the temporary
// file of a sum, else file itself.
std::string field_sum_file_shown_name(const std::string& file);

class FieldSumFile {
 public:
  FieldSumFile() = default;
  ~FieldSumFile();  // abandons an unfinished sum
  FieldSumFile(const FieldSumFile&) = delete;
  FieldSumFile& operator=(const FieldSumFile&) = delete;

  // Points the object's output at the temporary file (holding a copy of the old
  // file when adds); an adding command on a missing file stays on the name, so
  // its first source gives the writer's own error. 0, or 1 after the report.
  int begin(FieldStorageRecord& record, bool adds);
  // Gives the finished sum the output's name. 0, or 1 after the report (the
  // old file then stays).
  int commit();
  // Drops the temporary file and gives the object its output name back.
  void abandon();

 private:
  void restore();
  FieldStorageRecord* record_ = nullptr;
  std::string name_;    // the output name as the object holds it
  std::string target_;  // the file it leads to
  std::string temp_;
  bool default_name_ = false;
  int last_freq_obj_ = 0;  // of the field in the old file
};

}  // namespace vexil::fieldout
