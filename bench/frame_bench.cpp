// Times the numeric field conversions side by side with the C library on realistic fields.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "frame/numeric.h"
#include "frame/numeric_paths.h"

namespace {

// The reporter divides each run's CPU time by this count to print nanoseconds per field, so every
// benchmark here is read as if it converted this many fields per iteration.
constexpr int k_fields = 1024;  // fields converted per benchmark iteration

// Fields as records hold them: right-justified, a few decimals, mostly small.
struct data_set {
  std::vector<std::string> f8_text;    // 8 columns each
  std::vector<std::string> e10_text;   // 10 columns each, as spectra are written
  std::vector<std::string> i8_text;    // 8 columns each
  std::vector<float> reals;            // for F12.3 and E10.3
  std::vector<std::int32_t> integers;  // for I5
};

// All draws come from one engine in a fixed order, so adding or moving a draw changes every later
// field and with it the mismatch counts. For example, two integer digits and three decimals give
// limit 10^5 and scale 1000, so v is a multiple of 0.001 below 100 and prints as something like "
// 42.137".
data_set make_data() {
  data_set s;
  // A fixed seed makes the fields, and so the mismatch counters, the same from run to run.
  std::mt19937_64 rng(20240611);
  char buf[32];
  for (int i = 0; i < k_fields; ++i) {
    const int int_digits = 1 + static_cast<int>(rng() % 4);
    const int decimals = 1 + static_cast<int>(rng() % 3);
    std::uint64_t limit = 1;
    for (int k = 0; k < int_digits + decimals; ++k) limit *= 10;
    double scale = 1;
    for (int k = 0; k < decimals; ++k) scale *= 10;
    double v = static_cast<double>(rng() % limit) / scale;
    if (rng() % 3 == 0) v = -v;
    std::snprintf(buf, sizeof buf, "%8.*f", decimals, v);
    s.f8_text.emplace_back(buf, 8);

    // n lies in -1000000..999999 and is divided by 1..1000, so the widest value, -1000000, still
    // takes exactly 8 columns.
    const auto n = static_cast<std::int32_t>(rng() % 2000000) - 1000000;
    std::snprintf(buf, sizeof buf, "%8d", n / static_cast<std::int32_t>(1 + rng() % 1000));
    s.i8_text.emplace_back(buf, 8);

    // A quarter of the values are scaled by 100, which puts more integer digits into the F12.3 and
    // E10.3 outputs.
    s.reals.push_back(static_cast<float>(v * (rng() % 4 == 0 ? 100.0 : 1.0)));
    // The extra factor 10^-4..10^4 spreads the exponents of the E10 input fields around those of
    // v.
    std::snprintf(buf, sizeof buf, "%10.3E", v * std::pow(10.0, static_cast<int>(rng() % 9) - 4));
    s.e10_text.emplace_back(buf, 10);
    // The I5 values lie in -10000..9999.
    s.integers.push_back(static_cast<std::int32_t>(rng() % 20000) - 10000);
  }
  return s;
}

// Built on the first call and shared afterwards, so every benchmark converts the same fields and
// only the first call pays for building them.
const data_set& data() {
  static const data_set s = make_data();
  return s;
}

// Comparing bit patterns rather than values counts 0.0 against -0.0 as a mismatch.
std::uint32_t bits_of(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// E10.3 as the C library gives the digits: d.dde±xx becomes 0.ddd E±(xx+1).
void reference_e10_3(char* out, float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2e", static_cast<double>(v < 0 ? -v : v));
  const int e = std::atoi(buf + 5) + 1;
  std::snprintf(out, 11, "%s0.%c%c%cE%c%02d", v < 0 ? "-" : " ", buf[0], buf[2], buf[3],
                e < 0 ? '-' : '+', (e < 0 ? -e : e) % 100);
}

// ---------------------------------------------------------------- F8.0 input

void read_f8_0_ours(benchmark::State& state) {
  const auto& fields = data().f8_text;
  for (auto _ : state) {
    for (const std::string& f : fields) {
      const auto r = frame::read_real_field(f.data(), f.data() + 8, 0);
      benchmark::DoNotOptimize(r);
    }
  }
  // The check runs after the timed loop, so it adds nothing to the time. Ours reads exactly 8
  // columns, while strtof reads the string up to its terminating NUL.
  int mismatches = 0;
  for (const std::string& f : fields) {
    const auto r = frame::read_real_field(f.data(), f.data() + 8, 0);
    if (bits_of(r.value) != bits_of(std::strtof(f.c_str(), nullptr))) ++mismatches;
  }
  state.counters["mismatch_vs_strtof"] = mismatches;
}

void read_f8_0_strtof(benchmark::State& state) {
  const auto& fields = data().f8_text;
  for (auto _ : state) {
    for (const std::string& f : fields) {
      char* end;
      // strtof needs a NUL-terminated string, which c_str supplies. DoNotOptimize on end keeps the
      // parse position alive as well as the value.
      const float v = std::strtof(f.c_str(), &end);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(end);
    }
  }
}

// The data parts: whole records of 8-column fields read straight.
void read_f8_0_rows(benchmark::State& state) {
  // All fields are laid end to end, 8 columns each with no separators, so field i starts at byte
  // 8·i. The string is built once on the first run.
  static const std::string joined = [] {
    std::string all;
    for (const std::string& f : data().f8_text) all += f;
    return all;
  }();
  std::vector<float> values(k_fields);
  for (auto _ : state) {
    // values keeps the output of the last iteration, and the check below compares it field by
    // field.
    const std::size_t n = frame::read_plain_reals8(joined.data(), k_fields, 0, values.data());
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(values.data());
  }
  int mismatches = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (bits_of(values[i]) != bits_of(std::strtof(data().f8_text[i].c_str(), nullptr)))
      ++mismatches;
  }
  state.counters["mismatch_vs_strtof"] = mismatches;
}

// The same fields a data line at a time (ten per call, as the programs read
// them) on each path: the word path is the one-field-at-a-time reading that
// came before the vector paths.
constexpr std::size_t k_per_line = 10;

// This duplicates the joined fields of read_f8_0_rows, because each function's static is its own.
void read_f8_0_lines(benchmark::State& state, frame::paths::path path) {
  static const std::string joined = [] {
    std::string all;
    for (const std::string& f : data().f8_text) all += f;
    return all;
  }();
  // The reader is chosen once, outside the timed loop, so choosing it is not part of the time.
  const frame::paths::reader read = frame::paths::reader_of(path);
  std::vector<float> values(k_fields);
  for (auto _ : state) {
    // With 1024 fields and 10 per call, the last call starts at 1010, so fields 1020 to 1023 are
    // never read. The check below stops at 1024/10·10 = 1020 for the same reason.
    for (std::size_t i = 0; i + k_per_line <= k_fields; i += k_per_line) {
      const std::size_t n = read(joined.data() + 8 * i, k_per_line, 0, values.data() + i);
      benchmark::DoNotOptimize(n);
    }
    benchmark::DoNotOptimize(values.data());
  }
  int mismatches = 0;
  for (std::size_t i = 0; i < k_fields / k_per_line * k_per_line; ++i) {
    if (bits_of(values[i]) != bits_of(std::strtof(data().f8_text[i].c_str(), nullptr)))
      ++mismatches;
  }
  state.counters["mismatch_vs_strtof"] = mismatches;
}

// ---------------------------------------------------------------- E10.0 input

// Spectra fields: the exponent fields read on words, against the general rules.
void read_e10_0(benchmark::State& state, bool general) {
  const auto& fields = data().e10_text;
  for (auto _ : state) {
    for (const std::string& f : fields) {
      // E10 fields are 10 columns wide, so both readers get the range [data, data+10).
      const auto r = general ? frame::paths::read_real_general(f.data(), f.data() + 10, 0)
                             : frame::read_real_field(f.data(), f.data() + 10, 0);
      benchmark::DoNotOptimize(r);
    }
  }
  int mismatches = 0;
  for (const std::string& f : fields) {
    const auto r = frame::read_real_field(f.data(), f.data() + 10, 0);
    if (bits_of(r.value) != bits_of(std::strtof(f.c_str(), nullptr))) ++mismatches;
  }
  state.counters["mismatch_vs_strtof"] = mismatches;
}

void read_e10_0_strtof(benchmark::State& state) {
  const auto& fields = data().e10_text;
  for (auto _ : state) {
    for (const std::string& f : fields) {
      char* end;
      const float v = std::strtof(f.c_str(), &end);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(end);
    }
  }
}

// ---------------------------------------------------------------- I8 input

void read_i8_ours(benchmark::State& state) {
  const auto& fields = data().i8_text;
  for (auto _ : state) {
    for (const std::string& f : fields) {
      const auto r = frame::read_int_field(f.data(), f.data() + 8);
      benchmark::DoNotOptimize(r);
    }
  }
  int mismatches = 0;
  for (const std::string& f : fields) {
    const auto r = frame::read_int_field(f.data(), f.data() + 8);
    // Our value is compared with strtol's long result.
    if (r.value != std::strtol(f.c_str(), nullptr, 10)) ++mismatches;
  }
  state.counters["mismatch_vs_strtol"] = mismatches;
}

void read_i8_strtol(benchmark::State& state) {
  const auto& fields = data().i8_text;
  for (auto _ : state) {
    for (const std::string& f : fields) {
      char* end;
      const long v = std::strtol(f.c_str(), &end, 10);
      benchmark::DoNotOptimize(v);
      benchmark::DoNotOptimize(end);
    }
  }
}

// ---------------------------------------------------------------- F12.3 output

void write_f12_3_ours(benchmark::State& state) {
  char out[16];
  for (auto _ : state) {
    for (float v : data().reals) {
      // Only the 12 columns of the field are written into out, and the check below compares those
      // 12 bytes with memcmp, so no terminator is assumed.
      frame::write_fixed_field(out, 12, 3, v);
      benchmark::DoNotOptimize(out);
    }
  }
  int mismatches = 0;
  char want[32];
  for (float v : data().reals) {
    frame::write_fixed_field(out, 12, 3, v);
    std::snprintf(want, sizeof want, "%12.3f", static_cast<double>(v));
    if (std::memcmp(out, want, 12) != 0) ++mismatches;
  }
  state.counters["mismatch_vs_snprintf"] = mismatches;
}

void write_f12_3_snprintf(benchmark::State& state) {
  char out[32];
  for (auto _ : state) {
    for (float v : data().reals) {
      std::snprintf(out, sizeof out, "%12.3f", static_cast<double>(v));
      benchmark::DoNotOptimize(out);
    }
  }
}

// The data rows: F12.3 fields with their commas, a row at a time.
void write_f12_3_rows(benchmark::State& state) {
  // There are 13 bytes per field: 12 columns and the comma that the reference "%12.3f," puts after
  // them. Field 2, for example, starts at byte 26.
  std::vector<char> out(13 * k_fields);
  for (auto _ : state) {
    frame::write_f12_3_fields(out.data(), data().reals.data(), k_fields);
    benchmark::DoNotOptimize(out.data());
  }
  int mismatches = 0;
  char want[32];
  for (std::size_t i = 0; i < data().reals.size(); ++i) {
    std::snprintf(want, sizeof want, "%12.3f,", static_cast<double>(data().reals[i]));
    if (std::memcmp(out.data() + 13 * i, want, 13) != 0) ++mismatches;
  }
  state.counters["mismatch_vs_snprintf"] = mismatches;
}

// The data rows of a Volume-2 file, ten fields a call, on each path.
void write_f12_3_lines(benchmark::State& state, frame::paths::path path) {
  const frame::paths::writer write = frame::paths::writer_of(path);
  std::vector<char> out(13 * k_fields);
  for (auto _ : state) {
    // As in the reading case, calls of 10 stop at field 1020, and the check below covers only
    // fields 0 to 1019.
    for (std::size_t i = 0; i + k_per_line <= k_fields; i += k_per_line)
      write(out.data() + 13 * i, data().reals.data() + i, k_per_line);
    benchmark::DoNotOptimize(out.data());
  }
  int mismatches = 0;
  char want[32];
  for (std::size_t i = 0; i < k_fields / k_per_line * k_per_line; ++i) {
    std::snprintf(want, sizeof want, "%12.3f,", static_cast<double>(data().reals[i]));
    if (std::memcmp(out.data() + 13 * i, want, 13) != 0) ++mismatches;
  }
  state.counters["mismatch_vs_snprintf"] = mismatches;
}

// ---------------------------------------------------------------- E10.3 output

// The rows of a Volume-3 file: seventeen fields a call on the quick path.
void write_e10_3_rows(benchmark::State& state) {
  // 1024/17 gives 60 rows, so 1020 fields are written. Each field has an 11-byte slot, and only
  // its first 10 bytes are compared.
  constexpr std::size_t per_row = 17;
  std::vector<char> out(11 * k_fields);
  for (auto _ : state) {
    for (std::size_t i = 0; i + per_row <= k_fields; i += per_row)
      frame::write_e10_3_fields(out.data() + 11 * i, data().reals.data() + i, per_row);
    benchmark::DoNotOptimize(out.data());
  }
  int mismatches = 0;
  char want[16];
  // Holds the 10 columns from reference_e10_3 and its terminator.
  for (std::size_t i = 0; i < k_fields / per_row * per_row; ++i) {
    if (data().reals[i] == 0.0f) continue;  // the C library writes zero with exponent +00 differently
    reference_e10_3(want, data().reals[i]);
    if (std::memcmp(out.data() + 11 * i, want, 10) != 0) ++mismatches;
  }
  state.counters["mismatch_vs_snprintf"] = mismatches;
}


void write_e10_3_ours(benchmark::State& state) {
  char out[16];
  for (auto _ : state) {
    for (float v : data().reals) {
      frame::write_exp_field(out, 10, 3, v);
      benchmark::DoNotOptimize(out);
    }
  }
  int mismatches = 0;
  char want[16];
  for (float v : data().reals) {
    if (v == 0.0f) continue;  // the C library writes zero with exponent +00 differently
    frame::write_exp_field(out, 10, 3, v);
    reference_e10_3(want, v);
    if (std::memcmp(out, want, 10) != 0) ++mismatches;
  }
  state.counters["mismatch_vs_snprintf"] = mismatches;
}

void write_e10_3_snprintf(benchmark::State& state) {
  char out[32];
  for (auto _ : state) {
    for (float v : data().reals) {
      // The C library's "%10.3E" writes the d.dddE form. The rewriting into 0.ddd form that
      // reference_e10_3 does is not part of this timing.
      std::snprintf(out, sizeof out, "%10.3E", static_cast<double>(v));
      benchmark::DoNotOptimize(out);
    }
  }
}

// ---------------------------------------------------------------- I5 output

void write_i5_ours(benchmark::State& state) {
  char out[16];
  for (auto _ : state) {
    for (std::int32_t v : data().integers) {
      // write_int_field fills 5 columns, and the check compares exactly those 5 with "%5d".
      frame::write_int_field(out, 5, v);
      benchmark::DoNotOptimize(out);
    }
  }
  int mismatches = 0;
  char want[16];
  for (std::int32_t v : data().integers) {
    frame::write_int_field(out, 5, v);
    std::snprintf(want, sizeof want, "%5d", v);
    if (std::memcmp(out, want, 5) != 0) ++mismatches;
  }
  state.counters["mismatch_vs_snprintf"] = mismatches;
}

void write_i5_snprintf(benchmark::State& state) {
  char out[16];
  for (auto _ : state) {
    for (std::int32_t v : data().integers) {
      std::snprintf(out, sizeof out, "%5d", v);
      benchmark::DoNotOptimize(out);
    }
  }
}

// Prints the usual table, then CPU ns per field and the reference/ours ratio per pair.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  // With tabular output, the mismatch counters appear as columns of the usual table.
  ratio_reporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregate rows such as means and medians, and runs that ended in error, have no single
      // time worth keeping.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // With --benchmark_repetitions the best run counts: the least disturbed.
      const double ns = run.GetAdjustedCPUTime() / k_fields;
      // emplace keeps the first time it sees for a name; a later repetition replaces it only if it
      // is faster.
      const auto [at, fresh] = ns_per_field_.emplace(run.benchmark_name(), ns);
      if (!fresh && ns < at->second) at->second = ns;
    }
  }

  // Both names are looked up in ns_per_field_ by benchmark name, so they must match the registered
  // names exactly.
  struct pair {
    std::string label;
    std::string ours;
    std::string reference;
  };
  void print_ratios(const std::vector<pair>& pairs) const {
    std::printf("\n%-16s %14s %18s %8s  %s\n", "field", "ours ns/field", "reference ns/field",
                "ratio", "reference");
    for (const pair& p : pairs) {
      const auto ours = ns_per_field_.find(p.ours);
      const auto ref = ns_per_field_.find(p.reference);
      // A pair with either side missing, for example one left out by --benchmark_filter, prints no
      // row.
      if (ours == ns_per_field_.end() || ref == ns_per_field_.end()) continue;
      // The ratio is reference over ours: ours at 5 ns and the reference at 40 ns print as 8.0x.
      std::printf("%-16s %14.2f %18.2f %7.1fx  %s\n", p.label.c_str(), ours->second, ref->second,
                  ref->second / ours->second, p.reference.c_str());
    }
  }

 private:
  std::map<std::string, double> ns_per_field_;
};

}  // namespace

