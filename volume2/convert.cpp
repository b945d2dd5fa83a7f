// convert for Tresk2: a Volume-2 file to its CSV of time and nine series.
#include "volume2/convert.h"

#include <string>

#include "frame/codec.h"
#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/time_axis.h"
#include "frame/units.h"
#include "volume1/record.h"
#include "volume2/reader.h"

namespace volume2 {

namespace {
constexpr int record_unit = kind.record_unit;
constexpr int csv_unit = kind.csv_unit;

// convert's statements, as its traceback prints them.
namespace stmt {
constexpr int open_record = 81;
constexpr int read_record = 82;
constexpr int close_record = 83;
constexpr int open_csv = 97;
constexpr int site_row = 100;
constexpr int component_row = 104;
constexpr int filtering_row = 108;
constexpr int names_row = 110;
constexpr int units_row = 114;
constexpr int data_rows = 117;
constexpr int close_csv = 122;
}  // namespace stmt
}  // namespace

void convert(frame::run_context& ctx, const frame::file_job& job) {
  static const frame::layout eighteen = frame::parse_layout("(18A)");
  static const frame::layout one = frame::parse_layout("(A)");
  frame::routine here(ctx.calls, "_convert_");
  // Read whole before the CSV file is opened; its stores go back to the run's blocks at the end.
  volume1::component_record r(&ctx.blocks);

  frame::read_file(ctx, &here, record_unit, job.record_name(), frame::open_status::none,
                   {stmt::open_record, stmt::read_record, stmt::close_record},
                   [&](int unit) { esin2c(ctx, unit, r); });

  ctx.units.open(csv_unit, job.csv_name(), frame::open_status::none, frame::direction::write,
                 stmt::open_csv);

  // The name of each of the nine series, commas between.
  auto nine = [&](std::string_view head, bool site) {
    frame::item_list<18> row;
    row << frame::item(head);
    for (int k = 0; k < 9; ++k) {
      if (k > 0) row << frame::item(",");
      row << frame::item(site ? std::string_view(r.site, 4) : std::string_view(r.comp[k % 3], 4));
    }
    return row;
  };
  frame::write_statement(ctx, csv_unit, stmt::site_row, eighteen, nine("Site,", true));
  frame::write_statement(ctx, csv_unit, stmt::component_row, eighteen, nine("Component,", false));
  std::string filtering = "Filtering," + std::string(r.htext[0][11], volume1::text_length);
  frame::write_statement(ctx, csv_unit, stmt::filtering_row, one, {frame::item(filtering)});
  // The time, then each quantity once for each component.
  const auto heads = [](std::string_view frame::quantity::*field) {
    return frame::csv_row(kind.begin_quantities(), kind.end_quantities(), field, 3);
  };
  frame::write_statement(ctx, csv_unit, stmt::names_row, one,
                         {frame::item(heads(&frame::quantity::csv))});
  frame::write_statement(ctx, csv_unit, stmt::units_row, one,
                         {frame::item(heads(&frame::quantity::unit))});

  const float dt = r.dt(2);
  // The nine columns' stores, held by value: the row loop then keeps them in registers.
  volume1::column cols[9];
  for (int i = 0; i < 3; ++i) {
    cols[i] = volume1::column(r.facl[i]);
    cols[3 + i] = volume1::column(r.fvel[i]);
    cols[6 + i] = volume1::column(r.fdsp[i]);
  }
  frame::write_rows<10>(ctx, csv_unit, stmt::data_rows, {frame::descriptor_kind::f, 12, 3}, r.nacl(2),
                        [dt, cols](long long j, float(&v)[10]) {
                          v[0] = frame::sample_time(j, dt);
                          for (int k = 0; k < 9; ++k) v[1 + k] = cols[k].at(j);
                        });
  ctx.units.close(csv_unit, stmt::close_csv);
}

}  // namespace volume2
