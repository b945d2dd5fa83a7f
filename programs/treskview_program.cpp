// Treskview's run: a picture of every record file listed in flist.txt, and one page for the folder.
//
// It reads the list by the converters' rules and each record with their readers, writes
// <stem>_V1A.svg, _V2A.svg or _V3A.svg beside where the CSV file would be and Treskview.html,
// and changes nothing else. A file that fails gets its report on standard error and in its row
// of the page, and the run goes on; the status is that of the worst failure met.
#include <cstring>
#include <string>
#include <vector>

#include "frame/codec.h"
#include "frame/driver.h"
#include "programs/programs.h"
#include "programs/texts.h"
#include "programs/view_records.h"
#include "viewer/page.h"
#include "viewer/pictures.h"
#include "viewer/summary.h"
#include "volume1/reader.h"
#include "volume1/record.h"
#include "volume2/reader.h"
#include "volume3/reader.h"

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

// Units as the converters number them; the viewer's own are in view_records.h.
constexpr int motion_unit = 40;
constexpr int spectra_unit = 30;

struct kind {
  int volume;
  const char* record_suffix;
  const char* picture_suffix;
  const char* csv_suffix;
  int unit;
};

// In the order of the program's list endings.
constexpr kind kinds[] = {
    {1, ".v1a", "_V1A.svg", "_V1A.csv", motion_unit},
    {2, ".v2a", "_V2A.svg", "_V2A.csv", motion_unit},
    {3, ".v3a", "_V3A.svg", "_V3A.csv", spectra_unit},
};

// The page's rows, one per listed file, kept for the length of the run.
struct page_rows {
  std::vector<viewer::page_row> rows;
};

std::string record_name(const frame::file_job& job) {
  return std::string(frame::trim(job.stem)) + kinds[job.kind].record_suffix;
}
std::string picture_name(const frame::file_job& job) {
  return std::string(frame::trim(job.stem)) + kinds[job.kind].picture_suffix;
}

// The stores of esv2c go when a file is done, whichever way.
struct release_stores_after {
  volume1::component_record& r;
  ~release_stores_after() { r.release_stores(); }
};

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

void view_file(frame::run_context& ctx, const frame::file_job& job) {
  const kind& k = kinds[job.kind];
  const std::string record = record_name(job);
  const std::string picture = picture_name(job);
  frame::routine here(ctx.calls, "_view_");
  release_stores_after release{volume1::esv2c(ctx)};
  ctx.units.open(k.unit, record, frame::open_status::old, frame::direction::read,
                 stmt::open_record);
  here.calls(stmt::read_record);
  std::string svg, log_svg;
  viewer::page_row row;
  if (k.volume == 3) {
    viewer::spectra_record r;
    r.file = record;
    for (viewer::spectra_component& c : r.comp) {
      volume3::esin3a(ctx, k.unit);
      c = spectra_from_esv3a(ctx);
    }
    ctx.units.close(k.unit, stmt::close_record);
    svg = viewer::spectra_svg(r);
    row = viewer::describe(r, picture);
    log_svg = viewer::spectra_log_svg(r);
  } else {
    if (k.volume == 1)
      volume1::esin1c(ctx, k.unit);
    else
      volume2::esin2c(ctx, k.unit);
    ctx.units.close(k.unit, stmt::close_record);
    const viewer::motion_record r = motion_from_esv2c(ctx, k.volume, record);
    svg = viewer::motion_svg(r);
    row = viewer::describe(r, picture);
  }
  write_text(ctx, picture, picture_unit, svg, stmt::open_picture, stmt::write_picture,
             stmt::close_picture);
  // The log-log view of the spectra, beside the main picture.
  if (!log_svg.empty())
    write_text(ctx, row.log_picture, picture_unit, log_svg, stmt::open_picture,
               stmt::write_picture, stmt::close_picture);
  // The page links the record's CSV file where a converter has written one.
  row.csv = existing_file(ctx, std::string(frame::trim(job.stem)) + k.csv_suffix);
  ctx.state<page_rows>().rows.push_back(std::move(row));
}

void announce(frame::run_context& ctx, const frame::file_job& job) {
  ctx.screen.write({frame::say(static_cast<std::int32_t>(job.count)), frame::say(" "),
                    frame::say(record_name(job))});
}

// What went wrong, in plain words, on standard error before the report; for a
// failure outside any file (no list, the page), job is null.
void explain(frame::run_context& ctx, const frame::file_job* job, const frame::failure& f) {
  const std::string line =
      "Treskview: " +
      programs::explain(f, job ? record_name(*job) : "", job ? picture_name(*job) : "") + "\r\n";
  ctx.sink.write_stderr(line);
}

void file_failed(frame::run_context& ctx, const frame::file_job& job, const frame::failure& f) {
  const std::string record = record_name(job);
  ctx.state<page_rows>().rows.push_back(viewer::failed_row(
      record, kinds[job.kind].volume, f.report(), f.status(),
      programs::explain(f, record, picture_name(job))));
}

void write_page(frame::run_context& ctx) {
  const std::vector<viewer::page_row>& rows = ctx.state<page_rows>().rows;
  write_text(ctx, "Treskview.html", page_unit, viewer::page_html(rows), stmt::open_page,
             stmt::write_page, stmt::close_page);
  // The ground-motion summary of the folder, a row per record and component.
  write_text(ctx, "Treskview.csv", summary_unit, viewer::summary_csv(viewer::summary_of(rows)),
             stmt::open_summary, stmt::write_summary, stmt::close_summary);
}

}  // namespace

const frame::program& treskview() {
  static constexpr std::string_view rule = "---------------------------------------";
  static const frame::program p{
      {blank, rule, "Pictures of record files and a page ...", rule, blank, "Treskview", made_by,
       blank, processes, blank},
      {{"V1A", "v1a"}, {"V2A", "v2a"}, {"V3A", "v3a"}},
      {/*clear=*/0, stmt::open_list, stmt::read_list, stmt::call_view, stmt::close_list},
      frame::failure_policy::go_on,
      view_file,
      announce,
      file_failed,
      write_page,
      explain};
  return p;
}

}  // namespace programs
