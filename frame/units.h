// Units: files opened by name on fixed numbers, read record by record or written through one buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

enum class open_status : std::uint8_t { none, old };
enum class direction : std::uint8_t { read, write };

class unit_file {
 public:
  unit_file(int number, direction dir) : number_(number), dir_(dir) {}
  ~unit_file();
  unit_file(const unit_file&) = delete;
  unit_file& operator=(const unit_file&) = delete;

  int number() const { return number_; }

  // Reading. The next record, without its line end; false at the end of the
  // file. The view stays valid until the next call.
  bool next_record(int statement, std::string_view* record);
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
  friend void open_unit(int, std::string_view, open_status, direction, int);
  void connect(int statement);
  void flush(int statement);
  char* make_room(int statement, std::size_t size);
  bool fill(int statement);

  int number_;
  direction dir_;
  int fd_ = -1;
  bool connected_ = false;
  bool is_directory_ = false;
  bool fresh_ = false;  // created by this open: no older bytes to cut at the close
  int open_error_ = 0;  // the failed open, reported at the first use as on the original system

  void grow(int statement, std::size_t size);

  std::unique_ptr<char[]> buffer_;  // left uninitialised: only filled bytes are read
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // reading: first unread byte; writing: unused
  std::size_t used_ = 0;   // reading: end of valid bytes; writing: bytes pending
  bool at_end_ = false;
  bool skip_mark_ = false;
  long long file_size_ = -1;
  std::uint64_t bytes_written_ = 0;
};

// Opens `name` (trailing blanks already removed) on `unit`. A bad name or a
// missing file under status old fails here; a missing file otherwise is
// created empty at once; any other trouble waits for the first read or write.
void open_unit(int unit, std::string_view name, open_status status, direction dir,
               int statement);
void close_unit(int unit, int statement);
unit_file& find_unit(int unit);
void close_all_units();

}  // namespace frame
