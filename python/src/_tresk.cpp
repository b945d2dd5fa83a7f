// The Python module tresk._tresk: the project's own readers and converters, called in process.
//
// It reaches the project through programs/ alone (programs/library.h); the
// Python side (tresk/__init__.py) only shapes what it returns. Reads are
// runs of the driver (the collect program), converts the programs' own runs;
// each runs with the GIL released in a context of its own. A record read is
// handed to Python whole, as the memory of its arrays; a failure comes back
// with the status and report the program would give and where it was met,
// raised as tresk.Error (see `error_of`).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "motion_binding.h"
#include "programs/kinds.h"
#include "programs/library.h"
#include "programs/record_kinds.h"

namespace py = pybind11;

namespace {

namespace library = programs::library;
using library::read_result;

// A kind by its name; null for "all", every kind in one list walk.
const programs::kind_traits* kind_entry(const std::string& name) {
  if (name == "all") return nullptr;
  const programs::kind_traits* e = programs::traits_named(name);
  if (e == nullptr) throw std::invalid_argument("kind must be 'v1', 'v2' or 'v3'");
  return e;
}

// A run answering Ctrl-C: `work(cancel)` runs on a thread of its own while this one, without
// the GIL, wakes every 50 ms to let Python handle its signals. When a handler raises
// (KeyboardInterrupt), the run is told to stop at its next line or file, and once it has, that
// exception is raised here. Called with the GIL held.
template <class Work>
auto answering_signals(Work work) -> decltype(work(nullptr)) {
  std::atomic<bool> cancel{false};
  auto done = std::async(std::launch::async, [&cancel, &work] { return work(&cancel); });
  for (;;) {
    {
      py::gil_scoped_release free;
      if (done.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready) break;
    }
    if (PyErr_CheckSignals() != 0) {
      cancel.store(true);
      {
        py::gil_scoped_release free;
        done.wait();
      }
      try {
        done.get();
      } catch (const library::cancelled&) {
        // The stop asked for; anything else met on the way is dropped for the interrupt too.
      } catch (const std::exception&) {
      }
      throw py::error_already_set();
    }
  }
  return done.get();
}

// ---------------------------------------------------------------------------------------------
// To Python. A record's arrays are views of its own memory, which a capsule
// owns: the record lives until the last of its arrays goes, and nothing else
// ever writes into it.

// Record bytes are single-byte characters with no character set: latin-1 keeps every byte.
py::str text_of(std::string_view s) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeLatin1(s.data(), static_cast<py::ssize_t>(s.size()), nullptr));
}

// File names go back as the file system's own: bytes that are no text survive.
py::str path_of(const std::string& s) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeFSDefaultAndSize(s.data(), static_cast<py::ssize_t>(s.size())));
}

template <class T>
py::array_t<T> view(const T* data, std::vector<py::ssize_t> shape, std::vector<py::ssize_t> strides,
                    const py::capsule& owner) {
  for (py::ssize_t n : shape)
    if (n == 0) return py::array_t<T>(shape);  // nothing to view: a store may have no memory
  return py::array_t<T>(std::move(shape), std::move(strides), data, owner);
}

template <class T>
py::array_t<T> view(const T* data, std::size_t n, const py::capsule& owner) {
  return view(data, {static_cast<py::ssize_t>(n)}, {static_cast<py::ssize_t>(sizeof(T))}, owner);
}

// A table of rows, each `row_length` entries apart, of which `rows` x `cols` are shown.
py::array_t<float> view_table(const float* data, std::size_t rows, std::size_t cols,
                              std::size_t row_length, const py::capsule& owner) {
  return view(data, {static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(cols)},
              {static_cast<py::ssize_t>(row_length * sizeof(float)),
               static_cast<py::ssize_t>(sizeof(float))},
              owner);
}

// A component's fields as its own named views of the record's memory.
py::dict component(const library::component_view& c, const py::capsule& owner) {
  py::dict p;
  p["name"] = text_of(c.name);
  py::list texts;
  for (std::string_view line : c.texts) texts.append(text_of(line));
  p["texts"] = texts;
  p["ints"] = view(c.ints, c.int_count, owner);
  p["reals"] = view(c.reals, c.real_count, owner);
  if (c.dt) p["dt"] = py::module_::import("numpy").attr("float32")(*c.dt);
  for (const library::named_view& v : c.values) {
    const std::string field(v.field);
    p[field.c_str()] = v.table ? view_table(v.data, v.rows, v.cols, v.row_stride, owner)
                               : view(v.data, v.cols, owner);
  }
  return p;
}

