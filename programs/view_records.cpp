// Readers' records to the viewer's.
#include "programs/view_records.h"

#include <algorithm>

#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "volume1/record.h"
#include "volume3/record.h"

namespace programs {

namespace {

viewer::samples view(const frame::series& s) { return {s.data(), s.size()}; }

}  // namespace

namespace {

viewer::motion_record motion_of(const record_value& value, const volume1::component_record& r,
                                bool corrected) {
  viewer::motion_record m;
  m.volume = value.kind->facts->volume;
  m.file = value.path;
  m.site.assign(r.site, 4);
  for (const auto& line : r.htext[0]) m.header.emplace_back(line, volume1::text_length);
  for (int i = 0; i < volume1::components; ++i) {
    viewer::motion_component& c = m.comp[static_cast<std::size_t>(i)];
    c.name.assign(r.comp[i], 4);
    c.dt = static_cast<double>(r.dt(i));
    c.acc = view(r.facl[i]);
    // Only corrected motion has velocities and displacements.
    if (corrected) {
      c.vel = view(r.fvel[i]);
      c.dsp = view(r.fdsp[i]);
    }
  }
  return m;
}

viewer::spectra_record spectra_of(const record_value& value, const volume3::spectra_file& file) {
  viewer::spectra_record out;
  out.file = value.path;
  for (std::size_t i = 0; i < out.comp.size(); ++i) {
    const volume3::text_record& t = file.esv2a[i];
    const volume3::spectra_record& r = file.esv3a[i];
    viewer::spectra_component& c = out.comp[i];
    c.name.assign(t.comp, 4);
    c.site.assign(t.site, 4);
    for (const auto& line : t.htext) c.header.emplace_back(line, volume3::text_length);
    const std::size_t dampings = r.dampings();
    const std::size_t periods = r.periods();
    c.damping.assign(r.damp, r.damp + dampings);
    c.period.assign(r.period, r.period + periods);
    for (std::size_t k = 0; k < dampings; ++k) {
      c.sa.emplace_back(r.sacc[k], r.sacc[k] + periods);
      c.sv.emplace_back(r.svel[k], r.svel[k] + periods);
      c.sd.emplace_back(r.sdsp[k], r.sdsp[k] + periods);
    }
    c.fourier.assign(r.fsp, r.fsp + periods);
  }
  return out;
}

}  // namespace

viewer_record viewer_record_of(const record_value& value) {
  return std::visit(
      visitor{[&](const raw_motion& m) { return viewer_record(motion_of(value, m.record, false)); },
              [&](const corrected_motion& m) {
                return viewer_record(motion_of(value, m.record, true));
              },
              [&](const response_spectra& s) { return viewer_record(spectra_of(value, s.file)); }},
      value.shape);
}

view_trouble trouble_of(const frame::failure& f) {
  using viewer::file_role;
  using viewer::trouble;
  const int unit = f.unit();
  const file_role role = unit == frame::list_unit  ? file_role::list
                         : unit == picture_unit    ? file_role::picture
                         : unit == page_unit       ? file_role::page
                         : unit == summary_unit    ? file_role::summary
                                                   : file_role::record;
  const bool written =
      role == file_role::picture || role == file_role::page || role == file_role::summary;
  switch (f.kind()) {
    case frame::failure_kind::end_of_file:
      return {f.missing_file() ? trouble::missing : trouble::ends_early, role};
    case frame::failure_kind::directory: return {trouble::directory, role};
    case frame::failure_kind::invalid_name: return {trouble::invalid_name, role};
    // Files are opened "old" only for reading: a status that does not match is a missing file.
    case frame::failure_kind::open_status: return {trouble::missing, role};
    case frame::failure_kind::invalid_character: return {trouble::bad_character, role};
    case frame::failure_kind::number_range: return {trouble::out_of_range, role};
    case frame::failure_kind::memory: return {trouble::out_of_memory, role};
    case frame::failure_kind::system_call:
    case frame::failure_kind::command: break;
  }
  return {written ? trouble::cannot_write : trouble::cannot_read, role};
}

std::string explain(const frame::failure& f, std::string_view record, std::string_view picture,
                    bool going_on) {
  const view_trouble t = trouble_of(f);
  std::string_view file = record;
  switch (t.role) {
    case viewer::file_role::list: file = "flist.txt"; break;
    case viewer::file_role::picture: file = picture; break;
    case viewer::file_role::page: file = "Treskview.html"; break;
    case viewer::file_role::summary: file = "Treskview.csv"; break;
    case viewer::file_role::record: break;
  }
  return viewer::explain_failure(file, f.status(), t.what, t.role, going_on);
}

std::string existing_file(frame::run_context& ctx, std::string_view name) {
  frame::platform::entry_kind kind = frame::platform::entry_kind::missing;
  frame::platform::match_name(ctx.units.folder(), name, &kind, ctx.listings);
  return kind == frame::platform::entry_kind::file ? std::string(name) : std::string();
}

}  // namespace programs
