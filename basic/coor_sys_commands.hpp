// basic/coor_sys_commands.hpp — the commands of the coordinate systems: report a
// system relative to another one, and re-express a system in a new base without
// moving it (written back into its attributes).
#pragma once
#include "basic/coor_sys.hpp"

namespace vexil::basic {

// "get_coor_sys": the system in the base named by the argument "base" (global
// when absent), to the result file and as one information message.
int coor_sys_get(int obj_no);
// "coor_sys_change_base": the system gets the base named by "base" (global when
// absent); its global frame stays the same; the values are written back in the
// units the user wrote the origin in.
int coor_sys_change_base(int obj_no);
// Writes new axes (in the object's base) into its attributes "x_axis" and
// "y_axis"; the z axis is not stored.
int coor_sys_redef(int obj_no, const Vec3& x_axis, const Vec3& y_axis, const Vec3& z_axis);
// Frees the argument trees of both commands (a new run, tests).
void coor_sys_commands_reset();

}  // namespace vexil::basic