// The record goes to Python whole: its memory is the arrays' from here on.
py::dict to_python(std::unique_ptr<programs::record_value> record) {
  const programs::record_value& r = *record;
  py::capsule owner(record.release(),
                    [](void* p) { delete static_cast<programs::record_value*>(p); });
  py::dict d;
  d["kind"] = py::str(std::string(r.kind->facts->name));
  d["path"] = path_of(r.path);
  d["site"] = text_of(r.site());
  d["filtering"] = text_of(r.filtering());
  py::list comps;
  for (const library::component_view& c : library::components_of(r))
    comps.append(component(c, owner));
  d["components"] = comps;
  d["handle"] = owner;  // the record itself, for what is drawn or measured from it
  return d;
}

// A record made again from its values (a pickled Record's): each component a dict of "texts"
// (its 16 lines as bytes), "ints", "reals" and "values" (the arrays by field, as `component`
// names them). The same dict as a read gives back, with views of the new record's memory.
py::dict rebuild(const std::string& kind, const py::bytes& path, const py::list& components) {
  const programs::kind_traits* entry = kind_entry(kind);
  if (entry == nullptr || components.size() != 3)
    throw std::invalid_argument("a record is of kind 'v1', 'v2' or 'v3' and has three components");
  using ints_array = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;
  using reals_array = py::array_t<float, py::array::c_style | py::array::forcecast>;
  std::vector<py::object> kept;   // the converted arrays, alive while the record is made
  std::deque<std::string> texts;  // the lines' bytes and the fields' names, kept likewise
  std::array<library::given_component, 3> in;
  for (std::size_t i = 0; i < 3; ++i) {
    const py::dict c = components[i].cast<py::dict>();
    library::given_component& g = in[i];
    for (const py::handle line : c["texts"].cast<py::list>()) {
      texts.push_back(line.cast<py::bytes>());
      g.texts.emplace_back(texts.back());
    }
    const ints_array ints = ints_array::ensure(c["ints"]);
    const reals_array reals = reals_array::ensure(c["reals"]);
    if (!ints || !reals) throw std::invalid_argument("header fields are arrays of numbers");
    kept.push_back(ints);
    kept.push_back(reals);
    g.ints = ints.data();
    g.int_count = static_cast<std::size_t>(ints.size());
    g.reals = reals.data();
    g.real_count = static_cast<std::size_t>(reals.size());
    for (const auto& [key, value] : c["values"].cast<py::dict>()) {
      const reals_array a = reals_array::ensure(value);
      if (!a || a.ndim() > 2) throw std::invalid_argument("values are rows or tables of numbers");
      kept.push_back(a);
      texts.push_back(key.cast<std::string>());
      const std::size_t rows = a.ndim() == 2 ? static_cast<std::size_t>(a.shape(0)) : 1;
      const std::size_t cols = static_cast<std::size_t>(a.ndim() == 0 ? 1 : a.shape(a.ndim() - 1));
      g.values.push_back({texts.back(), a.data(), rows, cols});
    }
  }
  return to_python(library::rebuilt(*entry, std::string(path), in));
}

const programs::record_value& record_of(const py::capsule& handle) {
  return *static_cast<const programs::record_value*>(handle.get_pointer());
}

// A summary table as (names, units, kinds, rows), cells as str, float or None.
py::tuple python_table(const library::summary_table& table) {
  py::list names, units, kinds, rows;
  for (const library::summary_column& c : table.columns) {
    names.append(py::str(c.name));
    units.append(py::str(c.unit));
    kinds.append(py::str(c.text ? "text" : "number"));
  }
  for (const std::vector<library::summary_cell>& row : table.rows) {
    py::list cells;
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (table.columns[k].text)
        cells.append(py::str(row[k].text));
      else
        cells.append(row[k].number ? py::object(py::float_(*row[k].number))
                                   : py::object(py::none()));
    }
    rows.append(cells);
  }
  return py::make_tuple(names, units, kinds, rows);
}

