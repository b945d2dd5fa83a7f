// convert for Tresk2: a Volume-2 file to its CSV of time and nine series.
#include "volume2/convert.h"

#include <string>

#include "frame/codec.h"
#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/units.h"
#include "volume1/record.h"
#include "volume2/reader.h"

namespace volume2 {

namespace {
constexpr int record_unit = 40;
constexpr int csv_unit = 41;
}  // namespace

void convert() {
  static const frame::layout eighteen = frame::parse_layout("(18A)");
  static const frame::layout one = frame::parse_layout("(A)");
  frame::routine here("_convert_");
  volume1::component_record& r = volume1::esv2c;

  std::string input = frame::stem_file_name(50, ".v2a");
  frame::open_unit(record_unit, input, frame::open_status::none, frame::direction::read, 81);
  here.calls(82);
  esin2c(record_unit);
  frame::close_unit(record_unit, 83);

  std::string output = frame::stem_file_name(54, "_V2A.csv");
  frame::open_unit(csv_unit, output, frame::open_status::none, frame::direction::write, 97);

  frame::write_item row[18];
  const frame::write_item comma = frame::item(",");
  std::string_view site(r.site, 4);
  row[0] = frame::item("Site,");
  for (int k = 0; k < 9; ++k) {
    row[1 + 2 * k] = frame::item(site);
    if (k < 8) row[2 + 2 * k] = comma;
  }
  frame::write_statement(csv_unit, 100, eighteen, row, 18);
  row[0] = frame::item("Component,");
  for (int k = 0; k < 9; ++k) {
    row[1 + 2 * k] = frame::item(std::string_view(r.comp[k % 3], 4));
    if (k < 8) row[2 + 2 * k] = comma;
  }
  frame::write_statement(csv_unit, 104, eighteen, row, 18);
  std::string filtering = "Filtering," + std::string(r.htext[0][11], volume1::text_length);
  frame::write_statement(csv_unit, 108, one, {frame::item(filtering)});
  frame::write_statement(
      csv_unit, 110, one,
      {frame::item("Time,Acceleration,Acceleration,Acceleration,Velocity,Velocity,Velocity,"
                   "Displacement,Displacement,Displacement")});
  frame::write_statement(csv_unit, 114, one,
                         {frame::item("s,mm/s/s,mm/s/s,mm/s/s,mm/s,mm/s,mm/s,mm,mm,mm")});

  const float dt = r.dt(2);
  frame::write_rows(csv_unit, 117, {frame::descriptor_kind::f, 12, 3}, 10, r.nacl(2),
                    [dt](long long j, float* v) {
                      const volume1::component_record& c = volume1::esv2c;
                      v[0] = volume1::sample_time(j, dt);
                      for (int i = 0; i < 3; ++i) {
                        v[1 + i] = volume1::at(c.facl[i], j);
                        v[4 + i] = volume1::at(c.fvel[i], j);
                        v[7 + i] = volume1::at(c.fdsp[i], j);
                      }
                    });
  frame::close_unit(csv_unit, 122);
  r.release_stores();
}

}  // namespace volume2
