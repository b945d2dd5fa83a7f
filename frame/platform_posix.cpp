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
#include <string>
#include <unordered_map>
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
  keep_heap_top();
}

void keep_heap_top() {
#ifdef TRESK_HAVE_MALLINFO2
  // Keep 16 MiB at the top of the heap instead of giving it back after every file: Treskview frees
  // a record's stores and its picture at the end of each, and faulting the same pages in again
  // for the next file made a run of 300 files two and a half times slower.
  mallopt(M_TOP_PAD, 16 << 20);
#endif
}

void keep_memory_for_reads() {
  keep_heap_top();
#ifdef TRESK_HAVE_MALLINFO2
  // A read's file buffer (up to half a MiB) would otherwise be a mapping of its own, made and
  // given back at every read (setting the top pad stops the C library from raising this bound
  // by itself): in a process that reads one record after another, faulting it in again doubled
  // the time of a read.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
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

static entry_kind kind_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return entry_kind::missing;
  return S_ISDIR(st.st_mode) ? entry_kind::directory : entry_kind::file;
}

namespace {

// Listings of folders, kept while a run lasts: a batch creates its CSV files
// side by side, and each new name would otherwise cost a look through the
// whole folder. A listing is used only while the folder's identity and times
// are those it was read at, so a change by anyone else is seen as a fresh look
// would see it (where the file system's clock is coarse, a change in the same
// tick as the folder's last one can pass unseen until the folder changes
// again); the program's own creations are added to it.
struct folder_stamp {
  dev_t device;
  ino_t inode;
  struct timespec modified;
  struct timespec changed;
};

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

folder_stamp stamp_from(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

bool stamp_of(const std::string& dir, folder_stamp* stamp) {
  struct stat st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  *stamp = stamp_from(st);
  return true;
}

bool same_stamp(const folder_stamp& a, const folder_stamp& b) {
  return a.device == b.device && a.inode == b.inode && same_time(a.modified, b.modified) &&
         same_time(a.changed, b.changed);
}

std::string folded(std::string_view name) {
  std::string f(name);
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return f;
}

struct listing {
  folder_stamp stamp;
  // Each name folded to lower case, to the first entry of that folding in byte order.
  std::unordered_map<std::string, std::string> first;

  void add(std::string_view name) {
    auto [at, inserted] = first.try_emplace(folded(name), name);
    if (!inserted && name < std::string_view(at->second)) at->second = std::string(name);
  }
  // The first entry equal to `name` ignoring case, in byte order.
  bool find(std::string_view name, std::string* found) const {
    auto at = first.find(folded(name));
    if (at == first.end()) return false;
    *found = at->second;
    return true;
  }
};

// Reads `dir` into a listing; its times are taken before the entries, so a
// change made while they are read shows as a change at the next use.
bool read_listing(const std::string& dir, listing* out) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  struct stat st;
  if (::fstat(::dirfd(d), &st) != 0) {
    ::closedir(d);
    return false;
  }
  out->stamp = stamp_from(st);
  out->first.clear();
  while (struct dirent* e = ::readdir(d)) out->add(e->d_name);
  ::closedir(d);
  return true;
}

}  // namespace

struct listings::kept {
  std::unordered_map<std::string, listing> of;  // by the folder as the matching names it
  // The folder whose listing the latest look found current: a creation right
  // after it may bring that listing up to date.
  std::string checked;
  bool any_checked = false;
};

listings::listings() : kept_(std::make_unique<kept>()) {}
listings::~listings() = default;
listings::kept& of(listings& l) { return *l.kept_; }

// The first entry of `dir` equal to `component` ignoring case, in byte order:
// from the kept listing of `dir`, read again when the folder has changed since.
static bool find_in_listing(const std::string& dir, std::string_view component,
                            std::string* found, listings::kept& l) {
  folder_stamp now;
  auto it = l.of.find(dir);
  if (it == l.of.end() || !stamp_of(dir, &now) || !same_stamp(now, it->second.stamp)) {
    listing fresh;
    if (!read_listing(dir, &fresh)) {
      if (it != l.of.end()) l.of.erase(it);
      return false;
    }
    it = l.of.insert_or_assign(dir, std::move(fresh)).first;
  }
  l.checked = dir;
  l.any_checked = true;
  return it->second.find(component, found);
}

