// po/get_currents_run.cpp — the steps of a get-currents run.
#include "po/get_currents_run.hpp"

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/loop_policy.hpp"
#include "core/messages.hpp"
#include "core/own_files.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "po/block_timer_guard.hpp"
#include "po/po_currents_loops.hpp"
#include "po/standard_po.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po {

CurrentsWork& currents_work() {
  // Never destroyed, as the kept set (po/current_set.cpp): its record and
  // file bytes go with the process.
  static CurrentsWork& work = *new CurrentsWork;
  return work;
}

namespace {

int source_fatal(const CurrentsRun& run, const std::string& text) {
  basic::report_fatal(run.obj_no, "INPUT_SOURCE_INFO", text);
  return 1;
}

std::string left(const std::string& s) { return core::trim(s); }

// Partitions of kSizePo points that one pass of the surface currents takes
// together: enough for every thread of the team to get two feed-field shares
// (core/loop_policy.hpp), one on a single thread. The record then holds some
// 150 000 points (22 MB) on fifteen threads, whatever the size of the face.
std::int64_t pass_partitions() {
  const std::int64_t threads = std::max(1, omp_get_max_threads());
  const std::int64_t points = threads * 2 * core::kFeedPointsPerThread;
  return std::max<std::int64_t>(1, (points + kSizePo - 1) / kSizePo);
}

// Leaves memory when the set passed the budget.
int check_budget(CurrentsRun& run) {
  CurrentsWork& w = currents_work();
  if (w.keep && w.set_bytes > current_set_budget()) return currents_leave_memory(run);
  return 0;
}

}  // namespace

std::string currents_partial_name(const std::string& target) { return core::partial_file_name(target); }

int currents_open_file(CurrentsRun& run) {
  CurrentsWork& w = currents_work();
  CurrentRecord& cur = *run.current;
  const std::string partial = currents_partial_name(w.target);
  // Made and recorded in one step, so that an interrupted run removes it.
  const int fd = core::own_file_create(partial, false);
  if (fd < 0) {
    objman::error_mess_add_lines = {core::own_file_error_text(errno)};
    basic::report_fatal(run.obj_no, "CURRENT_FILE_HEADER", "Error in opening file for writing: " + partial);
    return 1;
  }
  w.partial_made = true;
  // The header goes to the partial file through the descriptor of its
  // exclusive create (the name is never opened again, so nothing put under
  // it meanwhile is written through); the object keeps its target name.
  const std::string name = cur.currents_file;
  cur.currents_file = partial;
  w.cf.write_fd = fd;
  const int header = current_file_write_header(run.obj_no, run.slot, w.cf, true);
  if (w.cf.write_fd >= 0) ::close(w.cf.write_fd);  // not taken over
  w.cf.write_fd = -1;
  cur.currents_file = name;
  if (header != 0) {
    if (w.cf.unit_write > 0) core::kal_close(w.cf.unit_write);  // a header that failed half way
    w.cf.unit_write = 0;
    return 1;
  }
  w.file_open = true;
  return 0;
}

int currents_leave_memory(CurrentsRun& run) {
  CurrentsWork& w = currents_work();
  if (!w.keep) return 0;
  w.keep = false;
  CurrentSet held = std::move(w.set);
  w.set = CurrentSet{};
  w.set_bytes = 0;
  if (w.file_open) return 0;
  if (currents_open_file(run) != 0) return 1;
  // Everything held so far, in the order of the file: up to the running frequency and beam.
  const long long last = static_cast<long long>(run.freq_index - 1) * held.n_beams + (run.beam_index - 1);
  for (long long b = 0; b <= last && b < static_cast<long long>(held.beams.size()); ++b) {
    const BeamCurrents& beam = held.beams[static_cast<std::size_t>(b)];
    for (const FaceCurrents& face : beam.faces) {
      if (current_file_write_face(run.obj_no, w.cf, face) != 0) return 1;
      for (const FaceBlock& block : face.blocks) {
        if (current_file_write_block(run.obj_no, w.cf, face.current_type, block) != 0) return 1;
      }
    }
    for (const EdgeCurrents& edge : beam.edges) {
      if (current_file_write_edge(run.obj_no, w.cf, edge) != 0) return 1;
    }
  }
  return 0;
}

