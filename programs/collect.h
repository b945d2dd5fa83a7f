// The collect program: the driver's run that reads record files whole and hands them on, for
// callers in the same process (the Python package).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/driver.h"
#include "programs/record_kinds.h"

namespace programs {

// What stopped a file or a run, as facts a caller can show.
struct file_failure {
  int status = 0;
  std::string report;        // the report without the lines of callers a library call has not
  std::string_view failure;  // the kind of trouble, a short stable name ("ends_early")
  std::uint64_t line = 0;    // where in the file, from 1; 0 when not known
  std::size_t column = 0;
  std::string message;       // the plain words: the file's name, what is wrong, the status
  std::string path;          // the file it was met on
  bool missing = false;      // the record file does not exist
};

// One listed (or named) file: its record, or what stopped it.
struct collected {
  std::string path;
  std::unique_ptr<record_value> record;
  std::optional<file_failure> failed;
};

// The steps of a collect run. Each record's stores are plain blocks of its
// own, so a record outlives the run and can be handed on whole.
class collect_steps final : public frame::file_steps {
 public:
  // `single`: read that one name whatever the job's stem says (a run of run_one).
  explicit collect_steps(std::string single = {}) : single_(std::move(single)) {}

  void convert(frame::run_context& ctx, const frame::file_job& job) override;
  void announce(frame::run_context&, const frame::file_job&) override {}
  void explain(frame::run_context& ctx, const frame::file_job* job,
               const frame::failure& f) override;

  std::vector<collected> files;           // in list order
  std::optional<file_failure> run_failed;  // met outside any file: the list

 private:
  std::string single_;
  std::size_t start_depth_ = 0;  // the traceback's depth where a file's read begins
};

// The collect program of a kind: its converter's list and statement numbers,
// no banner, and the policy asked for. Of every kind when `kind` is null: the
// list as Treskview reads it.
frame::program collect_program(const kind_traits* kind, frame::failure_policy policy);

}  // namespace programs
