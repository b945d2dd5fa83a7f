// convert for Tresk3: a Volume-3 file to its CSV of three 106-line blocks.
#include "volume3/convert.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "frame/codec.h"
#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/units.h"
#include "volume3/reader.h"
#include "volume3/record.h"

namespace volume3 {

namespace {

constexpr int record_unit = 30;
constexpr int csv_unit = 40;

// 100 x damp in single precision, then the nearest whole number with halves
// away from zero. A value beyond the integer range takes the pattern the
// hardware conversion gives, which I5 shows as asterisks like any misfit.
std::int32_t percentage(float damp) {
  float product = static_cast<float>(100.0 * static_cast<double>(damp));
  float whole = std::round(product);
  if (!(std::fabs(whole) < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int32_t>(whole);
}

void write_block() {
  static const frame::layout thirty_three = frame::parse_layout("(33A)");
  static const frame::layout one = frame::parse_layout("(A)");
  static const frame::layout damping = frame::parse_layout("(A,15(A,I5),A)");
  static const frame::layout seventeen = frame::parse_layout("(17A)");
  const text_record& t = esv2a;
  const spectra_record& r = esv3a;

  frame::write_statement(csv_unit, 81, thirty_three,
                         {frame::item("Site"), frame::item(","),
                          frame::item(std::string_view(t.site, 4))});
  frame::write_statement(csv_unit, 82, thirty_three,
                         {frame::item("Component"), frame::item(","),
                          frame::item(std::string_view(t.comp, 4))});
  std::string filtering = "Filtering," + std::string(t.htext[11], text_length);
  frame::write_statement(csv_unit, 83, one, {frame::item(filtering)});

  frame::write_item items[32];
  std::size_t n = 0;
  items[n++] = frame::item("Damping %");
  for (int group = 0; group < 3; ++group)
    for (int m = 0; m < 5; ++m) {
      items[n++] = frame::item(",");
      items[n++] = frame::item(percentage(r.damp[m]));
    }
  items[n++] = frame::item(",na");
  frame::write_statement(csv_unit, 84, damping, items, n);

  n = 0;
  items[n++] = frame::item("Period,");
  for (int m = 0; m < 5; ++m) items[n++] = frame::item("Acceleration,");
  for (int m = 0; m < 5; ++m) items[n++] = frame::item("Velocity,");
  for (int m = 0; m < 5; ++m) items[n++] = frame::item("Displacement,");
  items[n++] = frame::item("FourierSp");
  frame::write_statement(csv_unit, 87, seventeen, items, n);
  n = 0;
  items[n++] = frame::item("s,");
  for (int m = 0; m < 5; ++m) items[n++] = frame::item("mm/s/s,");
  for (int m = 0; m < 5; ++m) items[n++] = frame::item("mm/s,");
  for (int m = 0; m < 5; ++m) items[n++] = frame::item("mm,");
  items[n++] = frame::item("mm/s");
  frame::write_statement(csv_unit, 88, seventeen, items, n);

  frame::write_rows(csv_unit, 91, {frame::descriptor_kind::e, 10, 3}, 17, max_periods,
                    [](long long row, float* v) {
                      const spectra_record& s = esv3a;
                      auto k = static_cast<std::size_t>(row);
                      v[0] = s.period[k];
                      for (int m = 0; m < 5; ++m) {
                        v[1 + m] = s.sacc[m][k];
                        v[6 + m] = s.svel[m][k];
                        v[11 + m] = s.sdsp[m][k];
                      }
                      v[16] = s.fsp[k];
                    });
}

}  // namespace

void convert() {
  frame::routine here("_convert_");
  std::string input = frame::stem_file_name(40, ".v3a");
  std::string output = frame::stem_file_name(50, "_V3A.csv");
  frame::open_unit(record_unit, input, frame::open_status::none, frame::direction::read, 73);
  frame::open_unit(csv_unit, output, frame::open_status::none, frame::direction::write, 74);
  for (int component = 0; component < 3; ++component) {
    here.calls(78);
    esin3a(record_unit);
    write_block();
  }
  frame::close_unit(record_unit, 99);
  frame::close_unit(csv_unit, 100);
}

}  // namespace volume3
