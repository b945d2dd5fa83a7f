// The one call for a set of components.
#include "motion/measure.h"

#include "motion/check.h"
#include "motion/periods.h"
#include "motion/run.h"

namespace motion {

measured measure(const measure_request& r) {
  const std::vector<double> periods = r.periods.empty() ? default_periods() : r.periods;
  const std::size_t n = r.components.size();
  measured out;
  out.spectra.resize(n);
  if (r.horizontals) {
    const auto [a, b] = *r.horizontals;
    if (a >= n || b >= n || a == b)
      throw input_error("the horizontals must be two different components of the " +
                        std::to_string(n) + " given");
    out.rotd =
        run::rotd_in_blocks(r.components[a], r.components[b], r.dt, periods, r.damping,
                            r.percentiles, r.after_end, run::block_samples, r.displacement_only);
    out.spectra[a] = out.rotd->spectrum1;
    out.spectra[b] = out.rotd->spectrum2;
  }
  for (std::size_t k = 0; k < n; ++k)
    if (!(r.horizontals && (k == r.horizontals->first || k == r.horizontals->second)))
      out.spectra[k] =
          run::spectrum_in_blocks(r.components[k], r.dt, periods, r.damping, r.after_end,
                                  run::block_samples, r.displacement_only);
  if (r.fourier)
    for (const samples& c : r.components) out.fourier.push_back(fourier(c, r.dt, r.bandwidth));
  return out;
}

}  // namespace motion
