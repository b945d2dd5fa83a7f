// The programs as a library: runs in contexts of their own, and a record's values, picture and
// summary for a caller in the same process.
#include "programs/library.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "frame/codec.h"
#include "frame/console.h"
#include "frame/context.h"
#include "frame/driver.h"
#include "frame/platform.h"
#include "frame/time_axis.h"
#include "programs/programs.h"
#include "programs/view_records.h"
#include "viewer/components.h"
#include "viewer/pictures.h"
#include "viewer/summary.h"
#include "viewer/tables.h"
#include "volume3/convert.h"

namespace programs::library {

namespace {

// A run's streams kept as text: each call has its own, so runs on several threads never meet.
class text_sink final : public frame::io_sink {
 public:
  // Each stream is appended to, so everything a run writes stays in order within out or err.
  void write_stdout(std::string_view bytes) override { out.append(bytes); }
  void write_stderr(std::string_view bytes) override { err.append(bytes); }
  // Text meant for a console window goes to err, beside the standard-error text.
  void write_console_window(std::string_view bytes) override { err.append(bytes); }
  // These text streams are never a terminal, whatever the real process has.
  bool stdout_is_terminal() const override { return false; }
  // Reports success and leaves its argument untouched.
  bool clear_console(int*) override { return true; }  // text is never cleared

  std::string out;
  std::string err;
};

// Moves the files and the run failure out of the steps, which keep only moved-from values
// afterwards, so this is called once, after the run.
read_result taken(collect_steps& steps, int status) {
  read_result r;
  r.status = status;
  r.files = std::move(steps.files);
  r.run_failed = std::move(steps.run_failed);
  return r;
}

// Each view is the full 80 characters of a fixed-width line, blanks included, and points into the
// record's own arrays. The views are valid only while that record lives.
std::vector<std::string_view> lines(const char (*text)[80], std::size_t count) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < count; ++i) out.emplace_back(text[i], 80);
  return out;
}

// A single row of n values. The spectra tables below fill the same fields with their damping and
// period counts.
named_view row(std::string_view field, const quantity& q, const float* data, std::size_t n) {
  return {field, &q, data, 1, n, n, false};
}

// `corrected`: only corrected motion has velocities and displacements.
std::array<component_view, 3> motion_views(const volume1::component_record& m, bool corrected) {
  // The 80-character line views and the three-component loop depend on these sizes. If they
  // changed, the build would stop here rather than read past a line.
  static_assert(volume1::text_length == 80 && volume1::components == 3);
  std::array<component_view, 3> out;
  for (int i = 0; i < 3; ++i) {
    component_view& c = out[static_cast<std::size_t>(i)];
    // Name and site are fixed four-character fields taken untrimmed.
    c.name = std::string_view(m.comp[i], 4);
    c.site = std::string_view(m.site, 4);
    c.texts = lines(m.htext[i], volume1::text_lines);
    c.ints = m.hint[i];
    c.int_count = volume1::integer_fields;
    c.reals = m.hreal[i];
    c.real_count = volume1::real_fields;
    c.dt = m.dt(i);
    c.values.push_back(
        row("acceleration", quantities::acceleration, m.facl[i].data(), m.facl[i].size()));
    // A raw record still holds velocity and displacement stores, but they are not shown; only
    // corrected motion lists them.
    if (corrected) {
      c.values.push_back(row("velocity", quantities::velocity, m.fvel[i].data(), m.fvel[i].size()));
      c.values.push_back(
          row("displacement", quantities::displacement, m.fdsp[i].data(), m.fdsp[i].size()));
    }
  }
  return out;
}

// Of each section only the entries it read itself.
std::array<component_view, 3> spectra_views(const volume3::spectra_file& f) {
  static_assert(volume3::text_length == 80);
  std::array<component_view, 3> out;
  for (std::size_t i = 0; i < 3; ++i) {
    // Each component has a text section (esv2a) and a spectra section (esv3a) at the same index.
    const volume3::text_record& t = f.esv2a[i];
    const volume3::spectra_record& s = f.esv3a[i];
    // The counts the section read. Only these many entries are exposed, not the declared maxima.
    const std::size_t ndamp = s.dampings(), nper = s.periods();
    component_view& c = out[i];
    c.name = std::string_view(t.comp, 4);
    c.site = std::string_view(t.site, 4);
    c.texts = lines(t.htext, volume3::text_lines);
    c.ints = t.hint;
    c.int_count = volume3::integer_fields;
    c.reals = t.hreal;
    c.real_count = volume3::real_fields;
    auto table = [&](std::string_view field, const quantity& q, const float* data) {
      // Tables are stored as rows of volume3::max_periods floats whatever nper is. A row's nper
      // values are followed by unused slots up to that length, which is why the row length is
      // passed beside nper.
      return named_view{field, &q, data, ndamp, nper, volume3::max_periods, true};
    };
    c.values = {row("dampings", quantities::damping, s.damp, ndamp),
                row("periods", quantities::period, s.period, nper),
                table("sa", quantities::sa, &s.sacc[0][0]),
                table("sv", quantities::sv, &s.svel[0][0]),
                table("sd", quantities::sd, &s.sdsp[0][0]),
                row("fourier", quantities::fourier, s.fsp, nper)};
  }
  return out;
}

}  // namespace

