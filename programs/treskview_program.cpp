// Treskview's run: a picture of every record file listed in flist.txt, and one page for the folder.
//
// It reads the list by the converters' rules and each record with their readers, writes
// <stem>_V1A.svg, _V2A.svg (and _V2A_psa.svg, _V2A_fas.svg) or _V3A.svg (and _V3A_log.svg) beside where the CSV
// file would be, Treskview.html and Treskview.csv, and changes nothing else. A file that fails
// gets its report on standard error and in its row of the page, and the run goes on; the status is
// that of the worst failure met.
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/codec.h"
#include "frame/driver.h"
#include "programs/programs.h"
#include "programs/record_kinds.h"
#include "programs/texts.h"
#include "programs/view_records.h"
#include "viewer/page.h"
#include "viewer/pictures.h"
#include "viewer/summary.h"

namespace programs {
namespace {

// The statements of the two routines, as a traceback prints them.
namespace stmt {
// _MAIN__
constexpr int open_list = 35;
constexpr int read_list = 39;
constexpr int call_view = 46;
constexpr int close_list = 51;
constexpr int open_page = 55;
constexpr int write_page = 56;
constexpr int close_page = 57;
constexpr int open_summary = 58;
constexpr int write_summary = 59;
constexpr int close_summary = 60;
// _view_
constexpr int open_record = 79;
constexpr int read_record = 80;
constexpr int close_record = 81;
constexpr int open_picture = 95;
constexpr int write_picture = 96;
constexpr int close_picture = 97;
}  // namespace stmt

// The stem (without its trailing blanks) and the kind's picture suffixes.
std::string picture_name(const frame::file_job& job) {
  return std::string(frame::trim(job.stem)) + std::string(traits_of(*job.kind).picture);
}
std::string second_picture_name(const frame::file_job& job) {
  return std::string(frame::trim(job.stem)) + std::string(traits_of(*job.kind).second_picture);
}
std::string third_picture_name(const frame::file_job& job) {
  return std::string(frame::trim(job.stem)) + std::string(traits_of(*job.kind).third_picture);
}

// A whole text written as it stands.
void write_text(frame::run_context& ctx, std::string_view name, int unit, std::string_view text,
                int open_statement, int write_statement, int close_statement) {
  ctx.units.open(unit, name, frame::open_status::none, frame::direction::write, open_statement);
  frame::unit_file& file = ctx.units.find(unit);
  if (!text.empty()) {
    std::memcpy(file.room(write_statement, text.size()), text.data(), text.size());
    file.commit(text.size());
  }
  ctx.units.close(unit, close_statement);
}

// Treskview's steps: a picture per listed file, and the page's rows kept for the run's end.
class view_steps final : public frame::file_steps {
 public:
  void convert(frame::run_context& ctx, const frame::file_job& job) override;
  void announce(frame::run_context& ctx, const frame::file_job& job) override {
    ctx.screen.write({frame::say(static_cast<std::int32_t>(job.count)), frame::say(" "),
                      frame::say(job.record_name())});
  }
  void file_failed(frame::run_context& ctx, const frame::file_job& job,
                   const frame::failure& f) override;
  void after_list(frame::run_context& ctx) override;
  void explain(frame::run_context& ctx, const frame::file_job* job,
               const frame::failure& f) override;

 private:
  // A picture or table being written, so that a failure writing it names it, not the record's
  // first picture or Treskview.csv.
  void writing(frame::run_context& ctx, std::string name, int unit, std::string_view text,
               int open_statement, int write_statement, int close_statement);

  // The file a failure met while drawing `job` (null after the list) is about, when it is one
  // being written: that file, or the record's picture.
  std::string written(const frame::file_job* job) const {
    if (!writing_.empty()) return writing_;
    return job ? picture_name(*job) : std::string();
  }

