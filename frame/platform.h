// The thin platform layer: every operating-system call of the programs lives behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace frame::platform {

// Called once at start-up: a closed pipe or a file-size limit must end in a
// report, never in a signal.
void init();
// The part of init a host process may take alone: memory freed at the top of
// the heap is kept for the next file's buffers and stores.
void keep_heap_top();
// For a host process that reads record after record (the Python module): the
// same, and the file buffers and stores taken from the heap too, so that what
// one read frees the next one uses.
void keep_memory_for_reads();

bool stdout_is_terminal();
void write_stdout(std::string_view bytes);
void write_stderr(std::string_view bytes);
// Straight to the console window where there is one (the memory failure must
// reach the user even with the streams redirected); standard error otherwise.
void write_console_window(std::string_view bytes);

// Clears the console before the banner. False, with *error set, only when the
// standard command runner could not run the command at all (its result -1); a
// command processor that fails to start is no failure.
bool clear_console(int* error);

enum class entry_kind : std::uint8_t { missing, directory, file };

// A file that reads as empty and keeps nothing written to it.
#ifdef _WIN32
constexpr std::string_view null_device = "NUL";
#else
constexpr std::string_view null_device = "/dev/null";
#endif

// The folder listings that match_name reads, kept for one run and read again
// only when their folder has changed; files made by create_empty enter them.
// A run owns one; two runs never share theirs.
class listings {
 public:
  listings();
  ~listings();
  listings(const listings&) = delete;
  listings& operator=(const listings&) = delete;

  struct kept;

 private:
  friend kept& of(listings& l);
  std::unique_ptr<kept> kept_;
};

// Maps a name to the file system the way a case-insensitive system would:
// backslashes are separators, and each component that does not exist as
// written is matched against its directory ignoring ASCII case. *kind tells
// what the resulting path names.
// A relative name is taken in `folder` (the current directory when empty),
// which is used as written.
std::string match_name(std::string_view folder, std::string_view name, entry_kind* kind,
                       listings& seen);

// A file name as the file system gives it, as UTF-8 text for a page or a table: as it stands
// where names are UTF-8 (a byte of no UTF-8 sequence taken as Latin-1, so any name shows); on
// Windows, whose programs get names in the ANSI code page, converted from that code page.
std::string name_text(std::string_view name);
// The bytes a file URL gives a name by, before percent-encoding (a browser reads them as UTF-8):
// the name's own where names are bytes, on Windows its name_text.
std::string url_bytes(std::string_view name);

// File descriptors; a negative result means failure with *error set to the
// platform's own code (errno, or the system's last-error code on Windows),
// which error_text describes.
int open_read(const std::string& path, int* error);
int open_write(const std::string& path, int* error);  // created when missing, never truncated here
// Creates the file and opens it for writing; fails when the file exists.
int create_empty(const std::string& path, int* error, listings& seen);
long long read_some(int fd, char* buffer, std::size_t size, int* error);
bool write_all(int fd, const char* bytes, std::size_t size, int* error);
bool truncate_at(int fd, std::uint64_t size, int* error);
long long regular_file_size(int fd);  // -1 when not a regular file
// False, with *error set, when the system reports a failure at the close
// (a write it had deferred); the descriptor is released either way.
bool close_file(int fd, int* error);

// Memory for value stores; null when there is none. Large blocks are aligned
// to, and advised for, the system's large pages. `bytes` at the release is the
// size asked for at the allocation.
void* allocate_block(std::size_t bytes);
void release_block(void* block, std::size_t bytes);

// Released large blocks kept for the next record of one run: the C library
// hands blocks this large back to the system at once, and the next record's
// stores would fault in and clear every page again. A block is taken again
// only for a request of its own size; any other large request, and any
// request that finds no memory, first gives every kept block back, so the
// memory held never grows past what was in use together.
class block_cache {
 public:
  block_cache() = default;
  // A store still holding a block here would give it back to a dead cache: a record must not
  // outlive the run whose blocks it took (a record handed on takes plain blocks), and one that
  // does stops the process here, not later on freed memory.
  ~block_cache() {
    if (lent_ != 0) std::abort();
    give_back();
  }
  block_cache(const block_cache&) = delete;
  block_cache& operator=(const block_cache&) = delete;

  void* allocate(std::size_t bytes) {
    void* block = take(bytes);
    if (block != nullptr) ++lent_;
    return block;
  }
  void release(void* block, std::size_t bytes) {
    if (block != nullptr) --lent_;
    keep(block, bytes);
  }
  void give_back();
  // Blocks lent to stores and not yet back.
  std::size_t lent() const { return lent_; }

 private:
  void* take(std::size_t bytes);
  void keep(void* block, std::size_t bytes);
  std::size_t lent_ = 0;
  struct kept_block {
    void* block;
    std::size_t size;
  };
  static constexpr std::size_t most_kept = 16;  // more than the stores of any one record
  kept_block kept_[most_kept] = {};
  std::size_t count_ = 0;
};

// The platform's text for an error code, written into `buffer` (no memory is
// taken: the report that quotes it may be the one for memory running short).
// Cut to the buffer when longer.
std::string_view error_text(int error, char (&buffer)[256]);
// The bytes the program holds.
std::uint64_t memory_in_use();

[[noreturn]] void exit_process(int status);

}  // namespace frame::platform
