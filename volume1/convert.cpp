// convert for Tresk1: a Volume-1 file to its CSV of time and three accelerations.
#include "volume1/convert.h"

#include "frame/codec.h"
#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/time_axis.h"
#include "frame/units.h"
#include "volume1/reader.h"
#include "volume1/record.h"

namespace volume1 {

namespace {
// Units 40 and 41, as kind gives them.
constexpr int record_unit = kind.record_unit;
constexpr int csv_unit = kind.csv_unit;

// convert's statements, as its traceback prints them.
namespace stmt {
constexpr int open_record = 79;
constexpr int read_record = 80;
constexpr int close_record = 81;
constexpr int open_csv = 95;
constexpr int site_row = 98;
constexpr int component_row = 99;
constexpr int filtering_row = 100;
constexpr int names_row = 101;
constexpr int units_row = 102;
constexpr int data_rows = 105;
constexpr int close_csv = 108;
}  // namespace stmt
}  // namespace

void convert(frame::run_context& ctx, const frame::file_job& job) {
  // Each layout is parsed once, on the first call, and kept for later files.
  static const frame::layout six = frame::parse_layout("(6A)");
  static const frame::layout two = frame::parse_layout("(2A)");
  static const frame::layout one = frame::parse_layout("(A)");
  frame::routine here(ctx.calls, "_convert_");
  // Read whole before the CSV file is opened; its stores go back to the run's blocks at the end.
  component_record r(&ctx.blocks);

  // read_file opens the record on unit 40 and runs esin1c on it; the three statement numbers are
  // for the open, the read and the close.
  frame::read_file(ctx, &here, record_unit, job.record_name(), frame::open_status::none,
                   {stmt::open_record, stmt::read_record, stmt::close_record},
                   [&](int unit) { esin1c(ctx, unit, r); });

  ctx.units.open(csv_unit, job.csv_name(), frame::open_status::none, frame::direction::write,
                 stmt::open_csv);
  // The site's four bytes are used as they stand, trailing blanks included; the site is written
  // three times, once over each component's column.
  std::string_view site(r.site, 4);
  frame::write_statement(ctx, csv_unit, stmt::site_row, six,
                         {frame::item("Site,"), frame::item(site), frame::item(","),
                          frame::item(site), frame::item(","), frame::item(site)});
  frame::write_statement(ctx, csv_unit, stmt::component_row, six,
                         {frame::item("Component,"), frame::item(std::string_view(r.comp[0], 4)),
                          frame::item(","), frame::item(std::string_view(r.comp[1], 4)),
                          frame::item(","), frame::item(std::string_view(r.comp[2], 4))});
  frame::write_statement(ctx, csv_unit, stmt::filtering_row, two,
                         {frame::item("Filtering,"), frame::item("None")});
  // The time, then each quantity once for each component.
  const auto heads = [](std::string_view frame::quantity::*field) {
    // The member pointer chooses which text of each quantity fills the row: the csv name for the
    // names row, the unit for the units row.
    return frame::csv_row(kind.begin_quantities(), kind.end_quantities(), field, 3);
  };
  frame::write_statement(ctx, csv_unit, stmt::names_row, one,
                         {frame::item(heads(&frame::quantity::csv))});
  frame::write_statement(ctx, csv_unit, stmt::units_row, one,
                         {frame::item(heads(&frame::quantity::unit))});

  // The step and the row count both come from the third component: a component with fewer samples
  // reads 0.0 past its end through column, and samples past that count are not written.
  const float dt = r.dt(2);
  // Each row holds the time and the three accelerations, each written in a field of width 12 with
  // 3 decimals.
  frame::write_rows<4>(ctx, csv_unit, stmt::data_rows, {frame::descriptor_kind::f, 12, 3}, r.nacl(2),
                       [dt, a = column(r.facl[0]), b = column(r.facl[1]),
                        c = column(r.facl[2])](long long j, float(&v)[4]) {
                         // The time comes from frame::sample_time, the rule that
                         // component_record::time uses.
                         v[0] = frame::sample_time(j, dt);
                         v[1] = a.at(j);
                         v[2] = b.at(j);
                         v[3] = c.at(j);
                       });
  ctx.units.close(csv_unit, stmt::close_csv);
}

}  // namespace volume1
