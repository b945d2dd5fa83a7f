// Everything the module computes from a set of components sampled together, in one call: what
// a caller drawing or tabulating a record's spectra needs, each series run once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "motion/fourier.h"
#include "motion/oscillator.h"
#include "motion/rotd.h"
#include "motion/samples.h"

namespace motion {

// Runs task(0), ..., task(count - 1), each once, in any order and on any threads, and returns when
// all are done: measure() hands it the independent parts of its work (a group of periods, a
// Fourier spectrum). Empty: one after another, on the calling thread.
using part_runner =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;

struct measure_request {
  std::vector<samples> components;  // sampled together, every dt seconds
  double dt = 0.0;
  // The two horizontals of RotD, as indices into components; none for no RotD.
  std::optional<std::pair<std::size_t, std::size_t>> horizontals;
  std::vector<double> periods;  // empty: default_periods()
  double damping = 0.05;
  std::vector<double> percentiles{0, 50, 100};  // of RotD
  bool after_end = true;                        // the rule of spectrum()
  // Where only PSA (and PSV) is wanted: Sd alone is sought between samples, and the spectra's
  // sv and sa are left empty. The rest of the work for them is then spared.
  bool displacement_only = false;
  bool fourier = true;      // the Fourier spectrum of each component
  double bandwidth = 40.0;  // its Konno-Ohmachi b
  // Kept by the caller from one call to the next (records sampled alike share the Fourier
  // spectrum's plan), or none; used by one call at a time.
  fourier_plans* plans = nullptr;
  part_runner run_parts;  // how the parts are run (the results are the same bits either way)
};

struct measured {
  std::vector<spectrum_values> spectra;  // one per component, as spectrum() gives it
  std::optional<rotd_values> rotd;       // of the horizontals, as rotd() gives it
  std::vector<fourier_values> fourier;   // one per component when asked, as fourier() gives it
};

// The horizontals' spectra come from RotD's own run (rotd_values::spectrum1 and spectrum2: the
// same numbers spectrum() gives), the others' from spectrum(). Throws input_error as those do,
// the first that RotD, the spectra and the Fourier spectra, in that order, would meet.
measured measure(const measure_request& request);

}  // namespace motion