int currents_store_face(CurrentsRun& run, const FaceCurrents& face) {
  CurrentsWork& w = currents_work();
  if (w.file_open && current_file_write_face(run.obj_no, w.cf, face) != 0) return 1;
  if (!w.keep) return 0;
  BeamCurrents* beam = w.set.at(run.freq_index, run.beam_index);
  if (beam == nullptr) return currents_leave_memory(run);
  beam->faces.push_back(face.header());
  return 0;
}

int currents_store_block(CurrentsRun& run, FaceBlock&& block) {
  CurrentsWork& w = currents_work();
  if (w.file_open && current_file_write_block(run.obj_no, w.cf, w.cf.current_type, block) != 0) return 1;
  return currents_keep_block(run, std::move(block));
}

int currents_keep_block(CurrentsRun& run, FaceBlock&& block) {
  CurrentsWork& w = currents_work();
  if (!w.keep) return 0;
  BeamCurrents* beam = w.set.at(run.freq_index, run.beam_index);
  if (beam == nullptr || beam->faces.empty()) return currents_leave_memory(run);
  w.set_bytes += block.bytes();
  beam->faces.back().blocks.push_back(std::move(block));
  return check_budget(run);
}

int currents_store_edge(CurrentsRun& run, EdgeCurrents&& edge) {
  CurrentsWork& w = currents_work();
  if (w.file_open && current_file_write_edge(run.obj_no, w.cf, edge) != 0) return 1;
  if (!w.keep) return 0;
  BeamCurrents* beam = w.set.at(run.freq_index, run.beam_index);
  if (beam == nullptr) return currents_leave_memory(run);
  w.set_bytes += edge.bytes();
  beam->edges.push_back(std::move(edge));
  return check_budget(run);
}

int input_source_info(CurrentsRun& run) {
  CurrentsWork& w = currents_work();
  if (static_cast<int>(w.ray_output.size()) < run.n_sources) {
    w.ray_output.assign(static_cast<std::size_t>(run.n_sources), false);
    w.n_rays.assign(static_cast<std::size_t>(run.n_sources), 0);
  }
  for (int s = 0; s < run.n_sources; ++s) {
    run.source_index = s + 1;
    const int source = run.sources[static_cast<std::size_t>(s)];
    int freq = 0, beams = 0, rays = 0, cs = 0;
    if (sources::source_info(source, freq, beams, rays, cs) != 0) {
      return source_fatal(run, "Error returned from subroutine");
    }
    if (s == 0) {
      if (run.source->frequency != freq) {
        return source_fatal(run, " Inconsistent frequency reference in source and target objects");
      }
      run.source->n_beams = beams;
      if (sources::get_beam_names(source, run.source->beam_names) != 0) {
        return source_fatal(run, "Error returned from subroutine");
      }
    } else if (run.source->frequency != freq || run.source->n_beams != beams) {
      return source_fatal(run, " Inconsistency in frequencies or number of beams of input sources");
    }
    w.ray_output[static_cast<std::size_t>(s)] = rays >= 1;
    std::string cls;
    if (objman::om_get_class(source, cls) != 0) return source_fatal(run, "Invalid object no.");
    cls = core::trim(cls);
    if (cls == "po_convergence") {
      return source_fatal(run, "Source of class po_convergence illegal for evaluation of currents");
    }
    std::string kind;
    if (objman::get_level_name(cls, 2, kind) != 0) return source_fatal(run, "Invalid object no.");
    kind = core::trim(kind);
    if (kind == "feed" || kind == "plane_wave") w.ray_output[static_cast<std::size_t>(s)] = false;
    run.freq_obj = freq;
    run.n_beams = beams;
  }
  return 0;
}