// Treskview.csv's columns and their cells for the records (and failed files) given: each item is
// (handle, file) for a record read, or (None, file, volume, status, problem) for a file that failed.
py::tuple summary_table(const py::list& items);

// The same items' rows of Treskview_spectra.csv and Treskview_fourier.csv: two lists of tuples
// (file, component, damping, period or frequency, value, usable), None where a cell is blank.
py::tuple tidy_tables(const py::list& items);

std::vector<library::summary_item> summary_items(const py::list& items) {
  std::vector<library::summary_item> in;
  for (const py::handle h : items) {
    const py::tuple t = py::reinterpret_borrow<py::tuple>(h);
    if (!t[0].is_none())
      in.push_back({&record_of(t[0].cast<py::capsule>()), t[1].cast<std::string>(), {}, 0, 0});
    else
      in.push_back({nullptr, t[1].cast<std::string>(), t[4].cast<std::string>(), t[2].cast<int>(),
                    t[3].cast<int>()});
  }
  return in;
}

py::tuple summary_table(const py::list& items) {
  const std::vector<library::summary_item> in = summary_items(items);
  library::summary_table table;
  {
    py::gil_scoped_release free;
    table = library::summary(in);
  }
  return python_table(table);
}

py::tuple tidy_tables(const py::list& items) {
  const std::vector<library::summary_item> in = summary_items(items);
  library::tidy_tables t;
  {
    py::gil_scoped_release free;
    t = library::tables(in);
  }
  const auto listed = [](const std::vector<library::tidy_row>& rows) {
    const auto or_none = [](const auto& v) { return v ? py::cast(*v) : py::object(py::none()); };
    py::list out;
    for (const library::tidy_row& r : rows)
      out.append(py::make_tuple(py::str(r.file), py::str(r.component), or_none(r.damping), r.at,
                                r.value,
                                r.usable ? py::cast(*r.usable ? 1 : 0) : py::object(py::none())));
    return out;
  };
  return py::make_tuple(listed(t.spectra), listed(t.fourier));
}

// Treskview's picture of a record read: the same drawing as the program's.
py::str picture_of(const py::capsule& handle) {
  const programs::record_value& r = record_of(handle);
  std::string svg;
  {
    py::gil_scoped_release free;
    svg = library::picture(r);
  }
  return py::str(svg);
}

// A record's picture and its summary rows from one measuring, for a notebook's display.
py::tuple display_of(const py::capsule& handle, const std::string& file) {
  const programs::record_value& r = record_of(handle);
  library::display_parts parts;
  {
    py::gil_scoped_release free;
    parts = library::display(r, file);
  }
  return py::make_tuple(py::str(parts.picture), python_table(parts.summary));
}

// A failure's message: plain words naming the file, the name as the file system gives it.
py::str message_of(const std::string& s) { return py::str(library::name_text(s)); }

// What stopped a file, as the tresk.Error (or MissingFileError) Python raises.
py::object error_of(const programs::file_failure& f) {
  py::module_ tresk = py::module_::import("tresk");
  py::object error;
  if (f.missing)
    error = tresk.attr("MissingFileError")(ENOENT, std::strerror(ENOENT), path_of(f.path));
  else
    error = tresk.attr("Error")(message_of(f.message));
  error.attr("status") = f.status;
  error.attr("report") = text_of(f.report);
  error.attr("path") = path_of(f.path);
  error.attr("failure") = py::str(std::string(f.failure));
  error.attr("line") = f.line > 0 ? py::object(py::int_(f.line)) : py::object(py::none());
  error.attr("column") = f.column > 0 ? py::object(py::int_(f.column)) : py::object(py::none());
  error.attr("message") = message_of(f.message);
  return error;
}