  std::vector<viewer::page_row> rows_;  // one per listed file
  std::string writing_;                 // the file being written, while it is
  motion::fourier_plans plans_;         // records sampled alike share the Fourier spectra's plan
};

void view_steps::writing(frame::run_context& ctx, std::string name, int unit, std::string_view text,
                         int open_statement, int write_statement, int close_statement) {
  writing_ = std::move(name);
  write_text(ctx, writing_, unit, text, open_statement, write_statement, close_statement);
  writing_.clear();
}

void view_steps::convert(frame::run_context& ctx, const frame::file_job& job) {
  const kind_traits& kind = traits_of(*job.kind);
  const std::string picture = picture_name(job);
  writing_.clear();
  frame::routine here(ctx.calls, "_view_");
  record_value record(kind, &ctx.blocks);
  record.path = job.record_name();
  read_record(ctx, &here, record.path, frame::open_status::old,
              {stmt::open_record, stmt::read_record, stmt::close_record}, record);

  // The main picture, and beside it the log-log spectra of a Volume-3 record or the computed PSA
  // of a Volume-2 record.
  struct drawn {
    std::string svg, second_svg, third_svg;
    viewer::page_row row;
  };
  // Each picture is a function of the measures alone: the second and third are drawn on a
  // thread of their own, where one can be had, while this one draws the first.
  const auto beside = [](auto draw) {
    try {
      return std::async(std::launch::async, draw);
    } catch (const std::system_error&) {
      return std::async(std::launch::deferred, draw);
    }
  };
  drawn d =
      std::visit(visitor{[&](const viewer::measured_spectra& x) {
                           auto second = beside([&x] { return viewer::spectra_log_svg(x); });
                           drawn out{viewer::spectra_svg(x), {}, {}, viewer::describe(x, picture)};
                           out.second_svg = second.get();
                           return out;
                         },
                         [&](const viewer::measured_motion& x) {
                           auto others = beside([&x, &picture] {
                             return std::make_tuple(viewer::psa_svg(x), viewer::fas_svg(x),
                                                    viewer::describe(x, picture));
                           });
                           drawn out{viewer::motion_svg(x), {}, {}, {}};
                           std::tie(out.second_svg, out.third_svg, out.row) = others.get();
                           return out;
                         }},
                 measured_of(record, &plans_));
  writing(ctx, picture, picture_unit, d.svg, stmt::open_picture, stmt::write_picture,
          stmt::close_picture);
  if (!d.second_svg.empty()) {
    d.row.second_picture = second_picture_name(job);
    writing(ctx, d.row.second_picture, picture_unit, d.second_svg, stmt::open_picture,
            stmt::write_picture, stmt::close_picture);
  }
  if (!d.third_svg.empty()) {
    d.row.third_picture = third_picture_name(job);
    writing(ctx, d.row.third_picture, picture_unit, d.third_svg, stmt::open_picture,
            stmt::write_picture, stmt::close_picture);
  }
  // The page links the record's CSV file where a converter has written one.
  d.row.csv = existing_file(ctx, job.csv_name());
  rows_.push_back(std::move(d.row));
}

// What went wrong, in plain words, on standard error before the report; for a
// failure outside any file (no list, the page), job is null.
void view_steps::explain(frame::run_context& ctx, const frame::file_job* job,
                         const frame::failure& f) {
  const std::string line =
      "Treskview: " +
      programs::explain(f, job ? job->record_name() : "", written(job), true, writing_) + "\r\n";
  ctx.sink.write_stderr(line);
}

void view_steps::file_failed(frame::run_context&, const frame::file_job& job,
                             const frame::failure& f) {
  const std::string record = job.record_name();
  rows_.push_back(viewer::failed_row(record, viewed(traits_of(*job.kind)), f.report(), f.status(),
                                     programs::explain(f, record, written(&job), true, writing_)));
}

void view_steps::after_list(frame::run_context& ctx) {
  writing(ctx, "Treskview.html", page_unit, viewer::page_html(rows_), stmt::open_page,
          stmt::write_page, stmt::close_page);
  // The ground-motion summary of the folder, a row per record and component.
  writing(ctx, "Treskview.csv", summary_unit, viewer::summary_csv(viewer::summary_of(rows_)),
          stmt::open_summary, stmt::write_summary, stmt::close_summary);
  // Beside it, the corrected records' dense spectra and smoothed Fourier spectra, tidy.
  writing(ctx, "Treskview_spectra.csv", summary_unit,
          viewer::spectra_csv(viewer::spectra_of(rows_)), stmt::open_summary, stmt::write_summary,
          stmt::close_summary);
  writing(ctx, "Treskview_fourier.csv", summary_unit,
          viewer::fourier_csv(viewer::fourier_of(rows_)), stmt::open_summary, stmt::write_summary,
          stmt::close_summary);
}

}  // namespace

const frame::main_program& treskview() {
  static constexpr std::string_view rule = "---------------------------------------";
  static const frame::main_program p{
      {"Treskview",
       {blank, rule, "Pictures of record files and a page ...", rule, blank, "Treskview", made_by,
        blank, processes, blank},
       every_kind(),
       {/*clear=*/0, stmt::open_list, stmt::read_list, stmt::call_view, stmt::close_list},
       frame::failure_policy::go_on},
      []() -> std::unique_ptr<frame::file_steps> { return std::make_unique<view_steps>(); }};
  return p;
}

}  // namespace programs
