// plot/plot_faces.cpp — face and triangle primitives.
#include "plot/plot_faces.hpp"

#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "objman/om_error.hpp"
#include "plot/plot_lines.hpp"

namespace vexil::plot {
namespace {


// A unit number of zero or more counts as open. This test gates the file lines and
// core::lsi_background gates the front-end records, so a face can go to both, to one or to
// neither.
bool file_open() { return stream().file_unit >= 0; }

// A point of drawing coordinates in plot coordinates, single precision, with
// the frame rounded to single precision.
Vec3f plot_point_single(const Vec3& p) {
  // Rounds first and transforms afterwards. ogl_3dfaces_plot works the other way round, so the
  // same corner can differ in its last digits between the two.
  Vec3f q = to_single(p);
  to_plot_points(&q, 1);
  return q;
}

// Normals go through the vector transform, because a direction must not pick up the origin of the
// frame.
Vec3f plot_vector_single(const Vec3& v) {
  Vec3f q = to_single(v);
  to_plot_vectors(&q, 1);
  return q;
}

void file_vertex(const Vec3f& q, const VertexColour& c, int pen) {
  write_data_rgb(q, c.rgb, pen, c.flag);
}

// One face record (type 33 or 34, or 43 / 44 with normals).
void send_face(int type, const VertexColour& c, const Vec3f* q, const Vec3f* normals, int m) {
  if (!core::lsi_background) return;
  ChannelRecord r;
  r.put_i(type);
  r.put_i(c.flag);
  // A corner is its position, then its normal if there is one, then its colour. The record carries
  // no count, so type has to agree with m and with the presence of normals: 33 and 43 for three
  // corners, 34 and 44 for four.
  for (int i = 0; i < m; ++i) {
    r.put_f3(q[i]);
    if (normals != nullptr) r.put_f3(normals[i]);
    r.put_rgb(c.rgb);
  }
  chan_append(r);
}

// m must be 3 or 4: q has room for four corners, and a count other than 3 is sent as type 34.
void single_face(const Vec3* p, int m) {
  const VertexColour c = solid_colour(stream().colour);
  Vec3f q[4];
  for (int i = 0; i < m; ++i) {
    q[i] = plot_point_single(p[i]);
    if (file_open()) file_vertex(q[i], c, i == 0 ? 33 : 32);
  }
  send_face(m == 3 ? 33 : 34, c, q, nullptr, m);
}

const std::string kBlank132(132, ' ');

}  // namespace

void ogl_triangle_plot(const Vec3& p1, const Vec3& p2, const Vec3& p3) {
  const Vec3 p[3] = {p1, p2, p3};
  single_face(p, 3);
}

void ogl_3dface_plot(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4) {
  const Vec3 p[4] = {p1, p2, p3, p4};
  single_face(p, 4);
}

// The caller's arrays hold plot-frame values afterwards, so passing them in a second time would
// transform them twice.
void ogl_triangle_normal_plot(Vec3f* positions, Vec3f* normals) {
  const VertexColour c = solid_colour(stream().colour);
  to_plot_points(positions, 3);
  to_plot_vectors(normals, 3);
  if (file_open())
    for (int i = 0; i < 3; ++i) file_vertex(positions[i], c, i == 0 ? 33 : 32);
  send_face(43, c, positions, normals, 3);
}

// The normals reach the front end only; the file lines carry the corners and the colour.
void ogl_3dface_normals_plot(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4,
                             const Vec3& n1, const Vec3& n2, const Vec3& n3, const Vec3& n4) {
  const VertexColour c = solid_colour(stream().colour);
  const Vec3 p[4] = {p1, p2, p3, p4};
  const Vec3 nv[4] = {n1, n2, n3, n4};
  Vec3f q[4], nq[4];
  for (int i = 0; i < 4; ++i) {
    q[i] = plot_point_single(p[i]);
    nq[i] = plot_vector_single(nv[i]);
    if (file_open()) file_vertex(q[i], c, i == 0 ? 33 : 32);
  }
  send_face(44, c, q, nq, 4);
}

void ogl_3dfaces_plot(int n, Vec3* c1, Vec3* c2, Vec3* c3, Vec3* c4, int& status, bool has_flag,
                      int flag) {
  status = 0;
  if (n < 1) return;
  const Frame& f = plot_frame();
  // Source and destination are the same array, so c1 to c4 must not overlap: storage shared by two
  // of them would be transformed twice.
  for (Vec3* c : {c1, c2, c3, c4})
    core::vtrans_a_d(static_cast<std::size_t>(n), f.origin, f.x_axis, f.y_axis, f.z_axis,
                     core::kPointToLocal, c, c);
  const int colour = stream().colour;
  if (file_open()) {
    for (int i = 0; i < n; ++i) {
      write_data(c1[i], 33, colour, "", has_flag, flag);
      write_data(c2[i], 32, colour, "", has_flag, flag);
      write_data(c3[i], 32, colour, "", has_flag, flag);
      write_data(c4[i], 32, colour, "", has_flag, flag);
    }
  }
  // Without the front end the call ends with status 0, the file lines being the whole output.
  if (!core::lsi_background) return;
  VertexColour c = solid_colour(colour);
  // Only the flag is replaced; the rgb values still come from the solid table.
  if (has_flag) c.flag = flag;
  for (int i = 0; i < n; ++i) {
    ChannelRecord r;
    r.put_i(34);
    r.put_i(c.flag);
    for (const Vec3* corner : {&c1[i], &c2[i], &c3[i], &c4[i]}) {
      r.put_f3(to_single(*corner));
      r.put_rgb(c.rgb);
    }
    // Each face is a record of its own, so a failure at face i leaves faces 0 to i - 1 sent, the
    // file lines complete and all the corner arrays transformed.
    if (chan_append(r) != 0) {
      objman::om_error(0, "OGL_3DFACES_PLOT", "FATAL", kBlank132);
      status = 1;
      return;
    }
  }
}

// Passes no flag, so the one from the colour table stays. A failure is reported a second time
// under this routine's name.
void plot_3d_quadrangles(int n, Vec3* c1, Vec3* c2, Vec3* c3, Vec3* c4, int& status) {
  ogl_3dfaces_plot(n, c1, c2, c3, c4, status);
  if (status != 0) {
    objman::om_error(0, "PLOT_3D_QUADRANGLES", "FATAL", kBlank132);
    status = 1;
  }
}

void ogl_3d_color_faces_plot(int n, Vec3f* positions, const float* colours, int& status,
                             bool has_flag, int flag) {
  status = 0;
  if (n < 1) return;
  to_plot_points(positions, static_cast<std::size_t>(4 * n));
  const int fl = has_flag ? flag : 0;
  // Vertex v takes three floats from 3 * v on, so colours must hold 12 * n of them. Corner 2 of
  // face 1 is v = 6 and reads colours[18] to colours[20].
  auto colour_at = [&](int v) {
    return std::array<float, 3>{colours[3 * v], colours[3 * v + 1], colours[3 * v + 2]};
  };
  if (file_open()) {
    // Pen 33 falls on the first corner of each face: with n = 2 that is v = 0 and v = 4.
    for (int v = 0; v < 4 * n; ++v)
      write_data_rgb(positions[v], colour_at(v), v % 4 == 0 ? 33 : 32, fl);
  }
  if (!core::lsi_background) return;
  for (int i = 0; i < n; ++i) {
    ChannelRecord r;
    r.put_i(34);
    r.put_i(fl);
    for (int k = 0; k < 4; ++k) {
      r.put_f3(positions[4 * i + k]);
      r.put_rgb(colour_at(4 * i + k));
    }
    if (chan_append(r) != 0) {
      objman::om_error(0, "OGL_3D_COLOR_FACES_PLOT", "FATAL", kBlank132);
      status = 1;
      return;
    }
  }
}

void dxf_3dface_plot(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, bool edges,
                     int colour_number, const std::string& layer, const std::string& comment) {
  if (!file_open()) return;
  dxf_comment(comment);
  dxf_line("  0");
  dxf_line("3DFACE");
  // The layer is stored in the face slot of the stream first, because the name written below is
  // read back from that slot and not from the argument.
  remember_layer(stream().layers.face, layer);
  dxf_line("  8");
  dxf_line(trimmed_layer(stream().layers.face));
  dxf_line(" 62");
  dxf_line(dxf_int(colour_number));
  // 15 is 1 + 2 + 4 + 8, one bit for each hidden edge. Without group 70 a reader takes all the
  // edges as visible.
  if (!edges) {
    dxf_line(" 70");
    dxf_line(" 15");
  }
  const Vec3* corners[4] = {&p1, &p2, &p3, &p4};
  for (int k = 0; k < 4; ++k) {
    const Vec3 q = to_plot_point(*corners[k]);
    for (int c = 0; c < 3; ++c) {
      // The group code is the axis digit followed by the corner digit: c = 1 and k = 2 give " 22",
      // the y value of the third corner.
      dxf_line(" " + std::to_string(c + 1) + std::to_string(k));
      dxf_line(dxf_real(q[c]));
    }
  }
}

void plot_3d_quadrangle(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4,
                        const std::string& name, const std::string& comment) {
  const PlotStream& s = stream();
  // The modes are tested in the order ogl, xyz, dxf and the first one set wins; with none set
  // nothing is drawn.
  if (s.ogl) {
    ogl_3dface_plot(p1, p2, p3, p4);
  } else if (s.xyz) {
    int status = 0;
    point_xyz_plot(p1, 3, status, name);
    // Coming back to p1 closes the outline. The status is local, so a failed append is reported
    // but does not reach the caller.
    for (const Vec3* p : {&p2, &p3, &p4, &p1}) point_xyz_plot(*p, 2, status);
  } else if (s.dxf) {
    dxf_3dface_plot(p1, p2, p3, p4, true, dxf_colour_abs(s.colour), name, comment);
  }
}

void plot_3d_triangle(const Vec3& p1, const Vec3& p2, const Vec3& p3, const std::string& name,
                      const std::string& comment) {
  const PlotStream& s = stream();
  if (s.ogl) {
    ogl_triangle_plot(p1, p2, p3);
  } else if (s.xyz) {
    int status = 0;
    point_xyz_plot(p1, 3, status, name);
    for (const Vec3* p : {&p2, &p3, &p1}) point_xyz_plot(*p, 2, status);
  } else if (s.dxf) {
    // A 3DFACE has four corners, so the third is given twice to make a triangle.
    dxf_3dface_plot(p1, p2, p3, p3, false, dxf_colour_abs(s.colour), name, comment);
  }
}

}  // namespace vexil::plot
