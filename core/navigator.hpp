// core/navigator.hpp — the project navigator: builds the project tree (class
// branches with their objects, active and inactive stored commands, files in
// use) from the class table, the registry and the stored commands, and keeps
// the front end's open/closed states of its branches from tree to tree.
//
// Main thread only (module state, registry queries).
#pragma once
#include <string>
#include <vector>

namespace vexil::core {

// One "navigate" request word: "project"/"frames" (or any other word) build a
// tree, "oc_status_set" takes the state text, "oc_status_get" gives the states.
// The records for the front end go to out; answer is true when they are the
// whole answer (false: the channel's acknowledgement follows them).
void navigator(const std::string& word, const std::string& state_text, std::string& out,
               bool& answer);

// Branch builders that no request word uses. navigator_other_objects adds an
// "Other objects" branch with every object still in the object list (taking
// them out of it); active is false and nothing is added when none is left.
// navigator_frames_tree adds nothing and gives active false.
void navigator_other_objects(bool& active);
void navigator_frames_tree(bool& active);
// The elements of the tree list as (text, key, value), front first: while a
// tree is being built the newest element stands first.
struct NavigatorElement {
  std::string text, key;
  int value;
};
std::vector<NavigatorElement> navigator_elements();

int navigator_no_elements();      // elements of the tree last sent
int navigator_n_act_branch();     // its top-level elements

// Back to the state at the start of a run (tests): tree, class table, states.
void navigator_clear();

}  // namespace vexil::core