int main(int argc, char** argv) {
  using frame::paths::path;
  using fn = std::function<void(benchmark::State&)>;
  std::vector<ratio_reporter::pair> pairs;
  // std::map::emplace leaves an existing entry alone, so a name added by several pairs, such as
  // read_f8_0/strtof, is registered and timed once, with the first function given for it.
  std::map<std::string, fn> functions;
  // Each pair is timed once per name; a reference shared by several pairs too.
  auto add = [&](const std::string& label, const std::string& ours, fn ours_fn,
                 const std::string& reference, fn reference_fn) {
    pairs.push_back({label, ours, reference});
    functions.emplace(ours, std::move(ours_fn));
    functions.emplace(reference, std::move(reference_fn));
  };
  add("F8.0 in", "read_f8_0/ours", read_f8_0_ours, "read_f8_0/strtof", read_f8_0_strtof);
  add("F8.0 row", "read_f8_0/rows", read_f8_0_rows, "read_f8_0/strtof", read_f8_0_strtof);
  add("E10.0 in", "read_e10_0/ours", [](benchmark::State& s) { read_e10_0(s, false); },
      "read_e10_0/strtof", read_e10_0_strtof);
  // The same label appears twice here, so the ratio table shows two E10.0 rows, one against strtof
  // and one against the general reader.
  add("E10.0 in", "read_e10_0/ours", [](benchmark::State& s) { read_e10_0(s, false); },
      "read_e10_0/general", [](benchmark::State& s) { read_e10_0(s, true); });
  add("I8 in", "read_i8/ours", read_i8_ours, "read_i8/strtol", read_i8_strtol);
  add("F12.3", "write_f12_3/ours", write_f12_3_ours, "write_f12_3/snprintf",
      write_f12_3_snprintf);
  add("F12.3 row", "write_f12_3/rows", write_f12_3_rows, "write_f12_3/snprintf",
      write_f12_3_snprintf);
  add("E10.3", "write_e10_3/ours", write_e10_3_ours, "write_e10_3/snprintf",
      write_e10_3_snprintf);
  // The quick row path is measured against the single-field writer rather than the C library.
  add("E10.3 row", "write_e10_3/rows", write_e10_3_rows, "write_e10_3/ours", write_e10_3_ours);
  add("I5", "write_i5/ours", write_i5_ours, "write_i5/snprintf", write_i5_snprintf);
  // The vector paths against the word path, a data line a call.
  const struct {
    path p;
    const char* name;
  } wide[] = {{path::sse2, "sse2"}, {path::avx2, "avx2"}};
  for (const auto& w : wide) {
    // A path this processor lacks adds neither its benchmark nor its pair, so no rows appear for
    // it.
    if (!frame::paths::available(w.p)) continue;
    // p is copied out of w so that each lambda captures its own path by value.
    const path p = w.p;
    add(std::string("F8.0 line ") + w.name, std::string("read_f8_0/line_") + w.name,
        [p](benchmark::State& s) { read_f8_0_lines(s, p); }, "read_f8_0/line_word",
        [](benchmark::State& s) { read_f8_0_lines(s, path::word); });
    add(std::string("F12.3 line ") + w.name, std::string("write_f12_3/line_") + w.name,
        [p](benchmark::State& s) { write_f12_3_lines(s, p); }, "write_f12_3/line_word",
        [](benchmark::State& s) { write_f12_3_lines(s, path::word); });
  }
  // The map is sorted by name, so benchmarks run and are listed in name order, not in the order
  // they were added.
  for (const auto& [name, f] : functions)
    benchmark::RegisterBenchmark(name.c_str(), f)->Unit(benchmark::kNanosecond);
  // Called after registration, this takes the --benchmark flags, such as filters and repetitions,
  // out of argv.
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("(%d fields per iteration; ratio = reference time / ours)\n", k_fields);
  // The ratios use the best time of each name that the reporter collected while the benchmarks
  // ran.
  reporter.print_ratios(pairs);
  return 0;
}
