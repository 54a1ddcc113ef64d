// plot/plot_lines.cpp — plot frame, point and line primitives, batch writers.
#include "plot/plot_lines.hpp"

#include <algorithm>

#include "basic/coor_sys.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::plot {
namespace {


// Pens 1 and 11 end a line, which only the DXF polyline needs to know, so elsewhere they become
// the continue pens 2 and 12. dxf_state_of_pen has to be given the pen from before this mapping,
// or no polyline would get its END.
int file_pen(int pen) { return pen == 1 || pen == 11 ? pen + 1 : pen; }

bool file_open() { return stream().file_unit >= 0; }

// One front-end vertex record: pen, flag, x, y, z, r, g, b.
void put_vertex(ChannelRecord& r, int pen, const VertexColour& c, const Vec3f& q) {
  r.put_i(pen);
  r.put_i(c.flag);
  r.put_f3(q);
  r.put_rgb(c.rgb);
}

// Front-end vertex of point_3d_plot, d3_plot and point_xyz_plot.
int send_vertex(int pen, int colour, const Vec3& q) {
  // Returning 0 here lets the callers treat a run without the front end as a success.
  if (!core::lsi_background) return 0;
  ChannelRecord r;
  put_vertex(r, pen, colour_of(colour, pen), to_single(q));
  return chan_append(r);
}

// Names the plot routine in which an append failed; the callers set their own status.
void report_second(const char* tag) { objman::om_error(0, tag, "FATAL", " "); }

// B (global) expressed in the local coordinates of O (global).
void frame_in(const Frame& b, const Frame& o, Frame& out) {
  // The origin is projected as a difference and the axes as plain directions. Dot products give
  // local coordinates only if the axes of o are orthogonal unit vectors. With o at (1,0,0), its x
  // axis (0,1,0) and its y axis (-1,0,0), a b origin of (1,2,0) gives d = (0,2,0) and the local
  // origin (2,0,0).
  const Vec3 d{b.origin[0] - o.origin[0], b.origin[1] - o.origin[1], b.origin[2] - o.origin[2]};
  auto proj = [&](const Vec3& v) {
    return Vec3{core::dot(v, o.x_axis), core::dot(v, o.y_axis), core::dot(v, o.z_axis)};
  };
  out.origin = proj(d);
  out.x_axis = proj(b.x_axis);
  out.y_axis = proj(b.y_axis);
  out.z_axis = proj(b.z_axis);
}

// Sets the plot frame to the coordinate system of the current plot definition as seen from o, so
// that points given in o can be taken to it by a point-to-local transform. If the lookup fails the
// old plot frame stays in force.
void coor_sys_frame(const Frame& o, int& status, const char* tag) {
  Frame b;
  if (basic::coor_global(current_def_plot().coor_sys_no, b) != 0) {
    status = 1;
    objman::om_error(0, tag, "FATAL", " ");
    return;
  }
  frame_in(b, o, plot_frame());
  status = 0;
}

// Packs fixed-size vertex records into a 10000-byte staging buffer and appends
// it whenever more than `limit` bytes are staged, and at the end.
class BatchBuffer {
 public:
  // The limit is the buffer size less one record, so that after each call of added there is room
  // for one more. A vertex of eight four-byte values is 32 bytes, which gives 10000 - 32 = 9968:
  // 311 vertices make 9952 bytes and stay staged, the 312th makes 9984 and triggers the append.
  explicit BatchBuffer(std::size_t limit) : limit_(limit) {}
  ChannelRecord& record() { return buffer_; }
  // Call after each record; 1 after a failed append.
  int added(bool last) {
    // The last record must be marked, or a partly filled buffer would never be sent. The buffer is
    // emptied after a failed append too, so those records are not tried again.
    if (buffer_.size() > limit_ || last) {
      const int st = chan_append(buffer_);
      buffer_.clear();
      return st;
    }
    return 0;
  }

 private:
  std::size_t limit_;
  ChannelRecord buffer_;
};

}  // namespace