[[noreturn]] void raise(const programs::file_failure& f) {
  py::object error = error_of(f);
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

// The failure that ended a run, wherever it was met.
const programs::file_failure* first_failure(const read_result& r) {
  if (r.run_failed) return &*r.run_failed;
  for (const programs::collected& c : r.files)
    if (c.failed) return &*c.failed;
  return nullptr;
}

py::dict read_one(const std::string& kind, const std::string& path) {
  const programs::kind_traits* entry = kind_entry(kind);
  if (entry == nullptr) throw std::invalid_argument("kind must be 'v1', 'v2' or 'v3'");
  // One file: its lines are bounded, so the read ends soon on its own, and a thread of its own
  // would cost more than the read (a fresh heap each time made reads five times slower).
  read_result r;
  {
    py::gil_scoped_release free;
    r = library::read_named(*entry, path);
  }
  if (const programs::file_failure* f = first_failure(r)) raise(*f);
  return to_python(std::move(r.files.front().record));
}

// In list order, a record's fields or, going on past failures, a failed
// file's error; the first failure raises when not going on.
py::list read_all_listed(const std::string& kind, const std::string& folder, bool go_on) {
  const programs::kind_traits* entry = kind_entry(kind);
  read_result r = answering_signals([&](const std::atomic<bool>* cancel) {
    return library::read_listed(entry, folder, go_on, cancel);
  });
  if (r.run_failed || (!go_on && r.status != 0)) raise(*first_failure(r));
  py::list out;
  for (programs::collected& c : r.files)
    out.append(c.failed ? error_of(*c.failed) : py::object(to_python(std::move(c.record))));
  return out;
}

// The kind table, a dict per kind: what the Python side knows of kinds it knows from here.
py::list kinds_table() {
  py::list out;
  for (const programs::kind_traits& k : programs::kinds) {
    const auto& f = *k.facts;  // the driver's facts of the kind
    py::dict d;
    d["name"] = py::str(std::string(f.name));
    d["volume"] = f.volume;
    d["title"] = py::str(std::string(k.title));
    d["program"] = py::str(std::string(k.program));
    d["list_endings"] = py::make_tuple(std::string(f.endings.upper), std::string(f.endings.lower));
    d["suffix"] = py::str(std::string(f.suffix));
    d["csv_suffix"] = py::str(std::string(f.csv_suffix));
    d["processing"] = py::str(k.processing == viewer::processing::raw ? "raw" : "corrected");
    static constexpr const char* shapes[] = {"raw_motion", "corrected_motion", "response_spectra"};
    d["shape"] = py::str(shapes[static_cast<std::size_t>(k.shape)]);
    py::list quantities;
    for (auto q = k.begin_quantities(); q != k.end_quantities(); ++q)
      quantities.append(py::make_tuple(std::string((*q)->key), std::string((*q)->csv),
                                       std::string((*q)->unit), std::string((*q)->long_name)));
    d["quantities"] = quantities;
    py::list pictures;
    pictures.append(std::string(k.picture));
    if (!k.second_picture.empty()) pictures.append(std::string(k.second_picture));
    if (!k.third_picture.empty()) pictures.append(std::string(k.third_picture));
    d["picture_suffixes"] = pictures;
    out.append(d);
  }
  return out;
}

// Any of the four programs by its name ("Tresk1" ... "Treskview").
py::tuple convert_in_process(const std::string& program, const std::string& folder) {
  std::optional<library::run_result> r = answering_signals([&](const std::atomic<bool>* cancel) {
    return library::run_program(program, folder, cancel);
  });
  if (!r) throw std::invalid_argument("no program named " + program);
  return py::make_tuple(r->status, py::bytes(r->out), py::bytes(r->err));
}

py::array_t<float> time_axis(std::int64_t count, float dt) {
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  py::array_t<float> a(static_cast<py::ssize_t>(n));
  library::time_axis(a.mutable_data(), n, dt);
  return a;
}

py::array_t<std::int32_t> damping_percent(const py::array_t<float, py::array::c_style>& damp) {
  py::array_t<std::int32_t> a(damp.size());
  const float* in = damp.data();
  std::int32_t* out = a.mutable_data();
  for (py::ssize_t k = 0; k < damp.size(); ++k) out[k] = library::damping_percent(in[k]);
  return a;
}

// Rows of reals in the CSV's fields, commas between, each row ended by CR LF:
// the converters' own field writers, for checking numbers against a CSV file.
py::bytes csv_rows(const py::array_t<float, py::array::c_style | py::array::forcecast>& values,
                   char kind, int w, int d) {
  if (values.ndim() != 2) throw std::invalid_argument("csv_rows takes a table of rows");
  if ((kind != 'f' && kind != 'e') || w < 1 || w > 64 || d < 0 || d >= w)
    throw std::invalid_argument("csv_rows takes 'f' or 'e' fields of 1 to 64 columns");
  const std::string out =
      library::csv_rows(values.data(), static_cast<std::size_t>(values.shape(0)),
                        static_cast<std::size_t>(values.shape(1)), kind, w, d);
  return py::bytes(out);
}

// The horizontals and the vertical of three component names, by Treskview's rule: (first,
// second, vertical) indexes, or the words why there is no pair.
py::object horizontals(const std::array<std::string, 3>& names) {
  const library::horizontal_roles p = library::horizontals(names);
  if (!p.found) return py::str(p.why);
  return py::make_tuple(p.first, p.second,
                        p.vertical ? py::object(py::int_(*p.vertical)) : py::object(py::none()));
}

}  // namespace

