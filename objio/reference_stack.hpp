// objio/reference_stack.hpp — the check of one reference value and the reference
// stack: every reference an object or command check finds waits here until the
// caller, after a check without reports, pops the entries and records them with
// the registry. Newest entry on top. Main thread only; one check at a time.
#pragma once
#include <string>

namespace vexil::objio {

// One waiting reference.
struct RefEntry {
  std::string referrer;        // object or command name as given to the checker
  std::string referrer_class;  // its class (objects) or command word (commands)
  int member_id = 0;           // node index of the referring member; negated inside a sequence element
  std::string target;          // object referred to, or "all"/"ALL" for every object of the class
  std::string target_class;    // class the target must belong to ("real_variable" for expressions)
  bool add = false;            // registry add switch: true adds to, false replaces earlier references
};

// Checks one reference value (attribute "sequence_element" inside a sequence);
// cursor on the attribute's node, left there. status 0 accepted (entry pushed
// unless blank), 1 failed and reported.
void oscheck_ref(const std::string& attribute, const std::string& name,
                 const std::string& cls, int& status);

// Pushes one entry on top of the stack.
void oscheck_ref_push(const std::string& referrer, const std::string& referrer_class,
                      int member_id, const std::string& target,
                      const std::string& target_class, bool add = false);
// Pops the top entry into the outputs (empty false); an empty stack gives empty
// true and leaves the outputs unchanged.
void oscheck_ref_pop(std::string& referrer, std::string& referrer_class, int& member_id,
                     std::string& target, std::string& target_class, bool& empty);
void oscheck_ref_pop(std::string& referrer, std::string& referrer_class, int& member_id,
                     std::string& target, std::string& target_class, bool& empty,
                     bool& add);
void oscheck_clear_stack();   // frees every entry
void oscheck_reset_stack();   // marks the stack empty (a stack known to hold none)
bool oscheck_empty_stack();   // true when no entry waits
int oscheck_stack_size();     // number of waiting entries (diagnostics and tests)

}  // namespace vexil::objio
