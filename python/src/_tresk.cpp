// The Python module tresk._tresk: the project's own readers and converters, called in process.
//
// Everything that touches the frame and volume layers lives in this one file;
// the Python side (tresk/__init__.py) only shapes what it returns. The C++
// work runs with the GIL released, each run in a context of its own, and hands
// back plain values; a failure comes back as the status and report the program
// would give, raised as tresk.Error (see `raise`).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "motion_binding.h"

#include "frame/codec.h"
#include "frame/console.h"
#include "frame/context.h"
#include "frame/driver.h"
#include "frame/failure.h"
#include "frame/platform.h"
#include "frame/units.h"
#include "programs/programs.h"
#include "volume1/reader.h"
#include "volume1/record.h"
#include "volume2/reader.h"
#include "volume3/convert.h"
#include "volume3/reader.h"
#include "volume3/record.h"

namespace py = pybind11;

namespace {

// A run's streams kept as text: each call has its own, so runs on several
// threads never meet.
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
  // Views of the values: of the run's stores while they hold this record, or
  // of `owned` when the stores go on to another file first.
  struct view {
    const float* data = nullptr;
    std::size_t size = 0;
  };
  view acceleration, velocity, displacement;
  std::vector<float> owned[3];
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

// The stores stay in the run's record: a reader on the same thread fills them
// again with the room they have. With `own`, the values are copied first, for
// a caller that reads another file before handing these on.
void take_motion(frame::run_context& ctx, int volume, bool own, record_data* out) {
  volume1::component_record& r = volume1::esv2c(ctx);
  out->site.assign(r.site, 4);
  out->filtering.assign(r.htext[0][11], volume1::text_length);
  for (int i = 0; i < volume1::components; ++i) {
    component_data& c = out->comp[i];
    c.name.assign(r.comp[i], 4);
    c.texts = lines_of(r.htext[i]);
    c.ints.assign(std::begin(r.hint[i]), std::end(r.hint[i]));
    c.reals.assign(std::begin(r.hreal[i]), std::end(r.hreal[i]));
    c.dt = r.dt(i);
    const frame::series* stores[3] = {&r.facl[i], &r.fvel[i], &r.fdsp[i]};
    component_data::view* views[3] = {&c.acceleration, &c.velocity, &c.displacement};
    for (int k = 0; k < (volume == 2 ? 3 : 1); ++k) {
      const frame::series& from = *stores[k];
      if (own) {
        c.owned[k].assign(from.begin(), from.end());
        *views[k] = {c.owned[k].data(), c.owned[k].size()};
      } else {
        *views[k] = {from.data(), from.size()};
      }
    }
  }
}

void take_spectra(frame::run_context& ctx, component_data* c) {
  const volume3::text_record& t = volume3::spectra(ctx).esv2a;
  const volume3::spectra_record& r = volume3::spectra(ctx).esv3a;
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
// unit and comes back as the status and report.
template <class Body>
bool guarded(frame::run_context& ctx, Body body, run_failure* failed) {
  try {
    try {
      body();
    } catch (const std::bad_alloc&) {
      ctx.blocks.give_back();  // kept for reuse, in use by no one: not in the report's count
      frame::fail_memory(ctx.calls, 0, 0);
    }
  } catch (const frame::failure& f) {
    ctx.units.close_all();
    failed->status = f.status();
    failed->report = f.report();
    return false;
  } catch (...) {
    ctx.units.close_all();
    throw;
  }
  ctx.units.close_all();
  return true;
}

// Whether a name is missing, as an open in the run would find it.
bool missing(frame::run_context& ctx, std::string_view folder, const std::string& name) {
  frame::platform::entry_kind kind;
  frame::platform::match_name(folder, name, &kind, ctx.listings);
  return kind == frame::platform::entry_kind::missing;
}

// Reads one record file (a relative name is taken in the run's folder).
// Missing, it is read as the program reads the empty file its open would
// create, but nothing is created: the reader meets the end of an empty source.
void read_in(frame::run_context& ctx, int volume, const std::string& name, bool absent, bool own,
             record_data* out) {
  const int unit = unit_of(volume);
  out->volume = volume;
  ctx.units.open(unit, absent ? std::string_view("/dev/null") : std::string_view(name),
                 frame::open_status::old, frame::direction::read, 0);
  if (volume == 3) {
    // Each section has its own site and filtering line; the record takes the first's.
    for (component_data& c : out->comp) {
      volume3::esin3a(ctx, unit);
      take_spectra(ctx, &c);
      if (&c == &out->comp[0]) {
        out->site.assign(volume3::spectra(ctx).esv2a.site, 4);
        out->filtering.assign(volume3::spectra(ctx).esv2a.htext[11], volume3::text_length);
      }
    }
  } else {
    if (volume == 1)
      volume1::esin1c(ctx, unit);
    else
      volume2::esin2c(ctx, unit);
    take_motion(ctx, volume, own, out);
  }
  ctx.units.close(unit, 0);
}

// ---------------------------------------------------------------------------------------------
// The list: the names that flist.txt gives, by the programs' rules.

struct list_kind {
  frame::list_endings endings;
  std::size_t name_length;  // the variable the converter builds the file name in
  const char* suffix;
};

const list_kind& list_kind_of(int volume) {
  static const list_kind kinds[] = {
      {{"V1A", "v1a"}, 40, ".v1a"},
      {{"V2A", "v2a"}, 50, ".v2a"},
      {{"V3A", "v3a"}, 40, ".v3a"},
  };
  return kinds[volume - 1];
}

// The names of the records that the run folder's flist.txt lists, read as
// the driver reads it, with the statement numbers of the kind's converter.
std::vector<std::string> listed_names(frame::run_context& ctx, int volume) {
  static const frame::layout one = frame::parse_layout("(A)");
  const frame::program& p = volume == 1   ? programs::tresk1()
                            : volume == 2 ? programs::tresk2()
                                          : programs::tresk3();
  const frame::main_statements& at = p.at;
  const list_kind& k = list_kind_of(volume);
  std::vector<std::string> names;
  ctx.units.open(frame::list_unit, "flist.txt", frame::open_status::old, frame::direction::read,
                 at.open_list);
  char line[frame::list_line_length];
  frame::file_job job;
  while (frame::read_statement(ctx, frame::list_unit, at.read_list, one, {frame::text(line)},
                               /*end_exit=*/true)) {
    if (frame::accept_list_line(std::string_view(line, frame::list_line_length), k.endings,
                                &job.stem))
      names.push_back(job.file_name(k.name_length, k.suffix));
  }
  ctx.units.close(frame::list_unit, at.close_list);
  return names;
}

// ---------------------------------------------------------------------------------------------
// Converting: the program's whole run on a folder, in a run context of its own.

struct convert_result {
  int status;
  std::string out;
  std::string err;
};

convert_result convert_folder(int n, const std::string& folder) {
  const frame::program* p = n == 1 ? &programs::tresk1() : n == 2 ? &programs::tresk2()
                                                                  : &programs::tresk3();
  text_sink sink;
  convert_result r{0, {}, {}};
  {
    frame::run_context ctx(sink, folder);
    r.status = frame::run(*p, ctx);
  }
  r.out.swap(sink.out);
  r.err.swap(sink.err);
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

// File names go back as the file system's own: bytes that are no text survive.
py::str path_of(const std::string& s) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeFSDefaultAndSize(s.data(), static_cast<py::ssize_t>(s.size())));
}

py::dict to_python(const record_data& r) {
  py::dict d;
  d["volume"] = r.volume;
  d["path"] = path_of(r.path);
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
      p["acceleration"] = floats(c.acceleration.data, c.acceleration.size);
      if (r.volume == 2) {
        p["velocity"] = floats(c.velocity.data, c.velocity.size);
        p["displacement"] = floats(c.displacement.data, c.displacement.size);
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
    error = tresk.attr("MissingFileError")(ENOENT, std::strerror(ENOENT), path_of(f.path));
  else
    error = tresk.attr("Error")(text_of(f.report));
  error.attr("status") = f.status;
  error.attr("report") = text_of(f.report);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// Reads on one thread share a run context: a fresh one for every call would
// fault in its stores' and buffers' memory anew each time, which costs more
// than reading a usual record. What a read leaves in it (records, listings)
// is never shown: each read copies out only what its own file gave.
struct reader_context {
  text_sink sink;
  frame::run_context ctx{sink};
};

frame::run_context& thread_context() {
  thread_local reader_context r;
  return r.ctx;
}

py::dict read_one(int volume, const std::string& path) {
  record_data r;
  run_failure failed{0, {}, false, path};
  bool ok;
  {
    py::gil_scoped_release free;
    frame::run_context& ctx = thread_context();
    failed.missing = missing(ctx, {}, path);
    r.path = path;
    ok = guarded(ctx, [&] { read_in(ctx, volume, path, failed.missing, false, &r); }, &failed);
  }
  if (!ok) raise(failed);
  return to_python(r);
}

py::list read_all_listed(int volume, const std::string& folder) {
  std::vector<record_data> records;
  run_failure failed{0, {}, false, {}};
  bool ok;
  {
    py::gil_scoped_release free;
    text_sink sink;
    frame::run_context ctx(sink, folder);
    ok = guarded(
        ctx,
        [&] {
          const std::vector<std::string> names = listed_names(ctx, volume);
          records.resize(names.size());
          for (std::size_t i = 0; i < names.size(); ++i) {
            failed.path = folder + "/" + names[i];
            failed.missing = missing(ctx, folder, names[i]);
            records[i].path = failed.path;
            read_in(ctx, volume, names[i], failed.missing, true, &records[i]);
          }
          failed.missing = false;
        },
        &failed);
  }
  if (!ok) raise(failed);
  py::list out;
  for (const record_data& r : records) out.append(to_python(r));
  return out;
}

py::tuple convert_in_process(int n, const std::string& folder) {
  convert_result r;
  {
    py::gil_scoped_release free;
    r = convert_folder(n, folder);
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
  // Every run has a context of its own: threads may convert and read at once.
  m.attr("in_process_runs_at_once") = true;
  bind_motion(m);
}