namespace {

// The failure report of the surface currents: the routine that failed has said why.
int surface_fail(CurrentsRun& run) {
  basic::report_fatal(run.obj_no, "PO", "Error returned from subroutine");
  run.status = 1;
  return 1;
}

// One pass of the surface currents of a face: partitions p0 to p1 of its grid
// side by side in the record, their incident field and currents on the team,
// their blocks stored (and their file bytes made) in order; the face's power
// grows by theirs. With a file open the bytes of a pass go to the writer,
// which writes them while the next pass runs (the bytes set `parity` of the
// two); the last pass of a face, and every pass on one thread, writes its
// own before it returns.
int surface_currents_pass(CurrentsRun& run, scatterers::PoGridData& grid, int face, const std::string& face_kind,
                          int n_faces, std::int64_t p0, std::int64_t p1, double& power, CurrentFileWriter& writer,
                          int parity) {
  CurrentsWork& w = currents_work();
  CurFile& cf = w.cf;
  fieldlib::field_type& rec = w.record;
  std::vector<int>& offsets = w.pass_offsets;
  std::vector<FaceBlock>& blocks = w.pass_blocks;
  if (n_faces == 1) {
    core::time_concat_dyn_out_long(grid.n_points, "$ No. of PO-points (target): ");
  } else {
    core::time_concat_dyn_out_long(grid.n_points, "$   PO-points on face " + std::to_string(face) + ": ");
  }
  BlockTimerGuard output_faces(grid.bounds[p0 - 1][0], grid.bounds[p1 - 1][1], grid.n_points,
                               "Output faces");
  // The points of the pass side by side in the record: made by the scatterer
  // on the team in one go where it can, else one partition at a time.
  offsets.assign(1, 0);
  bool fit = true;
  for (std::int64_t p = p0; p <= p1; ++p) {
    const std::int64_t n = grid.count(p);
    fit = fit && n <= kSizePo && offsets.back() + n <= rec.capacity;
    offsets.push_back(offsets.back() + static_cast<int>(std::max<std::int64_t>(n, 0)));
  }
  const int made = fit ? generic_po_grid_range(run.slot, p0, p1, grid, rec.points.data(), rec.aux.data()) : -1;
  if (made == 1) return surface_fail(run);
  if (made != 0) offsets.assign(1, 0);
  for (std::int64_t p = p0; p <= p1 && made != 0; ++p) {
    if (generic_po_grid(run.slot, face, cf.po1, cf.po2, p, grid, run.grid_kind) != 0) return surface_fail(run);
    const int n = static_cast<int>(grid.count(p));
    const int at = offsets.back();
    if (n > kSizePo || at + n > rec.capacity) return surface_fail(run);
    for (int i = 0; i < n; ++i) {
      rec.points[at + i] = {grid.x[i], grid.y[i], grid.z[i]};
      rec.aux[at + i] = {grid.nx[i], grid.ny[i], grid.nz[i]};
    }
    offsets.push_back(at + n);
  }
  const int n = offsets.back();
  rec.partition = p1 == grid.n_partitions ? -static_cast<int>(p1) : static_cast<int>(p1);
  rec.n_points = n;
  // The sources add their fields into the pass's n points; nothing reads beyond them.
  clear_incident_field(rec, n, rec.e_h != 2);
  core::time_concat_dyn_out_short(run.n_sources, "$ No. of sources: ");
  for (int s = 1; s <= run.n_sources; ++s) {
    BlockTimerGuard input(s, s, run.n_sources, "Input sources");
    if (face_kind == "standard" || face_kind == "canonical_po") {
      rec.near_far_flag = 1;
      rec.n_aux = run.po_data->normal_count;
      if (sources::field(run.sources[static_cast<std::size_t>(s - 1)], run.freq_obj, run.freq_index,
                         run.beam_index, {1.0, 0.0}, rec) != 0) {
        return surface_fail(run);
      }
    }
  }
  // Stored in the global frame, the currents go into the blocks as they are
  // formed; else they are moved to the storage frame first.
  if (run.global_frame) {
    form_po_currents_into_blocks(rec, offsets, run.power_norm, cf.current_type, run.power_requested,
                                 w.power_scratch, blocks);
  } else {
    form_po_currents_points(rec, n, run.power_norm, cf.current_type != 2, cf.current_type != 1,
                            run.power_requested, w.power_scratch);
  }
  if (run.power_requested) {
    // Summed partition by partition in point order, as one partition at a time would.
    for (std::size_t b = 0; b + 1 < offsets.size(); ++b) {
      double sum = 0.0;
      for (int i = offsets[b]; i < offsets[b + 1]; ++i) sum += w.power_scratch[static_cast<std::size_t>(i)];
      power += sum;
    }
  }
  if (!run.global_frame) {
    fieldlib::field_data_trans(rec, run.frame.origin, run.frame.x_axis, run.frame.y_axis,
                               run.frame.z_axis, 2, 1);
    face_blocks_from_record(rec, offsets, cf.current_type, blocks);
  }
  const int n_blocks = static_cast<int>(p1 - p0 + 1);
  for (int b = 0; b < n_blocks; ++b) {
    blocks[static_cast<std::size_t>(b)].first = grid.bounds[p0 - 1 + b][0];
    blocks[static_cast<std::size_t>(b)].last = grid.bounds[p0 - 1 + b][1];
    if (!current_file_block_fits(cf.current_type, blocks[static_cast<std::size_t>(b)])) return surface_fail(run);
  }
  // A block kept in the set is moved there; one only written keeps its
  // arrays for the next pass.
  if (!w.file_open) {
    // The file may open on the way (the set passed the budget): the blocks
    // after that are encoded and written one by one.
    for (int b = 0; b < n_blocks; ++b) {
      if (currents_store_block(run, std::move(blocks[static_cast<std::size_t>(b)])) != 0) return surface_fail(run);
    }
    return 0;
  }
  // The file's bytes of the pass are made on the team, then written in order
  // after those of the pass before.
  std::vector<std::string>& bytes = w.pass_bytes[static_cast<std::size_t>(parity)];
  encode_face_blocks(blocks, n_blocks, cf.current_type, bytes);
  for (int b = 0; b < n_blocks; ++b) {
    if (currents_keep_block(run, std::move(blocks[static_cast<std::size_t>(b)])) != 0) return surface_fail(run);
  }
  if (writer.wait(run.obj_no) != 0) return surface_fail(run);
  if (p1 < grid.n_partitions && omp_get_max_threads() > 1) {
    return writer.start(run.obj_no, cf, bytes, n_blocks) == 0 ? 0 : surface_fail(run);
  }
  for (int b = 0; b < n_blocks; ++b) {
    const std::string& part = bytes[static_cast<std::size_t>(b)];
    if (current_file_write_encoded(run.obj_no, cf, part.data(), part.size()) != 0) return surface_fail(run);
  }
  return 0;
}

}  // namespace

