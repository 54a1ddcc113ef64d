// EDI/Variable.hpp — a named, classed multi-dimensional array in a folder:
// domain names per dimension, domain structure, attributes, class.
// Thread contract: main-thread only.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "EDI/File.hpp"
#include "EDI/MultiArray.hpp"

namespace EDI {

class Variable : public FolderEntry, public MultiArray {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  int save_desc(const std::string& name) override;
  int save_data(const std::string& name) override;
  int load_desc(const std::string& name) override;
  int load_data(const std::string& name) override;

  std::size_t size_domains() const { return domains.size(); }
  const std::string& get_domain(std::size_t i) const { return domains[i]; }
  void set_domain(std::size_t i, const std::string& name) { domains[i] = name; }
  std::size_t find_domain(const std::string& name) const;  // npos when absent
  int rename_attr(const std::string& old_name, const std::string& new_name);  // 0, -5, -11

  std::vector<std::string> domains;
  std::string structure;
  std::map<std::string, std::string> attributes;
  std::string class_name;
};

}  // namespace EDI
