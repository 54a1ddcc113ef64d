// EDI/IOGeneric.hpp — storage back ends of an EDI file: the abstract back end,
// the registry of prototypes by format name, and the "HDF" back end that
// accepts every operation and stores nothing.
// Thread contract: main-thread only.
#pragma once
#include <map>
#include <memory>
#include <string>

namespace EDI {

// Defines what a storage back end must offer and how one is chosen. A prototype built with a name
// enters itself in a shared map, and getIO finds it there. File::set_format clones that prototype,
// opens the clone and owns it, so each file has its own back end while the prototype stays in the
// map. Save and load calls are then chosen by the kind of object passed and report a status, 0 for
// success.
class File;
class Folder;
class Variable;
class Component;

class IOGeneric {
 public:
  // Leaves the map alone, which is what a clone needs.
  IOGeneric() = default;
  // The map keeps a bare pointer, so the object must outlive every lookup; a second one under the
  // same name replaces the first.
  explicit IOGeneric(const std::string& name);  // registers the prototype under name
  IOGeneric(const IOGeneric&) = delete;
  IOGeneric& operator=(const IOGeneric&) = delete;
  virtual ~IOGeneric() = default;

  virtual std::unique_ptr<IOGeneric> clone() const = 0;
  // A non-zero result makes File::set_format discard the clone.
  virtual int open(File* file);
  virtual void close();
  // File::close asks for this text before it closes the back end.
  virtual const char* get_error_msg(int code) = 0;
  virtual int load_desc(File& f, const std::string& name) = 0;
  virtual int load_desc(Folder& f, const std::string& name) = 0;
  virtual int load_desc(Variable& v, const std::string& name) = 0;
  virtual int save_desc(File& f, const std::string& name) = 0;
  virtual int save_desc(Folder& f, const std::string& name) = 0;
  virtual int save_desc(Variable& v, const std::string& name) = 0;
  virtual int load_data(File& f, const std::string& name) = 0;
  virtual int load_data(Folder& f, const std::string& name) = 0;
  virtual int load_data(Variable& v, const std::string& name) = 0;
  virtual int save_data(File& f, const std::string& name) = 0;
  virtual int save_data(Folder& f, const std::string& name) = 0;
  virtual int save_data(Variable& v, const std::string& name) = 0;
  virtual int save_desc(Component& c, Variable& v) = 0;

  static std::map<std::string, IOGeneric*>& map();
  static IOGeneric* getIO(const std::string& name);  // prototype, or nullptr

  File* file_ = nullptr;
};

// A load reports success but leaves the object untouched.
class IOHDF final : public IOGeneric {
 public:
  IOHDF() = default;
  explicit IOHDF(const std::string& name) : IOGeneric(name) {}
  // Uses the unnamed constructor, so the map still points to the prototype and not to a clone that
  // dies with its file.
  std::unique_ptr<IOGeneric> clone() const override { return std::make_unique<IOHDF>(); }
  const char* get_error_msg(int) override { return "unknown error"; }
  int load_desc(File&, const std::string&) override { return 0; }
  int load_desc(Folder&, const std::string&) override { return 0; }
  int load_desc(Variable&, const std::string&) override { return 0; }
  int save_desc(File&, const std::string&) override { return 0; }
  int save_desc(Folder&, const std::string&) override { return 0; }
  int save_desc(Variable&, const std::string&) override { return 0; }
  int load_data(File&, const std::string&) override { return 0; }
  int load_data(Folder&, const std::string&) override { return 0; }
  int load_data(Variable&, const std::string&) override { return 0; }
  int save_data(File&, const std::string&) override { return 0; }
  int save_data(Folder&, const std::string&) override { return 0; }
  int save_data(Variable&, const std::string&) override { return 0; }
  int save_desc(Component&, Variable&) override { return 0; }
  // These three overloads are not part of IOGeneric, so they cannot be called through a base
  // pointer.
  virtual int load_desc(Component&, Variable&) { return 0; }
  virtual int load_data(Component&, Variable&) { return 0; }
  virtual int save_data(Component&, Variable&) { return 0; }
  static IOGeneric* init();  // the "HDF" prototype, made once
};

}  // namespace EDI
