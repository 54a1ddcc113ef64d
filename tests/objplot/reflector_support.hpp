// tests/objplot/reflector_support.hpp — fixture of the reflector plot tests:
// the plot fixture with the surface, rim and scatterer records fresh, and a
// model read at the start.
#pragma once
#include <string>

#include "basic/surface.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/reflector_plot.hpp"
#include "plot/plot_support.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::plot::test {

// Fresh surface, rim and scatterer records.
inline void reset_geometry_records() {
  basic::surface_reset_records();
  scatterers::rim_reset_records();
  scatterers::scatterer_reset_records();
}

// Counts the break polls and answers "break" from the given poll on.
class BreakingSink : public RecordingSink {
 public:
  bool poll_break() override { return ++polls >= break_at; }
  int polls = 0, break_at = 1 << 30;
};

class ReflectorPlotTest : public PlotTest {
 protected:
  explicit ReflectorPlotTest(const char* model) : model_(model) {}
  void SetUp() override {
    PlotTest::SetUp();
    reset_geometry_records();
    ASSERT_EQ(load_objects(model_), 0) << log_text();
  }
  int slot_of(const std::string& name) {
    int slot = 0;
    objplot::obj_plot_record_of(number_of(name), slot);
    return slot;
  }
  // The class data of reflector plot object name.
  objplot::ReflectorPlotRecord& data(const std::string& name) {
    return *objplot::obj_plot_record(slot_of(name))->reflector_plot;
  }

 private:
  const char* model_;
};

}  // namespace vexil::plot::test
