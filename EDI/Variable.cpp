// EDI/Variable.cpp — variable entries: domains, attributes, storage forwarding.
#include "EDI/Variable.hpp"

#include "EDI/IOGeneric.hpp"

namespace EDI {

// These four calls hand the variable to the io object of its file, which does the work and whose
// status is returned unchanged; file_ and its io must be set beforehand.
int Variable::save_desc(const std::string& name) { return file_->io->save_desc(*this, name); }
int Variable::save_data(const std::string& name) { return file_->io->save_data(*this, name); }
int Variable::load_desc(const std::string& name) { return file_->io->load_desc(*this, name); }
int Variable::load_data(const std::string& name) { return file_->io->load_data(*this, name); }

// Gives the lowest index when a name occurs twice.
std::size_t Variable::find_domain(const std::string& name) const {
  for (std::size_t i = 0; i < domains.size(); ++i)
    if (domains[i] == name) return i;
  return npos;
}

// An absent old_name gives -11; a taken new_name, including old_name itself, gives -5. Both leave
// the map unchanged.
int Variable::rename_attr(const std::string& old_name, const std::string& new_name) {
  auto it = attributes.find(old_name);
  if (it == attributes.end()) return -11;
  if (attributes.count(new_name)) return -5;
  // The value is moved out first because erase destroys the entry holding it.
  std::string value = std::move(it->second);
  attributes.erase(it);
  attributes[new_name] = std::move(value);
  return 0;
}

}  // namespace EDI