// The path is read as given, whatever stem the job carries. A missing file makes collect_steps
// write its plain no-such-file message.
read_result read_named(const kind_traits& kind, const std::string& path) {
  text_sink sink;
  frame::run_context ctx(sink);
  // Stop at first: there is just one file, so its first failure ends the run.
  const frame::program p = collect_program(&kind, frame::failure_policy::stop_at_first);
  collect_steps steps(path);
  frame::file_job job;
  job.kind = kind.facts;
  const int status = frame::run_one(p, steps, ctx, job);
  return taken(steps, status);
}

// go_on lets the run continue past a failed file, so every listed file gets either a record or its
// failure. cancel is passed to the context.
read_result read_listed(const kind_traits* kind, const std::string& folder, bool go_on,
                        const std::atomic<bool>* cancel) {
  text_sink sink;
  frame::run_context ctx(sink, folder, cancel);
  const frame::program p = collect_program(
      kind, go_on ? frame::failure_policy::go_on : frame::failure_policy::stop_at_first);
  collect_steps steps;
  const int status = frame::run(p, steps, ctx);
  return taken(steps, status);
}

std::optional<run_result> run_program(std::string_view name, const std::string& folder,
                                      const std::atomic<bool>* cancel) {
  const frame::main_program* p = by_name(name);
  // An unknown name is told apart from a failed run, which still returns statuses and texts.
  if (p == nullptr) return std::nullopt;
  text_sink sink;
  run_result r;
  {
    // The braces end the context before the streams are taken, so the texts are swapped out only
    // after it is gone.
    frame::run_context ctx(sink, folder, cancel);
    r.status = frame::run(*p, ctx);
  }
  // Swapping leaves the sink empty instead of copying its text.
  r.out.swap(sink.out);
  r.err.swap(sink.err);
  return r;
}

horizontal_roles horizontals(const std::array<std::string, 3>& names) {
  const viewer::horizontal_pair p = viewer::horizontals_of(names);
  horizontal_roles out;
  out.found = p.found;
  // When no pair is found, only the reason is filled in; first, second and vertical keep their
  // defaults.
  if (!p.found) {
    out.why = p.why;
    return out;
  }
  out.first = static_cast<int>(p.first);
  out.second = static_cast<int>(p.second);
  // vertical is set only when the pair has a vertical component.
  if (p.vertical) out.vertical = static_cast<int>(*p.vertical);
  return out;
}

void keep_memory_for_reads() { frame::platform::keep_memory_for_reads(); }

// The views point into r's arrays and do not own them, so r must outlive them.
std::array<component_view, 3> components_of(const record_value& r) {
  return std::visit(visitor{[](const raw_motion& m) { return motion_views(m.record, false); },
                            [](const corrected_motion& m) { return motion_views(m.record, true); },
                            [](const response_spectra& s) { return spectra_views(s.file); }},
                    r.shape);
}

