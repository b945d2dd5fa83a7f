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
  for (const record_kind* kind : p.kinds) {
    if (accept_list_line(line, kind->endings, &job->stem)) {
      job->kind = kind;
      return true;
    }
  }
  return false;
}

// The program's own words, where it has some, after the console's pending line end.
void explain(file_steps& steps, run_context& ctx, const file_job* job, const failure& f) {
  ctx.screen.finish();
  try {
    steps.explain(ctx, job, f);
  } catch (const std::bad_alloc&) {
    // The report still follows; only the plain words are lost.
  }
}

// The steps' convert, with a store's shortage of memory made the memory failure.
void convert_file(file_steps& steps, run_context& ctx, const file_job& job) {
  try {
    steps.convert(ctx, job);
  } catch (const std::bad_alloc&) {
    ctx.blocks.give_back();  // kept for reuse, in use by no one: not in the report's count
    fail_memory(ctx.calls, 0, 0);
  }
}

void convert_going_on(file_steps& steps, run_context& ctx, const file_job& job, int* worst) {
  try {
    convert_file(steps, ctx, job);
  } catch (const failure& f) {
    explain(steps, ctx, &job, f);
    *worst = std::max(*worst, settle(ctx, f, list_unit));
    try {
      steps.file_failed(ctx, job, f);
    } catch (const std::bad_alloc&) {
      // Its report is out already; only the program's own note of it is lost.
    }
  }
}

// Reads the list to its end, converting every accepted line into `job`. While
// a file is converted, *in_file is `job`: a failure that ends the run names it.
void walk_list(const program& p, file_steps& steps, run_context& ctx, routine& main_routine,
               file_job& job, const file_job** in_file, int* worst) {
  char line[list_line_length];
  while (read_statement(ctx, list_unit, p.at.read_list, text_layout(), {text(line)},
                        /*end_exit=*/true)) {
    if (!accept(p, std::string_view(line, list_line_length), &job)) continue;
    ctx.check_cancel();
    ++job.count;  // wraps as the 32-bit counter would, never overflows
    steps.announce(ctx, job);
    main_routine.calls(p.at.call);
    if (p.policy == failure_policy::go_on) {
      convert_going_on(steps, ctx, job, worst);
    } else {
      *in_file = &job;
      steps.convert(ctx, job);
      *in_file = nullptr;
    }
  }
}

// The one handler around a run's body: what fails below it is explained,
// settled and given its status; the worst status met when going on stands.
template <class Body>
int handled(file_steps& steps, run_context& ctx, Body body) {
  int worst = 0;
  file_job job;  // outlives the body: the handler may name it
  const file_job* in_file = nullptr;
  try {
    routine main_routine(ctx.calls, "_MAIN__");
    try {
      body(main_routine, job, &in_file, &worst);
    } catch (const std::bad_alloc&) {
      // Every store reports its own size; this catches the small rest.
      ctx.blocks.give_back();
      fail_memory(ctx.calls, 0, 0);
    }
  } catch (const failure& f) {
    explain(steps, ctx, in_file, f);
    return std::max(worst, settle(ctx, f));
  } catch (const cancelled&) {
    // No failure and no report: the files written so far end where they stand, and the
    // caller that asked for the stop is told.
    ctx.screen.finish();
    ctx.units.close_all();
    throw;
  }
  ctx.screen.finish();
  ctx.units.close_all();
  return worst;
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

void file_steps::announce(run_context& ctx, const file_job& job) {
  ctx.screen.write({say(static_cast<std::int32_t>(job.count)), say(" "), say(job.stem)});
}

int run(const program& p, file_steps& steps, run_context& ctx) {
  return handled(steps, ctx, [&](routine& main_routine, file_job& job, const file_job** in_file,
                                     int* worst) {
    int clear_error = 0;
    if (p.at.clear != 0 && !ctx.sink.clear_console(&clear_error))
      fail_command(ctx.calls, p.at.clear, clear_error);
    for (std::string_view line : p.banner) ctx.screen.write({say(line)});
    ctx.units.open(list_unit, "flist.txt", open_status::old, direction::read, p.at.open_list);
    ctx.units.find(list_unit).skip_byte_order_mark();
    walk_list(p, steps, ctx, main_routine, job, in_file, worst);
    ctx.units.close(list_unit, p.at.close_list);
    steps.after_list(ctx);
    ctx.screen.write({say("Finished ... ")});
  });
}

int run(const main_program& p, run_context& ctx) {
  const std::unique_ptr<file_steps> steps = p.start();
  return run(p, *steps, ctx);
}

int run_one(const program& p, file_steps& steps, run_context& ctx, const file_job& one) {
  return handled(steps, ctx, [&](routine& main_routine, file_job& job, const file_job** in_file,
                                 int*) {
    job = one;
    main_routine.calls(p.at.call);
    *in_file = &job;
    steps.convert(ctx, job);
    *in_file = nullptr;
  });
}

int run(const main_program& p, io_sink& sink) {
  run_context ctx(sink);
  return run(p, ctx);
}

void run_main(const main_program& p) {
  platform_streams streams;
  const int status = run(p, streams);
  platform::exit_process(status);
}

}  // namespace frame
