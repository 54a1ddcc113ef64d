// plot/plot_strips.cpp — strip and triquad primitives.
#include "plot/plot_strips.hpp"

#include "core/run_state.hpp"
#include "objman/om_error.hpp"

namespace vexil::plot {
namespace {

// The follow-up report carries no text of its own, because chan_append has already reported the
// cause as LOW_MEMORY; the tag alone says which primitive was being sent.
const std::string kBlank132(132, ' ');

bool file_open() { return stream().file_unit >= 0; }

void second_report(const char* tag, int& status) {
  objman::om_error(0, tag, "FATAL", kBlank132);
  status = 1;
}

// Mesh header [type, flag, r, g, b, v].
int send_header(int type, const VertexColour& c, int v) {
  ChannelRecord h;
  h.put_i(type);
  h.put_i(c.flag);
  h.put_rgb(c.rgb);
  h.put_i(v);
  return chan_append(h);
}

// Header, positions and normals of v vertices; 1 at the first failed piece.
int send_mesh(int type, const VertexColour& c, const Vec3f* positions, const Vec3f* normals,
              int v) {
  // The header's v is the count for both arrays behind it, so the pieces must go out in this order
  // with the same v.
  if (send_header(type, c, v) != 0) return 1;
  if (chan_append_floats(positions, static_cast<std::size_t>(v)) != 0) return 1;
  return chan_append_floats(normals, static_cast<std::size_t>(v));
}

void transform(Vec3f* positions, Vec3f* normals, int m) {
  to_plot_points(positions, static_cast<std::size_t>(m));
  to_plot_vectors(normals, static_cast<std::size_t>(m));
}

// The current array is both source and target, so the caller's values are overwritten with their
// components in the plot frame.
void transform_currents(CVec3f* currents, int m) {
  const FrameF f = frame_single(plot_frame());
  core::vtrans_a_c(static_cast<std::size_t>(m), f.origin, f.x, f.y, f.z, core::kVecToLocal,
                   currents, currents);
}

// Puts the real part before the imaginary part of each component: three components make 24 bytes,
// which for two vertices is the 48 bytes between a 56-byte and a 104-byte rung.
void put_current(ChannelRecord& r, const CVec3f& c) {
  for (const auto& v : c) {
    r.put_f(v.real());
    r.put_f(v.imag());
  }
}

// The vertex count, the file loop and the record runs all step by this size; a different rule in
// one of them would shift the offsets into positions and normals.
int element_size(int kind) { return kind == 3 ? 3 : 4; }

}  // namespace

void plot_3d_compressed_quadstrip(int n, Vec3f* positions, Vec3f* normals, int& status) {
  status = 0;
  if (n < 1) return;
  const VertexColour c = solid_colour(stream().colour);
  transform(positions, normals, n);
  // Pen 35 opens the strip at its first vertex and pen 36 continues it; the positions are already
  // in the plot frame here.
  if (file_open())
    for (int i = 0; i < n; ++i) write_data_rgb(positions[i], c.rgb, i == 0 ? 35 : 36, c.flag);
  if (core::lsi_background && send_mesh(47, c, positions, normals, n) != 0)
    second_report("PLOT_3D_COMPRESSED_QUADSTRIP", status);
}

void plot_3d_triquad(int n, Vec3f* positions, Vec3f* normals, const int* kinds, int& status) {
  status = 0;
  if (n <= 0) return;
  // Counted and walked alike: 3 vertices for kind 3, 4 for any other kind.
  int m = 0;
  for (int e = 0; e < n; ++e) m += element_size(kinds[e]);
  const VertexColour c = solid_colour(stream().colour);
  transform(positions, normals, m);
  if (file_open()) {
    int v = 0;
    for (int e = 0; e < n; ++e)
      for (int k = 0; k < element_size(kinds[e]); ++k, ++v)
        write_data_rgb(positions[v], c.rgb, k == 0 ? 33 : 32, c.flag);
  }
  if (!core::lsi_background) return;
  // start is the first vertex of the current run and run its element count. Kinds {3, 3, 4, 3}
  // give record 48 with 6 vertices from 0, record 49 with 4 from 6 and record 48 with 3 from 10.
  int start = 0, run = 0;
  for (int e = 0; e < n; ++e) {
    ++run;
    const int size = element_size(kinds[e]);
    // Sizes are compared, not kinds, so neighbouring kinds 4 and 5 share one run of
    // quadrilaterals.
    if (e + 1 < n && element_size(kinds[e + 1]) == size) continue;
    const int v = size * run;
    if (send_mesh(size == 3 ? 48 : 49, c, positions + start, normals + start, v) != 0) {
      second_report("PLOT_3D_COMPRESSED_QUADSTRIP", status);
      return;
    }
    start += v;
    run = 0;
  }
}

void plot_3d_triangles(int n, Vec3f* positions, Vec3f* normals, int& status) {
  status = 0;
  if (n < 1) return;
  const VertexColour c = solid_colour(stream().colour);
  const int m = 3 * n;
  transform(positions, normals, m);
  if (file_open())
    for (int v = 0; v < m; ++v) write_data_rgb(positions[v], c.rgb, v % 3 == 0 ? 33 : 32, c.flag);
  // Unlike the strips, this form adds no report of its own: the one from chan_append stands alone
  // and status becomes 1.
  if (core::lsi_background && send_mesh(48, c, positions, normals, m) != 0) status = 1;
}

namespace {
// Rung records of the two rung strips; currents nullptr for the plain form.
void rung_strip(int n, const Vec3f* positions, const Vec3f* normals, const CVec3f* currents,
                int flag, int& status, const char* tag) {
  const bool with_currents = currents != nullptr;
  // Each limit is the 10000-byte stage less one rung: 10000 - 104 and 10000 - 56. Plain rungs go
  // out at 178 (9968 bytes), since 177 of them (9912 bytes) still leave room for one more.
  const std::size_t limit = with_currents ? 9896 : 9944;
  const int first_word = with_currents ? 60 : 35;
  const int pairs = n / 2;  // an odd last vertex has no partner: complete pairs only
  ChannelRecord staged;
  for (int k = 0; k < pairs; ++k) {
    // The opening word belongs to the strip, not to the batch: after a flush in mid-strip the next
    // batch goes on with first_word + 1.
    staged.put_i(k == 0 ? first_word : first_word + 1);
    staged.put_i(flag);
    for (int v = 2 * k; v <= 2 * k + 1; ++v) {
      staged.put_f3(positions[v]);
      staged.put_f3(normals[v]);
      if (with_currents) put_current(staged, currents[v]);
    }
    if (staged.size() > limit || k == pairs - 1) {
      if (chan_append(staged) != 0) {
        second_report(tag, status);
        return;
      }
      staged.clear();
    }
  }
}
}  // namespace

void plot_3d_quadstrip(int n, Vec3f* positions, Vec3f* normals, int& status, bool has_flag,
                       int flag) {
  status = 0;
  if (n < 1) return;
  const int fl = has_flag ? flag : 0;
  transform(positions, normals, n);
  // The colour columns of the vertex line carry the transformed normal here, so the stream's
  // colour plays no part.
  if (file_open())
    for (int i = 0; i < n; ++i)
      write_data_rgb(positions[i], {normals[i][0], normals[i][1], normals[i][2]}, i == 0 ? 35 : 36,
                     fl);
  if (core::lsi_background) rung_strip(n, positions, normals, nullptr, fl, status, "PLOT_3D_QUADSTRIP");
}

void plot_3d_quadstrip_currents_e_normals(int n, Vec3f* positions, Vec3f* normals,
                                          CVec3f* currents, int& status, bool has_flag, int flag) {
  status = 0;
  if (n < 1) return;
  transform(positions, normals, n);
  transform_currents(currents, n);
  // This form yields front-end records only; an open plot file receives nothing from it.
  if (core::lsi_background)
    rung_strip(n, positions, normals, currents, has_flag ? flag : 0, status,
               "PLOT_3D_QUADSTRIP_CURRENTS_E_NORMALS");
}

// There is no count to check: all three arrays must hold two entries, and they go out as a single
// 104-byte record.
void plot_3d_currents_e_normals(int word, Vec3f* positions, Vec3f* normals, CVec3f* currents,
                                int& status, bool has_flag, int flag) {
  status = 0;
  transform(positions, normals, 2);
  transform_currents(currents, 2);
  if (!core::lsi_background) return;
  ChannelRecord r;
  r.put_i(word);
  r.put_i(has_flag ? flag : 0);
  for (int v = 0; v < 2; ++v) {
    r.put_f3(positions[v]);
    r.put_f3(normals[v]);
    put_current(r, currents[v]);
  }
  if (chan_append(r) != 0) second_report("PLOT_3D_CURRENTS_E_NORMALS", status);
}

}  // namespace vexil::plot
