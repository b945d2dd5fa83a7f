// The collect program: list walk, failures and memory report are the driver's; the records are
// the caller's.
#include "programs/collect.h"

#include <utility>

#include "frame/failure.h"
#include "programs/programs.h"
#include "programs/view_records.h"

namespace programs {

namespace {

std::string in_folder(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.empty() || name.front() == '/') return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

void collect_steps::convert(frame::run_context& ctx, const frame::file_job& job) {
  const std::string name = single_.empty() ? job.record_name() : single_;
  start_depth_ = ctx.calls.depth();
  collected& c = files.emplace_back();
  c.path = in_folder(ctx.units.folder(), name);
  c.record = std::make_unique<record_value>(*job.kind);
  c.record->path = c.path;
  // A missing file reads as the empty file the converter's open would create, so the reader
  // gives the converter's report; nothing is created.
  read_record(ctx, nullptr, name, frame::open_status::as_if_created, {0, 0, 0}, *c.record);
}

void collect_steps::explain(frame::run_context& ctx, const frame::file_job* job,
                            const frame::failure& f) {
  file_failure out;
  out.status = f.status();
  // A library call has no main program above the reader: its caller lines stay out.
  out.report = f.report_from(start_depth_);
  out.line = f.line();
  out.column = f.column();
  const view_trouble trouble = trouble_of(f);
  collected* file = job != nullptr && !files.empty() ? &files.back() : nullptr;
  if (file != nullptr) {
    out.path = file->path;
    out.missing = f.missing_file();
    file->record.reset();
  } else {
    out.path = in_folder(ctx.units.folder(), "flist.txt");
  }
  out.failure = viewer::trouble_name(trouble.what);
  if (out.missing && !single_.empty())
    out.message = out.path + ": there is no such file (status " + std::to_string(out.status) + ").";
  else
    out.message = viewer::explain_failure(out.path, out.status, trouble.what, trouble.role, false);
  if (file != nullptr)
    file->failed = std::move(out);
  else
    run_failed = std::move(out);
}

frame::program collect_program(const kind_traits* kind, frame::failure_policy policy) {
  const frame::program& lister = kind != nullptr ? *by_name(kind->program) : treskview();
  frame::program p{"collect", {}, lister.kinds, lister.at, policy};
  p.at.clear = 0;
  return p;
}

}  // namespace programs
