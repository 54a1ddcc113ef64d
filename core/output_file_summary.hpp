// core/output_file_summary.hpp — the XML list of every file a run writes
// (<OutputFiles> with one File element per file and optional Parameter lines).
//
// Thread contract: main thread only.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vexil::core {

// File types (1..20) and formats (1..4) of the summary entries.
enum OutputFileType {
  ofs_log = 1, ofs_out, ofs_cut_spherical, ofs_cut_cylindrical, ofs_cut_planar,
  ofs_cut_surface, ofs_grid_spherical, ofs_grid_cylindrical, ofs_grid_planar,
  ofs_grid_surface, ofs_tmp, ofs_currents_standard, ofs_3d_currents_colour_plot,
  ofs_3d_radiation_pattern, ofs_swe, ofs_cut_coupling, ofs_grid_coupling,
  ofs_one_cut_coupling, ofs_kob, ofs_cmf
};
enum OutputFileFormat { ofs_text = 1, ofs_kalmo, ofs_edx, ofs_bin };

// Object name by number: status 0 and the name for a created object, else non-zero.
using OfsNameLookup = std::function<int(int obj_no, std::string& name)>;
void set_output_file_summary_name_lookup(OfsNameLookup lookup);
// Whether a path is one of the run's temporary files (those get no entry).
using OfsTempCheck = std::function<bool(const std::string& path)>;
void set_output_file_summary_temp_check(OfsTempCheck check);

// First call chooses the file name, kept as a full path, and creates the file
// exclusively: when another file has the name, the first free one with "_2",
// "_3" ... before ".xml" is taken. The command file's part of every name, the
// first one too, is cut as far as a folder entry needs. Later calls empty that
// file again. Every call switches on. A summary that cannot be made or written
// is said in one WARNING; its entries are lost, and a name another file has
// is never taken.
void initialize_output_file_summary(bool spawned_by_gui, const std::string& cmf_name);
// Switches on under the given name (kept as a full path) and creates the file
// anew, written beside the name and put in its place once whole; only a
// regular file is replaced. Status 0; 1 after a FATAL when the file cannot be
// made (a folder that may not be written, a read-only file system) or written
// (a full disk): no file is left, a file that stood under the name stays as
// it was, and the summary the run had goes on as it was.
void init_custom_output_file_summary(const std::string& file_name, int& status);
void disable_output_file_summary();      // switches off; the file is left as it is
bool write_output_file_summary();        // the switch
std::string output_file_summary_file_name();  // the full path; "" when none could be made
// The name that leads to the summary now, wherever its folder has moved since
// it was made (see own_folder_reach); "" when none could be made.
std::string output_file_summary_path_now();
// The pending parameter lines ("$" after each) that the next entries take.
std::string& output_file_summary_meta_data();
// Appends one File entry for a written file; a relative path is written as it
// leads to the file from the summary's folder. The entry and the end line are
// written where the end line stood; the file is read again only when it is no
// longer as this run last wrote it. A summary that is no regular file, is too
// large, or has lost its end line gets no entry, said once; an entry that
// cannot be written whole leaves the summary as it was, said once.
void add_to_output_file_summary(int file_type, int format, int obj_no, const std::string& path,
                                bool near_field = false,
                                const std::optional<std::string>& object_name = std::nullopt);
// Entries for the file temp are held, named final_name, until the release:
// kept (written) when keep, else dropped. A file built in a temporary file is
// entered only once it has its name.
void output_file_summary_hold(const std::string& temp, const std::string& final_name);
void output_file_summary_release(bool keep);
// True while the entries of the file temp are held: a temporary file of the
// run that a writer fills for its final name.
bool output_file_summary_holds(const std::string& temp);
// Appends one Parameter line to pending.
void meta_data_interval(const std::string& name, double start, double end, int count,
                        const std::string& unit, std::string& pending);
void meta_data_samples(const std::string& name, const std::vector<double>& values, int count,
                       const std::string& unit, std::string& pending);
void meta_data_string_list(const std::string& name, const std::vector<std::string>& texts,
                           int count, std::string& pending);
// Resets the module to its start state (tests).
void output_file_summary_reset();

}  // namespace vexil::core
