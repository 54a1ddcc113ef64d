// po/current_file.hpp — the currents file: its control record, the PTD element
// record, and the four operations that read and write the header, the face
// blocks (face header, point blocks), the edge blocks and the frequency lines.
//
// The file is a plain stream of little-endian items with no record markers:
// I4, I8, R8, C16 (real, imaginary), L4 (0 or -1 written, lowest bit read)
// and blank-padded CHAR*n. The writer writes the newest layout only; the
// reader takes six layouts and checks every count it reads against what the
// caller's records and the rest of the file can hold before using it.
//
// Main thread only, but for current_file_block_size and current_file_encode_block.
#pragma once
#include <array>
#include <atomic>
#include <complex>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "fieldlib/field_record.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::po {

struct FaceBlock;
struct FaceCurrents;
struct EdgeCurrents;
struct CurrentSet;

// Magic of the layout the writer writes, and the version codes of the reader.
inline constexpr const char* kCurrentsMagic = "KALMO_CURRENTS V9.3";
inline constexpr int kVersion80 = 80, kVersion81 = 81, kVersion90 = 90, kVersion91 = 91,
                     kVersion92 = 92, kVersion93 = 93;

struct CurFile {
  std::array<std::complex<double>, 4> face_coef{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
  int unit_read = 0;
  int unit_write = 0;
  bool read_flag = false;
  bool write_flag = false;
  bool check_flag = false;
  bool no_normals = false;
  int version = kVersion93;
  int n_freq = 0, n_beams = 0, n_po_faces = 0, n_ptd_edges = 0, n_ptd_gaps = 0;
  std::vector<int> face_nos, edge_nos, gap_nos;
  std::vector<bool> skip_face, skip_edge, skip_gap;
  std::vector<double> wave_nos;
  int current_type = 1;  // 1 electric, 2 magnetic, 3 both
  int po1 = 0, po2 = 0;
  int max_points = 0;
  int n_points = 0;      // PTD points of the edge block
  int n_elements = 0;    // elements per PTD point
  int block_mode = 0;
  int first_element = 1, last_element = 1;
  std::int64_t first = 1, last = 0;
  std::int64_t n_partitions = 0;
  std::string kind;
  // A descriptor open for writing that the header's write takes over instead
  // of opening the file by name (no summary entry then); -1 none.
  int write_fd = -1;
  // Bytes of the read unit not yet read, when known (set by the header read of
  // a file it opens); -1 unknown. Every count read is checked against it.
  std::int64_t read_left = -1;
};

// Closes the read unit of cf on every way out of a reader.
class CurFileReadGuard {
 public:
  explicit CurFileReadGuard(CurFile& cf) : cf_(cf) {}
  ~CurFileReadGuard();
  CurFileReadGuard(const CurFileReadGuard&) = delete;
  CurFileReadGuard& operator=(const CurFileReadGuard&) = delete;