// A file this program has just created enters the kept listing of its folder,
// which then carries the folder's new times; when the listing was not found
// current just before, it is dropped and read again at its next use.
static void note_created(const std::string& path, listings::kept& l) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const bool just_checked = l.any_checked && l.checked == dir;
  l.any_checked = false;
  auto it = l.of.find(dir);
  if (it == l.of.end()) return;
  if (!just_checked || !stamp_of(dir, &it->second.stamp)) {
    l.of.erase(it);
    return;
  }
  it->second.add(std::string_view(path).substr(dir.size()));
}

namespace {

// The length of the well-formed UTF-8 sequence that `s` starts with (RFC 3629), 0 when none.
std::size_t utf8_length(std::string_view s) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(0);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;   // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < n || at(1) < low || at(1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((at(k) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

std::string name_text(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    const std::size_t n = utf8_length(name);
    if (n > 0) {
      out.append(name.substr(0, n));
      name.remove_prefix(n);
      continue;
    }
    const auto c = static_cast<unsigned char>(name.front());
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
    name.remove_prefix(1);
  }
  return out;
}

std::string url_bytes(std::string_view name) { return std::string(name); }

std::string match_name(std::string_view folder, std::string_view name, entry_kind* kind,
                       listings& seen) {
  listings::kept& l = of(seen);
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  l.any_checked = false;
  std::string prefix;
  if (!folder.empty() && (path.empty() || path[0] != '/')) {
    prefix = folder;
    if (prefix.back() != '/') prefix += '/';
  }
  // The usual case, a name that exists as written, takes one look.
  *kind = kind_of(prefix + path);
  if (*kind != entry_kind::missing) return prefix + path;
  std::string result = prefix;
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
    const bool known_missing = slash == path.size() && candidate == prefix + path;
    if (matching && !component.empty() && component != "." && component != ".." &&
        (known_missing || kind_of(candidate) == entry_kind::missing)) {
      std::string found;
      if (find_in_listing(dir, component, &found, l)) {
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
int create_empty(const std::string& path, int* error, listings& seen) {
  const int fd = open_with(path, O_WRONLY | O_CREAT | O_EXCL, error);
  if (fd >= 0) note_created(path, of(seen));
  return fd;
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

static std::size_t large_size(std::size_t bytes) {
  return (bytes + large_page - 1) & ~(large_page - 1);
}

void* allocate_block(std::size_t bytes) {
  if (bytes < large_block) return std::malloc(bytes == 0 ? 1 : bytes);
  if (bytes > SIZE_MAX - large_page) return nullptr;
  const std::size_t size = large_size(bytes);
  void* block = std::aligned_alloc(large_page, size);
#ifdef MADV_HUGEPAGE
  if (block != nullptr) ::madvise(block, size, MADV_HUGEPAGE);  // advice only: ignore a refusal
#endif
  return block;
}

void release_block(void* block, std::size_t) { std::free(block); }

void* block_cache::take(std::size_t bytes) {
  if (bytes >= large_block && bytes <= SIZE_MAX - large_page) {
    const std::size_t size = large_size(bytes);
    for (std::size_t i = count_; i-- > 0;) {
      if (kept_[i].size != size) continue;
      void* block = kept_[i].block;
      kept_[i] = kept_[--count_];
      return block;
    }
    give_back();
  }
  void* block = allocate_block(bytes);
  if (block == nullptr && count_ > 0) {
    give_back();
    block = allocate_block(bytes);
  }
  return block;
}

void block_cache::keep(void* block, std::size_t bytes) {
  if (block == nullptr || bytes < large_block || count_ == most_kept) {
    release_block(block, bytes);
    return;
  }
  kept_[count_++] = {block, large_size(bytes)};
}

void block_cache::give_back() {
  while (count_ > 0) std::free(kept_[--count_].block);
}

std::string_view error_text(int error, char (&buffer)[256]) {
  // The GNU and the POSIX forms differ: the first may return a text of its own.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
  return ::strerror_r(error, buffer, sizeof buffer);
#else
  if (::strerror_r(error, buffer, sizeof buffer) != 0) buffer[0] = '\0';
  return buffer;
#endif
}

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
