// The Python module tresk._tresk: the project's own readers and converters, called in process.
//
// Everything that touches the frame and volume layers lives in this one file;
// the Python side (tresk/__init__.py) only shapes what it returns. The C++
// work runs with the GIL released and hands back plain values; a failure comes
// back as the run's status and report, raised as tresk.Error by the translator
// below.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "frame/codec.h"
#include "frame/console.h"
#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "frame/units.h"
#include "volume1/convert.h"
#include "volume1/reader.h"
#include "volume1/record.h"
#include "volume2/convert.h"
#include "volume2/reader.h"
#include "volume3/convert.h"
#include "volume3/reader.h"
#include "volume3/record.h"

namespace py = pybind11;

namespace {

// The frame still keeps a run's units, records, traceback chain and kept
// memory blocks in statics, so one run at a time goes through it: threads
// wait here with the GIL released.
std::mutex& run_lock() {
  static std::mutex m;
  return m;
}

// What a failed run leaves: the status the program would end with and its report.
struct run_failure {
  int status;
  std::string report;
  bool missing;  // the record file named does not exist
  std::string path;
};

// The units the converters use, so a report names the same UNIT= as the program's.
constexpr int motion_unit = 40;
constexpr int spectra_unit = 30;

int unit_of(int volume) { return volume == 3 ? spectra_unit : motion_unit; }

// ---------------------------------------------------------------------------------------------
// Reading: one record file through its volume's reader, copied out of the reader's record.

struct component_data {
  std::string name;
  std::vector<std::string> texts;
  std::vector<std::int32_t> ints;
  std::vector<float> reals;
  // Volume 1 and 2: the stores as the reader left them, each its own length.
  frame::series acceleration, velocity, displacement;
  float dt = 0.0f;
  // Volume 3: the entries this section read, never what an earlier one left.
  std::vector<float> dampings, periods, sa, sv, sd, fourier;  // sa/sv/sd: ndamp x nper
  std::size_t ndamp = 0, nper = 0;
};

struct record_data {
  int volume = 0;
  std::string path;
  std::string site;
  std::string filtering;  // the first component's text line 12, as the CSV shows it
  component_data comp[3];
};

std::size_t kept(std::int32_t count, int capacity) {
  return count > 0 ? std::min(static_cast<std::size_t>(count), static_cast<std::size_t>(capacity))
                   : 0;
}

template <std::size_t N, std::size_t L>
std::vector<std::string> lines_of(const char (&text)[N][L]) {
  std::vector<std::string> out;
  out.reserve(N);
  for (const auto& line : text) out.emplace_back(line, L);
  return out;
}

void take_motion(int volume, record_data* out) {
  volume1::component_record& r = volume1::esv2c;
  out->site.assign(r.site, 4);
  out->filtering.assign(r.htext[0][11], volume1::text_length);
  for (int i = 0; i < volume1::components; ++i) {
    component_data& c = out->comp[i];
    c.name.assign(r.comp[i], 4);
    c.texts = lines_of(r.htext[i]);
    c.ints.assign(std::begin(r.hint[i]), std::end(r.hint[i]));
    c.reals.assign(std::begin(r.hreal[i]), std::end(r.hreal[i]));
    c.dt = r.dt(i);
    c.acceleration.swap(r.facl[i]);
    if (volume == 2) {
      c.velocity.swap(r.fvel[i]);
      c.displacement.swap(r.fdsp[i]);
    }
  }
  r.release_stores();
}

void take_spectra(component_data* c) {
  const volume3::text_record& t = volume3::esv2a;
  const volume3::spectra_record& r = volume3::esv3a;
  c->name.assign(t.comp, 4);
  c->texts = lines_of(t.htext);
  c->ints.assign(std::begin(t.hint), std::end(t.hint));
  c->reals.assign(std::begin(t.hreal), std::end(t.hreal));
  c->ndamp = kept(r.ndamp, volume3::max_dampings);
  c->nper = kept(r.nper, volume3::max_periods);
  c->dampings.assign(r.damp, r.damp + c->ndamp);
  c->periods.assign(r.period, r.period + c->nper);
  for (std::size_t k = 0; k < c->ndamp; ++k) {
    c->sa.insert(c->sa.end(), r.sacc[k], r.sacc[k] + c->nper);
    c->sv.insert(c->sv.end(), r.svel[k], r.svel[k] + c->nper);
    c->sd.insert(c->sd.end(), r.sdsp[k], r.sdsp[k] + c->nper);
  }
  c->fourier.assign(r.fsp, r.fsp + c->nper);
}

// Runs `body` as the main program's handler would: a failure closes every
// unit and comes back as a value. Holds the run lock.
template <class Body>
bool guarded(Body body, run_failure* failed) {
  try {
    try {
      body();
    } catch (const std::bad_alloc&) {
      frame::fail_memory(0, 0);
    }
  } catch (const frame::failure& f) {
    frame::close_all_units();
    failed->status = f.status();
    failed->report = f.report();
    return false;
  } catch (...) {
    frame::close_all_units();
    throw;
  }
  frame::close_all_units();
  return true;
}

// Reads one record file; the caller holds the run lock.
void read_locked(int volume, const std::string& path, record_data* out) {
  const int unit = unit_of(volume);
  out->volume = volume;
  out->path = path;
  // A missing file is read as the program reads the empty one its open would
  // create, but nothing is created: the reader meets the end of an empty source.
  frame::platform::entry_kind kind;
  frame::platform::match_name(path, &kind);
  const bool missing = kind == frame::platform::entry_kind::missing;
  frame::open_unit(unit, missing ? std::string_view("/dev/null") : std::string_view(path),
                   frame::open_status::old, frame::direction::read, 0);
  if (volume == 3) {
    // Each section has its own site and filtering line; the record takes the first's.
    for (component_data& c : out->comp) {
      volume3::esin3a(unit);
      take_spectra(&c);
      if (&c == &out->comp[0]) {
        out->site.assign(volume3::esv2a.site, 4);
        out->filtering.assign(volume3::esv2a.htext[11], volume3::text_length);
      }
    }
  } else {
    if (volume == 1)
      volume1::esin1c(unit);
    else
      volume2::esin2c(unit);
    take_motion(volume, out);
  }
  frame::close_unit(unit, 0);
}

// ---------------------------------------------------------------------------------------------
// The list: the names that flist.txt gives, by the programs' rules.

struct list_kind {
  frame::program_texts texts;  // only the endings are used
  std::size_t name_length;      // the variable the file name is built in
  const char* suffix;
};

frame::program_texts endings(std::string_view upper, std::string_view lower) {
  return {{}, upper, lower, 0, 0, 0, 0, 0};
}

const list_kind& list_kind_of(int volume) {
  static const list_kind kinds[] = {
      {endings("V1A", "v1a"), 40, ".v1a"},
      {endings("V2A", "v2a"), 50, ".v2a"},
      {endings("V3A", "v3a"), 40, ".v3a"},
  };
  return kinds[volume - 1];
}

// The driver's statements for the list, as a traceback prints them.
constexpr int open_list_statement = 35;
constexpr int read_list_statement = 39;

std::vector<std::string> listed_names(int volume, const std::string& folder) {
  static const frame::layout one = frame::parse_layout("(A)");
  static const frame::layout two = frame::parse_layout("(2A)");
  const list_kind& k = list_kind_of(volume);
  std::vector<std::string> names;
  frame::open_unit(frame::list_unit, folder + "/flist.txt", frame::open_status::old,
                   frame::direction::read, open_list_statement);
  char line[frame::list_line_length];
  std::string stem;
  while (frame::read_statement(frame::list_unit, read_list_statement, one, {frame::text(line)},
                               /*end_exit=*/true)) {
    if (!frame::accept_list_line(std::string_view(line, frame::list_line_length), k.texts, &stem))
      continue;
    const std::string name = frame::write_internal(
        k.name_length, two, {frame::item(frame::trim(stem)), frame::item(k.suffix)});
    names.emplace_back(frame::trim(name));
  }
  frame::close_unit(frame::list_unit, 0);
  return names;
}

// ---------------------------------------------------------------------------------------------
// Converting: the program's whole run on a folder, its streams kept.

struct program {
  frame::program_texts texts;
  void (*convert)();
};

// The programs' texts and statement numbers, as programs/tresk*.cpp hold them.
const program& program_of(int n) {
  static constexpr std::string_view blank = " ";
  static constexpr std::string_view made_by = "Orlenstad";
  static constexpr std::string_view dated = "09 August 2013";
  static constexpr std::string_view processes = "Processes files from the current directory ... ";
  static constexpr std::string_view rule1 = "-------------------------------";
  static constexpr std::string_view rule2 = "----------------------------------------";
  static const program programs[] = {
      {{{blank, rule1, "Create CSV-format data file ...", "Raw accelerations only         ", rule1,
         blank, "Tresk1", made_by, dated, blank, processes, blank},
        "V1A", "v1a", 21, 35, 39, 46, 51},
       volume1::convert},
      {{{blank, rule2, "Create CSV-format data file ...         ",
         "Accelerations, velocities, displacements", rule2, blank, "Tresk2", made_by, dated, blank,
         processes, blank},
        "V2A", "v2a", 21, 35, 39, 46, 51},
       volume2::convert},
      {{{blank, rule1, "Create CSV-format data file ...", "Response spectra", rule1, blank,
         "Tresk3", made_by, dated, blank, processes, blank},
        "V3A", "v3a", 19, 33, 37, 44, 49},
       volume3::convert},
  };
  return programs[n - 1];
}

// The sink of the one run that holds the lock.
std::string captured_out, captured_err;
void keep_out(std::string_view bytes) { captured_out.append(bytes); }
void keep_err(std::string_view bytes) { captured_err.append(bytes); }
bool not_terminal() { return false; }

struct convert_result {
  int status;
  std::string out;
  std::string err;
};

// The folder is the run's current directory, as it is the program's. A
// folder that cannot be entered leaves *error set and runs nothing.
convert_result convert_folder(int n, const std::string& folder, int* error) {
  std::lock_guard<std::mutex> hold(run_lock());
  convert_result r{0, {}, {}};
  const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (back < 0 || ::chdir(folder.c_str()) != 0) {
    *error = errno;
    if (back >= 0) ::close(back);
    return r;
  }
  captured_out.clear();
  captured_err.clear();
  // A new run starts from zeros, as a new process does.
  volume3::esv2a = {};
  volume3::esv3a = {};
  const frame::io_sink sink{keep_out, keep_err, keep_err, not_terminal};
  try {
    r.status = frame::run(program_of(n).texts, program_of(n).convert, sink);
  } catch (...) {
    if (::fchdir(back) != 0) { /* the process's folder is gone; nothing better to do */ }
    ::close(back);
    throw;
  }
  const bool returned = ::fchdir(back) == 0;
  if (!returned) *error = errno;
  ::close(back);
  r.out.swap(captured_out);
  r.err.swap(captured_err);
  return r;
}

// ---------------------------------------------------------------------------------------------
// To Python.

py::array_t<float> floats(const float* data, std::size_t n) {
  py::array_t<float> a(static_cast<py::ssize_t>(n));
  if (n > 0) std::memcpy(a.mutable_data(), data, n * sizeof(float));
  return a;
}

py::array_t<float> table(const std::vector<float>& values, std::size_t rows, std::size_t cols) {
  py::array_t<float> a({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(cols)});
  if (!values.empty()) std::memcpy(a.mutable_data(), values.data(), values.size() * sizeof(float));
  return a;
}

py::array_t<std::int32_t> integers(const std::vector<std::int32_t>& values) {
  py::array_t<std::int32_t> a(static_cast<py::ssize_t>(values.size()));
  if (!values.empty())
    std::memcpy(a.mutable_data(), values.data(), values.size() * sizeof(std::int32_t));
  return a;
}

// Record bytes are single-byte characters with no character set: latin-1 keeps every byte.
py::str text_of(const std::string& s) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeLatin1(s.data(), static_cast<py::ssize_t>(s.size()), nullptr));
}

