// What the readers leave, in the viewer's plain records.
#pragma once

#include <string>

#include "frame/context.h"
#include "viewer/pictures.h"

namespace programs {

// The Volume-1 or Volume-2 record just read into esv2c. The samples are views
// of its stores, valid until they are released or read again.
viewer::motion_record motion_from_esv2c(frame::run_context& ctx, int volume, std::string file);

// The Volume-3 component section just read into esv2a and esv3a, copied: only
// the entries the section itself read, not what earlier ones left beyond them.
viewer::spectra_component spectra_from_esv3a(frame::run_context& ctx);

}  // namespace programs