namespace {

[[noreturn]] void not_of_a_record(const std::string& what) {
  // Every refusal of given data is an invalid_argument whose text begins "no record has".
  throw std::invalid_argument("no record has " + what);
}

// The header of one component: its text lines and fields, of the sizes the kind's record holds.
template <std::size_t lines, std::size_t ints, std::size_t reals>
void put_header(const given_component& c, char (&text)[lines][80], std::int32_t (&hint)[ints],
                float (&hreal)[reals]) {
  // All three sizes must equal the record's fixed ones exactly, because the copies below take
  // exactly ints and reals values.
  if (c.texts.size() != lines || c.int_count != ints || c.real_count != reals)
    not_of_a_record(std::to_string(c.texts.size()) + " text lines, " + std::to_string(c.int_count) +
                    " integer and " + std::to_string(c.real_count) + " real fields");
  for (std::size_t l = 0; l < lines; ++l) {
    // Each line must be exactly 80 characters; a shorter one is refused, not padded.
    if (c.texts[l].size() != 80) not_of_a_record("a text line not of 80 characters");
    std::memcpy(text[l], c.texts[l].data(), 80);
  }
  std::copy(c.ints, c.ints + ints, hint);
  std::copy(c.reals, c.reals + reals, hreal);
}

// The values the kind holds, by the field components_of names them: a field the kind lacks (by
// the kind table) is refused, so a Volume-1 record never takes velocities.
const given_values* given(const kind_traits& kind, const given_component& c, std::string_view field,
                          std::string_view key) {
  bool holds = false;
  // Checks whether the kind lists a quantity with this key. For motion the key is the field name
  // itself.
  for (auto q = kind.begin_quantities(); q != kind.end_quantities(); ++q) holds |= (*q)->key == key;
  const given_values* found = nullptr;
  for (const given_values& v : c.values)
    if (v.field == field) found = &v;
  // A field that is absent returns null and leaves its store as made. A field the kind lacks is
  // refused only when it is given.
  if (found != nullptr && !holds)
    not_of_a_record("a " + std::string(kind.title) + " component with " + std::string(field));
  return found;
}

void put_motion(const kind_traits& kind, const std::array<given_component, 3>& in,
                volume1::component_record& m) {
  for (std::size_t i = 0; i < 3; ++i) {
    const given_component& c = in[i];
    put_header(c, m.htext[i], m.hint[i], m.hreal[i]);
    const std::pair<std::string_view, frame::series*> stores[] = {
        {"acceleration", &m.facl[i]}, {"velocity", &m.fvel[i]}, {"displacement", &m.fdsp[i]}};
    for (const auto& [field, store] : stores)
      if (const given_values* v = given(kind, c, field, field))
        store->assign(v->data, v->data + v->rows * v->cols);
  }
  m.take_names();
}

void put_spectra(const kind_traits& kind, const std::array<given_component, 3>& in,
                 volume3::spectra_file& f) {
  for (std::size_t i = 0; i < 3; ++i) {
    const given_component& c = in[i];
    volume3::text_record& t = f.esv2a[i];
    volume3::spectra_record& s = f.esv3a[i];
    put_header(c, t.htext, t.hint, t.hreal);
    // Where the reader takes them (volume3/reader.cpp).
    std::memcpy(t.site, &t.htext[1][5], 4);
    std::memcpy(t.comp, &t.htext[12][10], 4);
    const given_values* damp = given(kind, c, "dampings", "damping");
    const given_values* per = given(kind, c, "periods", "period");
    // Missing dampings or periods give a count of zero, which then requires every table to be
    // empty.
    const std::size_t ndamp = damp ? damp->cols : 0, nper = per ? per->cols : 0;
    // Checked before the counts are narrowed to int32 and before copying into the fixed arrays, so
    // oversized input is refused and never written.
    if (ndamp > volume3::max_dampings || nper > volume3::max_periods)
      not_of_a_record("a Volume-3 section of " + std::to_string(ndamp) + " dampings and " +
                      std::to_string(nper) + " periods");
    s.ndamp = static_cast<std::int32_t>(ndamp);
    s.nper = static_cast<std::int32_t>(nper);
    if (damp) std::copy(damp->data, damp->data + ndamp, s.damp);
    if (per) std::copy(per->data, per->data + nper, s.period);
    const std::pair<std::string_view, float(*)[volume3::max_periods]> tables[] = {
        {"sa", s.sacc}, {"sv", s.svel}, {"sd", s.sdsp}};
    for (const auto& [field, table] : tables) {
      const given_values* v = given(kind, c, field, field);
      if (v == nullptr) continue;
      // With 3 dampings and 10 periods, a table must come as 3 rows of 10; row d is copied from
      // data + d*10 into table[d].
      if (v->rows != ndamp || v->cols != nper)
        not_of_a_record("a table of " + std::string(field) + " not of its dampings by periods");
      for (std::size_t d = 0; d < ndamp; ++d)
        std::copy(v->data + d * nper, v->data + (d + 1) * nper, table[d]);
    }
    if (const given_values* v = given(kind, c, "fourier", "fourier")) {
      // The Fourier spectrum is one value per period, so only its cols are checked.
      if (v->cols != nper) not_of_a_record("a Fourier spectrum not at its periods");
      std::copy(v->data, v->data + nper, s.fsp);
    }
  }
}

}  // namespace

std::unique_ptr<record_value> rebuilt(const kind_traits& kind, std::string path,
                                      const std::array<given_component, 3>& components) {
  // Plain blocks: the record outlives any run.
  auto r = std::make_unique<record_value>(kind);
  r->path = std::move(path);
  std::visit(visitor{[&](raw_motion& m) { put_motion(kind, components, m.record); },
                     [&](corrected_motion& m) { put_motion(kind, components, m.record); },
                     [&](response_spectra& s) { put_spectra(kind, components, s.file); }},
             r->shape);
  return r;
}

