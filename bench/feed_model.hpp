// bench/feed_model.hpp — the model the source and field benchmarks share: the
// class definitions of frequencies, coordinate systems, tapered feeds,
// circular waveguide feeds, spherical cuts and spherical grids, the class modules registered as at
// start-up, and objects made from object-file attribute text.
#pragma once
#include <benchmark/benchmark.h>
#include <omp.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "basic/coor_sys.hpp"
#include "basic/wavelength.hpp"
#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "fieldout/field_commands.hpp"
#include "fieldout/field_storage.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_modules.hpp"
#include "objman/message_routing.hpp"
#include "sources/source.hpp"

namespace bench_model {

inline const char* const kClasses =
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
    "polarisation                    _ generic\nstring                          _ linear_x\n"
    "class    fundamental_mode_circular_waveguide feed_definition\n5\n"
    "frequency                       _ generic\nreference                       _ wavelength blank\n"
    "coor_sys                        _ generic\nreference                       _ coor_sys blank\n"
    "aperture_radius                 _ generic\nunit\nlength                          _ m\n"
    "flare_length                    _ generic\nunit                            _ 0\nlength                          _ m\n"
    "polarisation                    _ generic\nstring                          _ linear_x\n"
    "class    field_storage root\n0\n"
    "class    cut        field_storage\n0\n"
    "class    spherical_cut cut\n5\n"
    "file_name                       _ generic\nstring\n"
    "coor_sys                        _ generic\nreference                       _ coor_sys blank\n"
    "theta_range                     _ sequence generic\nreal\n"
    "phi_range                       _ sequence generic\nreal\n"
    "polarisation                    _ generic\nstring                          _ linear\n"
    "class    grid       field_storage\n0\n"
    "class    spherical_grid grid\n4\n"
    "file_name                       _ generic\nstring\n"
    "coor_sys                        _ generic\nreference                       _ coor_sys blank\n"
    "x_range                         _ sequence generic\nreal\n"
    "y_range                         _ sequence generic\nreal\n";

// Parses the classes and registers the class modules; false when the classes fail.
inline bool set_up() {
  if (vexil::classdef::idl_parse_string(kClasses) != 0) return false;
  vexil::core::lsi_set_result_stream(nullptr);
  vexil::objio::objio_input_flag_set(true);
  vexil::objio::objio_install_object_io_hooks();
  vexil::objman::om_register_class_module("coor_sys", &vexil::basic::coor_sys_message);
  vexil::objman::om_register_class_module("source", &vexil::sources::source_message);
  vexil::objman::om_register_class_module("wavelength", &vexil::basic::wavelength_message);
  vexil::objman::om_register_class_module("field_storage", &vexil::fieldout::field_storage_message);
  return true;
}

// Creates and sets one object; its number.
inline int make(const std::string& name, const std::string& cls, const std::string& attributes) {
  int n = 0;
  vexil::objman::om_message(n, name, cls, "create", 'O');
  vexil::objio::oql_subset_parser("", name + " " + cls + " (" + attributes + ")", "string");
  vexil::objman::om_message(n, name, cls, "set", 'O');
  return n;
}

// The frequency "freq" (10 GHz), the coordinate system "cs" and the linearly
// polarised tapered feed "feed" on them; the feed's number.
inline int make_feed() {
  make("freq", "frequency", "frequency_list: sequence(10 GHz)");
  make("cs", "coor_sys", "");
  return make("feed", "simple_tapered_pattern",
              "frequency: ref(freq), coor_sys: ref(cs), taper_angle: 20, taper: sequence(-10, -12)");
}

// A feed and the frequency it radiates at.
struct FeedModel {
  int feed = 0, freq = 0;
};

// Sets up the classes, then the frequency "freq" (10 GHz), the coordinate
// system "cs" and the feed `name` of class cls on them with the further
// attributes; zeros when the classes fail.
inline FeedModel make_feed_model(const std::string& name, const std::string& cls, const std::string& attributes) {
  FeedModel r;
  if (!set_up()) return r;
  r.freq = make("freq", "frequency", "frequency_list: sequence(10 GHz)");
  make("cs", "coor_sys", "");
  r.feed = make(name, cls, "frequency: ref(freq), coor_sys: ref(cs), " + attributes);
  return r;
}

// A file in the temporary folder named after the benchmark and this process.
inline std::string temp_file(const std::string& stem, const std::string& extension) {
  return (std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(getpid()) + extension)).string();
}

// One "get_field" of feed on the field-storage object per iteration, on one
// thread (argument 1) or all (argument 0); removes its file and reports
// points field points per second.
inline void run_get_field(benchmark::State& state, int storage, int feed, const std::string& file, int points) {
  const int threads = state.range(0) == 0 ? omp_get_num_procs() : static_cast<int>(state.range(0));
  omp_set_num_threads(threads);
  for (auto _ : state) {
    if (vexil::fieldout::get_field(storage, feed, {1.0, 0.0}, false) != 0) state.SkipWithError("get_field failed");
  }
  std::filesystem::remove(file);
  state.counters["threads"] = threads;
  state.counters["points/s"] =
      benchmark::Counter(static_cast<double>(points) * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace bench_model
