// Preloaded into a program under test: a close of a file whose path ends in
// $TRESK_FAIL_CLOSE closes it, then reports an input/output error, as a
// network file system does for a write it had deferred.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int close(int fd) {
  using close_fn = int (*)(int);
  static close_fn real = reinterpret_cast<close_fn>(dlsym(RTLD_NEXT, "close"));
  const char* suffix = std::getenv("TRESK_FAIL_CLOSE");
  bool fail = false;
  if (suffix != nullptr && *suffix != '\0') {
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    const std::size_t s = std::strlen(suffix);
    fail = n >= 0 && static_cast<std::size_t>(n) >= s &&
           std::memcmp(path + n - static_cast<ssize_t>(s), suffix, s) == 0;
  }
  const int result = real(fd);
  if (!fail || result != 0) return result;
  errno = EIO;
  return -1;
}
