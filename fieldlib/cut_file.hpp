// fieldlib/cut_file.hpp — the body of the text cut file: opens it, writes (or
// reads back and adds to) one partition of field points per call, closes it.
// Also the partition record shared with the grid file body, and the file
// helpers both bodies use.
//
// Thread contract: main thread only (the body keeps its open file and last
// failure in module state).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "fieldlib/field_record.hpp"

namespace vexil::fieldlib {

// How the field points of one set are split into partitions. Lists hold one
// entry per partition: entry p - 1 for partition p.
struct partition_data {
  int n_rows = 0;        // cuts (grid: rows)
  int row_length = 0;    // points per cut (grid: points per row)
  int capacity = 0;      // allocated length of the lists
  int n_partitions = 0;
  int max_points = 0;    // largest partition
  std::vector<int> first_point;  // global number of the first point
  std::vector<int> last_point;   // global number of the last point
  std::vector<int> start_row;    // cut (row) that holds the first point, from 1
  std::vector<int> start_index;  // position of that point in its cut (row), from 1
};

// Control record of the cut file body.
struct cut_io {
  int in_unit = -1;        // unit read (existing file in modes 1 and 2); -1 closed
  int out_unit = -1;       // unit written; -1 closed
  int mode = 3;            // 1 read, 2 add, 3 new file
  int object_number = 0;   // for error reports and the output-file summary
  std::string comment;     // header text line of every cut
  int polarisation = 0;    // polarisation code (positive)
  int cut_type = 0;
  int summary_type = 0;    // file type of the output-file summary entry
  int n_sets = 0;          // sets found in the file (only with from_file)
  bool pol_coor_flag = false;  // polarisation coordinate system used (code written negative)
  std::vector<double> cut_angles;  // constant angle of cut c at [c - 1]
  double start = 0.0;
  double increment = 0.0;
  std::string file_name;
  std::string meta_data;   // pending parameter lines of the summary entry
};

// i_part 0 opens, 1..n_partitions processes that partition, other values close.
// status 0 success, 1 failure (reported). from_file true: the open takes the
// geometry from the file instead of checking it.
void field_lib_io_cut(int i_part, partition_data& partitions, cut_io& io, field_type& field,
                      int& status, std::optional<bool> from_file = std::nullopt);
// Closes an open cut file without finishing it: the unfinished new contents are
// dropped and the file under io.file_name stays as it was before the opening.
void field_lib_io_cut_abandon(cut_io& io);
// Text of the last failure of the cut or grid file body (at most 132 characters).
const std::string& field_lib_io_error_mess();
// True when the first n angles of x are evenly spaced (within 0.001 of the step), or n < 1.
bool equidistant(int n, const std::vector<double>& x);

// ---- helpers shared by the cut and grid file bodies ------------------------------
namespace field_file {

// Keeps text (cut to 132 characters) as the last failure and reports it through
// om_error at level FATAL under the routine tag.
void report(int object_number, const std::string& tag, const std::string& text);
const std::string& last_error();
// Appends one point line: real and imaginary parts of components 1..n_comp,
// each E18.10; a part below 1e-99 in magnitude is written as 0.
void append_point_line(std::string& out, const CVec3& values, int n_comp);
// Writes buffer to unit when it holds at least 1 MiB, or always with force;
// the buffer is emptied. Returns 0 or the write status.
int write_buffered(int unit, std::string& buffer, bool force);
// Creates a new empty temporary file in the folder of target (rename to target
// is then atomic). Returns 0, or 1 when none can be made (also when target is a
// name the system refuses); error, when given, gets the system's error number
// then (0 when unknown).
int make_temp_beside(const std::string& target, std::string& temp_name, int* error = nullptr);
// "Reason: <the system's text for error>", or "" for error 0: a report line of
// its own, so that no cut of a long file name before it can drop it.
std::string reason_line(int error);
// The reason line of the first failed write of the file being written since
// its open (its unit's error: a file-size limit, a full disk), or "" when no
// write failed or the failure had no error of the system.
std::string write_reason_line();
// The failure of a write of the file name: its reason line (write_reason_line)
// added to the report lines when there is one, and the failure's text
// "Error while writing to file: <name>" returned.
std::string write_failure_text(const std::string& name);
// Removes a temporary file of make_temp_beside (while it is the file made) and
// ends its record; 0, or 1 when it is not the run's file.
int remove_temp(const std::string& temp_name);
struct body_state;
// Opens path for writing (form "formatted", rule "UNKNOWN"). The output-file
// summary entry for summary_name, with meta_data as its parameter lines, is kept
// in state and made by finish once the file is in place. Returns 0 or the open
// status.
int open_output(const std::string& path, const std::string& summary_name,
                const std::string& meta_data, int summary_type, int object_number, int near_far,
                int& unit, body_state& state);
// Reads one line; a last line without line end counts as read. 0, -1 end of file, >0 error.
int read_record(int unit, std::string& line);
// Reads a line of exactly count finite reals in free form. 0, -1 end of file,
// 1 malformed (fewer or more values, an overflowing value, a line too long).
int read_reals(int unit, int count, double* values, std::string& line);
// Reads count finite reals in free form, continuing on the next lines when a line
// holds fewer; the rest of the last line is skipped. 0, -1 end of file, 1 malformed.
int read_reals_continued(int unit, int count, double* values, std::string& line);
// Flushes and closes a unit, retrying a failed close once after 200 ms.
// 0, 1 the close failed, 2 buffered data could not be written.
int close_checked(int unit);
// Gives temp the permissions of target and renames it over target. 0 or the error.
int replace_file(const std::string& temp, const std::string& target);

// Output state both bodies keep between the calls of one open file.
struct body_state {
  std::string temp_name;     // new contents of an addition until the close
  bool out_is_temp = false;  // the written file is temp_name
  std::string target;        // the file the new contents replace (links followed)
  bool read_to_end = false;  // an addition: the old file holds nothing after its field
  // The output-file summary entry made when the file is in place.
  bool summary_pending = false;
  int summary_type = 0, summary_object = 0, summary_near_far = 0;
  std::string summary_name, summary_meta;
  int n_comp = 2;            // components per point line: 2 far field, 3 near field
  std::string line;          // read buffer
  std::string out;           // write buffer
};
// Start of an open: units closed, state emptied; when reads, name must be a
// regular file and is opened for reading on in_unit; when writes, name must be
// a file that may be written (state.target is then the file to replace).
// Returns the error text, empty on success.
std::string begin_open(const std::string& name, bool reads, bool writes, int& in_unit,
                       int& out_unit, body_state& state);
// Truncation to int, clamped (a corrupt file must not give undefined behaviour).
int to_int(double v);
// True when the partition record holds entries for partition ip.
bool has_partition(const partition_data& p, int ip);
// The start of writing or reading partition ip of a file: size becomes the
// number of its points, and when reads the field record's point count too.
// The record's values the file holds (E for e_h 1, else H), or nullptr when
// the partition record lacks the partition or the values cannot hold its
// points; internal_error is then set.
std::vector<CVec3>* partition_start(const partition_data& p, int ip, bool reads, field_type& field,
                                    int& size);
// The scratch complex vector (cvt1) of a partition being read, for n values:
// allocated while the object lives. ok() is false when the allocation failed.
class partition_scratch {
 public:
  explicit partition_scratch(std::size_t n);
  ~partition_scratch();
  partition_scratch(const partition_scratch&) = delete;
  partition_scratch& operator=(const partition_scratch&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};
// Closes both units unchecked and drops an unfinished addition and the write
// buffer (the target file itself is never touched).
void abandon(int& in_unit, int& out_unit, body_state& state);
// Closes the units, writing the buffer first, then renames a finished addition over
// target and makes the pending summary entry. 0; 1 the data could not be written;
// 2 a unit could not be closed; 3 the addition could not replace target; 4 the old
// file of an addition holds more than its field. The units are -1 afterwards.
int finish(int& in_unit, int& out_unit, body_state& state, const std::string& target);
// Moves the n_read points read into the scratch vector cvt1 to values, added to
// the values there when add.
void take_read_points(std::vector<CVec3>& values, int n_read, int n_comp, bool add);

}  // namespace field_file

}  // namespace vexil::fieldlib
