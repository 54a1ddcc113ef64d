// objman/obj_refs.hpp — references between objects (and from stored commands to
// objects), kept twice: in the referrer's TO list and the target's FROM list.
// Ghost entries, class-wide ("all") references, change times on the logical
// clock, completeness, missing objects, users of an object and rings.
#pragma once
#include <string>

#include "objman/obj_table.hpp"

namespace vexil::objman {

// ---- list operations (a list is newest first; no two nodes share number, kind, attribute)
int om_list_insert(RefList& list, int number, const std::string& cls, char kind, int attribute,
                   bool mark = false);                        // 1 when such a node exists
int om_list_delete(RefList& list, int number, char kind, int attribute);  // 1 when absent
// Index of the first node (number, kind, attribute) and of the one before it (-1 none).
bool om_list_find(const RefList& list, int number, char kind, int attribute, int& node,
                  int& previous);
// A node with number, class, kind, attribute (and, with flag true, its mark set).
bool om_list_search(const RefList& list, int number, const std::string& cls, char kind,
                    int attribute, bool flag);
// The first node with that number: its class, kind, attribute and mark.
bool om_list_search_index(const RefList& list, int number, std::string& cls, char& kind,
                          int& attribute, bool& mark);
// The first node with that kind and attribute: its number (0 when none).
bool om_list_ran_search(const RefList& list, char kind, int attribute, int& number);
// The first node whose mark is set.
bool om_list_mref_search(const RefList& list, int& number, char& kind, int& attribute);
// The node's class old_cls becomes new_cls; 1 when no such node or another class.
int om_list_update_class(RefList& list, int number, char kind, int attribute,
                         const std::string& old_cls, const std::string& new_cls);
// Iterator with one shared position: first = true starts at the head; end = 1 when done.
void om_list_nextinfo(const RefList& list, bool first, int& number, std::string& cls, char& kind,
                      int& attribute, int& end, bool* mark = nullptr);
// The same iterator with the position held by the caller.
void om_list_nextinfo2(const RefList& list, bool first, int& number, std::string& cls, char& kind,
                       int& attribute, int& position, int& end, bool* mark = nullptr);
void om_list_kill(RefList& list);                            // empties the list
// Lists the nodes as continuation lines of an open message block; 1 when empty.
int om_list_write(const RefList& list);

// ---- recording and removing references (status 0 ok, 1 failure)
// The referrer's attribute names the object `name`; add false replaces the attribute's
// earlier references (a negative attribute number always adds). "all" is class-wide
// for attributes of target type 45.
int om_set_reference(int referrer, int attribute, const std::string& name, bool& legal,
                     bool add = false);
int om_add_reference(int referrer, int attribute, const std::string& name, bool& legal,
                     bool mark = false);
int om_set_refproper(int referrer, int attribute, const std::string& name, bool add, bool& legal,
                     bool mark = false);
// May an attribute requiring class c name entry t (in state `state`)? k: t's class.
void om_check_reference(const std::string& referrer_name, int t, const std::string& c, int state,
                        std::string& k, bool& legal, bool& narrows);
// Makes the attribute (kind 'O') or command argument (kind 'F') reference every
// object of its class, now and later.
void om_set_ref_to_all(int referrer, int attribute, char kind);
// Offers one new entry to every class-wide reference.
void om_check_allref_list(const std::string& name, const std::string& cls);
// Removes one reference, both halves; list is the referrer's outgoing list.
void om_del_reference(int referrer, char kind, int attribute, RefList& list, int target);
void om_del_obj_reference(int referrer, int attribute, int target);
void om_del_all_references(int referrer, int target);       // every attribute
void om_del_ref_to_all(int referrer, int attribute);        // the attribute's refs and "all" entry
void om_remove_from_allref_list(int number, char kind);
void om_remove2_from_allref_list(int number, char kind, int attribute);
const RefList& om_ref_to_all_list();                         // the class-wide entries
void om_clear_allref_list();                                 // forgets every class-wide entry
// FROM half of a reference (stored commands).
int om_set_from_list(int target, int referrer, const std::string& cls, char kind, int attribute,
                     bool mark = false);
// A FROM node (old_no, kind, attribute) gets referrer new_no; 1 when absent.
int om_update_fromlist(int target, int old_no, int new_no, int attribute, char kind);
// In every referrer's TO list, the node for target of class old_cls takes new_cls.
void om_update_class_inlists(int target, const std::string& old_cls, const std::string& new_cls);
// The most derived class required by target's FROM nodes (blank when none).
void om_find_most_sub_ref(int target, std::string& cls);
// Nodes and classes looked at so far to answer om_find_most_sub_ref (a count of work).
long long om_most_sub_ref_visits();

// ---- reading the lists; which "TO" or anything else for the FROM list
void om_get_references(int object, const std::string& which, bool first, int& number,
                       std::string& cls, char& kind, int& end, bool* mark = nullptr,
                       int* attribute = nullptr);
void om_get_references2(int object, const std::string& which, bool first, int& number,
                        std::string& cls, char& kind, int& position, int& end,
                        bool* mark = nullptr, int* attribute = nullptr);
int om_get_toreference(int object, int attribute, int& target);  // first TO node; 1 none

// ---- walks over the references (at most 20 levels deep; the ring search has no limit)
int om_is_complete_recursive(int object, bool& complete, int depth = 0);
int om_get_updtime_r(int object, int& own_time, int& refs_time);
int om_check_change(int object, bool& changed);              // changed since last check; records it
int om_changed_since(int object, int time, bool& changed);   // object or references after time
int om_changed_since2(int object, int time, bool& changed);  // the object itself after time
void om_referenced_exists(int object, int& missing);         // first referenced non-created object
void om_in_computation(int object, bool& active, std::string& command_name, int depth = 0);
void om_used_by_function(int object, const std::string& command_name, bool& used, int depth = 0);
void om_is_referenced_by(int object, int other, bool& result, int depth = 0);
void om_referenced_by_class(int object, const std::string& cls, bool& result);
// Do the references starting at the object (or at the named entry) lead back to it?
void om_check_for_ring_ref(int object, bool& ring);
void om_check_for_ring_ref(int object, bool& ring, const std::string& name);
// Entries visited by the ring searches of the process so far: the work they took.
long long om_ring_search_visits();

// Tells the ring search that lists were changed other than through the list
// operations above (an entry freed or the table cleared).
void om_refs_changed();

// ---- entries into the stored-command table, installed by that table.
// Until installed, stored-command referrers are left alone and count as inactive.
struct FnciHooks {
  void (*del_reference)(int command, int object, int argument) = nullptr;
  int (*add_reference)(int command, int argument, const std::string& name, bool& ok,
                       bool mark) = nullptr;
  void (*del_ref_to_all)(int command, int argument) = nullptr;
  bool (*is_active)(int command) = nullptr;
  void (*get_name)(int command, std::string& name) = nullptr;
};
void om_set_fnci_hooks(const FnciHooks& hooks);
// The registry's calls into the stored-command table (through the hooks above).
void om_del_fnci_reference_x(int command, int object, int argument);
int om_add_fnci_reference_x(int command, int argument, const std::string& name, bool& ok,
                            bool mark);
void om_del_fnci_ref_to_all_x(int command, int argument);
bool om_fnci_is_active_x(int command);
void om_get_fnci_name_x(int command, std::string& name);

}  // namespace vexil::objman
