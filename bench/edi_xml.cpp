// EDI XML document: save and load of one 2 x 181 x 361 dcomplex variable (a
// far field of two components on a 1-degree grid), values per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

#include "EDI/File.hpp"
#include "EDI/Variable.hpp"

namespace {

// The extents of the field; kValues is their product, 130682, and has to change with them for the
// reported rate to hold.
const std::uint64_t kSizes[3] = {2, 181, 361};
const double kValues = 2.0 * 181 * 361;

// The process id keeps parallel runs apart, while repeated calls in one process give the same
// name, so a later File finds what an earlier one wrote.
std::string path() { return "/tmp/bench_edi_xml_" + std::to_string(getpid()) + ".edi"; }

void fill(EDI::File& f) {
  EDI::Variable* v = EDI::FolderEntry::do_create<EDI::Variable>(&f, "field");
  v->set_rank(3);
  for (std::size_t i = 0; i < 3; ++i) v->set_size(i, kSizes[i], true);
  // Set before values() is read, because the cast below holds only for dcomplex storage.
  v->get_top_component(0).set_type(EDI::Type_dcomplex);
  auto* z = static_cast<std::complex<double>*>(v->get_top_component(0).values());
  for (std::uint64_t i = 0; i < v->get_top_component(0).allocated(); ++i)
    z[i] = {std::sin(0.001 * static_cast<double>(i)), std::cos(0.37 * static_cast<double>(i)) / 3.0};
}

void BM_SaveField(benchmark::State& state) {
  EDI::File f(path(), EDI::File::mode_read | EDI::File::mode_write);
  fill(f);
  for (auto _ : state) {
    if (f.save() != 0) state.SkipWithError("save failed");
  }
  // A modified File is written on destruction; f outlives the remove below, so the file could come
  // back without this.
  f.modified = false;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
  std::remove(path().c_str());
}

void BM_LoadField(benchmark::State& state) {
  {
    EDI::File f(path(), EDI::File::mode_read | EDI::File::mode_write);
    fill(f);
  }  // written on destruction
  for (auto _ : state) {
    EDI::File g(path(), EDI::File::mode_read | EDI::File::mode_write);
    if (g.load() != 0) state.SkipWithError("load failed");
    // Keeps the destructor, which runs inside the timed iteration, from writing the file.
    g.modified = false;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
  std::remove(path().c_str());
}

BENCHMARK(BM_SaveField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadField)->Unit(benchmark::kMillisecond);

}  // namespace
