// The programs as a library: runs in contexts of their own, and a record's values, picture and
// summary for a caller in the same process.
#include "programs/library.h"

#include <utility>

#include "frame/codec.h"
#include "frame/console.h"
#include "frame/context.h"
#include "frame/driver.h"
#include "frame/platform.h"
#include "frame/time_axis.h"
#include "programs/programs.h"
#include "programs/view_records.h"
#include "viewer/pictures.h"
#include "viewer/components.h"
#include "viewer/summary.h"
#include "volume3/convert.h"

namespace programs::library {

namespace {

// A run's streams kept as text: each call has its own, so runs on several threads never meet.
class text_sink final : public frame::io_sink {
 public:
  void write_stdout(std::string_view bytes) override { out.append(bytes); }
  void write_stderr(std::string_view bytes) override { err.append(bytes); }
  void write_console_window(std::string_view bytes) override { err.append(bytes); }
  bool stdout_is_terminal() const override { return false; }
  bool clear_console(int*) override { return true; }  // text is never cleared

  std::string out;
  std::string err;
};

read_result taken(collect_steps& steps, int status) {
  read_result r;
  r.status = status;
  r.files = std::move(steps.files);
  r.run_failed = std::move(steps.run_failed);
  return r;
}

std::vector<std::string_view> lines(const char (*text)[80], std::size_t count) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < count; ++i) out.emplace_back(text[i], 80);
  return out;
}

named_view row(std::string_view field, const quantity& q, const float* data, std::size_t n) {
  return {field, &q, data, 1, n, n, false};
}

// `corrected`: only corrected motion has velocities and displacements.
std::array<component_view, 3> motion_views(const volume1::component_record& m, bool corrected) {
  static_assert(volume1::text_length == 80 && volume1::components == 3);
  std::array<component_view, 3> out;
  for (int i = 0; i < 3; ++i) {
    component_view& c = out[static_cast<std::size_t>(i)];
    c.name = std::string_view(m.comp[i], 4);
    c.site = std::string_view(m.site, 4);
    c.texts = lines(m.htext[i], volume1::text_lines);
    c.ints = m.hint[i];
    c.int_count = volume1::integer_fields;
    c.reals = m.hreal[i];
    c.real_count = volume1::real_fields;
    c.dt = m.dt(i);
    c.values.push_back(row("acceleration", quantities::acceleration, m.facl[i].data(), m.facl[i].size()));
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
    const volume3::text_record& t = f.esv2a[i];
    const volume3::spectra_record& s = f.esv3a[i];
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

read_result read_named(const kind_traits& kind, const std::string& path) {
  text_sink sink;
  frame::run_context ctx(sink);
  const frame::program p = collect_program(&kind, frame::failure_policy::stop_at_first);
  collect_steps steps(path);
  frame::file_job job;
  job.kind = kind.facts;
  const int status = frame::run_one(p, steps, ctx, job);
  return taken(steps, status);
}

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
  if (p == nullptr) return std::nullopt;
  text_sink sink;
  run_result r;
  {
    frame::run_context ctx(sink, folder, cancel);
    r.status = frame::run(*p, ctx);
  }
  r.out.swap(sink.out);
  r.err.swap(sink.err);
  return r;
}

horizontal_roles horizontals(const std::array<std::string, 3>& names) {
  const viewer::horizontal_pair p = viewer::horizontals_of(names);
  horizontal_roles out;
  out.found = p.found;
  if (!p.found) {
    out.why = p.why;
    return out;
  }
  out.first = static_cast<int>(p.first);
  out.second = static_cast<int>(p.second);
  if (p.vertical) out.vertical = static_cast<int>(*p.vertical);
  return out;
}

void keep_memory_for_reads() { frame::platform::keep_memory_for_reads(); }

std::array<component_view, 3> components_of(const record_value& r) {
  return std::visit(
      visitor{[](const raw_motion& m) { return motion_views(m.record, false); },
              [](const corrected_motion& m) { return motion_views(m.record, true); },
              [](const response_spectra& s) { return spectra_views(s.file); }},
      r.shape);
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
        x.record.file = file;
        return viewer::summarize(x);
      },
      m);
}

summary_table table_of(const std::vector<viewer::summary_row>& rows) {
  summary_table out;
  const std::vector<viewer::placed_column> columns = viewer::placed_columns();
  for (const viewer::placed_column& c : columns)
    out.columns.push_back({c.name, std::string(c.column->unit),
                           c.column->format == viewer::cell_format::text});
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

std::string picture(const record_value& r) { return picture_of(measured_of(r)); }

summary_table summary(const std::vector<summary_item>& items) {
  std::vector<viewer::summary_row> rows;
  for (const summary_item& i : items) {
    if (i.record == nullptr) {
      const kind_traits* k = traits_of_volume(i.volume);
      rows.push_back(viewer::failed_summary(
          i.file, k != nullptr ? viewed(*k) : viewer::kind_facts{}, i.status, i.problem));
      continue;
    }
    measured_record m = measured_of(*i.record);
    std::vector<viewer::summary_row> more = rows_of(m, i.file);
    rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
  }
  return table_of(rows);
}

display_parts display(const record_value& r, const std::string& file) {
  measured_record m = measured_of(r);
  return {picture_of(m), table_of(rows_of(m, file))};
}

void time_axis(float* out, std::size_t count, float dt) {
  for (std::size_t j = 0; j < count; ++j) out[j] = frame::sample_time(static_cast<long long>(j), dt);
}

std::int32_t damping_percent(float damping) { return volume3::damping_percentage(damping); }

std::string csv_rows(const float* values, std::size_t rows, std::size_t cols, char kind, int w,
                     int d) {
  const frame::real_field field{kind == 'f' ? frame::descriptor_kind::f : frame::descriptor_kind::e,
                                w, d};
  const auto width = static_cast<std::size_t>(w);
  std::string out;
  out.reserve(rows * (cols * (width + 1) + 1));
  char text[64];
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      frame::format_real(text, field, values[r * cols + c]);
      if (c > 0) out += ',';
      out.append(text, width);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace programs::library
