// tests/file_size_limit.hpp — a limit on the size of the files the process
// writes, so that a write fails for real (EFBIG) on an ordinary file; it binds
// root too. Shared by the test folders that pin what a failed write leaves.
#pragma once
#include <sys/resource.h>

#include <csignal>

namespace vexil::test {

// Limits the size of files the process writes to bytes, with SIGXFSZ ignored so
// that writes past it fail (EFBIG), until restore() or the end of the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) return;
    have_old_ = true;
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit_;
    small.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() { restore(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool ok() const { return ok_; }  // the limit is in force
  void restore() {
    if (!have_old_) return;
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
    have_old_ = false;
    ok_ = false;
  }

 private:
  struct rlimit old_limit_{};
  void (*old_handler_)(int) = SIG_DFL;
  bool have_old_ = false;
  bool ok_ = false;
};

}  // namespace vexil::test
