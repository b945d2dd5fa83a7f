// Treskview: a picture of every record file listed in flist.txt, and one page for the folder.
//
// It reads the list by the converters' rules and each record with their readers, writes
// <stem>_V1A.svg, _V2A.svg or _V3A.svg beside where the CSV file would be and Treskview.html,
// and changes nothing else. A file that fails gets its report on standard error and in its row
// of the page, and the run goes on; the status is that of the worst failure met.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "frame/codec.h"
#include "frame/console.h"
#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "frame/units.h"
#include "programs/texts.h"
#include "programs/view_records.h"
#include "viewer/page.h"
#include "viewer/pictures.h"
#include "volume1/reader.h"
#include "volume1/record.h"
#include "volume2/reader.h"
#include "volume3/reader.h"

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

// Units as the converters number them, and two of the viewer's own.
constexpr int motion_unit = 40;
constexpr int spectra_unit = 30;
constexpr int picture_unit = 41;
constexpr int page_unit = 42;

constexpr std::string_view rule = "---------------------------------------";

constexpr std::string_view banner[] = {programs::blank,
                                       rule,
                                       "Pictures of record files and a page ...",
                                       rule,
                                       programs::blank,
                                       "Treskview",
                                       programs::made_by,
                                       programs::blank,
                                       programs::processes,
                                       programs::blank};

struct kind {
  int volume;
  frame::program_texts list_texts;  // only the endings are used
  const char* record_suffix;
  const char* picture_suffix;
  const char* csv_suffix;
  int unit;
};

frame::program_texts endings(std::string_view upper, std::string_view lower) {
  return {{}, upper, lower, 0, 0, 0, 0, 0};
}

const kind kinds[] = {
    {1, endings("V1A", "v1a"), ".v1a", "_V1A.svg", "_V1A.csv", motion_unit},
    {2, endings("V2A", "v2a"), ".v2a", "_V2A.svg", "_V2A.csv", motion_unit},
    {3, endings("V3A", "v3a"), ".v3a", "_V3A.svg", "_V3A.csv", spectra_unit},
};

// A unit this program opened, closed quietly when a failure unwinds past it.
class open_unit_guard {
 public:
  explicit open_unit_guard(int unit) : unit_(unit) {}
  ~open_unit_guard() {
    if (!open_) return;
    frame::find_unit(unit_).close_quietly();
    frame::close_unit(unit_, 0);  // nothing left that could fail
  }
  open_unit_guard(const open_unit_guard&) = delete;
  open_unit_guard& operator=(const open_unit_guard&) = delete;

  void open(std::string_view name, frame::open_status status, frame::direction dir, int statement) {
    frame::open_unit(unit_, name, status, dir, statement);
    open_ = true;
  }
  void close(int statement) {
    open_ = false;
    frame::close_unit(unit_, statement);
  }

 private:
  int unit_;
  bool open_ = false;
};

// The stores of esv2c go when a file is done, whichever way.
struct release_stores_after {
  ~release_stores_after() { volume1::esv2c.release_stores(); }
};

// A whole text written as it stands.
void write_text(std::string_view name, int unit, std::string_view text, int open_statement,
                int write_statement, int close_statement) {
  open_unit_guard out(unit);
  out.open(name, frame::open_status::none, frame::direction::write, open_statement);
  frame::unit_file& file = frame::find_unit(unit);
  if (!text.empty()) {
    std::memcpy(file.room(write_statement, text.size()), text.data(), text.size());
    file.commit(text.size());
  }
  out.close(close_statement);
}