#ifndef TRESK_VERSION
#error "TRESK_VERSION comes from the project's version in CMake"
#endif

PYBIND11_MODULE(_tresk, m) {
  m.doc() = "The readers and converters of Tresk1, Tresk2 and Tresk3, called in process.";
  // Each read takes fresh memory for its file buffer and its record: without
  // this the C library gave it back at every read, and faulting it in again
  // made a read of a usual record two to four times slower.
  library::keep_memory_for_reads();
  m.def("read", &read_one, py::arg("kind"), py::arg("path"),
        "read(kind, path) -> dict: one record file of kind 'v1', 'v2' or 'v3' through its reader.");
  m.def("read_list", &read_all_listed, py::arg("kind"), py::arg("folder"), py::arg("go_on"),
        "read_list(kind, folder, go_on) -> list[dict | Error]: the records that folder/flist.txt "
        "names; going on, a failed file's error in its place.");
  m.def("rebuild", &rebuild, py::arg("kind"), py::arg("path"), py::arg("components"),
        "rebuild(kind, path, components) -> dict: a record made again from its values, as a read "
        "gives it.");
  m.def("kinds", &kinds_table,
        "kinds() -> list[dict]: the record kinds: name, volume, program, list endings, suffixes, "
        "processing, shape, quantities (key, CSV label, unit, long name) and picture suffixes.");
  m.def("convert", &convert_in_process, py::arg("program"), py::arg("folder"),
        "convert(program, folder) -> (status, stdout, stderr): the program's run on the folder.");
  m.def("summary", &summary_table, py::arg("items"),
        "summary(items) -> (names, units, kinds, rows): Treskview.csv's columns and cells.");
  m.def("tables", &tidy_tables, py::arg("items"),
        "tables(items) -> (spectra, fourier): Treskview_spectra.csv's and Treskview_fourier.csv's "
        "rows, as (file, component, damping, at, value, usable) tuples.");
  m.def("display", &display_of, py::arg("handle"), py::arg("file"),
        "display(handle, file) -> (svg, (names, units, kinds, rows)): the picture and summary rows "
        "of a record read, measured once.");
  m.def("picture", &picture_of, py::arg("handle"),
        "picture(handle) -> str: Treskview's SVG picture of a record read.");
  m.def("time_axis", &time_axis, py::arg("count"), py::arg("dt"),
        "time_axis(count, dt) -> float32 array: the CSV's time column.");
  m.def("damping_percent", &damping_percent, py::arg("dampings"),
        "damping_percent(dampings) -> int32 array: the dampings as the CSV's damping line shows "
        "them.");
  m.def("csv_rows", &csv_rows, py::arg("values"), py::arg("kind"), py::arg("w"), py::arg("d"),
        "csv_rows(values, kind, w, d) -> bytes: rows of reals in Fw.d or Ew.d fields, as the CSV "
        "files write them.");
  m.def("horizontals", &horizontals, py::arg("names"),
        "horizontals(names) -> (first, second, vertical) | str: the record's horizontals by "
        "Treskview's rule, or why they cannot be told.");
  m.attr("version") = TRESK_VERSION;  // the programs' version: the project's, one source
  // Every run has a context of its own: threads may convert and read at once.
  m.attr("in_process_runs_at_once") = true;
  bind_motion(m);
}