namespace {

std::string picture_of(const measured_record& m) {
  return std::visit(
      visitor{[](const viewer::measured_motion& x) { return viewer::motion_svg(x); },
              [](const viewer::measured_spectra& x) { return viewer::spectra_svg(x); }},
      m);
}

// A record's summary rows, under `file`.
std::vector<viewer::summary_row> rows_of(measured_record& m, const std::string& file) {
  return std::visit(
      [&](auto& x) {
        // Sets the file name in the measured record itself, which is why m is taken by non-const
        // reference.
        x.record.file = file;
        return viewer::summarize(x);
      },
      m);
}

summary_table table_of(const std::vector<viewer::summary_row>& rows) {
  summary_table out;
  // The columns are placed once, and every row's cells follow this same order.
  const std::vector<viewer::placed_column> columns = viewer::placed_columns();
  for (const viewer::placed_column& c : columns)
    out.columns.push_back(
        {c.name, std::string(c.column->unit), c.column->format == viewer::cell_format::text});
  for (const viewer::summary_row& r : rows) {
    std::vector<summary_cell>& cells = out.rows.emplace_back();
    for (const viewer::placed_column& c : columns) {
      viewer::cell v = c.of(r);
      cells.push_back({std::move(v.text), v.number});
    }
  }
  return out;
}

}  // namespace

std::string name_text(std::string_view bytes) { return frame::platform::name_text(bytes); }

std::string picture(const record_value& r) { return picture_of(measured_of(r)); }

summary_table summary(const std::vector<summary_item>& items) {
  std::vector<viewer::summary_row> rows;
  for (const summary_item& i : items) {
    if (i.record == nullptr) {
      // A failed file has no record, so its kind comes from the volume number. An unknown volume
      // gives default kind facts.
      const kind_traits* k = traits_of_volume(i.volume);
      rows.push_back(viewer::failed_summary(
          i.file, k != nullptr ? viewed(*k) : viewer::kind_facts{}, i.status, i.problem));
      continue;
    }
    measured_record m = measured_of(*i.record);
    // One record can give several summary rows, and they are appended in the order summarize
    // returns them.
    std::vector<viewer::summary_row> more = rows_of(m, i.file);
    rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
  }
  return table_of(rows);
}

tidy_tables tables(const std::vector<summary_item>& items) {
  tidy_tables out;
  for (const summary_item& i : items) {
    if (i.record == nullptr) continue;
    measured_record m = measured_of(*i.record);
    // Measured spectra records give neither table and are skipped.
    auto* x = std::get_if<viewer::measured_motion>(&m);
    if (x == nullptr) continue;  // the tables are of corrected motion alone
    x->record.file = i.file;
    for (viewer::spectrum_row& r : viewer::spectra_rows(*x))
      out.spectra.push_back(
          {std::move(r.file), std::move(r.component), r.damping, r.period, r.psa, r.usable});
    for (viewer::fourier_row& r : viewer::fourier_rows(*x))
      out.fourier.push_back({std::move(r.file), std::move(r.component), std::nullopt, r.frequency,
                             r.amplitude, r.usable});
  }
  return out;
}

display_parts display(const record_value& r, const std::string& file) {
  // The record is measured once, and both the picture and the summary come from that one
  // measurement.
  measured_record m = measured_of(r);
  return {picture_of(m), table_of(rows_of(m, file))};
}

void time_axis(float* out, std::size_t count, float dt) {
  // Each time comes from frame::sample_time with the index j and dt.
  for (std::size_t j = 0; j < count; ++j)
    out[j] = frame::sample_time(static_cast<long long>(j), dt);
}

std::int32_t damping_percent(float damping) { return volume3::damping_percentage(damping); }

std::string csv_rows(const float* values, std::size_t rows, std::size_t cols, char kind, int w,
                     int d) {
  // 'f' selects the F descriptor; every other letter gives E.
  const frame::real_field field{kind == 'f' ? frame::descriptor_kind::f : frame::descriptor_kind::e,
                                w, d};
  const auto width = static_cast<std::size_t>(w);
  std::string out;
  // Each row is cols fields of w characters, cols - 1 commas and CR LF, which is exactly cols * (w
  // + 1) + 1. For 3 columns of width 10 that is 34 characters.
  out.reserve(rows * (cols * (width + 1) + 1));
  char text[64];
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      // values is read row by row: the entry at row r, column c is values[r * cols + c].
      frame::format_real(text, field, values[r * cols + c]);
      if (c > 0) out += ',';
      // Exactly w characters of the formatted text are appended, so every field has the same
      // width.
      out.append(text, width);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace programs::library
