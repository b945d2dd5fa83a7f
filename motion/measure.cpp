// The one call for a set of components.
#include "motion/measure.h"

#include <exception>
#include <memory>

#include "motion/check.h"
#include "motion/periods.h"
#include "motion/run.h"

namespace motion {

measured measure(const measure_request& r) {
  const std::vector<double> periods = r.periods.empty() ? default_periods() : r.periods;
  const std::size_t n = r.components.size();
  const auto rotated = [&r](std::size_t k) {
    return r.horizontals && (k == r.horizontals->first || k == r.horizontals->second);
  };
  // Everything checked and made ready before any part runs.
  std::unique_ptr<run::rotd_run> pair;
  if (r.horizontals) {
    const auto [a, b] = *r.horizontals;
    if (a >= n || b >= n || a == b)
      throw input_error("the horizontals must be two different components of the " +
                        std::to_string(n) + " given");
    pair = std::make_unique<run::rotd_run>(r.components[a], r.components[b], r.dt, periods,
                                           r.damping, r.percentiles, r.after_end,
                                           run::block_samples, r.displacement_only);
  }
  std::vector<std::unique_ptr<run::spectrum_run>> alone(n);
  for (std::size_t k = 0; k < n; ++k)
    if (!rotated(k))
      alone[k] =
          std::make_unique<run::spectrum_run>(r.components[k], r.dt, periods, r.damping,
                                              r.after_end, run::block_samples, r.displacement_only);
  measured out;
  out.spectra.resize(n);
  // The parts, the costliest first so that the runner's threads finish together: the Fourier
  // spectra (one part, what they share made once), RotD's groups, the other components' groups.
  // Each carries its place in the order of a run one after another, so that the failure reported
  // is the one that run would meet first.
  struct part {
    std::size_t order;
    std::function<void()> work;
  };
  std::vector<part> parts;
  const std::size_t fourier_order = static_cast<std::size_t>(-1) / 2;
  std::size_t order = 0;
  if (r.fourier)
    parts.push_back({fourier_order, [&r, &out] {
                       out.fourier = fourier_each(r.components, r.dt, r.bandwidth, r.plans);
                     }});
  if (pair)
    for (std::size_t i = 0; i < pair->groups(); ++i)
      parts.push_back({order++, [&pair, i] { pair->group(i); }});
  for (std::size_t k = 0; k < n; ++k)
    if (alone[k])
      for (std::size_t i = 0; i < alone[k]->groups(); ++i)
        parts.push_back({order++, [&alone, k, i] { alone[k]->group(i); }});
  std::vector<std::exception_ptr> failed(parts.size());
  const auto task = [&](std::size_t i) {
    try {
      parts[i].work();
    } catch (...) {
      failed[i] = std::current_exception();
    }
  };
  if (r.run_parts)
    r.run_parts(parts.size(), task);
  else
    for (std::size_t i = 0; i < parts.size(); ++i) task(i);
  std::size_t first = parts.size();
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (failed[i] && (first == parts.size() || parts[i].order < parts[first].order)) first = i;
  if (first < parts.size()) std::rethrow_exception(failed[first]);
  if (pair) {
    out.rotd = pair->values();
    out.spectra[r.horizontals->first] = out.rotd->spectrum1;
    out.spectra[r.horizontals->second] = out.rotd->spectrum2;
  }
  for (std::size_t k = 0; k < n; ++k)
    if (alone[k]) out.spectra[k] = alone[k]->values();
  return out;
}

}  // namespace motion
