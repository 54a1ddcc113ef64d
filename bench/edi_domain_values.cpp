// Domain-selected dcomplex transfers of one 40401-point partition (201 x 201
// directions, both components, one frequency) of a 361 x 361 x 10 x 2 field:
// with the storage-fastest domain first (runs copied whole) and in the field
// writer's order with the component first (element by element). Values/s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "EDI/File.hpp"
#include "EDI/edi.hpp"
#include "EDI/flat_support.hpp"

namespace {

struct Field {
  int d = -1;
  Field() {
    const std::string name = "/tmp/bench_edi_domain_" + std::to_string(getpid()) + ".edi";
    edi_file_open(&d, name.data(), "new", static_cast<int>(name.size()), 3);
    const int rank = 4, sizes[4] = {361, 361, 10, 2}, nd = 4, lens[4] = {5, 3, 4, 4}, one = 1, dcomplex = 10;
    const std::string slots = std::string("theta") + "phi  " + "freq " + "comp ";  // slots of width 5
    edi_var_put_domains(&d, "field", &rank, sizes, &nd, slots.data(), lens, 5, 5);
    const int nlen = 1;
    edi_var_put_components(&d, "field", &one, "E", &nlen, &dcomplex, 5, 1);
  }
  ~Field() {
    EDI::flat::file_of(d)->modified = false;
    edi_file_close(&d);
  }
};

constexpr double kValues = 201.0 * 201 * 2;

void run(benchmark::State& state, const std::string& slots, const int* lens, const int* first, const int* count,
         bool write) {
  Field f;
  std::vector<double> buf(static_cast<std::size_t>(2 * kValues), 0.25);
  const int c = 1, nd = 4;
  for (auto _ : state) {
    const int st = write ? edi_var_set_domain_dcomplexes(&f.d, "field", &c, &nd, slots.data(), lens, first, count,
                                                         buf.data(), 5, 5)
                         : edi_var_get_domain_dcomplexes(&f.d, "field", &c, &nd, slots.data(), lens, first, count,
                                                         buf.data(), 5, 5);
    if (st != 0) state.SkipWithError("transfer failed");
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValues));
}

// Storage-fastest first: theta, phi, freq, comp.
const std::string kFast = std::string("theta") + "phi  " + "freq " + "comp ";
const int kFastLens[4] = {5, 3, 4, 4}, kFastFirst[4] = {1, 1, 3, 1}, kFastCount[4] = {201, 201, 1, 2};
// The field writer's order: comp, theta, phi, freq.
const std::string kWriter = std::string("comp ") + "theta" + "phi  " + "freq ";
const int kWriterLens[4] = {4, 5, 3, 4}, kWriterFirst[4] = {1, 1, 1, 3}, kWriterCount[4] = {2, 201, 201, 1};

void BM_SetDomainFastestFirst(benchmark::State& s) { run(s, kFast, kFastLens, kFastFirst, kFastCount, true); }
void BM_GetDomainFastestFirst(benchmark::State& s) { run(s, kFast, kFastLens, kFastFirst, kFastCount, false); }
void BM_SetDomainWriterOrder(benchmark::State& s) { run(s, kWriter, kWriterLens, kWriterFirst, kWriterCount, true); }
void BM_GetDomainWriterOrder(benchmark::State& s) { run(s, kWriter, kWriterLens, kWriterFirst, kWriterCount, false); }

BENCHMARK(BM_SetDomainFastestFirst);
BENCHMARK(BM_GetDomainFastestFirst);
BENCHMARK(BM_SetDomainWriterOrder);
BENCHMARK(BM_GetDomainWriterOrder);

}  // namespace
