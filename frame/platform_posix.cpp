// The platform layer on POSIX systems.
#include "frame/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// The allocator's own count of the bytes in use, where the C library offers one.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#include <malloc.h>
#define TRESK_HAVE_MALLINFO2 1
#endif

namespace frame::platform {

void init() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) == 1; }

static void write_fd(int fd, std::string_view bytes) {
  // Console output is best effort: a closed or full stream must not stop a batch.
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void write_stdout(std::string_view bytes) { write_fd(STDOUT_FILENO, bytes); }
void write_stderr(std::string_view bytes) { write_fd(STDERR_FILENO, bytes); }
void write_console_window(std::string_view bytes) { write_stderr(bytes); }

bool clear_console(int*) {
  // No command processor is started: a terminal is cleared with its own codes,
  // and a redirected stream gets nothing.
  if (stdout_is_terminal()) write_stdout("\x1b[H\x1b[2J");
  return true;
}

static bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

static entry_kind kind_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return entry_kind::missing;
  return S_ISDIR(st.st_mode) ? entry_kind::directory : entry_kind::file;
}

// The first entry of `dir` equal to `component` ignoring case, in byte order.
static bool find_ignoring_case(const std::string& dir, std::string_view component,
                               std::string* found) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  bool any = false;
  while (struct dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (!ascii_equal_ignoring_case(name, component)) continue;
    if (!any || name < std::string_view(*found)) *found = std::string(name);
    any = true;
  }
  ::closedir(d);
  return any;
}

std::string match_name(std::string_view name, entry_kind* kind) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  // The usual case, a name that exists as written, takes one look.
  *kind = kind_of(path);
  if (*kind != entry_kind::missing) return path;
  std::string result;
  std::size_t pos = 0;
  if (!path.empty() && path[0] == '/') {
    result = "/";
    pos = 1;
  }
  bool matching = true;  // once a component is missing, the rest is used as written
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string component = path.substr(pos, slash - pos);
    std::string dir = result;
    std::string candidate = result + component;
    // The whole path as written is already known to be missing.
    const bool known_missing = slash == path.size() && candidate == path;
    if (matching && !component.empty() && component != "." && component != ".." &&
        (known_missing || kind_of(candidate) == entry_kind::missing)) {
      std::string found;
      if (find_ignoring_case(dir, component, &found)) {
        candidate = result + found;
      } else {
        matching = false;
      }
    }
    result = candidate;
    if (slash < path.size()) result += '/';
    pos = slash + 1;
  }
  *kind = matching ? kind_of(result) : entry_kind::missing;
  return result;
}

static int open_with(const std::string& path, int flags, int* error) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) *error = errno;
  return fd;
}

int open_read(const std::string& path, int* error) { return open_with(path, O_RDONLY, error); }
int open_write(const std::string& path, int* error) {
  return open_with(path, O_WRONLY | O_CREAT, error);
}
int create_empty(const std::string& path, int* error) {
  return open_with(path, O_WRONLY | O_CREAT | O_EXCL, error);
}

long long read_some(int fd, char* buffer, std::size_t size, int* error) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<long long>(n);
    if (errno == EINTR) continue;
    *error = errno;
    return -1;
  }
}

bool write_all(int fd, const char* bytes, std::size_t size, int* error) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool truncate_at(int fd, std::uint64_t size, int* error) {
  if (::ftruncate(fd, static_cast<off_t>(size)) == 0) return true;
  *error = errno;
  return false;
}

long long regular_file_size(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

bool close_file(int fd, int* error) {
  // After EINTR the descriptor is gone on this system and the data may still
  // land: only a real error counts.
  if (::close(fd) == 0 || errno == EINTR) return true;
  *error = errno;
  return false;
}

// Blocks from this size on are given whole large pages: below it the rounding
// would waste more than the faults cost.
constexpr std::size_t large_block = std::size_t{1} << 19;
constexpr std::size_t large_page = std::size_t{1} << 21;

void* allocate_block(std::size_t bytes) {
  if (bytes < large_block) return std::malloc(bytes == 0 ? 1 : bytes);
  if (bytes > SIZE_MAX - large_page) return nullptr;
  const std::size_t size = (bytes + large_page - 1) & ~(large_page - 1);
  // From the heap, so that a freed block is used again without new faults.
  void* block = std::aligned_alloc(large_page, size);
#ifdef MADV_HUGEPAGE
  if (block != nullptr) ::madvise(block, size, MADV_HUGEPAGE);  // advice only: ignore a refusal
#endif
  return block;
}

void release_block(void* block, std::size_t) { std::free(block); }

std::string error_text(int error) { return std::strerror(error); }

std::uint64_t memory_in_use() {
#ifdef TRESK_HAVE_MALLINFO2
  struct mallinfo2 info = mallinfo2();
  return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
#else
  return 0;  // the report then shows no used size; it still names the size wanted
#endif
}

void exit_process(int status) { std::exit(status); }

}  // namespace frame::platform
