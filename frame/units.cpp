// Units: opening rules, buffered record reading and writing, closing.
#include "frame/units.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "frame/failure.h"
#include "frame/platform.h"

namespace frame {
namespace {

constexpr std::size_t block_size = std::size_t{1} << 19;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A separator directly followed by another, or directly after a blank, makes
// the name invalid; so does a NUL, which no path can hold.
bool valid_name(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\0') return false;
    if (!is_separator(name[i])) continue;
    if (i + 1 < name.size() && is_separator(name[i + 1])) return false;
    if (i > 0 && name[i - 1] == ' ') return false;
  }
  return !name.empty();
}

}  // namespace

unit_file::~unit_file() {
  int error = 0;
  if (fd_ >= 0) platform::close_file(fd_, &error);
}

void unit_table::open(int unit, std::string_view name, open_status status, direction dir,
                      int statement) {
  if (!valid_name(name)) fail_invalid_name(calls_, unit, statement);
  platform::entry_kind kind;
  std::string path = platform::match_name(folder_, name, &kind, listings_);
  if (status == open_status::old && kind == platform::entry_kind::missing)
    fail_open_status(calls_, unit, statement);

  auto file = std::make_unique<unit_file>(unit, dir, calls_, cancel_);
  if (kind == platform::entry_kind::directory) {
    file->is_directory_ = true;
  } else {
    int error = 0;
    const bool missing = kind == platform::entry_kind::missing;
    if (missing && dir == direction::write) {
      // Created here, so nothing of an older file can lie past what is written.
      file->fd_ = platform::create_empty(path, &error, listings_);
      file->fresh_ = file->fd_ >= 0;
      error = 0;  // made meanwhile, or not to be made: the ordinary open tells which
    } else if (missing && status == open_status::as_if_created) {
      // The empty file the converters' open would leave, read without making it.
      file->missing_ = true;
      file->fd_ = platform::open_read(std::string(platform::null_device), &error);
    } else if (missing) {
      int fd = platform::create_empty(path, &error, listings_);
      int ignored = 0;
      if (fd >= 0) platform::close_file(fd, &ignored);
    }
    if (error == 0 && file->fd_ < 0) {
      file->fd_ = dir == direction::read ? platform::open_read(path, &error)
                                         : platform::open_write(path, &error);
    }
    file->open_error_ = error;
  }
  // A unit still connected to another file is closed first, as a close
  // statement would close it: its written records must not be lost.
  close(unit, statement);
  units_.push_back(std::move(file));
}

unit_file& unit_table::find(int unit) {
  for (auto& u : units_)
    if (u->number() == unit) return *u;
  throw std::logic_error("unit not open");
}

void unit_table::close(int unit, int statement) {
  for (auto it = units_.begin(); it != units_.end(); ++it) {
    if ((*it)->number() != unit) continue;
    // A close that fails leaves the unit in the table: the handler's
    // close_all then cuts it where the report says it stands.
    (*it)->close(statement);
    units_.erase(it);
    return;
  }
}

void unit_table::close_all(int keep) noexcept {
  for (auto& u : units_)
    if (u->number() != keep) u->close_quietly();
  units_.erase(std::remove_if(units_.begin(), units_.end(),
                              [keep](const auto& u) { return u->number() != keep; }),
               units_.end());
}

void unit_file::connect(int statement) {
  if (connected_) return;
  if (is_directory_) fail_directory(calls_, number_, statement);
  if (open_error_ != 0) fail_system_call(calls_, number_, statement, "CreateFile", open_error_);
  std::size_t size = block_size;
  if (dir_ == direction::read) {
    file_size_ = platform::regular_file_size(fd_);
    // A small file needs no more than itself (and a byte to see its end).
    if (file_size_ >= 0 && static_cast<unsigned long long>(file_size_) < block_size)
      size = std::max<std::size_t>(static_cast<std::size_t>(file_size_) + 1, 4096);
  }
  grow(statement, size);
  connected_ = true;
  if (skip_mark_) {
    // Some Windows editors save a list with the mark; as part of a name it
    // could only make that name fail.
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    while (used_ < mark.size() && fill(statement)) {
    }
    if (std::string_view(buffer_.get(), std::min(used_, mark.size())) == mark) begin_ = mark.size();
  }
}

// Replaces the buffer by a larger one, keeping the bytes in use.
void unit_file::grow(int statement, std::size_t size) {
  char* larger = new (std::nothrow) char[size];
  if (larger == nullptr) fail_memory(calls_, statement, size);
  if (used_ > 0) std::memcpy(larger, buffer_.get(), used_);
  buffer_.reset(larger);
  capacity_ = size;
}