py::dict to_python(const record_data& r) {
  py::dict d;
  d["volume"] = r.volume;
  d["path"] = py::reinterpret_steal<py::str>(PyUnicode_DecodeFSDefaultAndSize(
      r.path.data(), static_cast<py::ssize_t>(r.path.size())));
  d["site"] = text_of(r.site);
  d["filtering"] = text_of(r.filtering);
  py::list comps;
  for (const component_data& c : r.comp) {
    py::dict p;
    p["name"] = text_of(c.name);
    py::list texts;
    for (const std::string& t : c.texts) texts.append(text_of(t));
    p["texts"] = texts;
    p["ints"] = integers(c.ints);
    p["reals"] = floats(c.reals.data(), c.reals.size());
    if (r.volume == 3) {
      p["dampings"] = floats(c.dampings.data(), c.ndamp);
      p["periods"] = floats(c.periods.data(), c.nper);
      p["sa"] = table(c.sa, c.ndamp, c.nper);
      p["sv"] = table(c.sv, c.ndamp, c.nper);
      p["sd"] = table(c.sd, c.ndamp, c.nper);
      p["fourier"] = floats(c.fourier.data(), c.nper);
    } else {
      p["dt"] = py::module_::import("numpy").attr("float32")(c.dt);
      p["acceleration"] = floats(c.acceleration.data(), c.acceleration.size());
      if (r.volume == 2) {
        p["velocity"] = floats(c.velocity.data(), c.velocity.size());
        p["displacement"] = floats(c.displacement.data(), c.displacement.size());
      }
    }
    comps.append(p);
  }
  d["components"] = comps;
  return d;
}

