// The typed record: its shapes made and read.
#include "programs/record_kinds.h"

#include <type_traits>

#include "volume1/reader.h"
#include "volume2/reader.h"
#include "volume3/reader.h"

namespace programs {

namespace {

// start_as<I> swaps whatever shape s holds for alternative I, built with the given block cache.
// This lets the constructor choose an alternative from a number known only at run time.
template <std::size_t I>
void start_as(record_shape& s, frame::platform::block_cache* blocks) {
  s.emplace<I>(blocks);
}

// By programs::shape: each kind's row names its alternative.
using start_fn = void (*)(record_shape&, frame::platform::block_cache*);
// The table is indexed by the value of programs::shape. The static_assert requires one starter per
// variant alternative, so adding a shape to record_shape without a starter here fails to compile.
constexpr start_fn starts[] = {start_as<0>, start_as<1>, start_as<2>};
static_assert(std::size(starts) == std::variant_size_v<record_shape>);

}  // namespace

record_value::record_value(const kind_traits& k, frame::platform::block_cache* blocks)
    : kind(&k), shape(std::in_place_index<0>, blocks) {
  // The variant always begins as raw_motion (index 0) and is rebuilt in place for any other kind.
  // For example, a response_spectra kind (value 2) calls start_as<2>. This depends on
  // programs::shape's values following the variant's order.
  if (k.shape != shape::raw_motion) starts[static_cast<std::size_t>(k.shape)](shape, blocks);
}

std::string_view record_value::site() const {
  // Both motion shapes keep the site in their component record, while spectra take it from the
  // first section record. Four characters are returned as stored, untrimmed.
  return std::visit(
      visitor{[](const response_spectra& s) { return std::string_view(s.file.esv2a[0].site, 4); },
              [](const auto& m) { return std::string_view(m.record.site, 4); }},
      shape);
}

std::string_view record_value::filtering() const {
  return std::visit(visitor{[](const response_spectra& s) {
                              // Index 11 is the twelfth text line, and its length is the volume's
                              // own text_length.
                              return std::string_view(s.file.esv2a[0].htext[11],
                                                      volume3::text_length);
                            },
                            [](const auto& m) {
                              return std::string_view(m.record.htext[0][11], volume1::text_length);
                            }},
                    shape);
}

void read_shape(frame::run_context& ctx, int unit, record_value& into) {
  std::visit(visitor{[&](raw_motion& m) { volume1::esin1c(ctx, unit, m.record); },
                     [&](corrected_motion& m) { volume2::esin2c(ctx, unit, m.record); },
                     [&](response_spectra& s) { volume3::read_spectra_file(ctx, unit, s.file); }},
             into.shape);
}

void read_record(frame::run_context& ctx, frame::routine* caller, std::string_view name,
                 frame::open_status status, const frame::read_statements& at, record_value& into) {
  // The shape is read inside frame::read_file's callback, once the kind's record unit is open;
  // read_shape then picks the reader by the variant's alternative.
  frame::read_file(ctx, caller, into.kind->facts->record_unit, name, status, at,
                   [&](int unit) { read_shape(ctx, unit, into); });
}

}  // namespace programs
