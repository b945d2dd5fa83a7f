// The batch driver: reads the list and calls the program's convert for each accepted line.
#include "frame/driver.h"

#include <algorithm>
#include <new>

#include "frame/codec.h"
#include "frame/console.h"
#include "frame/platform.h"

namespace frame {
namespace {

const layout& text_layout() {
  static const layout lay = parse_layout("(A)");
  return lay;
}

// Sets *job from the first of the program's kinds that the line names.
bool accept(const program& p, std::string_view line, file_job* job) {
  for (std::size_t k = 0; k < p.kinds.size(); ++k) {
    if (accept_list_line(line, p.kinds[k], &job->stem)) {
      job->kind = k;
      return true;
    }
  }
  return false;
}

// The program's own words, where it has some, after the console's pending line end.
void explain(const program& p, run_context& ctx, const file_job* job, const failure& f) {
  if (p.explain == nullptr) return;
  ctx.screen.finish();
  try {
    p.explain(ctx, job, f);
  } catch (const std::bad_alloc&) {
    // The report still follows; only the plain words are lost.
  }
}

void convert_going_on(const program& p, run_context& ctx, const file_job& job, int* worst) {
  try {
    try {
      p.convert(ctx, job);
    } catch (const std::bad_alloc&) {
      ctx.blocks.give_back();  // kept for reuse, in use by no one: not in the report's count
      fail_memory(ctx.calls, 0, 0);
    }
  } catch (const failure& f) {
    explain(p, ctx, &job, f);
    *worst = std::max(*worst, settle(ctx, f, list_unit));
    if (p.file_failed == nullptr) return;
    try {
      p.file_failed(ctx, job, f);
    } catch (const std::bad_alloc&) {
      // Its report is out already; only the program's own note of it is lost.
    }
  }
}

// Reads the list to its end, converting every accepted line.
void walk_list(const program& p, run_context& ctx, routine& main_routine, int* worst) {
  file_job job;
  char line[list_line_length];
  while (read_statement(ctx, list_unit, p.at.read_list, text_layout(), {text(line)},
                        /*end_exit=*/true)) {
    if (!accept(p, std::string_view(line, list_line_length), &job)) continue;
    ++job.count;  // wraps as the 32-bit counter would, never overflows
    if (p.announce != nullptr)
      p.announce(ctx, job);
    else
      ctx.screen.write({say(static_cast<std::int32_t>(job.count)), say(" "), say(job.stem)});
    main_routine.calls(p.at.call);
    if (p.policy == failure_policy::go_on)
      convert_going_on(p, ctx, job, worst);
    else
      p.convert(ctx, job);
  }
}

}  // namespace

std::string_view trim(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

std::string file_job::file_name(std::size_t length, std::string_view suffix) const {
  static const layout two = parse_layout("(2A)");
  std::string name = write_internal(length, two, {item(trim(stem)), item(suffix)});
  return std::string(trim(name));
}

bool accept_list_line(std::string_view line, const list_endings& kind, std::string* stem_out) {
  std::string_view name = trim(line);
  std::size_t size = name.size();
  if (size < 3) return false;
  std::string_view ending = name.substr(size - 3);
  // Upper case is tried first, then lower; a mixed-case ending is not the kind.
  if (ending != kind.upper && ending != kind.lower) return false;
  std::size_t keep = size >= 4 ? size - 4 : 0;
  stem_out->assign(name.substr(0, std::min(keep, stem_length)));
  stem_out->resize(stem_length, ' ');
  return true;
}

int settle(run_context& ctx, const failure& f, int keep) {
  // Close first: the report may be the last thing a watching user sees, and
  // the files must already hold exactly the lines written.
  ctx.screen.finish();
  ctx.units.close_all(keep);
  io_sink& sink = ctx.sink;
  if (f.for_console_window())
    f.write_report([&sink](std::string_view piece) { sink.write_console_window(piece); });
  else
    f.write_report([&sink](std::string_view piece) { sink.write_stderr(piece); });
  return f.status();
}

int run(const program& p, run_context& ctx) {
  int worst = 0;
  try {
    routine main_routine(ctx.calls, "_MAIN__");
    try {
      int clear_error = 0;
      if (p.at.clear != 0 && !ctx.sink.clear_console(&clear_error))
        fail_command(ctx.calls, p.at.clear, clear_error);
      for (std::string_view line : p.banner) ctx.screen.write({say(line)});
      ctx.units.open(list_unit, "flist.txt", open_status::old, direction::read, p.at.open_list);
      ctx.units.find(list_unit).skip_byte_order_mark();
      walk_list(p, ctx, main_routine, &worst);
      ctx.units.close(list_unit, p.at.close_list);
      if (p.after_list != nullptr) p.after_list(ctx);
      ctx.screen.write({say("Finished ... ")});
    } catch (const std::bad_alloc&) {
      // Every store reports its own size; this catches the small rest.
      ctx.blocks.give_back();
      fail_memory(ctx.calls, 0, 0);
    }
  } catch (const failure& f) {
    explain(p, ctx, nullptr, f);
    return std::max(worst, settle(ctx, f));
  }
  ctx.screen.finish();
  ctx.units.close_all();
  return worst;
}

int run(const program& p, io_sink& sink) {
  run_context ctx(sink);
  return run(p, ctx);
}

void run_main(const program& p) {
  platform_streams streams;
  const int status = run(p, streams);
  platform::exit_process(status);
}

}  // namespace frame
