// The table of record kinds, and the whole-file read of each.
#include "programs/record_kinds.h"

#include "programs/programs.h"
#include "volume1/reader.h"
#include "volume2/reader.h"
#include "volume3/reader.h"

namespace programs {

namespace {

void read_v1(frame::run_context& ctx, int unit, record_value& into) {
  volume1::esin1c(ctx, unit, into.motion);
}
void read_v2(frame::run_context& ctx, int unit, record_value& into) {
  volume2::esin2c(ctx, unit, into.motion);
}
void read_v3(frame::run_context& ctx, int unit, record_value& into) {
  volume3::read_spectra_file(ctx, unit, *into.spectra);
}

}  // namespace

const record_kind_entry record_kinds[3] = {
    {&volume1::kind, tresk1, read_v1},
    {&volume2::kind, tresk2, read_v2},
    {&volume3::kind, tresk3, read_v3},
};

const record_kind_entry& entry_of(const frame::record_kind& kind) {
  return record_kinds[kind.volume - 1];
}

const record_kind_entry* entry_named(std::string_view name) {
  for (const record_kind_entry& e : record_kinds)
    if (e.facts->name == name) return &e;
  return nullptr;
}

record_value::record_value(const frame::record_kind& k, frame::platform::block_cache* blocks)
    : kind(&k),
      motion(blocks),
      spectra(k.volume == 3 ? std::make_unique<volume3::spectra_file>() : nullptr) {}

std::string_view record_value::site() const {
  return spectra ? std::string_view(spectra->esv2a[0].site, 4) : std::string_view(motion.site, 4);
}

std::string_view record_value::filtering() const {
  return spectra ? std::string_view(spectra->esv2a[0].htext[11], volume3::text_length)
                 : std::string_view(motion.htext[0][11], volume1::text_length);
}

}  // namespace programs