[[noreturn]] void raise(const run_failure& f) {
  py::module_ tresk = py::module_::import("tresk");
  py::object error;
  if (f.missing)
    error = tresk.attr("MissingFileError")(ENOENT, std::strerror(ENOENT), f.path);
  else
    error = tresk.attr("Error")(text_of(f.report));
  error.attr("status") = f.status;
  error.attr("report") = text_of(f.report);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// Stores go back to the frame under the run lock: its kept blocks are shared.
void release(record_data* r) {
  std::lock_guard<std::mutex> hold(run_lock());
  for (component_data& c : r->comp) {
    frame::series().swap(c.acceleration);
    frame::series().swap(c.velocity);
    frame::series().swap(c.displacement);
  }
}

py::dict read_one(int volume, const std::string& path) {
  record_data r;
  run_failure failed{0, {}, false, {}};
  bool ok;
  {
    py::gil_scoped_release free;
    ok = false;
    {
      std::lock_guard<std::mutex> hold(run_lock());
      frame::platform::entry_kind kind;
      frame::platform::match_name(path, &kind);
      failed.missing = kind == frame::platform::entry_kind::missing;
      failed.path = path;
      ok = guarded([&] { read_locked(volume, path, &r); }, &failed);
    }
  }
  if (!ok) {
    py::gil_scoped_release free;
    release(&r);
  }
  if (!ok) raise(failed);
  py::dict d = to_python(r);
  {
    py::gil_scoped_release free;
    release(&r);
  }
  return d;
}

py::list read_all_listed(int volume, const std::string& folder) {
  std::vector<record_data> records;
  run_failure failed{0, {}, false, {}};
  bool ok;
  {
    py::gil_scoped_release free;
    std::lock_guard<std::mutex> hold(run_lock());
    ok = guarded(
        [&] {
          const std::vector<std::string> names = listed_names(volume, folder);
          records.resize(names.size());
          for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string path = folder + "/" + names[i];
            frame::platform::entry_kind kind;
            frame::platform::match_name(path, &kind);
            failed.missing = kind == frame::platform::entry_kind::missing;
            failed.path = path;
            read_locked(volume, path, &records[i]);
          }
          failed.missing = false;
        },
        &failed);
  }
  py::list out;
  if (ok)
    for (const record_data& r : records) out.append(to_python(r));
  {
    py::gil_scoped_release free;
    for (record_data& r : records) release(&r);
  }
  if (!ok) raise(failed);
  return out;
}

