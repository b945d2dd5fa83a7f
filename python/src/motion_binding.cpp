// The ground-motion functions of tresk._tresk: numpy arrays in, dicts of float64 arrays out.
//
// float32 and float64 arrays are read where they lie (no copy); any other numeric array is
// converted to float64 first. Inputs are checked in full before any work, with the GIL released
// for the checks and the computation; a fault raises ValueError with the check's sentence.
#include "motion_binding.h"

#include <pybind11/numpy.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "motion/check.h"
#include "motion/fourier.h"
#include "motion/oscillator.h"
#include "motion/periods.h"
#include "motion/rotd.h"

namespace py = pybind11;

namespace {

// An argument as a one-dimensional array the motion functions can view, kept alive by `held`.
struct argument {
  // Holds the array that `view` points into. For C-contiguous float32 or float64 input this is the
  // caller's own array; otherwise it is the float64 copy. It must outlive every use of `view`.
  py::array held;
  // A typed pointer and length into `held`'s data; its element width follows the array's dtype.
  motion::samples view;
};

// Checks run in order: convertible to an array, numeric dtype kind, then one dimension. Each
// refusal names the argument, so the Python caller sees which parameter failed.
argument as_samples(const py::handle& value, const char* name) {
  py::array a = py::array::ensure(value);
  if (!a) throw py::value_error(std::string(name) + " must be an array of numbers");
  // The numpy kinds f, i, u and b (float, signed, unsigned, bool) pass. Complex, string and object
  // arrays are refused here.
  const char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b')
    throw py::value_error(std::string(name) + " must hold real numbers, not dtype " +
                          py::str(a.dtype()).cast<std::string>());
  if (a.ndim() != 1)
    throw py::value_error(std::string(name) + " must be one-dimensional, not of " +
                          std::to_string(a.ndim()) + " dimensions");
  using floats = py::array_t<float, py::array::c_style>;
  using doubles = py::array_t<double, py::array::c_style>;
  // This is read after the dimension check, so shape(0) is the length of the only axis. An empty
  // array gives n of 0, which the motion checks judge later.
  const auto n = static_cast<std::size_t>(a.shape(0));
  // A float32 array is viewed in place only when it is C-contiguous. A strided float32 slice such
  // as x[::2] falls through and is converted to float64 below.
  if (floats::check_(a) && (a.flags() & py::array::c_style))
    return {a, motion::samples(static_cast<const float*>(a.data()), n)};
  // A C-contiguous float64 array passes untouched. Integers, bools and strided floats are cast
  // into a new contiguous float64 array.
  if (!(doubles::check_(a) && (a.flags() & py::array::c_style)))
    a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(a);
  // ensure yields a null array when the cast cannot be made, so this catches a failed conversion.
  if (!a) throw py::value_error(std::string(name) + " cannot be read as float64");
  return {a, motion::samples(static_cast<const double*>(a.data()), n)};
}

// A vector handed to numpy as it is: the array owns it through a capsule.
py::array_t<double> owned(std::vector<double>&& values) {
  // The vector is moved to the heap so its buffer address stays fixed once numpy points at it.
  auto* store = new std::vector<double>(std::move(values));
  py::capsule free(store, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  // The array borrows store->data() without copying. The capsule becomes its base, and deletes the
  // vector when numpy frees the array.
  return py::array_t<double>(static_cast<py::ssize_t>(store->size()), store->data(), free);
}

// Copies `rows` into a C-order matrix of rows.size() by cols, filled row after row. Each row must
// hold at least `cols` values; for example, 3 percentiles by 20 periods fill a 3x20 array.
py::array_t<double> table(const std::vector<std::vector<double>>& rows, std::size_t cols) {
  py::array_t<double> a({static_cast<py::ssize_t>(rows.size()), static_cast<py::ssize_t>(cols)});
  double* out = a.mutable_data();
  for (const std::vector<double>& row : rows)
    for (std::size_t k = 0; k < cols; ++k) *out++ = row[k];
  return a;
}

// Runs `work` without the GIL; the check's sentence, or a motion::input_error from the work,
// becomes ValueError (pybind11's own translation of std::invalid_argument).
template <class Work>
auto released(Work work) {
  // Releasing the GIL lets other Python threads run. `work` must not touch Python objects, so the
  // lambdas use only the views taken beforehand.
  py::gil_scoped_release free;
  // `free`'s destructor retakes the GIL, even when `work` throws, before pybind11 translates the
  // exception.
  return work();
}

py::dict spectrum(const py::object& acceleration, double dt, const py::object& periods,
                  double damping, bool after_end) {
  // Conversion happens with the GIL held. The arguments live in this frame, so their views stay
  // valid through the released computation.
  const argument a = as_samples(acceleration, "acceleration");
  const argument p = as_samples(periods, "periods");
  motion::spectrum_values s = released([&] {
    // require runs the full input check first, so the spectrum is computed only on input that
    // passed.
    motion::require(motion::check_spectrum_input(a.view, dt, p.view, damping));
    return motion::spectrum(a.view, dt, p.view, damping, after_end);
  });
  py::dict d;
  // Each result vector is moved into a capsule-owned store, so numpy takes over the computed
  // buffers without a copy.
  d["periods"] = owned(std::move(s.periods));
  d["sd"] = owned(std::move(s.sd));
  d["sv"] = owned(std::move(s.sv));
  d["sa"] = owned(std::move(s.sa));
  d["psa"] = owned(std::move(s.psa));
  d["psv"] = owned(std::move(s.psv));
  return d;
}

py::dict rotd(const py::object& h1, const py::object& h2, double dt, const py::object& periods,
              double damping, const py::object& percentiles, bool after_end) {
  const argument a = as_samples(h1, "h1");
  const argument b = as_samples(h2, "h2");
  const argument p = as_samples(periods, "periods");
  const argument q = as_samples(percentiles, "percentiles");
  // One check covers both results: the spectrum and the peak percentiles are computed in a single
  // GIL-free call.
  std::pair<motion::rotd_values, std::vector<double>> r = released([&] {
    motion::require(motion::check_rotd_input(a.view, b.view, dt, p.view, damping, q.view));
    return std::make_pair(motion::rotd(a.view, b.view, dt, p.view, damping, q.view, after_end),
                          motion::rotd_peak(a.view, b.view, q.view));
  });
  py::dict d;
  // psa must be built before periods is moved out, because its column count is read from
  // periods.size(). Reversed, the table would get zero columns.
  d["psa"] = table(r.first.psa, r.first.periods.size());
  d["periods"] = owned(std::move(r.first.periods));
  d["percentiles"] = owned(std::move(r.first.percentiles));
  d["peak"] = owned(std::move(r.second));
  d["rotd100_angle"] = owned(std::move(r.first.rotd100_angle));
  return d;
}

py::dict fourier(const py::object& series, double dt, double b) {
  const argument a = as_samples(series, "acceleration");
  motion::fourier_values f = released([&] {
    motion::require(motion::check_series("acceleration", a.view));
    return motion::fourier(a.view, dt, b);
  });
  py::dict d;
  d["frequencies"] = owned(std::move(f.frequencies));
  d["amplitude"] = owned(std::move(f.amplitude));
  d["smoothed_frequencies"] = owned(std::move(f.smoothed_frequencies));
  d["smoothed"] = owned(std::move(f.smoothed));
  return d;
}

}  // namespace

// No argument has a default, so every one must be given, positionally or by these keyword names.
void bind_motion(py::module_& m) {
  m.def("spectrum", &spectrum, py::arg("acceleration"), py::arg("dt"), py::arg("periods"),
        py::arg("damping"), py::arg("after_end"),
        "spectrum(acceleration, dt, periods, damping, after_end) -> dict of float64 arrays: "
        "periods, sd, sv, sa, psa, psv.");
  m.def("rotd", &rotd, py::arg("h1"), py::arg("h2"), py::arg("dt"), py::arg("periods"),
        py::arg("damping"), py::arg("percentiles"), py::arg("after_end"),
        "rotd(h1, h2, dt, periods, damping, percentiles, after_end) -> dict: psa (percentiles x "
        "periods), peak (percentiles of the rotated series), rotd100_angle, periods, "
        "percentiles.");
  m.def("fourier", &fourier, py::arg("acceleration"), py::arg("dt"), py::arg("b"),
        "fourier(acceleration, dt, b) -> dict of float64 arrays: frequencies, amplitude, "
        "smoothed_frequencies, smoothed.");
  // The vector that default_periods returns is handed to numpy through owned, with no copy.
  m.def(
      "default_periods", [] { return owned(motion::default_periods()); },
      "default_periods() -> the periods (s) a spectrum takes when none are given.");
}