 private:
  CurFile& cf_;
};

// Elements of the PTD points of one edge, (point, element) both from 1.
struct PtdElem {
  int cap_points = 0, cap_elements = 0;
  std::vector<double> s0, s1, s2, s3;
  std::vector<std::complex<double>> c0, c1;
  void allocate(int points, int elements);
  std::size_t at(int point, int element) const {
    return static_cast<std::size_t>(point - 1) * static_cast<std::size_t>(cap_elements) +
           static_cast<std::size_t>(element - 1);
  }
};

// Asks cf for what the po object of source slot `slot` uses, for a checked
// header read: the wave numbers of its first n_freq frequencies, its face
// list, the PTD edges of its po data (none without), no gaps, its beams. 0, or
// 1 when the slot has no records or a wave-number query failed (not reported).
int current_file_request(int slot, int n_freq, CurFile& cf);
// Opens the object's currents file (read_flag: for reading; write_flag: for
// writing, entered in the output-file summary unless no_summary) and reads
// and / or writes its header. 0, or 1 after a FATAL (a read unit opened here is closed).
int current_file_header(int obj_no, int slot, CurFile& cf, bool no_summary = false);
// For callers that hold a block in a field record: block_mode 1 the face header,
// 2 one point block into / out of the record (positions in points, normals in
// aux, electric currents in h, magnetic in e), through the face and block
// functions below.
int current_file_surf(int obj_no, CurFile& cf, fieldlib::field_type& record);
// block_mode 1: edge header; 2: point `first`; 3: elements of point `first`;
// 23: points first..last, each with its elements.
int current_file_edge(int obj_no, CurFile& cf, scatterers::PtdPoint& points, PtdElem& elements);
// Lines " Frequency number  i :  value unit" for wave numbers first..last (from
// 1); destination 1 screen and log file, 2 result file, 3 all three.
void cur_file_write_frequencies(const std::vector<double>& wave_nos, int first, int last,
                                int destination);
// The line of one frequency (f in Hz) as cur_file_write_frequencies writes it.
std::string cur_file_frequency_line(int index, double k);

// ---- the currents file as the serialisation of a current set (po/current_set.hpp)
// Every function works on the units and the version of cf. The header: open the
// object's file and read its header (check: the counts and lists are checked
// against, then taken into, cf), or open it for writing and write the header.
// 0, or 1 after a FATAL.
int current_file_read_header(int obj_no, int slot, CurFile& cf, bool check);
int current_file_write_header(int obj_no, int slot, CurFile& cf, bool no_summary);
// The face header into / out of face (kind, current type, grid counts,
// partitions, largest block, coefficients); cf's face fields follow it.
int current_file_read_face(int obj_no, CurFile& cf, FaceCurrents& face);
int current_file_write_face(int obj_no, CurFile& cf, const FaceCurrents& face);
// One point block of a face of current_type. The reader keeps the normals
// only when keep_normals; the writer writes normals when the block has them,
// else tells an all-zero block by its header alone, as the layout asks.
int current_file_read_block(int obj_no, CurFile& cf, int current_type, bool keep_normals, FaceBlock& block);
int current_file_write_block(int obj_no, CurFile& cf, int current_type, const FaceBlock& block);
// The write of a point block in two steps, for a caller that encodes many
// blocks at once: whether the block is one the writer takes; its size in
// bytes; its bytes, as current_file_write_block writes them, into `out` of
// that size (pure: safe on any thread for distinct outputs); and the write of
// encoded bytes to the open file (main thread). 0, or 1 after a FATAL.
bool current_file_block_fits(int current_type, const FaceBlock& block);
std::size_t current_file_block_size(int current_type, const FaceBlock& block);
void current_file_encode_block(int current_type, const FaceBlock& block, char* out);
int current_file_write_encoded(int obj_no, CurFile& cf, const char* bytes, std::size_t n);
// Encoded blocks written to the open file on a thread of its own, in their
// order, while the caller goes on with the next blocks' work. The thread
// touches nothing but the file's unit and the given bytes: until wait() (the
// destructor waits too) the caller neither writes to the unit nor changes the
// bytes. Made and waited for on the main thread.
class CurrentFileWriter {
 public:
  CurrentFileWriter() = default;
  CurrentFileWriter(const CurrentFileWriter&) = delete;
  CurrentFileWriter& operator=(const CurrentFileWriter&) = delete;
  ~CurrentFileWriter();
  // Starts writing parts[0 .. n-1]; a write still running is waited for first.
  // 0, or 1 after the FATAL of obj_no when the system gives no thread (no
  // memory for its stack): nothing is written then.
  int start(int obj_no, const CurFile& cf, const std::vector<std::string>& parts, int n);
  // 0 once everything started is written, or 1 after the FATAL "Not able to
  // write currents to file" (the writes after a failed one are not made).
  int wait(int obj_no);
  // True while bytes started are being written (until the next wait).
  bool busy() const { return thread_.joinable(); }
  // Test hook: every writer started from now on writes only once it is waited
  // for (as on a slow disk), so that bytes changed before the wait show.
  static void hold_back_for_test(bool on);
  // Test hook: every start from now on finds that the system gives no thread.
  static void refuse_thread_for_test(bool on);

 private:
  void finish();  // lets the thread write and joins it
  std::thread thread_;
  std::atomic<bool> released_{true};
  int failed_ = 0;
};

// One edge: its header, then each point with its elements.
int current_file_read_edge(int obj_no, CurFile& cf, EdgeCurrents& edge);
int current_file_write_edge(int obj_no, CurFile& cf, const EdgeCurrents& edge);

// The whole file as a set, and a whole set as the file. The reader opens the
// object's file, checks its header against cf (filled as for
// current_file_read_header with check) and reads every frequency and beam
// (normals kept, no PTD gaps); the writer writes the object's file (header
// lists and wave numbers from the set, beam names from the object) and closes
// it. 0, or 1 after a FATAL.
int current_file_read_set(int obj_no, int slot, CurFile& cf, CurrentSet& set);
int current_file_write_set(int obj_no, int slot, const CurrentSet& set, bool no_summary);

// Forgets the reader's work lists (tests).
void current_file_reset();

}  // namespace vexil::po