py::tuple convert_in_process(int n, const std::string& folder) {
  convert_result r;
  int error = 0;
  {
    py::gil_scoped_release free;
    r = convert_folder(n, folder, &error);
  }
  if (error != 0) {
    errno = error;
    PyErr_SetFromErrnoWithFilename(PyExc_OSError, folder.c_str());
    throw py::error_already_set();
  }
  return py::make_tuple(r.status, py::bytes(r.out), py::bytes(r.err));
}

py::array_t<float> time_axis(std::int64_t count, float dt) {
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  py::array_t<float> a(static_cast<py::ssize_t>(n));
  float* p = a.mutable_data();
  for (std::size_t j = 0; j < n; ++j) p[j] = volume1::sample_time(static_cast<long long>(j), dt);
  return a;
}

py::array_t<std::int32_t> damping_percent(const py::array_t<float, py::array::c_style>& damp) {
  py::array_t<std::int32_t> a(damp.size());
  const float* in = damp.data();
  std::int32_t* out = a.mutable_data();
  for (py::ssize_t k = 0; k < damp.size(); ++k) out[k] = volume3::damping_percentage(in[k]);
  return a;
}

// Rows of reals in the CSV's fields, commas between, each row ended by CR LF:
// the converters' own field writers, for checking numbers against a CSV file.
py::bytes csv_rows(const py::array_t<float, py::array::c_style | py::array::forcecast>& values,
                   char kind, int w, int d) {
  if (values.ndim() != 2) throw std::invalid_argument("csv_rows takes a table of rows");
  if ((kind != 'f' && kind != 'e') || w < 1 || w > 64 || d < 0 || d >= w)
    throw std::invalid_argument("csv_rows takes 'f' or 'e' fields of 1 to 64 columns");
  const frame::real_field field{kind == 'f' ? frame::descriptor_kind::f : frame::descriptor_kind::e,
                                w, d};
  const auto rows = static_cast<std::size_t>(values.shape(0));
  const auto cols = static_cast<std::size_t>(values.shape(1));
  const auto width = static_cast<std::size_t>(w);
  std::string out;
  out.reserve(rows * (cols * (width + 1) + 1));
  const float* v = values.data();
  char field_text[64];
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      frame::format_real(field_text, field, v[r * cols + c]);
      if (c > 0) out += ',';
      out.append(field_text, width);
    }
    out += "\r\n";
  }
  return py::bytes(out);
}

}  // namespace