// ---- frame ----------------------------------------------------------------------
void coor_3d_plot(int obj_no, int& status) {
  // Turns the object number into a global frame and hands it on; the tag makes a failure of either
  // lookup appear under this routine's name.
  Frame o;
  if (basic::coor_global(obj_no, o) != 0) {
    status = 1;
    objman::om_error(0, "COOR_3D_PLOT", "FATAL", " ");
    return;
  }
  coor_sys_frame(o, status, "COOR_3D_PLOT");
}

void coor_3d_plot_sys(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, int& status) {
  // The four vectors are copied into a temporary frame first, so they may even refer to the plot
  // frame that is about to be overwritten.
  coor_sys_frame(Frame{o, x, y, z}, status, "COOR_3D_PLOT_SYS");
}

void plot_3d_coor2(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, int& status) {
  // Follows the same steps as coor_sys_frame but with its own blank message text, so a change to
  // how the frame is derived has to be made in both places.
  Frame b;
  if (basic::coor_global(current_def_plot().coor_sys_no, b) != 0) {
    status = 1;
    objman::om_error(0, "PLOT_3D_COOR2", "FATAL", std::string(80, ' '));
    return;
  }
  frame_in(b, Frame{o, x, y, z}, plot_frame());
  status = 0;
}

void get_coor_3d_plot_sys(Vec3& o, Vec3& x, Vec3& y, Vec3& z) {
  const Frame& f = plot_frame();
  o = f.origin;
  x = f.x_axis;
  y = f.y_axis;
  z = f.z_axis;
}

// Stores the frame as given, without relating it to the current plot definition. Values read
// earlier with get_coor_3d_plot_sys can thus be put back unchanged.
void set_coor_3d_plot_sys(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z) {
  plot_frame() = Frame{o, x, y, z};
}

// ---- vertices, lines, labels ------------------------------------------------------
std::string dxf_state_of_pen(int pen) {
  if (pen == 3 || pen == 13) return "START";
  if (pen == 1 || pen == 11) return "END";
  return "CONTINUE";
}

void point_3d_plot(const Vec3& p, int pen, const std::string& name, const std::string& comment,
                   int& status) {
  const PlotStream& s = stream();
  const Vec3 q = to_plot_point(p);
  const int fp = file_pen(pen);
  write_data(q, fp, s.colour, name);
  // The polyline writer gets the original pen, since fp no longer shows where the line ends.
  if (file_open() && s.dxf)
    dxf_polyline_plot(q, dxf_state_of_pen(pen), dxf_colour_of(s.colour), name, comment);
  status = 0;
  // The file output comes first, so a status of 1 means that the front end missed the vertex, not
  // that the file did.
  if (send_vertex(fp, s.colour, q) != 0) {
    report_second("POINT_3D_PLOT");
    status = 1;
  }
}

void d3_plot(DefPlot& def, const Vec3& p, int pen, int colour, const std::string& name,
             const std::string& comment) {
  Vec3 q;
  // Uses the frame of def and the colour argument instead of the current plot frame and stream
  // colour, so a point can be drawn for another plot definition without switching to it.
  core::vtrans_p_d(def.plot_frame, core::kPointToLocal, p, q);
  const int fp = file_pen(pen);
  // The name is cut to 32 characters before it serves as file label and as DXF layer.
  const std::string label = name.substr(0, std::min<std::size_t>(name.size(), 32));
  if (file_open() && stream().dxf)
    dxf_polyline_plot(q, dxf_state_of_pen(pen), dxf_colour_of(colour), label, comment);
  write_data(q, fp, colour, label);
  send_vertex(fp, colour, q);
}

// Makes no DXF entity, unlike point_3d_plot, so callers that support DXF branch off before coming
// here, as line_3d_plot does.
void point_xyz_plot(const Vec3& p, int pen, int& status, const std::string& label) {
  const Vec3 q = to_plot_point(p);
  const int fp = file_pen(pen);
  write_data(q, fp, stream().colour, label);
  status = 0;
  if (send_vertex(fp, stream().colour, q) != 0) {
    report_second("POINT_XYZ_PLOT");
    status = 1;
  }
}

