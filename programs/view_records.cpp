// Readers' records to the viewer's.
#include "programs/view_records.h"

#include <algorithm>
#include <utility>

#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "programs/library.h"
#include "volume1/record.h"
#include "volume3/record.h"

namespace programs {

namespace {}  // namespace

namespace {

// Pairs the field's data pointer with its column count, so the samples point into the record's
// store and are not copied; for a table this covers only its first row.
viewer::samples view(const library::named_view& v) { return {v.data, v.cols}; }

// The component's values of that field, if it has them.
const library::named_view* field(const library::component_view& c, std::string_view name) {
  // The first field with a matching name wins, so a later duplicate name is never seen.
  for (const library::named_view& v : c.values)
    if (v.field == name) return &v;
  // Callers treat null as "field absent" and leave the matching member at its default.
  return nullptr;
}

std::vector<float> copied(const library::named_view* v) {
  // A missing field becomes an empty vector rather than an error.
  return v != nullptr ? std::vector<float>(v->data, v->data + v->cols) : std::vector<float>();
}

std::vector<std::vector<float>> copied_table(const library::named_view* v) {
  std::vector<std::vector<float>> out;
  if (v == nullptr) return out;
  // Row k begins `row_stride` floats after row k-1 but keeps only `cols` of them. For example,
  // with rows 2, cols 3 and row_stride 5, the rows are data[0..3) and data[5..8).
  for (std::size_t k = 0; k < v->rows; ++k) {
    const float* row = v->data + k * v->row_stride;
    out.emplace_back(row, row + v->cols);
  }
  return out;
}

// The samples stay views, so the returned record is valid only while `value` lives. Site and
// header come from component 0 alone.
viewer::motion_record motion_of(const record_value& value,
                                const std::array<library::component_view, 3>& views) {
  viewer::motion_record m;
  m.kind = viewed(*value.kind);
  m.file = value.path;
  m.site.assign(views[0].site);
  for (std::string_view line : views[0].texts) m.header.emplace_back(line);
  for (std::size_t i = 0; i < views.size(); ++i) {
    viewer::motion_component& c = m.comp[i];
    c.name.assign(views[i].name);
    // A component with no time step gets dt 0.
    c.dt = static_cast<double>(views[i].dt.value_or(0.0f));
    // Fields a component lacks leave acc, vel or dsp at their defaults.
    if (const library::named_view* v = field(views[i], "acceleration")) c.acc = view(*v);
    if (const library::named_view* v = field(views[i], "velocity")) c.vel = view(*v);
    if (const library::named_view* v = field(views[i], "displacement")) c.dsp = view(*v);
  }
  return m;
}

// The viewer keeps copies: a Volume-3 reader overwrites its sections with the next.
viewer::spectra_record spectra_of(const record_value& value,
                                  const std::array<library::component_view, 3>& views) {
  viewer::spectra_record out;
  out.kind = viewed(*value.kind);
  out.file = value.path;
  for (std::size_t i = 0; i < out.comp.size(); ++i) {
    const library::component_view& v = views[i];
    viewer::spectra_component& c = out.comp[i];
    // Unlike motion, each spectra component keeps its own site and header lines.
    c.name.assign(v.name);
    c.site.assign(v.site);
    for (std::string_view line : v.texts) c.header.emplace_back(line);
    c.damping = copied(field(v, "dampings"));
    c.period = copied(field(v, "periods"));
    c.sa = copied_table(field(v, "sa"));
    c.sv = copied_table(field(v, "sv"));
    c.sd = copied_table(field(v, "sd"));
    c.fourier = copied(field(v, "fourier"));
  }
  return out;
}

}  // namespace

viewer_record viewer_record_of(const record_value& value) {
  // The components are taken once and shared by whichever branch runs. The response_spectra shape
  // goes to spectra, and every other shape goes to motion.
  const std::array<library::component_view, 3> views = library::components_of(value);
  return std::visit(
      visitor{[&](const response_spectra&) -> viewer_record { return spectra_of(value, views); },
              [&](const auto&) -> viewer_record { return motion_of(value, views); }},
      value.shape);
}

measured_record measured_of(const record_value& value, motion::fourier_plans* plans) {
  // Only the motion branch uses `plans`. The record is moved out of the temporary that
  // `viewer_record_of` returns.
  return std::visit(visitor{[](viewer::spectra_record&& v) -> measured_record {
                              return viewer::measured(std::move(v));
                            },
                            [plans](viewer::motion_record&& v) -> measured_record {
                              return viewer::measured(std::move(v), plans);
                            }},
                    viewer_record_of(value));
}

view_trouble trouble_of(const frame::failure& f) {
  using viewer::file_role;
  using viewer::trouble;
  const int unit = f.unit();
  // The units are checked in this order. Any other unit, such as a record's, counts as a record
  // file.
  const file_role role = unit == frame::list_unit ? file_role::list
                         : unit == picture_unit   ? file_role::picture
                         : unit == page_unit      ? file_role::page
                         : unit == summary_unit   ? file_role::summary
                                                  : file_role::record;
  // Only picture, page and summary files are written, and this later picks cannot_write over
  // cannot_read.
  const bool written =
      role == file_role::picture || role == file_role::page || role == file_role::summary;
  switch (f.kind()) {
    case frame::failure_kind::end_of_file:
      // End of file on a file that does not exist is reported as missing; otherwise the file ended
      // before its data did.
      return {f.missing_file() ? trouble::missing : trouble::ends_early, role};
    case frame::failure_kind::directory: return {trouble::directory, role};
    case frame::failure_kind::invalid_name: return {trouble::invalid_name, role};
    // Files are opened "old" only for reading: a status that does not match is a missing file.
    case frame::failure_kind::open_status: return {trouble::missing, role};
    case frame::failure_kind::invalid_character: return {trouble::bad_character, role};
    case frame::failure_kind::number_range: return {trouble::out_of_range, role};
    case frame::failure_kind::memory: return {trouble::out_of_memory, role};
    case frame::failure_kind::system_call:
    // These kinds fall through to the write-or-read choice below. For example, a system_call
    // failure on unit 41 gives {cannot_write, picture}, and on unit 40 it gives {cannot_read,
    // record}.
    case frame::failure_kind::command: break;
  }
  return {written ? trouble::cannot_write : trouble::cannot_read, role};
}

std::string explain(const frame::failure& f, std::string_view record, std::string_view picture,
                    bool going_on, std::string_view table) {
  const view_trouble t = trouble_of(f);
  // The record's name is kept for the record role. The list and the page have fixed names, and a
  // summary uses `table`, or Treskview.csv when `table` is empty.
  std::string_view file = record;
  switch (t.role) {
    case viewer::file_role::list: file = "flist.txt"; break;
    case viewer::file_role::picture: file = picture; break;
    case viewer::file_role::page: file = "Treskview.html"; break;
    case viewer::file_role::summary: file = table.empty() ? "Treskview.csv" : table; break;
    case viewer::file_role::record: break;
  }
  return viewer::explain_failure(file, f.status(), t.what, t.role, going_on);
}

std::string existing_file(frame::run_context& ctx, std::string_view name) {
  // Starting from missing means the name is returned only when match_name reports a regular file.
  // A directory or an unmatched name gives an empty string.
  frame::platform::entry_kind kind = frame::platform::entry_kind::missing;
  frame::platform::match_name(ctx.units.folder(), name, &kind, ctx.listings);
  return kind == frame::platform::entry_kind::file ? std::string(name) : std::string();
}

}  // namespace programs
