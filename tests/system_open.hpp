// tests/system_open.hpp — the system's open and openat, for tests that put an
// open of their own in front of them to act right after a file is made.
#pragma once
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#include <cstdarg>

namespace vexil::test {

// Calls the open the test's own replaced, with the mode an O_CREAT passes.
inline int system_open(const char* path, int flags, va_list args) {
  using Open = int (*)(const char*, int, ...);
  static const Open real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "open"));
  const mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
  return real(path, flags, mode);
}

// The same for openat, which makes the run's own files in the folder it holds.
inline int system_openat(int dirfd, const char* path, int flags, va_list args) {
  using OpenAt = int (*)(int, const char*, int, ...);
  static const OpenAt real = reinterpret_cast<OpenAt>(::dlsym(RTLD_NEXT, "openat"));
  const mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
  return real(dirfd, path, flags, mode);
}

}  // namespace vexil::test

// Defines the process's open and openat as the system's, each followed by
// after(fd, dirfd, path, flags) (dirfd AT_FDCWD for open), so that a test
// acts right after a file is made by either.
#define VEXIL_TEST_OPEN_THEN(after)                                          \
  extern "C" int open(const char* path, int flags, ...) {                    \
    va_list args;                                                            \
    va_start(args, flags);                                                   \
    const int fd = vexil::test::system_open(path, flags, args);              \
    va_end(args);                                                            \
    after(fd, AT_FDCWD, path, flags);                                        \
    return fd;                                                               \
  }                                                                          \
  extern "C" int openat(int dirfd, const char* path, int flags, ...) {       \
    va_list args;                                                            \
    va_start(args, flags);                                                   \
    const int fd = vexil::test::system_openat(dirfd, path, flags, args);     \
    va_end(args);                                                            \
    after(fd, dirfd, path, flags);                                           \
    return fd;                                                               \
  }