void line_3d_plot(const Vec3& p1, const Vec3& p2, const std::string& name,
                  const std::string& comment, int& status) {
  const PlotStream& s = stream();
  if (s.dxf) {
    line_dxf_plot(p1, p2, dxf_colour_abs(s.colour), name, comment);
    return;
  }
  // The stream's pens decide the kind of line: 3 and 2 after set_ipen_xyz_lines, 13 and 12 after
  // set_ipen_ogl_lines.
  point_xyz_plot(p1, s.ipen3, status, name);
  point_xyz_plot(p2, s.ipen2, status);
}

void symbol_3d_plot(const Vec3& p, int& status) {
  // Half the size goes to each side of p, along the axes of the drawing coordinates: a size of 0.2
  // at x = 1 gives a stroke from 0.9 to 1.1.
  const double h = stream().symbol_size / 2.0;
  for (int axis = 0; axis < 3; ++axis) {
    Vec3 a = p, b = p;
    a[axis] -= h;
    b[axis] += h;
    line_3d_plot(a, b, " ", " ", status);
  }
}

void d3_plot_object_name(const Vec3& p, int obj_no, const std::string& comment,
                         const std::string& prefix) {
  std::string name = " ";
  if (obj_no >= 1) {
    // An object whose name cannot be read gets no label at all, while a number below 1 still plots
    // a point with a blank name.
    if (objman::om_get_name(obj_no, name) != 0) return;
    name = core::trim_right(name);
    // Blanks after the prefix are dropped, so prefix and name join without a gap.
    if (!prefix.empty()) name = core::trim_right(prefix) + name;
  }
  const std::string c = comment.empty() ? " " : comment;
  int status = 0;
  point_3d_plot(p, 3, name, c, status);
  // In DXF the first point has opened a polyline. A second point in the same place with pen 1
  // closes it, as otherwise the entity would stay without its SEQEND.
  if (stream().dxf) point_3d_plot(p, 1, name, c, status);
}

void dxf_polyline_plot(const Vec3& q, const std::string& state, int colour_number,
                       const std::string& layer, const std::string& comment) {
  if (!file_open()) return;
  remember_layer(stream().layers.polyline, layer);
  const std::string st = core::trim(state);
  const std::string lay = trimmed_layer(stream().layers.polyline);
  const std::string col = dxf_int(colour_number);
  // START writes the header and then goes on to the vertex below, so a polyline needs one START,
  // any number of CONTINUE and one END, in that order. Group 66 announces that vertices follow,
  // and 8 in group 70 makes it a 3D polyline.
  if (st == "START") {
    dxf_comment(comment);
    for (const std::string& l : {std::string("  0"), std::string("POLYLINE"), std::string("  8"),
                                 lay, std::string(" 39"), dxf_real(stream().thickness),
                                 std::string(" 62"), col, std::string(" 66"), std::string("  1"),
                                 std::string(" 70"), std::string("  8")})
      dxf_line(l);
  }
  // Written in all three states, so the first and the last point need no extra call. The 32 in
  // group 70 marks a vertex of a 3D polyline, matching the 8 in the header.
  for (const std::string& l :
       {std::string("  0"), std::string("VERTEX"), std::string("  8"), lay, std::string(" 62"), col,
        std::string(" 10"), dxf_real(q[0]), std::string(" 20"), dxf_real(q[1]),
        std::string(" 30"), dxf_real(q[2]), std::string(" 70"), std::string(" 32")})
    dxf_line(l);
  if (st == "END") {
    dxf_line("  0");
    dxf_line("SEQEND");
  }
}

