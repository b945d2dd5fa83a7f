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

constexpr int record_unit = kind.record_unit;
constexpr int csv_unit = kind.csv_unit;

// convert's statements, as its traceback prints them.
namespace stmt {
constexpr int open_record = 73;
constexpr int open_csv = 74;
constexpr int read_component = 78;
constexpr int site_row = 81;
constexpr int component_row = 82;
constexpr int filtering_row = 83;
constexpr int damping_row = 84;
constexpr int names_row = 87;
constexpr int units_row = 88;
constexpr int data_rows = 91;
constexpr int close_record = 99;
constexpr int close_csv = 100;
}  // namespace stmt

void write_block(frame::run_context& ctx, const text_record& t, const spectra_record& r) {
  static const frame::layout thirty_three = frame::parse_layout("(33A)");
  static const frame::layout one = frame::parse_layout("(A)");
  static const frame::layout damping = frame::parse_layout("(A,15(A,I5),A)");
  static const frame::layout seventeen = frame::parse_layout("(17A)");

  frame::write_statement(
      ctx, csv_unit, stmt::site_row, thirty_three,
      {frame::item("Site"), frame::item(","), frame::item(std::string_view(t.site, 4))});
  frame::write_statement(
      ctx, csv_unit, stmt::component_row, thirty_three,
      {frame::item("Component"), frame::item(","), frame::item(std::string_view(t.comp, 4))});
  std::string filtering = "Filtering," + std::string(t.htext[11], text_length);
  frame::write_statement(ctx, csv_unit, stmt::filtering_row, one, {frame::item(filtering)});

  // Five dampings in each of the three groups of spectra.
  frame::item_list<32> damping_items;
  damping_items << frame::item("Damping %");
  for (int group = 0; group < 3; ++group)
    for (int m = 0; m < 5; ++m)
      damping_items << frame::item(",") << frame::item(damping_percentage(r.damp[m]));
  damping_items << frame::item(",na");
  frame::write_statement(ctx, csv_unit, stmt::damping_row, damping, damping_items);

  // Period, five spectra of each kind, and the Fourier spectrum.
  auto seventeen_names = [](const char* period, const char* acceleration, const char* velocity,
                            const char* displacement, const char* fourier) {
    frame::item_list<17> names;
    names << frame::item(period);
    for (int m = 0; m < 5; ++m) names << frame::item(acceleration);
    for (int m = 0; m < 5; ++m) names << frame::item(velocity);
    for (int m = 0; m < 5; ++m) names << frame::item(displacement);
    names << frame::item(fourier);
    return names;
  };
  frame::write_statement(
      ctx, csv_unit, stmt::names_row, seventeen,
      seventeen_names("Period,", "Acceleration,", "Velocity,", "Displacement,", "FourierSp"));
  frame::write_statement(ctx, csv_unit, stmt::units_row, seventeen,
                         seventeen_names("s,", "mm/s/s,", "mm/s,", "mm,", "mm/s"));

  frame::write_rows<17>(ctx, csv_unit, stmt::data_rows, {frame::descriptor_kind::e, 10, 3}, max_periods,
                        [&s = r](long long row, float(&v)[17]) {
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

// 100 x damp in single precision, then the nearest whole number with halves
// away from zero. A value beyond the integer range takes the pattern the
// hardware conversion gives, which I5 shows as asterisks like any misfit.
std::int32_t damping_percentage(float damp) {
  float product = static_cast<float>(100.0 * static_cast<double>(damp));
  float whole = std::round(product);
  if (!(std::fabs(whole) < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int32_t>(whole);
}

void convert(frame::run_context& ctx, const frame::file_job& job, carried_records& carried) {
  frame::routine here(ctx.calls, "_convert_");
  // Read a section at a time, each block written as it is read: after a failure the CSV file
  // holds exactly the blocks read before it.
  ctx.units.open(record_unit, job.record_name(), frame::open_status::none, frame::direction::read,
                 stmt::open_record);
  ctx.units.open(csv_unit, job.csv_name(), frame::open_status::none, frame::direction::write,
                 stmt::open_csv);
  for (int component = 0; component < 3; ++component) {
    here.calls(stmt::read_component);
    esin3a(ctx, record_unit, carried.esv2a, carried.esv3a);
    write_block(ctx, carried.esv2a, carried.esv3a);
  }
  ctx.units.close(record_unit, stmt::close_record);
  ctx.units.close(csv_unit, stmt::close_csv);
}

}  // namespace volume3