int po_surface_currents(CurrentsRun& run) {
  CurrentsWork& w = currents_work();
  CurFile& cf = w.cf;
  fieldlib::field_type& rec = w.record;
  run.status = 0;
  cf.read_flag = false;
  cf.write_flag = true;
  if (run.grid_kind != "face") return 0;
  const int n_faces = cf.n_po_faces;
  core::time_concat_dyn_out_short(n_faces, "$ No. of PO-faces (target): ");
  scatterers::PoGridData grid;
  for (int f = 1; f <= n_faces; ++f) {
    BlockTimerGuard output_po(f, f, n_faces, "Output PO");
    double power = 0.0;
    cf.po1 = run.po_data->po_count(f - 1, 0);
    cf.po2 = run.po_data->po_count(f - 1, 1);
    const int face = run.current->face_list[static_cast<std::size_t>(f - 1)];
    cf.kind = "face";
    const std::string face_kind = run.po_data->face_kind.empty() ? "standard" : run.po_data->face_kind;
    cf.current_type = 1;  // a "standard" face carries electric currents only
    if (grid.capacity < kSizePo) grid.allocate(kSizePo);
    if (generic_po_grid(run.slot, face, cf.po1, cf.po2, 0, grid, run.grid_kind) != 0) return surface_fail(run);
    if (rec.capacity < kSizePo) {
      fieldlib::field_type_allocate(rec, kSizePo, true);
      rec.e.clear();
    }
    std::int64_t largest = 0;
    for (std::int64_t p = 1; p <= grid.n_partitions; ++p) largest = std::max(largest, grid.count(p));
    FaceCurrents header;
    header.kind = cf.kind;
    header.current_type = cf.current_type;
    header.po1 = cf.po1;
    header.po2 = cf.po2;
    header.max_points = static_cast<int>(largest);
    header.n_partitions = grid.n_partitions;
    header.coef = cf.face_coef;
    if (currents_store_face(run, header) != 0) return surface_fail(run);
    if (grid.n_partitions >= 1) {
      const bool with_e = run.power_requested;
      // The partitions of a pass share one record, so that the incident field
      // and the currents of all its points run as one loop on the team.
      const std::int64_t pass_parts = std::min<std::int64_t>(pass_partitions(), grid.n_partitions);
      const int pass_capacity = static_cast<int>(pass_parts) * kSizePo;
      if (rec.capacity < pass_capacity) {
        // Grown at least twofold up to a whole pass of the team, so that the
        // convergence trials, ever larger, allocate it a few times only.
        const int most = static_cast<int>(pass_partitions()) * kSizePo;
        fieldlib::field_type_allocate(rec, std::max(pass_capacity, std::min(most, 2 * rec.capacity)), true);
        rec.e.clear();
      }
      rec.e_h = with_e ? 3 : 2;
      if (with_e && static_cast<int>(rec.e.size()) < rec.capacity) {
        rec.e.assign(static_cast<std::size_t>(rec.capacity), core::CVec3{});
      }
      rec.n_partitions = static_cast<int>(grid.n_partitions);
      // Every way out of the passes waits for the writer first.
      CurrentFileWriter writer;
      int parity = 0;
      const int team = omp_get_max_threads();
      for (std::int64_t p0 = 1; p0 <= grid.n_partitions; p0 += pass_parts, parity ^= 1) {
        const std::int64_t p1 = std::min(grid.n_partitions, p0 + pass_parts - 1);
        // A pass that runs while the writer writes the one before leaves it a
        // core: a full team beside it would have one thread more than the
        // machine has cores, and a thread waiting for one holds every barrier.
        const core::TeamSizeGuard pass_team(writer.busy() ? team - 1 : team);
        if (surface_currents_pass(run, grid, face, face_kind, n_faces, p0, p1, power, writer, parity) != 0) return 1;
      }
    }
    if (run.power_requested && run.grid_kind == "face") {
      run.incident_power = true;
      const std::size_t at = (static_cast<std::size_t>(run.freq_index - 1) * run.n_beams +
                              static_cast<std::size_t>(run.beam_index - 1)) * n_faces + (f - 1);
      if (at < w.incident_power_faces.size()) w.incident_power_faces[at] = std::abs(power);
    }
  }
  return 0;
}