// Reads more bytes after the unread ones, making room first. False at the end.
bool unit_file::fill(int statement) {
  if (at_end_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, used_ - begin_);
    used_ -= begin_;
    begin_ = 0;
  }
  // The line so far is all that is left in the buffer: past the bound (and the CR of a CR LF
  // still to come) it is no line.
  if (used_ > max_line_length + 1) line_too_long(statement, used_);
  if (used_ == capacity_) grow(statement, capacity_ * 2);
  int error = 0;
  long long n = platform::read_some(fd_, buffer_.get() + used_, capacity_ - used_, &error);
  if (n < 0) fail_system_call(calls_, number_, statement, "ReadFile", error);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  used_ += static_cast<std::size_t>(n);
  return true;
}

bool unit_file::next_record(int statement, std::string_view* record) {
  if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) throw cancelled{};
  connect(statement);
  std::size_t scanned = begin_;
  for (;;) {
    const char* base = buffer_.get();
    const void* lf = std::memchr(base + scanned, '\n', used_ - scanned);
    if (lf != nullptr) {
      std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lf) - base);
      // Its end may arrive in the read that passed the bound.
      std::size_t length = end - begin_;
      if (length > 0 && base[end - 1] == '\r') --length;
      if (length > max_line_length) line_too_long(statement, length);
      const void* cr = std::memchr(base + begin_, '\r', end - begin_);
      std::size_t stop = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - base) : end;
      *record = std::string_view(base + begin_, stop - begin_);
      begin_ = end + 1;
      ++records_read_;
      return true;
    }
    std::size_t offset = scanned - begin_;
    std::size_t pending = used_ - begin_;
    if (!fill(statement)) break;
    scanned = begin_ + std::max(offset, pending);
  }
  if (begin_ == used_) return false;
  if (used_ - begin_ > max_line_length) line_too_long(statement, used_ - begin_);
  // The last line needs no line end.
  const char* base = buffer_.get();
  const void* cr = std::memchr(base + begin_, '\r', used_ - begin_);
  std::size_t stop = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - base) : used_;
  *record = std::string_view(base + begin_, stop - begin_);
  begin_ = used_;
  ++records_read_;
  return true;
}

void unit_file::line_too_long(int statement, std::size_t bytes) const {
  throw failure::memory(calls_, statement, bytes, number_).placed(records_read_ + 1, 0);
}

char* unit_file::make_room(int statement, std::size_t size) {
  connect(statement);
  if (capacity_ - used_ < size) {
    flush(statement);
    if (capacity_ < size) grow(statement, size);
  }
  return buffer_.get() + used_;
}

void unit_file::write_record(int statement, std::string_view text) {
  char* p = room(statement, text.size() + 2);
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\r';
  p[text.size() + 1] = '\n';
  commit(text.size() + 2);
}

void unit_file::flush(int statement) {
  if (used_ == 0) return;
  int error = 0;
  std::size_t size = used_;
  used_ = 0;  // a failed write is not tried again by the close at the failure
  if (!platform::write_all(fd_, buffer_.get(), size, &error)) {
    fresh_ = false;  // part of the block may have landed: the close cuts it off
    fail_system_call(calls_, number_, statement, "WriteFile", error);
  }
  bytes_written_ += size;
}

void unit_file::close(int statement) {
  // A unit opened for writing is cut after its last record even when nothing
  // was written, so an older file of that name never shows through.
  if (dir_ == direction::write && fd_ >= 0) {
    flush(statement);
    int error = 0;
    if (!fresh_ && !platform::truncate_at(fd_, bytes_written_, &error))
      fail_system_call(calls_, number_, statement, "WriteFile", error);
  }
  const int fd = fd_;
  fd_ = -1;
  int error = 0;
  // A write can be deferred to the close (a network file system, a quota):
  // its failure is the write's.
  if (fd >= 0 && !platform::close_file(fd, &error) && dir_ == direction::write)
    fail_system_call(calls_, number_, statement, "WriteFile", error);
}

void unit_file::close_quietly() {
  if (dir_ == direction::write && fd_ >= 0) {
    int error = 0;
    if (used_ > 0) {
      if (platform::write_all(fd_, buffer_.get(), used_, &error))
        bytes_written_ += used_;
      else
        fresh_ = false;
    }
    used_ = 0;
    if (!fresh_) platform::truncate_at(fd_, bytes_written_, &error);
  }
  int error = 0;
  if (fd_ >= 0) platform::close_file(fd_, &error);
  fd_ = -1;
}

}  // namespace frame
