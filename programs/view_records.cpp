// Readers' records to the viewer's.
#include "programs/view_records.h"

#include <algorithm>

#include "volume1/record.h"
#include "volume3/record.h"

namespace programs {

namespace {

viewer::samples view(const frame::series& s) { return {s.data(), s.size()}; }

std::size_t kept(std::int32_t count, int capacity) {
  return count > 0 ? std::min(static_cast<std::size_t>(count), static_cast<std::size_t>(capacity))
                   : 0;
}

}  // namespace

viewer::motion_record motion_from_esv2c(frame::run_context& ctx, int volume, std::string file) {
  const volume1::component_record& r = volume1::esv2c(ctx);
  viewer::motion_record m;
  m.volume = volume;
  m.file = std::move(file);
  m.site.assign(r.site, 4);
  for (int i = 0; i < volume1::components; ++i) {
    viewer::motion_component& c = m.comp[static_cast<std::size_t>(i)];
    c.name.assign(r.comp[i], 4);
    c.dt = static_cast<double>(r.dt(i));
    c.acc = view(r.facl[i]);
    if (volume == 2) {
      c.vel = view(r.fvel[i]);
      c.dsp = view(r.fdsp[i]);
    }
  }
  return m;
}

viewer::spectra_component spectra_from_esv3a(frame::run_context& ctx) {
  const volume3::text_record& t = volume3::spectra(ctx).esv2a;
  const volume3::spectra_record& r = volume3::spectra(ctx).esv3a;
  viewer::spectra_component c;
  c.name.assign(t.comp, 4);
  c.site.assign(t.site, 4);
  const std::size_t dampings = kept(r.ndamp, volume3::max_dampings);
  const std::size_t periods = kept(r.nper, volume3::max_periods);
  c.damping.assign(r.damp, r.damp + dampings);
  c.period.assign(r.period, r.period + periods);
  for (std::size_t k = 0; k < dampings; ++k) {
    c.sa.emplace_back(r.sacc[k], r.sacc[k] + periods);
    c.sv.emplace_back(r.svel[k], r.svel[k] + periods);
    c.sd.emplace_back(r.sdsp[k], r.sdsp[k] + periods);
  }
  c.fourier.assign(r.fsp, r.fsp + periods);
  return c;
}

}  // namespace programs