PYBIND11_MODULE(_tresk, m) {
  m.doc() = "The readers and converters of Tresk1, Tresk2 and Tresk3, called in process.";
  m.def("read", &read_one, py::arg("volume"), py::arg("path"),
        "read(volume, path) -> dict: one record file through its volume's reader.");
  m.def("read_list", &read_all_listed, py::arg("volume"), py::arg("folder"),
        "read_list(volume, folder) -> list[dict]: the records that folder/flist.txt names.");
  m.def("convert", &convert_in_process, py::arg("program"), py::arg("folder"),
        "convert(program, folder) -> (status, stdout, stderr): the program's run on the folder.");
  m.def("time_axis", &time_axis, py::arg("count"), py::arg("dt"),
        "time_axis(count, dt) -> float32 array: the CSV's time column.");
  m.def("damping_percent", &damping_percent, py::arg("dampings"),
        "damping_percent(dampings) -> int32 array: the dampings as the CSV's damping line shows them.");
  m.def("csv_rows", &csv_rows, py::arg("values"), py::arg("kind"), py::arg("w"), py::arg("d"),
        "csv_rows(values, kind, w, d) -> bytes: rows of reals in Fw.d or Ew.d fields, as the CSV "
        "files write them.");
  m.attr("in_process_runs_at_once") = false;
}