viewer::page_row view_file(const kind& k, const std::string& record, const std::string& picture) {
  frame::routine here("_view_");
  open_unit_guard in(k.unit);
  release_stores_after release;
  in.open(record, frame::open_status::old, frame::direction::read, stmt::open_record);
  here.calls(stmt::read_record);
  std::string svg, log_svg;
  viewer::page_row row;
  if (k.volume == 3) {
    viewer::spectra_record r;
    r.file = record;
    for (viewer::spectra_component& c : r.comp) {
      volume3::esin3a(k.unit);
      c = programs::spectra_from_esv3a();
    }
    in.close(stmt::close_record);
    svg = viewer::spectra_svg(r);
    row = viewer::describe(r, picture);
    log_svg = viewer::spectra_log_svg(r);
  } else {
    if (k.volume == 1)
      volume1::esin1c(k.unit);
    else
      volume2::esin2c(k.unit);
    in.close(stmt::close_record);
    const viewer::motion_record r = programs::motion_from_esv2c(k.volume, record);
    svg = viewer::motion_svg(r);
    row = viewer::describe(r, picture);
  }
  write_text(picture, picture_unit, svg, stmt::open_picture, stmt::write_picture,
             stmt::close_picture);
  // The log-log view of the spectra, beside the main picture.
  if (!log_svg.empty())
    write_text(row.log_picture, picture_unit, log_svg, stmt::open_picture, stmt::write_picture,
               stmt::close_picture);
  return row;
}

void report(const frame::failure& f, const frame::io_sink& sink) {
  auto to = f.for_console_window() ? sink.write_console_window : sink.write_stderr;
  f.write_report([to](std::string_view piece) { to(piece); });
}

int run(const frame::io_sink& sink) {
  frame::console screen(sink);
  int worst = 0;
  try {
    frame::routine main_routine("_MAIN__");
    try {
      for (std::string_view line : banner) screen.write({frame::say(line)});
      frame::open_unit(frame::list_unit, "flist.txt", frame::open_status::old,
                       frame::direction::read, stmt::open_list);
      static const frame::layout text_layout = frame::parse_layout("(A)");
      char line[frame::list_line_length];
      std::string stem;
      std::vector<viewer::page_row> rows;
      std::int32_t count = 0;
      while (frame::read_statement(frame::list_unit, stmt::read_list, text_layout,
                                   {frame::text(line)}, /*end_exit=*/true)) {
        const std::string_view listed(line, frame::list_line_length);
        const kind* k = nullptr;
        for (const kind& candidate : kinds)
          if (frame::accept_list_line(listed, candidate.list_texts, &stem)) k = &candidate;
        if (k == nullptr) continue;
        const std::string base(frame::trim(stem));
        const std::string record = base + k->record_suffix;
        screen.write({frame::say(++count), frame::say(" "), frame::say(record)});
        main_routine.calls(stmt::call_view);
        try {
          try {
            rows.push_back(view_file(*k, record, base + k->picture_suffix));
            // The page links the record's CSV file where a converter has written one.
            rows.back().csv = programs::existing_file(base + k->csv_suffix);
          } catch (const std::bad_alloc&) {
            frame::fail_memory(0, 0);
          }
        } catch (const frame::failure& f) {
          screen.finish();
          report(f, sink);
          worst = std::max(worst, f.status());
          rows.push_back(viewer::failed_row(record, k->volume, f.report(), f.status(),
                                            programs::explain(f, record,
                                                              base + k->picture_suffix)));
        }
      }
      frame::close_unit(frame::list_unit, stmt::close_list);
      write_text("Treskview.html", page_unit, viewer::page_html(rows), stmt::open_page,
                 stmt::write_page, stmt::close_page);
      // The ground-motion summary of the folder, a row per record and component.
      write_text("Treskview.csv", programs::summary_unit,
                 viewer::summary_csv(viewer::summary_of(rows)), stmt::open_summary,
                 stmt::write_summary, stmt::close_summary);
      screen.write({frame::say("Finished ... ")});
    } catch (const std::bad_alloc&) {
      frame::fail_memory(0, 0);
    }
  } catch (const frame::failure& f) {
    screen.finish();
    frame::close_all_units();
    report(f, sink);
    return std::max(worst, f.status());
  }
  screen.finish();
  frame::close_all_units();
  return worst;
}

}  // namespace

int main() {
  frame::platform::init();
  frame::platform::exit_process(run(frame::platform_sink()));
}
