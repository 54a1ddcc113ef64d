// Parse time of generated object files and texts in memory, the time the
// class modules' record store takes to give the objects their slots, and the
// time the registry takes to read a file of coordinate systems that all refer
// to one and to delete them all again: each must grow linearly with the number of objects (checked by the
// fitted complexity).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "basic/coor_sys.hpp"
#include "bench/class_registry.hpp"
#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "core/run_state.hpp"
#include "objio/common_messages.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_parser.hpp"
#include "objman/class_modules.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_manager.hpp"
#include "objman/om_error.hpp"

namespace {

// One object of every construct, with comments and a quoted value.
void append_object(std::string& out, long i, const std::string& line_end) {
  const std::string n = std::to_string(i);
  out += "// object number " + n + line_end;
  out += "obj_" + n + " reflector" + line_end + "(" + line_end;
  out += "  coor_sys : ref(cs_" + n + ")," + line_end;
  out += "  focal_length : " + n + ".5 mm," + line_end;
  out += "  label : \"text of object " + n + "\",   /* a remark */" + line_end;
  out += "  rim : struct(x: 1.0, y: -2.5e-3 m, frame: ref())," + line_end;
  out += "  points : sequence(1, 2, struct(a: 3), ref(p_" + n + "))," + line_end;
  out += "  grid : table(" + line_end + "    1 2 3" + line_end + "    4 5 6" + line_end + "  )" + line_end;
  out += ")" + line_end;
}

std::string make_text(long objects, const std::string& line_end) {
  std::string text;
  text.reserve(static_cast<size_t>(objects) * 330);
  for (long i = 0; i < objects; ++i) append_object(text, i, line_end);
  return text;
}

std::string file_of(long objects) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vexil_bench_objects_" + std::to_string(::getpid()) + "_" + std::to_string(objects) + ".kob");
  if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << make_text(objects, "\n");
  return path.string();
}

void BM_ParseFile(benchmark::State& state) {
  const long objects = state.range(0);
  const std::string path = file_of(objects);
  for (auto _ : state) {
    int status = vexil::objio::oql_subset_parser(path, "", "file");
    if (status != 0) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(status);
  }
  state.SetComplexityN(objects);
  state.SetItemsProcessed(state.iterations() * objects);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ParseFile)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ParseMemoryText(benchmark::State& state) {
  const long objects = state.range(0);
  const std::string text = make_text(objects, "%&%");
  for (auto _ : state) {
    int status = vexil::objio::oql_subset_parser("", text, "string");
    if (status != 0) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(status);
  }
  state.SetComplexityN(objects);
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_ParseMemoryText)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Walking all objects of a parsed file with the object search.
void BM_NextConstr(benchmark::State& state) {
  const long objects = state.range(0);
  const std::string text = make_text(objects, "%&%");
  vexil::objio::oql_subset_parser("", text, "string");
  std::string name;
  int status = 0;
  for (auto _ : state) {
    vexil::objio::oql_rewind();
    long n = 0;
    for (;;) {
      vexil::objio::oql_nextconstr(name, status);
      if (status != 0 || name == "end_of_storage") break;
      ++n;
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetComplexityN(objects);
}
BENCHMARK(BM_NextConstr)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Slots for as many records as a file of that many objects of one class makes:
// all made, every third released, and made again (as a "deleteall" and a
// second read of part of the file would).
struct VariableRecord {
  double value = 0.0;
  std::string expression;
};

void BM_RecordStoreSlots(benchmark::State& state) {
  const long objects = state.range(0);
  for (auto _ : state) {
    vexil::core::RecordStore<VariableRecord> store;
    for (long i = 0; i < objects; ++i) store.set_pointer();
    for (long slot = 3; slot <= objects; slot += 3) store.del_pointer(static_cast<int>(slot));
    for (long i = 0; i < objects / 3; ++i) store.set_pointer();
    benchmark::DoNotOptimize(store.next_free());
  }
  state.SetComplexityN(objects);
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_RecordStoreSlots)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The program's class definitions and the coordinate-system module, once.
bool coor_sys_registry() {
  static const bool ready = [] {
    if (!vexil::bench::set_up_class_registry({{"coor_sys", &vexil::basic::coor_sys_message}})) return false;
    vexil::core::lsi_threshold_screen = 5;  // the read's task lines stay off the screen
    return true;
  }();
  return ready;
}

// A file of one coordinate system and `objects` more, each based on it: every
// reference of the file goes to one object.
std::string referring_file_of(long objects) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("vexil_bench_refs_" + std::to_string(::getpid()) + "_" + std::to_string(objects) + ".kob");
  if (!std::filesystem::exists(path)) {
    std::string text = "global_cs coor_sys\n(\n)\n";
    for (long i = 0; i < objects; ++i)
      text += "cs_" + std::to_string(i) + " coor_sys\n(\n  base : ref(global_cs)\n)\n";
    std::ofstream(path, std::ios::binary) << text;
  }
  return path.string();
}

// FILES READ ALL of such a file into an empty registry. The objects are
// deleted between the reads, newest first, outside the time.
void BM_ReadObjectsReferringToOne(benchmark::State& state) {
  const long objects = state.range(0);
  if (!coor_sys_registry()) {
    state.SkipWithError("class definitions not read");
    return;
  }
  const std::string path = referring_file_of(objects);
  for (auto _ : state) {
    vexil::core::kal_lsi_fatal_remove();
    const int status = vexil::objman::object_manager("readall", path);
    state.PauseTiming();
    if (status != 0 || vexil::objman::om_max_obj_index() != objects + 1)
      state.SkipWithError("file not read");
    for (int n = vexil::objman::om_max_obj_index(); n >= 1; --n) {
      std::string name, cls;
      if (vexil::objman::om_get_name(n, name) != 0) continue;
      vexil::objman::om_get_class(n, cls);
      int k = n;
      vexil::objman::om_message(k, name, cls, "delete", 'O');
    }
    state.ResumeTiming();
  }
  state.SetComplexityN(objects);
  state.SetItemsProcessed(state.iterations() * objects);
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadObjectsReferringToOne)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// COMMAND DELETEALL of such a file, read outside the time: the one object the
// others refer to goes first and stays as a ghost while its referrers go, each
// of which makes it find its class again.
void BM_DeleteObjectsReferringToOne(benchmark::State& state) {
  const long objects = state.range(0);
  if (!coor_sys_registry()) {
    state.SkipWithError("class definitions not read");
    return;
  }
  const std::string path = referring_file_of(objects);
  for (auto _ : state) {
    state.PauseTiming();
    vexil::core::kal_lsi_fatal_remove();
    if (vexil::objman::object_manager("readall", path) != 0 ||
        vexil::objman::om_current_no_obj() != objects + 1)
      state.SkipWithError("file not read");
    state.ResumeTiming();
    vexil::objman::object_manager("deleteall", "");
    state.PauseTiming();
    if (vexil::objman::om_current_no_obj() != 0) state.SkipWithError("objects left");
    state.ResumeTiming();
  }
  state.SetComplexityN(objects);
  state.SetItemsProcessed(state.iterations() * objects);
  std::filesystem::remove(path);
}
BENCHMARK(BM_DeleteObjectsReferringToOne)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
