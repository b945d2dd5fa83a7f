// Units: files opened by name on fixed numbers, read record by record or written through one buffer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/failure.h"
#include "frame/platform.h"

namespace frame {

// none: a missing file is created empty, as the converters' open does; old: a missing file is the
// open's failure; as_if_created: a missing file reads as the empty file `none` would create, and
// nothing is created (a caller in the same process, which must change no folder).
enum class open_status : std::uint8_t { none, old, as_if_created };
// The longest line a list or record file may have, line end aside. A record's lines are 80
// columns and a list's names 40, but lists in the field carry odd lines; past this bound a line
// is no line of either, and reading it is the memory failure, as it would be at the address
// space's end in a 32-bit program. Without a bound one endless line (a device, a damaged file)
// took memory until the system ran out.
constexpr std::size_t max_line_length = std::size_t{4} << 20;

// The run is told to stop (set from another thread): met at the next line read or file begun.
struct cancelled {};

enum class direction : std::uint8_t { read, write };

class unit_file {
 public:
  unit_file(int number, direction dir, const traceback& calls,
            const std::atomic<bool>* cancel = nullptr)
      : number_(number), dir_(dir), calls_(calls), cancel_(cancel) {}
  // Releases the handle only, and never fails: what reaches the disk at a
  // failure is the handler's to decide (unit_table::close_all).
  ~unit_file();
  unit_file(const unit_file&) = delete;
  unit_file& operator=(const unit_file&) = delete;

  int number() const { return number_; }
  // The chain a failure met on this unit reports.
  const traceback& calls() const { return calls_; }

  // Reading. The next record, without its line end; false at the end of the
  // file. The view stays valid until the next call.
  bool next_record(int statement, std::string_view* record);
  // Records read so far: the line of the record last read, from 1.
  std::uint64_t records_read() const { return records_read_; }
  // Opened as_if_created on a file that does not exist.
  bool missing() const { return missing_; }
  // A UTF-8 byte-order mark at the very start of the file is no part of its
  // first record. Called after the open, before any read; the file is looked
  // at by the first read, so a failure is still that read's.
  void skip_byte_order_mark() { skip_mark_ = true; }

  // Writing. Room for `size` bytes in the output buffer; `commit` the bytes used.
  // Called for every row: the usual case, room left, takes no call.
  char* room(int statement, std::size_t size) {
    if (connected_ && capacity_ - used_ >= size) return buffer_.get() + used_;
    return make_room(statement, size);
  }
  void commit(std::size_t size) { used_ += size; }
  void write_record(int statement, std::string_view text);

  // A normal close: writing units are flushed and cut after the last record.
  void close(int statement);
  // The close at a failure: the same, but nothing can fail any more.
  void close_quietly();

 private:
  friend class unit_table;
  void connect(int statement);
  void flush(int statement);
  char* make_room(int statement, std::size_t size);
  bool fill(int statement);
  // The memory failure of a line of `bytes` past max_line_length, at that line.
  [[noreturn]] void line_too_long(int statement, std::size_t bytes) const;

  int number_;
  direction dir_;
  const traceback& calls_;
  const std::atomic<bool>* cancel_;
  int fd_ = -1;
  bool connected_ = false;
  bool is_directory_ = false;
  bool fresh_ = false;  // created by this open: no older bytes to cut at the close
  bool missing_ = false;
  int open_error_ = 0;  // the failed open, reported at the first use as on the original system

  void grow(int statement, std::size_t size);

  std::unique_ptr<char[]> buffer_;  // left uninitialised: only filled bytes are read
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // reading: first unread byte; writing: unused
  std::size_t used_ = 0;   // reading: end of valid bytes; writing: bytes pending
  bool at_end_ = false;
  bool skip_mark_ = false;
  std::uint64_t records_read_ = 0;
  long long file_size_ = -1;
  std::uint64_t bytes_written_ = 0;
};

// The units of one run, by number.
class unit_table {
 public:
  // Relative names are taken in `folder` (the current directory when empty).
  // `cancel`, when given, stops the run at the next line any unit reads.
  unit_table(const traceback& calls, platform::listings& listings, std::string folder,
             const std::atomic<bool>* cancel = nullptr)
      : calls_(calls), listings_(listings), folder_(std::move(folder)), cancel_(cancel) {}
  unit_table(const unit_table&) = delete;
  unit_table& operator=(const unit_table&) = delete;

  // Opens `name` (trailing blanks already removed) on `unit`. A bad name or a
  // missing file under status old fails here; a missing file otherwise is
  // created empty at once; any other trouble waits for the first read or write.
  void open(int unit, std::string_view name, open_status status, direction dir, int statement);
  // A normal close; a unit not open is no failure.
  void close(int unit, int statement);
  // The folder relative names are taken in; empty for the current directory.
  const std::string& folder() const { return folder_; }
  // The unit must be open: a program that uses one it did not open is at fault.
  unit_file& find(int unit);
  // The close at a failure: every unit but `keep` (none when negative) is
  // flushed, cut and released quietly.
  void close_all(int keep = -1) noexcept;

 private:
  const traceback& calls_;
  platform::listings& listings_;
  std::string folder_;
  const std::atomic<bool>* cancel_;
  std::vector<std::unique_ptr<unit_file>> units_;
};

}  // namespace frame
