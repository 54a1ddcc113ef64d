// tests/objio/scratch_folder.hpp — the files an object-file test writes, in a
// folder of the test process under the temporary folder that goes when the
// process ends (each test case runs in a process of its own).
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vexil::objio::test {

// The path of name in the process's scratch folder (made on first use).
inline std::string scratch_file(const std::string& name) {
  struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("vexil_objio_" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return (folder.path / name).string();
}

}  // namespace vexil::objio::test