void write_incident_power(const CurrentsRun& run, int n_freq, int n_beams, int n_faces, int n_gaps) {
  (void)n_gaps;
  const CurrentsWork& w = currents_work();
  auto all = [](const std::string& line) {
    core::write_log(line);
    core::write_screen(line);
    core::write_lsi(line);
  };
  core::write_log(" ");
  core::write_screen(" ");
  for (int i = 1; i <= n_freq; ++i) {
    for (int j = 1; j <= n_beams; ++j) {
      if (n_freq > 1 || n_beams > 1) {
        all(" Data for Beam No. " + left(core::fmt_i(j, 9)) + " and Frequency No. " + left(core::fmt_i(i, 9)));
      }
      if (!run.incident_power) continue;
      double sum = 0.0;
      for (int f = 1; f <= n_faces; ++f) {
        const std::size_t at = (static_cast<std::size_t>(i - 1) * n_beams + (j - 1)) * n_faces + (f - 1);
        const double p = at < w.incident_power_faces.size() ? w.incident_power_faces[at] : 0.0;
        sum += p;
        if (n_faces >= 2) {
          const int number = f - 1 < static_cast<int>(w.cf.face_nos.size()) ? w.cf.face_nos[f - 1] : f;
          core::write_log("   Relative power hitting face No. " + left(core::fmt_i(number, 9)) + " :    " +
                          left(core::fmt_f(p, 12, 6)));
        }
      }
      const double total = std::abs(sum);
      // 1PG14.6: the F form inside 0.1 .. 1e6, else the scientific form d.dddddd.
      const std::string t = total >= 0.1 && total < 1e6 ? core::fmt_g(total, 14, 6) : core::fmt_es(total, 14, 6);
      const std::string line = " Relative power hitting scatterer:    " + left(t);
      core::write_log(line);
      core::write_screen(line);
      // Below 1e-20 no spill-over is given: the number would say nothing about the scatterer.
      if (total < 1e-20) all(" Spill-over: not defined, no power hits the scatterer");
      else all(" Spill-over: " + core::fmt_f(-10.0 * std::log10(total), 10, 4) + " dB");
    }
  }
}

}  // namespace vexil::po
