// objplot/ray_plot_data.cpp — the ray tracer of the ray plots.
#include "objplot/ray_plot_data.hpp"

#include <cmath>

#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"
#include "scatterers/scatterer_rays.hpp"

namespace vexil::objplot {
namespace {

core::Vec3 along(const core::Vec3& p, double t, const core::Vec3& d) {
  return {p[0] + t * d[0], p[1] + t * d[1], p[2] + t * d[2]};
}

}  // namespace

int ray_path_plot(const RayPlotRecord& record, double path_start, const core::Vec3& start,
                  core::Vec3& direction, core::CVec3& field, int colour_shift, int freq_obj, int freq_index,
                  core::Vec3& end_point) {
  (void)freq_obj;  // the perfectly conducting faces answer alike at every frequency
  (void)freq_index;
  const char* kTag = "RAY_SECTION_PLOT";
  plot::PlotStream& s = plot::stream();
  s.colour = colour_shift < 0 ? -colour_shift : colour_shift == 0 ? 0 : 1;

  core::Vec3 p = start;                 // start of the current segment
  core::Vec3& d = direction;            // its direction
  double remaining = record.path_end;   // path length left
  const bool draws = path_start < record.path_end;
  double window = path_start > 0.0 ? path_start : 0.0;  // path left before drawing starts
  bool started = !(path_start > 0.0);
  int reflections = 0;

  // A failure in a later segment is passed up as one line of its own, then
  // the ray's.
  auto fail = [&](const char* text, bool internal) {
    plot::plot_fatal(0, kTag, text, internal);
    if (reflections > 0) plot::plot_fatal(0, kTag, "no REFLECTION PLOT", true);
    return plot::plot_fatal(0, "RAY_PATH_PLOT", "no ray plot", true);
  };

  core::Vec3 x{};  // end of the ray
  for (;;) {
    const core::Vec3 far = along(p, remaining, d);
    core::Vec3 hit{}, normal{};
    int hit_flag = 0, scatterer = 0, face = 0;
    // A segment of length 0 (a hit exactly at the remaining length) meets nothing.
    if (remaining > 0.0 && scatterers::scatterer_hit(scatterers::kRayTwoPoints, p, far, hit, normal,
                                                     hit_flag, scatterer, face, true) != 0)
      return fail("scattered point not found", true);
    if (hit_flag == 0) {
      x = far;
      break;
    }
    const core::Vec3 to_hit{hit[0] - p[0], hit[1] - p[1], hit[2] - p[2]};
    const double delta = core::vecmod(to_hit);
    const core::Vec3 u =
        delta > 0.0 ? core::Vec3{to_hit[0] / delta, to_hit[1] / delta, to_hit[2] / delta} : d;
    if (delta > remaining) {
      x = along(p, remaining, u);
      break;
    }
    scatterers::RayResponseRecord response;
    response.normal = normal;
    if (scatterers::scatterer_ray_respons(scatterer, d, field, response) != 0)
      return fail("no scatterer respons", true);
    if (draws) {
      int st = 0;
      if (started) {
        plot::line_3d_plot(p, hit, " ", " ", st);
      } else if (window > delta) {
        window -= delta;
      } else {
        plot::line_3d_plot(along(p, window, u), hit, " ", " ", st);
        window = 0.0;
        started = true;
      }
      if (st != 0) return fail("no plot of end point", false);
    }
    if (colour_shift > 0 && ++s.colour > 15) s.colour = 1;
    remaining -= delta;
    d = response.reflected_direction;
    field = response.reflected_field;
    p = hit;
    ++reflections;
  }

  end_point = x;
  if (!draws) return 0;
  core::Vec3 from = p;
  if (!started) {
    const core::Vec3 to_end{x[0] - p[0], x[1] - p[1], x[2] - p[2]};
    const double length = core::vecmod(to_end);
    if (length > 0.0) from = along(p, window / length, to_end);
  }
  int st = 0, st2 = 0;
  plot::point_3d_plot(from, s.ipen3, " ", " ", st);
  plot::point_3d_plot(x, s.ipen1, " ", " ", st2);
  if (st != 0 || st2 != 0) return fail("no plot of end point", false);
  return 0;
}

}  // namespace vexil::objplot