void line_dxf_plot(const Vec3& p1, const Vec3& p2, int colour_number, const std::string& layer,
                   const std::string& comment) {
  if (!file_open()) return;
  const Vec3 a = to_plot_point(p1), b = to_plot_point(p2);
  dxf_comment(comment);
  dxf_line("  0");
  dxf_line("LINE");
  // Must come before the list below, which reads the layer back from the stream's line slot.
  remember_layer(stream().layers.line, layer);
  for (const std::string& l :
       {std::string("  8"), trimmed_layer(stream().layers.line), std::string(" 39"),
        dxf_real(stream().thickness), std::string(" 62"), dxf_int(colour_number),
        std::string(" 10"), dxf_real(a[0]), std::string(" 20"), dxf_real(a[1]),
        std::string(" 30"), dxf_real(a[2]), std::string(" 11"), dxf_real(b[0]),
        std::string(" 21"), dxf_real(b[1]), std::string(" 31"), dxf_real(b[2])})
    dxf_line(l);
}

void plot_3d_linestrip(int n, Vec3f* points, int& status) {
  if (n < 1) return;
  const PlotStream& s = stream();
  const VertexColour c = line_strip_colour(s.colour);
  // Overwrites the caller's points with plot-frame values; both outputs below use them without a
  // further transform.
  to_plot_points(points, static_cast<std::size_t>(n));
  if (file_open()) {
    for (int i = 0; i < n; ++i) {
      const Vec3 q{points[i][0], points[i][1], points[i][2]};
      write_data(q, i == 0 ? s.ipen3 : s.ipen2, s.colour);
    }
  }
  status = 0;
  if (core::lsi_background) {
    ChannelRecord h;
    // The header holds pen 4 or 14, depending on the pen set in force, then a zero, one colour for
    // the whole strip and the number of points.
    h.put_i(s.ipen3 + 1);
    h.put_i(0);
    h.put_rgb(c.rgb);
    h.put_i(n);
    // The points follow as bare coordinates, so the n in the header is what delimits them. If the
    // header fails the points are not sent, as they would have nothing to describe them.
    if (chan_append(h) != 0 || chan_append_floats(points, static_cast<std::size_t>(n)) != 0) {
      report_second("PLOT_3D_LINESTRIP");
      status = 1;
    }
  }
}

void set_ipen_xyz_lines() {
  PlotStream& s = stream();
  s.ipen1 = 1;
  s.ipen2 = 2;
  s.ipen3 = 3;
}

// Each pen is the xyz one plus ten. The choice stays in the stream for later calls of line_3d_plot
// and plot_3d_linestrip.
void set_ipen_ogl_lines() {
  PlotStream& s = stream();
  s.ipen1 = 11;
  s.ipen2 = 12;
  s.ipen3 = 13;
}

// ---- batch writers --------------------------------------------------------------
void points_3d_plot(int n, Vec3* points, const int* pens, int& status) {
  status = 0;
  if (n < 1) return;
  const PlotStream& s = stream();
  core::vtrans_a_d(static_cast<std::size_t>(n), plot_frame().origin, plot_frame().x_axis,
                   plot_frame().y_axis, plot_frame().z_axis, core::kPointToLocal, points, points);
  if (file_open()) {
    for (int i = 0; i < n; ++i) {
      // The DXF state comes from the raw pens, so a complete polyline needs 3 or 13 on its first
      // point and 1 or 11 on its last.
      if (s.dxf)
        dxf_polyline_plot(points[i], dxf_state_of_pen(pens[i]), dxf_colour_of(s.colour), " ", " ");
      else
        write_data(points[i], file_pen(pens[i]), s.colour);
    }
  }
  if (!core::lsi_background) return;
  // One colour serves all the vertices, looked up with the last pen; this relies on the n < 1
  // return above.
  const VertexColour c = colour_of(s.colour, pens[n - 1]);
  BatchBuffer buf(9968);
  for (int i = 0; i < n; ++i) {
    put_vertex(buf.record(), file_pen(pens[i]), c, to_single(points[i]));
    // A failure stops the loop, but batches appended before it have already gone out.
    if (buf.added(i == n - 1) != 0) {
      report_second("POINTS_3D_PLOT");
      status = 1;
      return;
    }
  }
}

