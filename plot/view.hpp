// plot/view.hpp — the class view: one 3-D view of the graphical front end. It
// lists the plot objects it shows, the show/hide switches of the automatic
// plot classes, the resolution index, the dimension word and the coordinate
// system it is drawn in. "update_view" creates the missing automatic plot
// objects, sizes the scene, draws the visible plot objects through the
// display list (only changed pieces travel) and ends the answer with the
// display-list framing; "draw_view" resends everything. The view also answers
// the front end's questions about the automatic plot classes and drops plot
// objects from the views when the objects they list by name are deleted.
//
// The plot objects are reached through the hooks of plot_settings.hpp and
// through om_message.
//
// Main thread only: the records and the update state are process-wide.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"
#include "plot/display_list.hpp"
#include "plot/plot_stream.hpp"

namespace vexil::plot {

inline constexpr int kAutoViewClasses = 6;

// One row of the view's automatic plot class table.
struct AutoViewClass {
  const char* related_class;
  const char* plot_class;
  const char* display_name;
  int show_hide_position;  // 1-based position in "show_hide"
};
const std::array<AutoViewClass, kAutoViewClasses>& auto_plot_classes();

struct ViewRecord {
  bool complete = false;
  std::vector<int> members;
  int resolution_index = 1;
  int dimension = 3;
  std::array<bool, kAutoViewClasses> auto_flags{};  // by table row
  std::array<bool, kAutoViewClasses> show{true, true, true, false, true, true};  // by position
  std::unique_ptr<DisplayList> display_list;
  DefPlot def_plot;
  int obj_no = 0;
  int n_levels = 0;
  int last_update_time = 0;
  std::vector<std::string> class_path;
  std::vector<int> kind_codes;
  objio::object_structure attributes;
};

// Message routine of the root class "view".
int view_message(int obj_no, const std::string& message);
int view_create(const std::string& name, const std::string& cls, int& obj_no);
int view_del(int obj_no);
int view_set(int obj_no);
int view_update(int obj_no, bool draw_all = false);
int view_default(int obj_no, const std::string& message);
// Creates plot object `name` of plot_class (its `attribute` set to "all"
// unless blank) and appends it to the view's objects.
int view_create_object(int view_no, const std::string& name, const std::string& plot_class,
                       const std::string& attribute);
int view_is_auto_class(int obj_no);
int view_auto_class_display_name(int obj_no);
// "yes" or "no": to the answer buffer in front-end mode, else to the screen.
void view_is_auto_class_global(const std::string& class_name, std::string& answer);
// Called before object obj_no is deleted in front-end mode.
void view_an_object_is_being_deleted(int obj_no);

int view_resolution_index_of(int obj_no);  // tests: the stored index (0 without a record)
ViewRecord* view_record_of(int obj_no);
int set_pointer();
int del_pointer(int slot, int& status);
int view_count();
int view_current_dimension();  // dimension of the view being (or last) updated
void view_reset_records();  // frees every record (tests)

}  // namespace vexil::plot
