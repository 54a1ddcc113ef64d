// Cost of the feed-field loop: a simple tapered feed over 10^5 far-field
// directions, on one thread and on all threads (points per second), and the
// speed-up of all threads over one measured in the same run.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <string>

#include "basic/coor_sys.hpp"
#include "basic/wavelength.hpp"
#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "fieldlib/field_record.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_modules.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "sources/source.hpp"
#include "sources/source_interface.hpp"

namespace {

constexpr int kPoints = 100000;

const char* const kClasses =
    "class    coor_sys   root\n0\n"
    "class    wavelength root\n0\n"
    "class    frequency  wavelength\n1\n"
    "frequency_list                  _ sequence\ngeneric                         _ unit\n"
    "frequency                       _ GHz\n"
    "class    source     root\n0\n"
    "class    feed       source\n0\n"
    "class    feed_definition feed\n0\n"
    "class    simple_tapered_pattern feed_definition\n5\n"
    "frequency                       _ generic\nreference                       _ wavelength blank\n"
    "coor_sys                        _ generic\nreference                       _ coor_sys blank\n"
    "taper_angle                     _ generic\nreal\n"
    "taper                           _ sequence generic\nreal\n"
    "polarisation                    _ generic\nstring                          _ linear_x\n";

struct Model {
  int feed = 0, freq = 0;
};

int make(const std::string& name, const std::string& cls, const std::string& attributes) {
  int n = 0;
  vexil::objman::om_message(n, name, cls, "create", 'O');
  vexil::objio::oql_subset_parser("", name + " " + cls + " (" + attributes + ")", "string");
  vexil::objman::om_message(n, name, cls, "set", 'O');
  return n;
}

const Model& model() {
  static const Model m = [] {
    Model r;
    if (vexil::classdef::idl_parse_string(kClasses) != 0) return r;
    vexil::core::lsi_set_result_stream(nullptr);
    vexil::objio::objio_input_flag_set(true);
    // The class modules the model needs, as the program's start-up registers them.
    vexil::objman::om_register_class_module("coor_sys", &vexil::basic::coor_sys_message);
    vexil::objman::om_register_class_module("source", &vexil::sources::source_message);
    vexil::objman::om_register_class_module("wavelength", &vexil::basic::wavelength_message);
    r.freq = make("freq", "frequency", "frequency_list: sequence(10 GHz)");
    make("cs", "coor_sys", "");
    r.feed = make("feed", "simple_tapered_pattern",
                  "frequency: ref(freq), coor_sys: ref(cs), taper_angle: 20, taper: sequence(-10, -12), "
                  "polarisation: rhc");
    return r;
  }();
  return m;
}

// 10^5 directions over the front hemisphere.
vexil::fieldlib::field_type directions() {
  vexil::fieldlib::field_type r;
  vexil::fieldlib::field_type_allocate(r, kPoints);
  r.n_points = kPoints;
  r.near_far_flag = 2;
  r.e_h = 3;
  for (int i = 0; i < kPoints; ++i) {
    const double t = 1.5 * (i % 317) / 317.0, p = 6.283185307179586 * (i / 317) / 316.0;
    r.points[i] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
  }
  return r;
}

double run_once(const Model& m, vexil::fieldlib::field_type& r) {
  const auto t0 = std::chrono::steady_clock::now();
  vexil::sources::field(m.feed, m.freq, 1, 1, {1.0, 0.0}, r);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FeedField(benchmark::State& state) {
  const Model& m = model();
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  auto r = directions();
  for (auto _ : state) {
    run_once(m, r);
    benchmark::DoNotOptimize(r.e[0][0]);
  }
  state.counters["threads"] = threads;
  state.counters["points/s"] = benchmark::Counter(static_cast<double>(kPoints) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FeedField)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Speed-up of all threads over one thread, both timed in every iteration.
void BM_FeedFieldSpeedUp(benchmark::State& state) {
  const Model& m = model();
  auto r = directions();
  double one = 0.0, all = 0.0;
  for (auto _ : state) {
    omp_set_num_threads(1);
    one += run_once(m, r);
    omp_set_num_threads(omp_get_num_procs());
    all += run_once(m, r);
  }
  state.counters["speed_up"] = all > 0.0 ? one / all : 0.0;
  state.counters["threads"] = omp_get_num_procs();
}
BENCHMARK(BM_FeedFieldSpeedUp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