namespace {
// lines_3d_plot and lines_3d_ogl_plot: pens start/continue, line table.
void lines_with_pens(int n, Vec3f* points, int start, int cont, const char* tag, int& status) {
  // All n points form a single line, since only the first gets the start pen. The pens passed in
  // are already start and continue codes, so file_pen is not needed.
  status = 0;
  if (n < 1) return;
  const PlotStream& s = stream();
  to_plot_points(points, static_cast<std::size_t>(n));
  if (file_open()) {
    for (int i = 0; i < n; ++i)
      write_data(Vec3{points[i][0], points[i][1], points[i][2]}, i == 0 ? start : cont, s.colour);
  }
  if (!core::lsi_background) return;
  BatchBuffer buf(9968);
  for (int i = 0; i < n; ++i) {
    const int pen = i == 0 ? start : cont;
    put_vertex(buf.record(), pen, colour_of(s.colour, pen), points[i]);
    if (buf.added(i == n - 1) != 0) {
      report_second(tag);
      status = 1;
      return;
    }
  }
}
}  // namespace

// The pens are fixed here and in lines_3d_ogl_plot, so the pen set chosen in the stream has no
// effect on either.
void lines_3d_plot(int n, Vec3f* points, int& status) {
  lines_with_pens(n, points, 3, 2, "LINE_3D_PLOT", status);
}

void lines_3d_ogl_plot(int n, Vec3f* points, int& status) {
  lines_with_pens(n, points, 13, 12, "LINES_3D_OGL_PLOT", status);
}

void plot_2d_lines_normals(int n, Vec3f* points, const Vec3f* normals, int& status) {
  status = 0;
  if (n < 1) return;
  const PlotStream& s = stream();
  to_plot_points(points, static_cast<std::size_t>(n));
  // This routine writes no file lines; without the front end its only effect is that the points
  // are transformed.
  if (!core::lsi_background) return;
  VertexColour c = colour_of(s.colour, 0);
  // The sign of the colour code picks the flag: -5 gives 1, 0 gives 2 and 5 gives 0. Codes -100
  // and -200 keep the flag from the colour table.
  if (s.colour != -100 && s.colour != -200) c.flag = s.colour < 0 ? 1 : (s.colour == 0 ? 2 : 0);
  // These records have nine four-byte values, 36 bytes, hence the limit of 10000 - 36 = 9964.
  BatchBuffer buf(9964);
  for (int i = 0; i < n; ++i) {
    ChannelRecord& r = buf.record();
    r.put_i(i == 0 ? 23 : 22);
    r.put_i(c.flag);
    // Only x and z are sent, the plot being flat in that plane. The normal is turned by a quarter
    // turn within it: (0.6, 0, 0.8) goes out as (-0.8, 0.6).
    r.put_f(points[i][0]);
    r.put_f(points[i][2]);
    r.put_f(-normals[i][2]);
    r.put_f(normals[i][0]);
    r.put_rgb(c.rgb);
    if (buf.added(i == n - 1) != 0) {
      report_second("PLOT_2D_LINES_NORMALS");
      status = 1;
      return;
    }
  }
}

void points_3d_color_plot(int n, Vec3f* points, const int* pens, const float* colours,
                          int& status) {
  status = 0;
  if (n < 1) return;
  to_plot_points(points, static_cast<std::size_t>(n));
  // In DXF mode the file gets nothing from here, and the colours reach the front end alone.
  if (file_open() && !stream().dxf) {
    for (int i = 0; i < n; ++i)
      write_data_rgb(points[i], {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]},
                     file_pen(pens[i]), 0);
  }
  if (!core::lsi_background) return;
  BatchBuffer buf(9968);
  for (int i = 0; i < n; ++i) {
    VertexColour c;
    // Point i reads colours[3 * i] to colours[3 * i + 2], so colours needs 3 * n floats and pens n
    // entries.
    c.rgb = {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
    put_vertex(buf.record(), file_pen(pens[i]), c, points[i]);
    if (buf.added(i == n - 1) != 0) {
      report_second("POINTS_3D_COLOR_PLOT");
      status = 1;
      return;
    }
  }
}

}  // namespace vexil::plot
